// Run-time error messages with the position of the running Lua function and the names of the
// values involved.
#include "core/script/lua/lfdebug.h"

#include <cstdarg>
#include <cstring>

#include "core/script/lua/lfdo.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfopcodes.h"
#include "core/script/lua/lfstring.h"

namespace {

// The prototype of a Lua function record, nullptr for C functions.
const Proto* luaproto(const CallInfo* ci) {
  if (ci == nullptr || (ci->state & CI_C) || !(ci->state & CI_SAVEDPC) || !ttisfunction(ci->func)) return nullptr;
  const Closure* cl = clvalue(ci->func);
  return cl->isC ? nullptr : static_cast<const LClosure*>(cl)->p;
}

int currentpc(const CallInfo* ci, const Proto* p) { return static_cast<int>(ci->savedpc - p->code) - 1; }

// "chunk:line:" of the current Lua function, empty for C functions and unknown positions.
std::string currentposition(lua_State* L) {
  const Proto* p = luaproto(L->ci);
  int line;
  if (p == nullptr || p->source == nullptr || !luaG_currentline(L->ci, &line)) return {};
  return luaO_chunkid(getstr(p->source), LUA_IDSIZE) + ":" + std::to_string(line) + ":";
}

// Whether instruction pc writes register reg.
bool writes(Instruction i, int reg) {
  OpCode op = GET_OPCODE(i);
  int a = GETARG_A(i);
  switch (op) {
    case OP_LOADNIL:
      return a <= reg && reg <= GETARG_B(i);
    case OP_CALL:
    case OP_TAILCALL:
      return reg >= a;
    case OP_TFORLOOP:
      return reg >= a + 2;
    case OP_SELF:
    case OP_TFORPREP:
      return reg == a || reg == a + 1;
    case OP_FORLOOP:
      return reg == a;
    default:
      return testOpMode(op, OpModesetA) && a == reg;
  }
}

// Where control may go from instruction pc besides the next instruction, -1 for nowhere.
int jumptarget(const Instruction* code, int pc) {
  Instruction i = code[pc];
  switch (GET_OPCODE(i)) {
    case OP_JMP:
    case OP_FORLOOP:
    case OP_TFORPREP:
      return pc + 1 + GETARG_sBx(i);
    case OP_LOADBOOL:
      return GETARG_C(i) ? pc + 2 : -1;
    case OP_EQ:
    case OP_LT:
    case OP_LE:
    case OP_TEST:
    case OP_TFORLOOP:
      return pc + 2;
    default:
      return -1;
  }
}

// Number of pseudo-instructions after a CLOSURE.
int closureextra(const Proto* p, Instruction i) {
  int bx = GETARG_Bx(i);
  return bx < p->sizep ? p->p[bx]->nups : 0;
}

const char* kname(const Proto* p, int rk) {
  if (!ISK(rk) || INDEXK(rk) >= p->sizek) return nullptr;
  const TValue* k = &p->k[INDEXK(rk)];
  return ttisstring(k) ? getstr(tsvalue(k)) : nullptr;
}

// Kind ("local", "global", "field", "method", "upvalue") and name of the value register reg
// holds when instruction lastpc runs; nullptr when the code does not tell.
const char* getobjname(const Proto* p, int lastpc, int reg, const char** name, int depth = 0) {
  if (depth > 8 || lastpc < 0 || lastpc > p->sizecode) return nullptr;
  *name = luaF_getlocalname(p, reg + 1, lastpc);
  if (*name) return "local";
  // The last instruction before lastpc, in code order, that writes the register.
  int setter = -1;
  for (int pc = 0; pc < lastpc; pc++) {
    Instruction i = p->code[pc];
    if (writes(i, reg)) setter = pc;
    if (GET_OPCODE(i) == OP_CLOSURE) pc += closureextra(p, i);
  }
  if (setter < 0) return nullptr;
  // The value is known only when no jump enters the code between the setter and lastpc.
  for (int pc = 0; pc < p->sizecode; pc++) {
    int target = jumptarget(p->code, pc);
    if (target > setter && target <= lastpc && (pc < setter || pc >= lastpc)) return nullptr;
    if (GET_OPCODE(p->code[pc]) == OP_CLOSURE) pc += closureextra(p, p->code[pc]);
  }
  Instruction i = p->code[setter];
  switch (GET_OPCODE(i)) {
    case OP_GETGLOBAL: {
      int bx = GETARG_Bx(i);
      if (bx < p->sizek && ttisstring(&p->k[bx])) {
        *name = getstr(tsvalue(&p->k[bx]));
        return "global";
      }
      return nullptr;
    }
    case OP_MOVE:
      if (GETARG_B(i) < GETARG_A(i)) return getobjname(p, setter, GETARG_B(i), name, depth + 1);
      return nullptr;
    case OP_GETTABLE:
      *name = kname(p, GETARG_C(i));
      return *name ? "field" : nullptr;
    case OP_SELF:
      if (reg != GETARG_A(i)) return nullptr;
      *name = kname(p, GETARG_C(i));
      return *name ? "method" : nullptr;
    case OP_GETUPVAL:
      if (GETARG_B(i) < p->sizeupvalues && p->upvalues[GETARG_B(i)]) {
        *name = getstr(p->upvalues[GETARG_B(i)]);
        return "upvalue";
      }
      return nullptr;
    default:
      return nullptr;
  }
}

// Kind and name of a value that sits in a register of the running Lua function.
const char* varinfo(lua_State* L, const TValue* o, const char** name) {
  const Proto* p = luaproto(L->ci);
  if (p == nullptr) return nullptr;
  if (o < L->ci->base || o >= L->ci->top) return nullptr;
  return getobjname(p, currentpc(L->ci, p), static_cast<int>(o - L->ci->base), name);
}

}  // namespace

bool luaG_currentline(const CallInfo* ci, int* line) {
  const Proto* p = luaproto(ci);
  if (p == nullptr) return false;
  int pc = currentpc(ci, p);
  if (pc < 0 || pc >= p->sizelineinfo) return false;
  *line = p->lineinfo[pc];
  return true;
}

void luaG_errormsg(lua_State* L) {
  if (L->errfunc != 0) {
    ptrdiff_t handler = L->errfunc;
    if (!ttisfunction(restorestack(L, handler))) luaD_throw(L, LUA_ERRERR);
    // The handler runs with none of its own: an error inside it is an error in error handling.
    L->errfunc = 0;
    try {
      luaD_checkstack(L, 2);
      *L->top = *(L->top - 1);
      *(L->top - 1) = *restorestack(L, handler);
      L->top++;
      luaD_call(L, L->top - 2, 1);
    } catch (const LuaException&) {
      L->errfunc = handler;
      luaD_throw(L, LUA_ERRERR);
    }
    L->errfunc = handler;
  }
  luaD_throw(L, LUA_ERRRUN);
}

void luaG_runerror(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  std::string where = currentposition(L);
  luaO_pushvfstring(L, fmt, argp);
  va_end(argp);
  if (!where.empty()) {
    std::string msg = where + " " + getstr(tsvalue(L->top - 1));
    L->top--;
    luaO_pushfstring(L, "%s", msg.c_str());
  }
  luaG_errormsg(L);
}

void luaG_typeerror(lua_State* L, const TValue* o, const char* op) {
  const char* name = nullptr;
  const char* kind = varinfo(L, o, &name);
  const char* t = luaT_typenames[o->tt];
  if (kind)
    luaG_runerror(L, "attempt to %s %s `%s' (a %s value)", op, kind, name, t);
  else
    luaG_runerror(L, "attempt to %s a %s value", op, t);
}

void luaG_aritherror(lua_State* L, const TValue* p1, const TValue* p2, bool coerce) {
  lua_Number n;
  bool firstok = coerce ? luaO_tonumber(p1, &n) : ttisnumber(p1);
  luaG_typeerror(L, firstok ? p2 : p1, "perform arithmetic on");
}

void luaG_concaterror(lua_State* L, const TValue* p1, const TValue* p2) {
  auto joinable = [](const TValue* o) { return ttisstring(o) || ttiswstring(o) || ttisnumber(o); };
  const TValue* bad;
  if (!joinable(p1))
    bad = p1;
  else if (!joinable(p2))
    bad = p2;
  else if (ttiswstring(p1) || ttiswstring(p2))
    bad = ttiswstring(p1) ? p1 : p2;  // strings of both kinds: the wide one is named
  else
    bad = ttisstring(p1) ? p1 : p2;
  luaG_typeerror(L, bad, "concatenate");
}

void luaG_ordererror(lua_State* L, const TValue* p1, const TValue* p2) {
  const char* t1 = luaT_typenames[p1->tt];
  const char* t2 = luaT_typenames[p2->tt];
  if (std::strcmp(t1, t2) == 0)
    luaG_runerror(L, "attempt to compare two %s values", t1);
  else
    luaG_runerror(L, "attempt to compare %s with %s", t1, t2);
}

const char* luaG_getfuncname(lua_State* L, const CallInfo* ci, const char** name) {
  if (ci <= L->base_ci || ci->tailcalls > 0) return nullptr;
  const CallInfo* caller = ci - 1;
  const Proto* p = luaproto(caller);
  if (p == nullptr) return nullptr;
  int pc = currentpc(caller, p);
  if (pc < 0 || pc >= p->sizecode) return nullptr;
  Instruction i = p->code[pc];
  if (GET_OPCODE(i) != OP_CALL && GET_OPCODE(i) != OP_TAILCALL) return nullptr;
  return getobjname(p, pc, GETARG_A(i), name);
}
