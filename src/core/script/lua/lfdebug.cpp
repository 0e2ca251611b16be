// Run-time error messages with the position of the running Lua function.
#include <cstdarg>

#include "core/script/lua/lfstate.h"

namespace {

// "chunk:line:" of the current Lua function, empty for C functions and unknown positions.
std::string currentposition(lua_State* L) {
  CallInfo* ci = L->ci;
  if (ci == nullptr || (ci->state & CI_C) || !(ci->state & CI_SAVEDPC) || !ttisfunction(ci->func)) return {};
  Closure* cl = clvalue(ci->func);
  if (cl->isC) return {};
  const Proto* p = static_cast<LClosure*>(cl)->p;
  int pc = static_cast<int>(ci->savedpc - p->code) - 1;
  if (pc < 0 || pc >= p->sizelineinfo || p->source == nullptr) return {};
  return luaO_chunkid(getstr(p->source), 60) + ":" + std::to_string(p->lineinfo[pc]) + ":";
}

}  // namespace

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
  luaD_throw(L, LUA_ERRRUN);
}

void luaG_typeerror(lua_State* L, const TValue* o, const char* op) {
  luaG_runerror(L, "attempt to %s a %s value", op, luaT_typenames[o->tt]);
}
