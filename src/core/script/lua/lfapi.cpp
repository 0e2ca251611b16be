// The C API: stack access, pushes, raw table access and the dialect's additions.
#include "core/script/lua/lfapi.h"

#include <cstring>

#include "core/script/lua/lfdebug.h"
#include "core/script/lua/lfdo.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"
#include "core/script/lua/lfvm.h"
#include "core/script/lua/lfauxlib.h"

// Largest number of slots a C function may ask for with lua_checkstack.
#define LUA_MAXCSTACK 2048

namespace {

// The value at an acceptable index, nullptr for an index that names no value.
TValue* index2adr(lua_State* L, int idx) {
  // Index 1 is the slot at base. With three values on the stack, index 3 is the last one and index
  // 4 lands on top, which names no value.
  if (idx > 0) {
    TValue* o = L->base + (idx - 1);
    return o < L->top ? o : nullptr;
  }
  if (idx > LUA_REGISTRYINDEX) {
    // Negative indices count down from top: with three values, -1 is the last, -3 is the slot at
    // base and -4 is refused. Index 0 also ends here.
    if (idx == 0 || -idx > L->top - L->base) return nullptr;
    return L->top + idx;
  }
  if (idx == LUA_REGISTRYINDEX) return registry(L);
  if (idx == LUA_GLOBALSINDEX) return gt(L);
  if (idx >= LUA_REGISTRYINTINDEX) {
    // Upvalue of the running C function.
    int n = LUA_GLOBALSINDEX - idx;
    // Upvalue indices only mean something while a C function runs. For example,
    // lua_upvalueindex(2) is -10003, which gives n = 2 and the element at position 1; an n above
    // nupvalues names no value.
    if (!ttisfunction(L->ci->func)) return nullptr;
    Closure* cl = clvalue(L->ci->func);
    if (!cl->isC || n > cl->nupvalues) return nullptr;
    return &static_cast<CClosure*>(cl)->upvalue()[n - 1];
  }
  // Registry entry with an integer key; read only.
  double key = static_cast<double>(LUA_REGISTRYINTINDEX) - static_cast<double>(idx);
  return const_cast<TValue*>(luaH_getnum(hvalue(registry(L)), luaO_toint(key)));
}

// Same, for indices that must name a value (nil stands in for a missing one).
const TValue* valueat(lua_State* L, int idx) {
  const TValue* o = index2adr(L, idx);
  return o ? o : &luaO_nilobject;
}

// A missing value and a value of another type both give nullptr, so each raw accessor below
// decides for itself what to leave on the stack in that case.
Table* tableat(lua_State* L, int idx) {
  const TValue* o = index2adr(L, idx);
  return o && ttistable(o) ? hvalue(o) : nullptr;
}

void pushobj(lua_State* L, const TValue* o) {
  *L->top = *o;
  api_incr_top(L);
}

// Callers that have just allocated the object push it first and run luaC_checkGC afterwards: once
// on the stack it is reachable, so the collection cannot free it.
void pushgc(lua_State* L, GCObject* o) {
  setgcvalue(L->top, o);
  api_incr_top(L);
}

}  // namespace

lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf) {
  lua_CFunction old = G(L)->panic;
  G(L)->panic = panicf;
  return old;
}

lua_State* lua_newthread(lua_State* L) {
  lua_State* L1 = luaE_newthread(L);
  pushgc(L, L1);
  luaC_checkGC(L);
  return L1;
}

void lua_xmove(lua_State* from, lua_State* to, int n) {
  if (from == to || n <= 0) return;
  TValue* src = from->top - n;
  // Slots up to the frame's ci->top count as already reserved, so the stack grows only when the
  // values pass that mark and too few slots are left. Growing may move the target stack, which is
  // why dst is read afterwards; src points into the other thread's stack and stays valid.
  if (to->top + n > to->ci->top && to->stack_last - to->top <= n) luaD_growstack(to, n);
  TValue* dst = to->top;
  for (int i = 0; i < n; i++) dst[i] = src[i];
  to->top = dst + n;
  from->top = src;
}

int lua_gettop(lua_State* L) { return static_cast<int>(L->top - L->base); }

// A non-negative idx is the new height, with added slots filled with nil. A negative one is
// relative to top: lua_pop(L, 2) passes -3, which lowers top by 2, and -1 changes nothing.
void lua_settop(lua_State* L, int idx) {
  if (idx >= 0) {
    while (L->top < L->base + idx) setnilvalue(L->top++);
    L->top = L->base + idx;
  } else {
    L->top += idx + 1;
  }
}

void lua_pushvalue(lua_State* L, int idx) { pushobj(L, valueat(L, idx)); }

void lua_remove(lua_State* L, int idx) {
  TValue* p = index2adr(L, idx);
  if (p == nullptr) return;
  while (++p < L->top) p[-1] = *p;
  L->top--;
}

// The slot at top serves as scratch space, so one free slot is needed above the values. Inserting
// at 1 with a, b, c shifts each up by one, leaving c in the scratch slot; it is then copied to the
// bottom, giving c, a, b. The height does not change.
void lua_insert(lua_State* L, int idx) {
  TValue* p = index2adr(L, idx);
  if (p == nullptr) return;
  for (TValue* q = L->top; q > p; q--) *q = q[-1];
  *p = *L->top;
}

// The target is found before the pop, so a negative idx counts the value being moved. That value
// is popped even when idx names nothing.
void lua_replace(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (o != nullptr) *o = *(L->top - 1);
  L->top--;
}

int lua_checkstack(lua_State* L, int size) {
  // The limit covers what the frame already holds: with 2000 slots in use, asking for 48 passes
  // and asking for 49 returns 0.
  if (size < 0 || size > LUA_MAXCSTACK || (L->top - L->base) + size > LUA_MAXCSTACK) return 0;
  luaD_checkstack(L, size);
  // Done after luaD_checkstack, which may move the stack. The frame's limit is only ever raised
  // here, so an earlier, larger reservation stays.
  if (L->ci->top < L->top + size) L->ci->top = L->top + size;
  return 1;
}

int lua_type(lua_State* L, int idx) {
  // Uses index2adr rather than valueat so that an index without a value gives LUA_TNONE, distinct
  // from a stored nil.
  const TValue* o = index2adr(L, idx);
  return o ? o->tt : LUA_TNONE;
}

const char* lua_typename(lua_State*, int t) {
  if (t < LUA_TNIL || t > LUA_TWSTRING) return "no value";
  return luaT_typenames[t];
}

int lua_iscfunction(lua_State* L, int idx) { return iscfunction(valueat(L, idx)); }

int lua_isnumber(lua_State* L, int idx) {
  lua_Number n;
  return luaO_tonumber(valueat(L, idx), &n);
}

int lua_isstring(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  return t == LUA_TSTRING || t == LUA_TNUMBER || t == LUA_TWSTRING;
}

int lua_isuserdata(lua_State* L, int idx) {
  int t = lua_type(L, idx);
  return t == LUA_TUSERDATA || t == LUA_TLIGHTUSERDATA;
}

int lua_rawequal(lua_State* L, int idx1, int idx2) {
  const TValue* o1 = index2adr(L, idx1);
  const TValue* o2 = index2adr(L, idx2);
  // An index that names no value equals nothing, not even another such index.
  return o1 && o2 && luaO_rawequalObj(o1, o2);
}

lua_Number lua_tonumber(lua_State* L, int idx) {
  const TValue* o = valueat(L, idx);
  if (ttisnumber(o)) return nvalue(o);
  lua_Number n;
  return luaO_tonumber(o, &n) ? n : 0;
}

int lua_toboolean(lua_State* L, int idx) { return !l_isfalse(valueat(L, idx)); }

// Conversion happens in the slot itself: a number there becomes a string, and the returned pointer
// belongs to that string. Do not call this on a key during a lua_next traversal, because the
// changed key would no longer match its entry.
const char* lua_tostring(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (o == nullptr || !luaO_tostring(L, o)) return nullptr;
  return getstr(tsvalue(o));
}

size_t lua_strlen(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (o == nullptr) return 0;
  // A wide string reports its stored length and is left as it is; other values go through
  // luaO_tostring, which turns a number in the slot into a string.
  if (ttiswstring(o)) return tsvalue(o)->len;
  return luaO_tostring(L, o) ? tsvalue(o)->len : 0;
}

lua_CFunction lua_tocfunction(lua_State* L, int idx) {
  const TValue* o = valueat(L, idx);
  return iscfunction(o) ? static_cast<CClosure*>(clvalue(o))->f : nullptr;
}

void* lua_touserdata(lua_State* L, int idx) {
  const TValue* o = valueat(L, idx);
  if (ttislightuserdata(o)) return pvalue(o);
  if (!ttisuserdata(o)) return nullptr;
  Udata* u = uvalue(o);
  // A boxed pointer keeps the host's pointer inside its block, so the caller gets that pointer and
  // not the block's address.
  if (u->isboxedpointer()) {
    void* p;
    std::memcpy(&p, u->block(), sizeof p);
    return p;
  }
  return u->block();
}

lua_State* lua_tothread(lua_State* L, int idx) {
  const TValue* o = valueat(L, idx);
  return ttisthread(o) ? thvalue(o) : nullptr;
}

const void* lua_topointer(lua_State* L, int idx) {
  const TValue* o = valueat(L, idx);
  switch (o->tt) {
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TTHREAD:
      return gcvalue(o);
    case LUA_TUSERDATA:
    case LUA_TLIGHTUSERDATA:
      return lua_touserdata(L, idx);
    default:
      return nullptr;
  }
}

void lua_pushnil(lua_State* L) {
  setnilvalue(L->top);
  api_incr_top(L);
}

void lua_pushnumber(lua_State* L, lua_Number n) {
  setnvalue(L->top, n);
  api_incr_top(L);
}

void lua_pushlstring(lua_State* L, const char* s, size_t len) {
  pushgc(L, luaS_newlstr(L, s, len));
  luaC_checkGC(L);
}

void lua_pushstring(lua_State* L, const char* s) {
  if (s == nullptr)
    lua_pushnil(L);
  else
    lua_pushlstring(L, s, std::strlen(s));
}

const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp) {
  const char* ret = luaO_pushvfstring(L, fmt, argp);
  luaC_checkGC(L);
  return ret;
}

const char* lua_pushfstring(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  const char* ret = lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  return ret;
}

void lua_pushboolean(lua_State* L, int b) {
  setbvalue(L->top, b);
  api_incr_top(L);
}

void lua_pushlightuserdata(lua_State* L, void* p) {
  setpvalue(L->top, p);
  api_incr_top(L);
}

// The key's slot receives the value, so the height stays the same. When idx is not a table the key
// is left there.
void lua_rawget(lua_State* L, int idx) {
  Table* t = tableat(L, idx);
  if (t == nullptr) return;
  *(L->top - 1) = *luaH_get(t, L->top - 1);
}

// Pushes exactly one value whatever idx holds, nil when it is not a table, so callers can pop
// without checking.
void lua_rawgeti(lua_State* L, int idx, int n) {
  Table* t = tableat(L, idx);
  pushobj(L, t ? luaH_getnum(t, n) : &luaO_nilobject);
}

void lua_newtable(lua_State* L) {
  pushgc(L, luaH_new(L, 0, 0));
  luaC_checkGC(L);
}

void* lua_newuserdata(lua_State* L, size_t size) {
  Udata* u = luaS_newudata(L, size);
  pushgc(L, u);
  luaC_checkGC(L);
  return u->block();
}

// Nothing is pushed when the result is 0, so pop only after a nonzero result.
int lua_getmetatable(lua_State* L, int objindex) {
  Table* mt = luaT_getmetatable(L, valueat(L, objindex));
  if (mt == nullptr) return 0;
  pushgc(L, mt);
  return 1;
}

void lua_rawset(lua_State* L, int idx) {
  Table* t = tableat(L, idx);
  if (t != nullptr) *luaH_set(L, t, L->top - 2) = *(L->top - 1);
  L->top -= 2;
}

void lua_rawseti(lua_State* L, int idx, int n) {
  Table* t = tableat(L, idx);
  if (t != nullptr) *luaH_setnum(L, t, n) = *(L->top - 1);
  L->top--;
}

int lua_setmetatable(lua_State* L, int objindex) {
  const TValue* obj = valueat(L, objindex);
  const TValue* mtv = L->top - 1;
  Table* mt = nullptr;
  // Nil does not remove the metatable but selects the state's default one. Any other value that is
  // not a table leaves mt null, and the call returns 0.
  if (ttisnil(mtv))
    mt = hvalue(&G(L)->defaultmeta);
  else if (ttistable(mtv))
    mt = hvalue(mtv);
  int res = 1;
  if (mt != nullptr && ttistable(obj))
    hvalue(obj)->metatable = mt;
  else if (mt != nullptr && ttisuserdata(obj))
    uvalue(obj)->metatable = mt;
  else
    res = 0;
  L->top--;
  return res;
}

int lua_next(lua_State* L, int idx) {
  Table* t = tableat(L, idx);
  if (t == nullptr) return 0;
  // luaH_next takes the old key from the top slot and puts the next key there, with its value in
  // the slot above, which raising top then takes in. At the end of the table the key is popped
  // instead.
  if (luaH_next(L, t, L->top - 1)) {
    api_incr_top(L);
    return 1;
  }
  L->top--;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// Functions, indexing with metamethods and calls.

void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n) {
  CClosure* cl = luaF_newCclosure(L, n, gt(L));
  cl->f = fn;
  // Lowering top leaves the n values in place just above it. They must be copied before pushgc,
  // which writes the closure over the first of them.
  L->top -= n;
  for (int i = 0; i < n; i++) cl->upvalue()[i] = L->top[i];
  pushgc(L, cl);
  luaC_checkGC(L);
}

void lua_gettable(lua_State* L, int idx) {
  // The result goes through a local because a metamethod may run and move the stack; the key's
  // slot is located again from L->top before it is overwritten.
  TValue v;
  luaV_gettable(L, valueat(L, idx), L->top - 1, &v);
  *(L->top - 1) = v;
}

void lua_settable(lua_State* L, int idx) {
  luaV_settable(L, valueat(L, idx), L->top - 2, L->top - 1);
  L->top -= 2;
}

void lua_call(lua_State* L, int nargs, int nresults) {
  // The function lies below its arguments: with two arguments it is at top - 3.
  luaD_call(L, L->top - (nargs + 1), nresults);
  // With LUA_MULTRET the number of results is open and may pass the frame's limit, so the limit is
  // raised to cover them.
  if (nresults == LUA_MULTRET && L->top > L->ci->top) L->ci->top = L->top;
}

namespace {

// Carries the call's arguments through the single user pointer that luaD_pcall hands to f_call.
struct CallS {
  TValue* func;
  int nresults;
};

void f_call(lua_State* L, void* ud) {
  CallS* c = static_cast<CallS*>(ud);
  luaD_call(L, c->func, c->nresults);
}

}  // namespace

int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc) {
  ptrdiff_t func = 0;
  if (errfunc != 0) {
    const TValue* o = index2adr(L, errfunc);
    // Only a handler lying on the stack can be saved as an offset, so pseudo-indices give none; 0
    // stands for no handler. An offset stays right if the stack moves during the call.
    if (o != nullptr && o >= L->stack && o < L->top) func = savestack(L, o);
  }
  CallS c{L->top - (nargs + 1), nresults};
  int status = luaD_pcall(L, f_call, &c, savestack(L, c.func), func);
  if (status == 0 && nresults == LUA_MULTRET && L->top > L->ci->top) L->ci->top = L->top;
  return status;
}

// Control does not come back: luaG_errormsg leaves by raising the error, so no value is returned.
int lua_error(lua_State* L) { luaG_errormsg(L); }

int lua_cpcall(lua_State* L, lua_CFunction func, void* ud) {
  lua_pushcclosure(L, func, 0);
  lua_pushlightuserdata(L, ud);
  return lua_pcall(L, 1, 0, 0);
}

int lua_equal(lua_State* L, int index1, int index2) {
  const TValue* o1 = index2adr(L, index1);
  const TValue* o2 = index2adr(L, index2);
  return o1 && o2 && luaV_equalobj(L, o1, o2);
}

int lua_lessthan(lua_State* L, int index1, int index2) {
  const TValue* o1 = index2adr(L, index1);
  const TValue* o2 = index2adr(L, index2);
  return o1 && o2 && luaV_lessthan(L, o1, o2);
}

void lua_getfenv(lua_State* L, int idx) {
  const TValue* o = valueat(L, idx);
  pushobj(L, ttisfunction(o) ? &clvalue(o)->g : gt(L));
}

int lua_setfenv(lua_State* L, int idx) {
  const TValue* o = valueat(L, idx);
  const TValue* env = L->top - 1;
  int res = 0;
  if (ttisfunction(o) && ttistable(env)) {
    clvalue(o)->g = *env;
    res = 1;
  }
  // The top value is popped whether or not it was accepted.
  L->top--;
  return res;
}

void lua_concat(lua_State* L, int n) {
  if (n >= 2) {
    // The last operand is given as a position relative to base. With five values and n = 3 that is
    // 4; the result lands in slot 2, and lowering top by 2 makes it the last value. For n = 1 the
    // single value stays untouched.
    luaV_concat(L, n, static_cast<int>(L->top - L->base) - 1);
    L->top -= n - 1;
    luaC_checkGC(L);
  } else if (n == 0) {
    lua_pushlstring(L, "", 0);
  }
}

// ---------------------------------------------------------------------------------------------
// Dialect additions.

void LuaPushWideStringLen(lua_State* L, const lua_WChar* units, size_t n) {
  pushgc(L, luaS_newlwstr(L, units, n));
  luaC_checkGC(L);
}

void LuaPushWideString(lua_State* L, const lua_WChar* units) {
  if (units == nullptr) {
    lua_pushnil(L);
    return;
  }
  // Counts up to the first zero unit, so text holding zero units needs LuaPushWideStringLen.
  size_t n = 0;
  while (units[n]) n++;
  LuaPushWideStringLen(L, units, n);
}

int LuaNumberToWideString(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  // Only numbers are converted, in their own slot; a string gives 0 and is left alone.
  if (o == nullptr || !ttisnumber(o)) return 0;
  luaO_towstring(L, o);
  return 1;
}

const lua_WChar* LuaToWideString(lua_State* L, int idx) {
  TValue* o = index2adr(L, idx);
  if (o == nullptr || !luaO_towstring(L, o)) return nullptr;
  return tsvalue(o)->wdata();
}

int LuaFastGetN(lua_State* L, int idx) {
  Table* t = tableat(L, idx);
  return t ? luaH_fastgetn(L, t) : 0;
}

int LuaGetN(lua_State* L, int idx) {
  const TValue* o = index2adr(L, idx);
  if (o == nullptr || !ttistable(o)) return 0;
  Table* t = hvalue(o);
  const TValue* n = luaH_getstr(t, G(L)->nname);
  // A field holding -1 or the string "3" does not count as a size, and the search goes on to the
  // table of sizes.
  if (ttisnumber(n) && luaO_toint(nvalue(n)) >= 0) return luaO_toint(nvalue(n));
  const TValue* sizes = luaH_getstr(hvalue(registry(L)), G(L)->sizesname);
  if (ttistable(sizes)) {
    n = luaH_get(hvalue(sizes), o);
    if (ttisnumber(n) && luaO_toint(nvalue(n)) >= 0) return luaO_toint(nvalue(n));
  }
  return luaH_firstborder(t);
}

bool LuaSetN(lua_State* L, int idx, int n) {
  const TValue* o = index2adr(L, idx);
  // True here although nothing is stored: false is kept for a missing table of sizes.
  if (o == nullptr || !ttistable(o)) return true;
  Table* t = hvalue(o);
  TValue* slot = const_cast<TValue*>(luaH_getstr(t, G(L)->nname));
  // This check also guards the store below: a failed lookup gives a nil that is not a slot of this
  // table, so only a slot already holding a number is written directly. Otherwise the list itself
  // becomes the key in the table of sizes.
  if (!ttisnumber(slot) || luaO_toint(nvalue(slot)) < 0) {
    const TValue* sizes = luaH_getstr(hvalue(registry(L)), G(L)->sizesname);
    if (!ttistable(sizes)) return false;
    slot = luaH_set(L, hvalue(sizes), o);
  }
  setnvalue(slot, n);
  return true;
}

void LuaPushBoxedPointer(lua_State* L, void* p) {
  pushgc(L, luaS_newboxedpointer(L, p));
  luaC_checkGC(L);
}

void LuaPushTypeTable(lua_State* L, int tag) {
  if (tag >= 1 && tag < LUA_NUMTYPETABLES)
    pushobj(L, &G(L)->typetable[tag]);
  else
    lua_pushnil(L);
}

void LuaSetTypeTable(lua_State* L, int tag) {
  const TValue* v = L->top - 1;
  // Anything but a table is ignored, so pushing nil does not remove a type's table; the value is
  // popped in every case.
  if (tag >= 1 && tag < LUA_NUMTYPETABLES && ttistable(v)) G(L)->typetable[tag] = *v;
  L->top--;
}

int luaL_numbertoint(lua_Number n) { return luaO_toint(n); }
