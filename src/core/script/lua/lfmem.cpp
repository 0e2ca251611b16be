// Allocation through the state's hook, with accounting and memory errors.
#include "core/script/lua/lfmem.h"

#include <algorithm>

#include "core/script/lua/lfstate.h"

void* luaM_realloc(lua_State* L, void* block, size_t oldsize, size_t size) {
  global_State* g = G(L);
  if (size > oldsize && g->memlimit != 0 && size - oldsize > g->memlimit - std::min(g->memlimit, g->nblocks))
    luaD_throw(L, LUA_ERRMEM);
  void* result = g->frealloc(block, oldsize, size);
  if (result == nullptr && size > 0) luaD_throw(L, LUA_ERRMEM);
  g->nblocks = g->nblocks - oldsize + size;
  return result;
}

void luaM_toobig(lua_State* L) { luaG_runerror(L, "memory allocation error: block too big"); }

void* luaM_growaux(lua_State* L, void* block, int* size, size_t size_elem, int limit, const char* what) {
  int newsize;
  if (*size >= limit / 2) {
    if (*size >= limit - 1) luaG_runerror(L, "too many %s", what);
    newsize = limit;
  } else {
    newsize = std::max(*size * 2, 4);
  }
  void* result = luaM_realloc(L, block, static_cast<size_t>(*size) * size_elem, static_cast<size_t>(newsize) * size_elem);
  *size = newsize;
  return result;
}
