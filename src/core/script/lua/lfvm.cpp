// The virtual machine.
//
// One run of luaV_execute serves every Lua function called from Lua: CALL pushes a record and
// the loop carries on in the callee, RETURN pops it and carries on in the caller, until the
// record that entered the machine (CI_REENTRY) returns. The current instruction pointer lives
// in the record (savedpc), so errors always know the position. Anything that may call a
// metamethod may move the stack and the record array: after such a step, registers are found
// again through L->ci.
#include "core/script/lua/lfvm.h"

#include <cstring>
#include <string>
#include <string_view>

#include "core/script/lua/lfbuf.h"
#include "core/script/lua/lfdebug.h"
#include "core/script/lua/lfdo.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfopcodes.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"

namespace {

// Longest wide string, in units.
constexpr size_t kMaxWideLen = 4294967294u;

// Calls f(p1, p2) for one result, stored in *res (outside the stack).
void callTMres(lua_State* L, const TValue* f, const TValue* p1, const TValue* p2, TValue* res) {
  TValue fn = *f, a = *p1, b = *p2;
  luaD_checkstack(L, 3);
  TValue* func = L->top;
  func[0] = fn;
  func[1] = a;
  func[2] = b;
  L->top = func + 3;
  luaD_call(L, func, 1);
  *res = *--L->top;
}

// Calls f(p1, p2, p3) for no result.
void callTM(lua_State* L, const TValue* f, const TValue* p1, const TValue* p2, const TValue* p3) {
  TValue fn = *f, a = *p1, b = *p2, c = *p3;
  luaD_checkstack(L, 4);
  TValue* func = L->top;
  func[0] = fn;
  func[1] = a;
  func[2] = b;
  func[3] = c;
  L->top = func + 4;
  luaD_call(L, func, 0);
}

// Binary event: the first operand's handler when it is a function, else the second's.
bool call_binTM(lua_State* L, const TValue* p1, const TValue* p2, TValue* res, TMS event) {
  const TValue* tm = luaT_gettmbyobj(L, p1, event);
  if (!ttisfunction(tm)) tm = luaT_gettmbyobj(L, p2, event);
  if (!ttisfunction(tm)) return false;
  callTMres(L, tm, p1, p2, res);
  return true;
}

// The shared handler of two metatables for a comparison event, nullptr when they differ.
const TValue* get_compTM(lua_State* L, Table* mt1, Table* mt2, TMS event) {
  const TValue* tm1 = fasttm(L, mt1, event);
  if (tm1 == nullptr) return nullptr;
  if (mt1 == mt2) return tm1;
  const TValue* tm2 = fasttm(L, mt2, event);
  if (tm2 == nullptr || !luaO_rawequalObj(tm1, tm2)) return nullptr;
  return tm1;
}

// Order event: -1 when the operands have no common handler, else its truth.
int call_orderTM(lua_State* L, const TValue* p1, const TValue* p2, TMS event) {
  const TValue* tm1 = luaT_gettmbyobj(L, p1, event);
  if (ttisnil(tm1)) return -1;
  const TValue* tm2 = luaT_gettmbyobj(L, p2, event);
  if (!luaO_rawequalObj(tm1, tm2)) return -1;
  TValue res;
  callTMres(L, tm1, p1, p2, &res);
  return !l_isfalse(&res);
}

int l_strcmp(const LString* a, const LString* b) {
  std::string_view x(getstr(a), a->len), y(getstr(b), b->len);
  return x.compare(y);  // char_traits<char> compares as unsigned char
}

lua_Number bitop(OpCode op, lua_Number a, lua_Number b) {
  uint32_t x = luaO_touint32(a), y = luaO_touint32(b);
  switch (op) {
    case OP_BAND:
      return x & y;
    case OP_BOR:
      return x | y;
    case OP_SHL:
      return static_cast<uint32_t>(x << (y & 31));
    case OP_SHR:
      return x >> (y & 31);
    default:  // OP_POW on two numbers
      return x ^ y;
  }
}

// 5.0's power on values that convert to numbers: the global `__pow' function.
void globalpow(lua_State* L, lua_Number b, lua_Number c, TValue* res) {
  const TValue* f = luaH_getstr(hvalue(gt(L)), G(L)->tmname[TM_POW]);
  if (!ttisfunction(f)) luaG_runerror(L, "`__pow' (`^' operator) is not a function");
  TValue nb, nc;
  setnvalue(&nb, b);
  setnvalue(&nc, c);
  callTMres(L, f, &nb, &nc, res);
}

// A table-size hint m * 2^e of a constructor (0 for a negative exponent), kept within the
// table's limits.
int sizehint(int m, int e) {
  if (e < 0 || m == 0) return 0;
  if (e > 30) return 1 << 30;
  long long n = static_cast<long long>(m) << e;
  return n > (1 << 30) ? 1 << 30 : static_cast<int>(n);
}

// Converts a concatenation operand to the chosen kind in place.
bool tokind(lua_State* L, TValue* o, bool wide) { return wide ? luaO_towstring(L, o) : luaO_tostring(L, o); }

// After the iterator of TFORLOOP returned its results at the frame's top: copies them to the
// loop variables and leaves the loop (skipping the jump back) when the first is nil.
void finishtforloop(lua_State* L) {
  CallInfo* ci = L->ci;
  Instruction i = ci->savedpc[-1];
  int nvar = GETARG_C(i) + 1;
  TValue* vars = ci->base + GETARG_A(i) + 2;
  TValue* results = ci->top;
  for (int j = 0; j < nvar; j++) vars[j] = results[j];
  L->top = ci->top;
  if (ttisnil(vars)) ci->savedpc++;
}

}  // namespace

void luaV_finishcall(lua_State* L, int wanted) {
  if (GET_OPCODE(L->ci->savedpc[-1]) == OP_TFORLOOP)
    finishtforloop(L);
  else if (wanted != LUA_MULTRET)
    L->top = L->ci->top;
}

// ---------------------------------------------------------------------------------------------
// Indexing.

void luaV_gettable(lua_State* L, const TValue* t, const TValue* key, TValue* val) {
  TValue meta;  // the metatable of a userdata searched for a field
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TValue* tm;
    if (ttistable(t)) {
      Table* h = hvalue(t);
      const TValue* res = luaH_get(h, key);
      if (!ttisnil(res)) {
        *val = *res;
        return;
      }
      tm = fasttm(L, h->metatable, TM_INDEX);
      if (tm == nullptr) {
        setnilvalue(val);
        return;
      }
    } else {
      tm = luaT_gettmbyobj(L, t, TM_INDEX);
      if (ttisnil(tm)) {
        // A userdata without `__index' finds its fields in its metatable.
        if (ttisuserdata(t) && uvalue(t)->metatable) {
          setgcvalue(&meta, uvalue(t)->metatable);
          t = &meta;
          continue;
        }
        luaG_typeerror(L, t, "index");
      }
    }
    if (ttisfunction(tm)) {
      callTMres(L, tm, t, key, val);
      return;
    }
    t = tm;
  }
  luaG_runerror(L, "loop in gettable");
}

void luaV_settable(lua_State* L, const TValue* t, const TValue* key, const TValue* val) {
  for (int loop = 0; loop < MAXTAGLOOP; loop++) {
    const TValue* tm;
    if (ttistable(t)) {
      Table* h = hvalue(t);
      const TValue* old = luaH_get(h, key);
      if (!ttisnil(old) || (tm = fasttm(L, h->metatable, TM_NEWINDEX)) == nullptr) {
        TValue v = *val;
        *luaH_set(L, h, key) = v;
        return;
      }
    } else {
      tm = luaT_gettmbyobj(L, t, TM_NEWINDEX);
      if (ttisnil(tm)) luaG_typeerror(L, t, "index");
    }
    if (ttisfunction(tm)) {
      callTM(L, tm, t, key, val);
      return;
    }
    t = tm;
  }
  luaG_runerror(L, "loop in settable");
}

// ---------------------------------------------------------------------------------------------
// Arithmetic and comparisons.

void luaV_arith(lua_State* L, TValue* res, const TValue* b, const TValue* c, TMS op) {
  lua_Number nb, nc;
  if (luaO_tonumber(b, &nb) && luaO_tonumber(c, &nc)) {
    switch (op) {
      case TM_ADD:
        setnvalue(res, nb + nc);
        return;
      case TM_SUB:
        setnvalue(res, nb - nc);
        return;
      case TM_MUL:
        setnvalue(res, nb * nc);
        return;
      case TM_DIV:
        setnvalue(res, nb / nc);
        return;
      case TM_UNM:
        setnvalue(res, -nb);
        return;
      default:
        globalpow(L, nb, nc, res);
        return;
    }
  }
  if (!call_binTM(L, b, c, res, op)) luaG_aritherror(L, b, c, true);
}

bool luaV_equalval(lua_State* L, const TValue* t1, const TValue* t2) {
  const TValue* tm;
  switch (t1->tt) {
    case LUA_TUSERDATA:
      if (uvalue(t1) == uvalue(t2)) return true;
      tm = get_compTM(L, uvalue(t1)->metatable, uvalue(t2)->metatable, TM_EQ);
      break;
    case LUA_TTABLE:
      if (hvalue(t1) == hvalue(t2)) return true;
      tm = get_compTM(L, hvalue(t1)->metatable, hvalue(t2)->metatable, TM_EQ);
      break;
    default:
      return luaO_rawequalObj(t1, t2);
  }
  if (tm == nullptr) return false;
  TValue res;
  callTMres(L, tm, t1, t2, &res);
  return !l_isfalse(&res);
}

bool luaV_lessthan(lua_State* L, const TValue* l, const TValue* r) {
  if (l->tt != r->tt) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) < nvalue(r);
  if (ttisstring(l)) return l_strcmp(tsvalue(l), tsvalue(r)) < 0;
  int res = call_orderTM(L, l, r, TM_LT);
  if (res < 0) luaG_ordererror(L, l, r);
  return res != 0;
}

bool luaV_lessequal(lua_State* L, const TValue* l, const TValue* r) {
  if (l->tt != r->tt) luaG_ordererror(L, l, r);
  if (ttisnumber(l)) return nvalue(l) <= nvalue(r);
  if (ttisstring(l)) return l_strcmp(tsvalue(l), tsvalue(r)) <= 0;
  int res = call_orderTM(L, l, r, TM_LE);
  if (res >= 0) return res != 0;
  res = call_orderTM(L, r, l, TM_LT);
  if (res < 0) luaG_ordererror(L, l, r);
  return res == 0;
}

// ---------------------------------------------------------------------------------------------
// Concatenation.

namespace {

// The text of a narrow string or a number (formatted into buf); false for other values.
bool shorttext(const TValue* o, char* buf, const char** text, size_t* len) {
  if (ttisstring(o)) {
    *text = getstr(tsvalue(o));
    *len = tsvalue(o)->len;
    return true;
  }
  if (!ttisnumber(o)) return false;
  *len = luaO_num2buf(nvalue(o), buf);
  *text = buf;
  return true;
}

// Joins two narrow operands (strings or numbers) into *a when the result is short, without
// making strings of the numbers first; false to take the general path.
bool joinshort(lua_State* L, TValue* a) {
  constexpr size_t kShort = 128;
  char abuf[kNumBufSize], bbuf[kNumBufSize];
  const char *at, *bt;
  size_t al, bl;
  if (!shorttext(a, abuf, &at, &al) || !shorttext(a + 1, bbuf, &bt, &bl)) return false;
  if (al > kShort || bl > kShort) return false;
  char joined[2 * kShort];
  std::memcpy(joined, at, al);
  std::memcpy(joined + al, bt, bl);
  setgcvalue(a, luaS_newlstr(L, joined, al + bl));
  return true;
}

}  // namespace

void luaV_concat(lua_State* L, int total, int last) {
  // The last string operand decides the kind of the whole concatenation.
  bool wide = false;
  for (int j = last; j > last - total; j--) {
    const TValue* o = L->base + j;
    if (ttisstring(o) || ttiswstring(o)) {
      wide = ttiswstring(o);
      break;
    }
  }
  if (total == 2 && !wide && joinshort(L, L->base + last - 1)) return;
  while (total > 1) {
    TValue* top = L->base + last + 1;
    int n = 2;
    if (!tokind(L, top - 2, wide) || !tokind(L, top - 1, wide)) {
      TValue res;
      if (!call_binTM(L, top - 2, top - 1, &res, TM_CONCAT)) luaG_concaterror(L, top - 2, top - 1);
      L->base[last - 1] = res;
    } else if (tsvalue(top - 1)->len > 0) {
      // Joins as many string operands as there are below the top.
      size_t tl = tsvalue(top - 1)->len;
      size_t limit = wide ? kMaxWideLen : static_cast<size_t>(-1) / 2;
      for (n = 1; n < total && tokind(L, top - n - 1, wide); n++) {
        size_t l = tsvalue(top - n - 1)->len;
        if (l >= limit - tl) luaG_runerror(L, "string size overflow");
        tl += l;
      }
      LString* joined;
      if (wide) {
        LUnits buf{LuaAllocator<lua_WChar>(L)};
        buf.reserve(tl);
        for (int j = n; j > 0; j--) buf.append(tsvalue(top - j)->wdata(), tsvalue(top - j)->len);
        joined = luaS_newlwstr(L, buf.data(), buf.size());
      } else {
        LBytes buf{LuaAllocator<char>(L)};
        buf.reserve(tl);
        for (int j = n; j > 0; j--) buf.append(getstr(tsvalue(top - j)), tsvalue(top - j)->len);
        joined = luaS_newlstr(L, buf.data(), buf.size());
      }
      setgcvalue(top - n, joined);
    }
    // (an empty right operand leaves the converted left one as the result)
    total -= n - 1;
    last -= n - 1;
  }
}

// ---------------------------------------------------------------------------------------------
// The instruction loop.
//
// The loop keeps the running function's record, constants, registers and instruction pointer in
// locals. The instruction pointer is written back to the record before each instruction runs, so
// an error anywhere knows the position. Anything that may run other code (metamethods, C
// functions, __gc at a safe point, the hook) may move the stack and the record array: such steps
// are wrapped in PROTECT, which finds the record and the registers again. Dispatch goes through a
// table of label addresses.

namespace {

// Array slot of a number key when it lies in the array part and holds a value; nullptr otherwise.
inline const TValue* arrayslot(Table* h, lua_Number n) {
  // The range check comes first: a number outside int's range (or NaN) may not be cast.
  if (!(n >= 1 && n <= static_cast<lua_Number>(h->sizearray))) return nullptr;
  int idx = static_cast<int>(n);
  if (static_cast<lua_Number>(idx) != n) return nullptr;
  const TValue* v = &h->array[idx - 1];
  return ttisnil(v) ? nullptr : v;
}

// The raw value of key in h when it can be found without the general lookup; nullptr when the
// general path must decide.
inline const TValue* fastget(Table* h, const TValue* key) {
  if (ttisnumber(key)) return arrayslot(h, nvalue(key));
  if (ttisstring(key)) {
    const TValue* v = luaH_getstr(h, tsvalue(key));
    return ttisnil(v) ? nullptr : v;
  }
  return nullptr;
}

// Raw lookup of t[key] for the indexing instructions: the value when no metamethod is involved,
// else nullptr with *from set to where the general path goes on (an `__index' table, or t itself
// when the handler is a function).
inline const TValue* rawindex(lua_State* L, Table* h, const TValue* key, const TValue** from) {
  const TValue* v = fastget(h, key);
  if (v != nullptr) return v;
  v = luaH_get(h, key);
  if (!ttisnil(v)) return v;
  const TValue* tm = fasttm(L, h->metatable, TM_INDEX);
  if (tm == nullptr) return v;
  if (ttistable(tm)) *from = tm;
  return nullptr;
}

}  // namespace

void luaV_execute(lua_State* L) {
  static const void* const kDispatch[NUM_OPCODES] = {
      &&L_OP_MOVE,     &&L_OP_LOADK,    &&L_OP_LOADBOOL, &&L_OP_LOADNIL,  &&L_OP_GETUPVAL, &&L_OP_GETGLOBAL,
      &&L_OP_GETTABLE, &&L_OP_SETGLOBAL, &&L_OP_SETUPVAL, &&L_OP_SETTABLE, &&L_OP_NEWTABLE, &&L_OP_SELF,
      &&L_OP_ADD,      &&L_OP_SUB,      &&L_OP_MUL,      &&L_OP_DIV,      &&L_OP_BAND,     &&L_OP_BOR,
      &&L_OP_SHL,      &&L_OP_SHR,      &&L_OP_POW,      &&L_OP_UNM,      &&L_OP_NOT,      &&L_OP_CONCAT,
      &&L_OP_JMP,      &&L_OP_EQ,       &&L_OP_LT,       &&L_OP_LE,       &&L_OP_TEST,     &&L_OP_CALL,
      &&L_OP_TAILCALL, &&L_OP_RETURN,   &&L_OP_FORLOOP,  &&L_OP_TFORLOOP, &&L_OP_TFORPREP, &&L_OP_SETLIST,
      &&L_OP_SETLISTO, &&L_OP_CLOSE,    &&L_OP_CLOSURE};
  CallInfo* ci;
  LClosure* cl;
  const TValue* k;
  TValue* base;
  const Instruction* pc;
  Instruction i;
  TValue* ra;

#define RB() (base + GETARG_B(i))
#define RKB() (ISK(GETARG_B(i)) ? k + INDEXK(GETARG_B(i)) : base + GETARG_B(i))
#define RKC() (ISK(GETARG_C(i)) ? k + INDEXK(GETARG_C(i)) : base + GETARG_C(i))
// The instruction countdown of the count hook lives in a register (budget) and goes back to the
// thread around every step that may run other code, which may also set a new hook.
#define PROTECT(step)          \
  do {                         \
    L->hookcount = budget;     \
    step;                      \
    budget = L->hookcount;     \
    ci = L->ci;                \
    base = ci->base;           \
    ra = base + GETARG_A(i);   \
  } while (0)
#define NEXT()                                   \
  do {                                           \
    i = *pc++;                                   \
    ci->savedpc = pc;                            \
    ra = base + GETARG_A(i);                     \
    if (--budget == 0) [[unlikely]] goto hook;   \
    goto* kDispatch[GET_OPCODE(i)];              \
  } while (0)
// A test is followed by a JMP, taken when the test holds: the test takes it in the same step
// unless the count hook is due at the JMP.
#define TESTJUMP(holds)                                    \
  do {                                                     \
    if (!(holds))                                          \
      pc++;                                                \
    else if (budget > 1) {                                 \
      budget--;                                            \
      pc += GETARG_sBx(*pc) + 1;                           \
    }                                                      \
  } while (0)
#define LEAVE()              \
  do {                       \
    L->hookcount = budget;   \
    return;                  \
  } while (0)

  int budget = L->hookcount;
newframe:
  ci = L->ci;
  cl = static_cast<LClosure*>(clvalue(ci->func));
  k = cl->p->k;
  base = ci->base;
  pc = ci->savedpc;
  NEXT();

hook:
  budget = 0;
  PROTECT(luaD_counthook(L));
  goto* kDispatch[GET_OPCODE(i)];

L_OP_MOVE:
  *ra = *RB();
  NEXT();
L_OP_LOADK:
  *ra = k[GETARG_Bx(i)];
  NEXT();
L_OP_LOADBOOL:
  setbvalue(ra, GETARG_B(i));
  if (GETARG_C(i)) pc++;
  NEXT();
L_OP_LOADNIL:
  for (TValue* r = RB(); r >= ra; r--) setnilvalue(r);
  NEXT();
L_OP_GETUPVAL:
  *ra = *cl->upvals()[GETARG_B(i)]->v;
  NEXT();
L_OP_GETGLOBAL: {
  const TValue* key = k + GETARG_Bx(i);
  if (ttistable(&cl->g)) {
    const TValue* v = ttisstring(key) ? luaH_getstr(hvalue(&cl->g), tsvalue(key)) : luaH_get(hvalue(&cl->g), key);
    if (!ttisnil(v)) {
      *ra = *v;
      NEXT();
    }
  }
  TValue v;
  PROTECT(luaV_gettable(L, &cl->g, key, &v));
  *ra = v;
  NEXT();
}
L_OP_GETTABLE: {
  const TValue* t = RB();
  const TValue* key = RKC();
  if (ttistable(t)) {
    const TValue* v = rawindex(L, hvalue(t), key, &t);
    if (v != nullptr) {
      *ra = *v;
      NEXT();
    }
  }
  TValue v;
  PROTECT(luaV_gettable(L, t, key, &v));
  *ra = v;
  NEXT();
}
L_OP_SETGLOBAL:
  PROTECT(luaV_settable(L, &cl->g, k + GETARG_Bx(i), ra));
  NEXT();
L_OP_SETUPVAL:
  *cl->upvals()[GETARG_B(i)]->v = *ra;
  NEXT();
L_OP_SETTABLE: {
  const TValue* key = RKB();
  const TValue* val = RKC();
  if (ttistable(ra)) {
    Table* h = hvalue(ra);
    // An existing entry takes the value directly (no key is added, no metamethod asked).
    const TValue* slot = fastget(h, key);
    if (slot != nullptr) {
      *const_cast<TValue*>(slot) = *val;
      NEXT();
    }
    // A new key in a table whose metatable has no `__newindex' (a constructor, usually).
    if (fasttm(L, h->metatable, TM_NEWINDEX) == nullptr) {
      TValue v = *val;
      *luaH_set(L, h, key) = v;
      NEXT();
    }
  }
  PROTECT(luaV_settable(L, ra, key, val));
  NEXT();
}
L_OP_NEWTABLE:
  setgcvalue(ra, luaH_new(L, sizehint(GETARG_B(i) & 7, GETARG_B(i) >> 3), sizehint(1, GETARG_C(i) - 1)));
  PROTECT(luaC_checkGC(L));
  NEXT();
L_OP_SELF: {
  TValue obj = *RB();
  const TValue* key = RKC();
  const TValue* from = &obj;
  if (ttistable(&obj)) {
    const TValue* v = rawindex(L, hvalue(&obj), key, &from);
    if (v != nullptr) {
      ra[1] = obj;
      ra[0] = *v;
      NEXT();
    }
  }
  TValue v;
  PROTECT(luaV_gettable(L, from, key, &v));
  ra[1] = obj;
  ra[0] = v;
  NEXT();
}
#define ARITH(op, tm)                                         \
  {                                                           \
    const TValue* rb = RKB();                                 \
    const TValue* rc = RKC();                                 \
    if (ttisnumber(rb) && ttisnumber(rc)) [[likely]] {       \
      setnvalue(ra, nvalue(rb) op nvalue(rc));                \
    } else {                                                  \
      TValue v;                                               \
      PROTECT(luaV_arith(L, &v, rb, rc, tm));                 \
      *ra = v;                                                \
    }                                                         \
    NEXT();                                                   \
  }
L_OP_ADD:
  ARITH(+, TM_ADD)
L_OP_SUB:
  ARITH(-, TM_SUB)
L_OP_MUL:
  ARITH(*, TM_MUL)
L_OP_DIV:
  ARITH(/, TM_DIV)
#undef ARITH
L_OP_BAND:
L_OP_BOR:
L_OP_SHL:
L_OP_SHR: {
  const TValue* rb = RKB();
  const TValue* rc = RKC();
  if (!ttisnumber(rb) || !ttisnumber(rc)) luaG_aritherror(L, rb, rc, false);
  setnvalue(ra, bitop(GET_OPCODE(i), nvalue(rb), nvalue(rc)));
  NEXT();
}
L_OP_POW: {
  const TValue* rb = RKB();
  const TValue* rc = RKC();
  if (ttisnumber(rb) && ttisnumber(rc)) {
    setnvalue(ra, bitop(OP_POW, nvalue(rb), nvalue(rc)));
  } else {
    TValue v;
    PROTECT(luaV_arith(L, &v, rb, rc, TM_POW));
    *ra = v;
  }
  NEXT();
}
L_OP_UNM: {
  const TValue* rb = RB();
  lua_Number n;
  if (ttisnumber(rb)) {
    setnvalue(ra, -nvalue(rb));
  } else if (luaO_tonumber(rb, &n)) {  // numeric strings convert
    setnvalue(ra, -n);
  } else {
    TValue v;
    PROTECT(luaV_arith(L, &v, rb, &luaO_nilobject, TM_UNM));
    *ra = v;
  }
  NEXT();
}
L_OP_NOT:
  setbvalue(ra, l_isfalse(RB()));
  NEXT();
L_OP_CONCAT: {
  int b = GETARG_B(i), c = GETARG_C(i);
  PROTECT(luaV_concat(L, c - b + 1, c));
  *ra = base[b];
  PROTECT(luaC_checkGC(L));
  NEXT();
}
L_OP_JMP:
  pc += GETARG_sBx(i);
  NEXT();
L_OP_EQ: {
  const TValue* rb = RKB();
  const TValue* rc = RKC();
  bool res;
  if (rb->tt != rc->tt)
    res = false;
  else if (ttisnumber(rb))
    res = nvalue(rb) == nvalue(rc);
  else if (rb->tt != LUA_TTABLE && rb->tt != LUA_TUSERDATA)
    res = luaO_rawequalObj(rb, rc);
  else
    PROTECT(res = luaV_equalval(L, rb, rc));
  TESTJUMP(res == (GETARG_A(i) != 0));
  NEXT();
}
#define ORDER(op, compare)                            \
  {                                                   \
    const TValue* rb = RKB();                         \
    const TValue* rc = RKC();                         \
    bool res;                                         \
    if (ttisnumber(rb) && ttisnumber(rc)) [[likely]]  \
      res = nvalue(rb) op nvalue(rc);                 \
    else                                              \
      PROTECT(res = compare(L, rb, rc));              \
    TESTJUMP(res == (GETARG_A(i) != 0));              \
    NEXT();                                           \
  }
L_OP_LT:
  ORDER(<, luaV_lessthan)
L_OP_LE:
  ORDER(<=, luaV_lessequal)
#undef ORDER
L_OP_TEST: {
  const TValue* rb = RB();
  bool holds = !l_isfalse(rb) == (GETARG_C(i) != 0);
  if (holds) *ra = *rb;
  TESTJUMP(holds);
  NEXT();
}
L_OP_CALL: {
  int b = GETARG_B(i);
  int nresults = GETARG_C(i) - 1;
  if (b != 0) L->top = ra + b;  // else the previous instruction set the top
  PrecallResult r;
  if (ttisfunction(ra)) {
    if (!clvalue(ra)->isC) {
      // A call of a Lua function without varargs, with room on the stack and in the record
      // array: its frame is set up here.
      Proto* p = static_cast<LClosure*>(clvalue(ra))->p;
      if (!p->is_vararg && L->stack_last - L->top > p->maxstacksize + 1 && ci != L->end_ci) [[likely]] {
        luaD_enterlua(L, ++L->ci, ra, p, nresults);
        goto newframe;
      }
      PROTECT(r = luaD_precall(L, ra, nresults));
    } else {
      PROTECT(r = luaD_callC(L, ra, nresults));
    }
  } else {
    PROTECT(r = luaD_precall(L, ra, nresults));
  }
  if (r == PCRLUA) goto newframe;
  if (r == PCRYIELD) LEAVE();
  if (nresults >= 0) L->top = ci->top;
  NEXT();
}
L_OP_TAILCALL: {
  int b = GETARG_B(i);
  if (b != 0) L->top = ra + b;
  if (L->openupval) luaF_close(L, base);
  ptrdiff_t callerfunc = savestack(L, ci->func);
  PrecallResult r;
  PROTECT(r = luaD_precall(L, ra, LUA_MULTRET));
  if (r == PCRC) NEXT();  // the RETURN that follows returns the results
  if (r == PCRYIELD) LEAVE();
  // The callee's frame takes the place of the caller's.
  CallInfo* callee = L->ci;
  CallInfo* caller = callee - 1;
  TValue* dst = restorestack(L, callerfunc);
  TValue* src = callee->func;
  for (TValue* p = src; p < L->top; p++) dst[p - src] = *p;
  caller->func = dst;
  caller->base = dst + (callee->base - src);
  caller->top = dst + (callee->top - src);
  caller->state = CI_SAVEDPC | (caller->state & CI_REENTRY);
  caller->savedpc = callee->savedpc;
  caller->tailcalls++;
  L->ci = caller;
  L->base = caller->base;
  L->top = caller->top;
  goto newframe;
}
L_OP_RETURN: {
  int b = GETARG_B(i);
  if (b != 0) L->top = ra + b - 1;
  if (L->openupval != nullptr && L->openupval->v >= base) luaF_close(L, base);
  int wanted = ci->nresults;
  if (ci->state & CI_REENTRY) {
    luaD_poscall(L, wanted, ra);
    LEAVE();
  }
  // Back in the calling Lua function: the results go to the callee's slot (luaD_poscall and
  // luaV_finishcall, inline).
  TValue* res = ci->func;
  L->ci = --ci;
  L->base = ci->base;
  L->top = luaD_moveresults(res, ra, L->top, wanted);
  if (GET_OPCODE(ci->savedpc[-1]) == OP_TFORLOOP)
    finishtforloop(L);
  else if (wanted != LUA_MULTRET)
    L->top = ci->top;
  goto newframe;
}
L_OP_FORLOOP: {
  lua_Number limit, step;
  if (ttisnumber(ra) && ttisnumber(ra + 1) && ttisnumber(ra + 2)) [[likely]] {
    limit = nvalue(ra + 1);
    step = nvalue(ra + 2);
  } else {
    if (!ttisnumber(ra)) luaG_runerror(L, "`for' initial value must be a number");
    if (!luaO_tonumber(ra + 1, &limit)) luaG_runerror(L, "`for' limit must be a number");
    if (!luaO_tonumber(ra + 2, &step)) luaG_runerror(L, "`for' step must be a number");
  }
  lua_Number idx = nvalue(ra) + step;
  setnvalue(ra, idx);
  if (step > 0 ? idx <= limit : idx >= limit) pc += GETARG_sBx(i);
  NEXT();
}
L_OP_TFORLOOP: {
  // The iterator is called above the frame; its results come back to the loop variables.
  int nvar = GETARG_C(i) + 1;
  PROTECT(luaD_checkstack(L, nvar + 3));
  TValue* cb = ci->top;
  cb[0] = ra[0];
  cb[1] = ra[1];
  cb[2] = ra[2];
  L->top = cb + 3;
  PrecallResult r;
  if (ttisfunction(cb) && clvalue(cb)->isC)
    PROTECT(r = luaD_callC(L, cb, nvar));
  else
    PROTECT(r = luaD_precall(L, cb, nvar));
  if (r == PCRLUA) goto newframe;
  if (r == PCRYIELD) LEAVE();
  finishtforloop(L);
  pc = ci->savedpc;  // past the jump back when the loop ended
  NEXT();
}
L_OP_TFORPREP:
  if (ttistable(ra)) {
    // for k, v in t: iterate with the global `next'
    ra[1] = ra[0];
    ra[0] = *luaH_getstr(hvalue(gt(L)), luaS_newliteral(L, "next"));
  }
  pc += GETARG_sBx(i);
  NEXT();
L_OP_SETLIST:
L_OP_SETLISTO: {
  int bx = GETARG_Bx(i);
  int n = GET_OPCODE(i) == OP_SETLIST ? bx % LFIELDS_PER_FLUSH + 1 : static_cast<int>(L->top - ra) - 1;
  int first = bx - bx % LFIELDS_PER_FLUSH;
  if (ttistable(ra)) {
    Table* h = hvalue(ra);
    for (int j = 1; j <= n; j++) *luaH_setnum(L, h, first + j) = ra[j];
  } else {
    // Only a foreign chunk gets here: store as an assignment would.
    for (int j = 1; j <= n; j++) {
      TValue key;
      setnvalue(&key, first + j);
      PROTECT(luaV_settable(L, ra, &key, ra + j));
    }
  }
  if (GET_OPCODE(i) == OP_SETLISTO) L->top = ci->top;
  NEXT();
}
L_OP_CLOSE:
  luaF_close(L, ra);
  NEXT();
L_OP_CLOSURE: {
  Proto* p = cl->p->p[GETARG_Bx(i)];
  int nup = p->nups;
  LClosure* ncl = luaF_newLclosure(L, nup, &cl->g);
  ncl->p = p;
  for (int j = 0; j < nup; j++, pc++) {
    Instruction u = *pc;
    if (GET_OPCODE(u) == OP_GETUPVAL)
      ncl->upvals()[j] = cl->upvals()[GETARG_B(u)];
    else
      ncl->upvals()[j] = luaF_findupval(L, base + GETARG_B(u));
  }
  ci->savedpc = pc;
  setgcvalue(ra, ncl);
  PROTECT(luaC_checkGC(L));
  NEXT();
}
#undef RB
#undef RKB
#undef RKC
#undef PROTECT
#undef TESTJUMP
#undef NEXT
#undef LEAVE
}
