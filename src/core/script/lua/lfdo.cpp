// Errors as exceptions, protected runs, and growth of the value stack and call-info array.
#include <cstdlib>
#include <new>

#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"

// Largest value stack of one thread, in slots.
#define LUAI_MAXSTACK 1000000

void luaD_throw(lua_State* L, int status) {
  if (L->nprotected > 0) throw LuaException{status};
  // No protected run to return to: the host's panic function has the last word.
  if (G(L)->panic) G(L)->panic(L);
  std::abort();
}

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
  unsigned short oldnCcalls = L->nCcalls;
  int status = 0;
  L->nprotected++;
  try {
    f(L, ud);
  } catch (const LuaException& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = LUA_ERRMEM;
  }
  L->nprotected--;
  if (status != 0) L->nCcalls = oldnCcalls;
  return status;
}

void luaD_seterrorobj(lua_State* L, int status, TValue* oldtop) {
  switch (status) {
    case LUA_ERRMEM:
      setgcvalue(oldtop, G(L)->memerrmsg);
      break;
    case LUA_ERRERR:
      setgcvalue(oldtop, luaS_newliteral(L, "error in error handling"));
      break;
    default:
      *oldtop = *(L->top - 1);
      break;
  }
  L->top = oldtop + 1;
}

void luaD_reallocstack(lua_State* L, int newsize) {
  int realsize = newsize + 1 + EXTRA_STACK;
  TValue* oldstack = L->stack;
  TValue* newstack = luaM_newvector<TValue>(L, static_cast<size_t>(realsize));
  int oldreal = L->stacksize;
  for (int i = 0; i < realsize; i++) {
    if (i < oldreal)
      newstack[i] = oldstack[i];
    else
      setnilvalue(&newstack[i]);
  }
  auto moved = [&](TValue* p) { return newstack + (p - oldstack); };
  L->top = moved(L->top);
  L->base = moved(L->base);
  for (UpVal* uv = L->openupval; uv; uv = uv->opennext) uv->v = moved(uv->v);
  for (CallInfo* ci = L->base_ci; ci <= L->ci; ci++) {
    ci->func = moved(ci->func);
    ci->base = moved(ci->base);
    ci->top = moved(ci->top);
  }
  luaM_freearray(L, oldstack, static_cast<size_t>(oldreal));
  L->stack = newstack;
  L->stacksize = realsize;
  L->stack_last = newstack + newsize;
}

void luaD_growstack(lua_State* L, int n) {
  int current = L->stacksize - 1 - EXTRA_STACK;
  if (n > LUAI_MAXSTACK || current + n > LUAI_MAXSTACK) luaG_runerror(L, "stack overflow");
  luaD_reallocstack(L, n <= current ? 2 * current : current + n);
}

void luaD_reallocCI(lua_State* L, int newsize) {
  CallInfo* oldci = L->base_ci;
  CallInfo* newci = luaM_newvector<CallInfo>(L, static_cast<size_t>(newsize));
  int used = static_cast<int>(L->ci - oldci) + 1;
  for (int i = 0; i < used && i < newsize; i++) newci[i] = oldci[i];
  luaM_freearray(L, oldci, static_cast<size_t>(L->size_ci));
  L->base_ci = newci;
  L->ci = newci + (used - 1);
  L->size_ci = newsize;
  L->end_ci = newci + newsize - 1;
}

CallInfo* luaD_growCI(lua_State* L) {
  if (L->ci == L->end_ci) {
    if (L->size_ci >= LUA_MAXCALLS) luaG_runerror(L, "stack overflow");
    luaD_reallocCI(L, 2 * L->size_ci);
  }
  return ++L->ci;
}
