// Memory of the interpreter: every block goes through the state's allocation hook and is counted.
#pragma once

#include <cstddef>
#include <limits>

#include "core/script/lua/lfobject.h"

struct global_State;

// Small blocks (up to kSmallMax bytes) come from size classes of kSmallStep bytes, carved from
// chunks the state's allocation hook provides and kept on free lists; the chunks go back when
// the state closes.
constexpr size_t kSmallStep = 16;
constexpr size_t kSmallMax = 256;
constexpr int kSmallClasses = kSmallMax / kSmallStep;
struct SmallBlocks {
  void* free[kSmallClasses];
  char* cursor;  // unused part of the newest chunk
  size_t left;
  void* chunks;  // every chunk, linked through its first word; its size in the second
  size_t chunkbytes;  // all chunks together
};
// Gives every chunk back (at state close, after every object was freed).
void luaM_freesmall(global_State* g);

// Reallocates a block (size 0 frees it). Raises a memory error on failure.
void* luaM_realloc(lua_State* L, void* block, size_t oldsize, size_t size);
// Raises "memory allocation error: block too big".
[[noreturn]] void luaM_toobig(lua_State* L);

template <class T>
T* luaM_reallocvector(lua_State* L, T* block, size_t oldn, size_t n) {
  if (n > std::numeric_limits<size_t>::max() / sizeof(T)) luaM_toobig(L);
  return static_cast<T*>(luaM_realloc(L, block, oldn * sizeof(T), n * sizeof(T)));
}
template <class T>
T* luaM_newvector(lua_State* L, size_t n) {
  return luaM_reallocvector<T>(L, nullptr, 0, n);
}
template <class T>
void luaM_freearray(lua_State* L, T* block, size_t n) {
  luaM_realloc(L, block, n * sizeof(T), 0);
}
inline void luaM_freemem(lua_State* L, void* block, size_t size) { luaM_realloc(L, block, size, 0); }

// Grows a vector used by the compiler when nelems + 1 > size: doubles it (at least 4 entries),
// raising "too many %s" (what) past limit.
void* luaM_growaux(lua_State* L, void* block, int* size, size_t size_elem, int limit, const char* what);

template <class T>
T* luaM_growvector(lua_State* L, T* block, int nelems, int& size, int limit, const char* what) {
  if (nelems + 1 <= size) return block;
  return static_cast<T*>(luaM_growaux(L, block, &size, sizeof(T), limit, what));
}
