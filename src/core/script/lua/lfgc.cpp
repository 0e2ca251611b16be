// Object lists. The mark-and-sweep collector comes later; for now objects live until the state
// closes, and luaC_checkGC is the safe point where collections will run.
#include "core/script/lua/lfgc.h"

#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"

void luaC_link(lua_State* L, GCObject* o, lu_byte tt) {
  global_State* g = G(L);
  o->tt = tt;
  o->marked = 0;
  o->next = g->rootgc;
  g->rootgc = o;
}

void luaC_freeobj(lua_State* L, GCObject* o) {
  switch (o->tt) {
    case LUA_TSTRING:
    case LUA_TWSTRING:
      luaS_freestr(L, static_cast<TString*>(o));
      break;
    case LUA_TTABLE:
      luaH_free(L, static_cast<Table*>(o));
      break;
    case LUA_TFUNCTION:
      luaF_freeclosure(L, static_cast<Closure*>(o));
      break;
    case LUA_TUSERDATA:
      luaS_freeudata(L, static_cast<Udata*>(o));
      break;
    case LUA_TTHREAD:
      luaE_freethread(L, static_cast<lua_State*>(o));
      break;
    case LUA_TPROTO:
      luaF_freeproto(L, static_cast<Proto*>(o));
      break;
    case LUA_TUPVAL:
      luaF_freeupval(L, static_cast<UpVal*>(o));
      break;
    default:
      break;
  }
}

void luaC_freeall(lua_State* L) {
  global_State* g = G(L);
  GCObject* o = g->rootgc;
  g->rootgc = nullptr;
  while (o) {
    GCObject* next = o->next;
    luaC_freeobj(L, o);
    o = next;
  }
  for (int i = 0; i < g->strt.size; i++) g->strt.hash[i] = nullptr;
  g->strt.nuse = 0;
}

void luaC_checkGC(lua_State*) {}
