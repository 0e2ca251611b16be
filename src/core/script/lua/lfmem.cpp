// Allocation through the state's hook, with accounting and memory errors.
#include "core/script/lua/lfmem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "core/script/lua/lfstate.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

#if defined(__SANITIZE_ADDRESS__)
// To the sanitizer a chunk is one live allocation, so free and not yet carved blocks inside it
// have to be marked by hand for stray accesses to show.
#define LF_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define LF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define LF_POISON(p, n) ((void)(p), (void)(n))
#define LF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

// Chunks are small at first; a state that holds many small blocks takes large chunks and asks
// the system to back them with huge pages (far fewer page faults and TLB misses).
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kLargeChunkAfter = 4 * 1024 * 1024;
constexpr size_t kLargeChunkSize = 8 * 1024 * 1024;
constexpr size_t kHugePage = 2 * 1024 * 1024;
static_assert(kSmallStep >= sizeof(void*) + sizeof(size_t), "a chunk's header holds its link and size");

void adviselarge(char* chunk, size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // The advice covers whole huge pages, so start rounds up and end rounds down: an 8 MiB chunk
  // that begins off a 2 MiB boundary gets 6 MiB advised. It is a hint, so failure is ignored.
  uintptr_t start = (reinterpret_cast<uintptr_t>(chunk) + kHugePage - 1) & ~(uintptr_t{kHugePage} - 1);
  uintptr_t end = (reinterpret_cast<uintptr_t>(chunk) + size) & ~(uintptr_t{kHugePage} - 1);
  if (end > start) (void)madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
  (void)chunk;
  (void)size;
#endif
}
// Builds with assertions keep the size class in a header before each small block and check it
// when the block is freed, so a caller passing a wrong old size is caught.
#ifdef NDEBUG
constexpr size_t kHeader = 0;
#else
constexpr size_t kHeader = 16;
#endif

// Needs size > 0, since 0 - 1 would wrap. Sizes 1 to 16 give class 0, 17 to 32 give class 1, and
// 256 gives class 15.
int classof(size_t size) { return static_cast<int>((size - 1) / kSmallStep); }
bool issmall(size_t size) { return size <= kSmallMax; }

// A block of the class of size (size > 0); nullptr when no chunk could be had.
void* smallalloc(global_State* g, size_t size) {
  int c = classof(size);
  size_t blocksize = (static_cast<size_t>(c) + 1) * kSmallStep + kHeader;
  char* b = static_cast<char*>(g->small.free[c]);
  if (b != nullptr) {
    LF_UNPOISON(b, blocksize);
    g->small.free[c] = *reinterpret_cast<void**>(b);
  } else {
    // The tail of the old chunk, too short for this block, is given up until the chunk itself goes
    // back. The size declared below is the chunk's and hides the parameter.
    if (g->small.left < blocksize) {
      size_t size = g->small.chunkbytes >= kLargeChunkAfter ? kLargeChunkSize : kChunkSize;
      char* chunk = static_cast<char*>(g->frealloc(nullptr, 0, size));
      if (chunk == nullptr && size != kChunkSize) {
        size = kChunkSize;
        chunk = static_cast<char*>(g->frealloc(nullptr, 0, size));
      }
      if (chunk == nullptr) return nullptr;
      if (size == kLargeChunkSize) adviselarge(chunk, size);
      reinterpret_cast<void**>(chunk)[0] = g->small.chunks;
      reinterpret_cast<size_t*>(chunk)[1] = size;
      g->small.chunks = chunk;
      g->small.chunkbytes += size;
      g->small.cursor = chunk + kSmallStep;
      g->small.left = size - kSmallStep;
      LF_POISON(g->small.cursor, g->small.left);
    }
    b = g->small.cursor;
    g->small.cursor += blocksize;
    g->small.left -= blocksize;
    LF_UNPOISON(b, blocksize);
  }
  if (kHeader != 0) {
    *reinterpret_cast<int*>(b) = c;
    b += kHeader;
  }
  return b;
}

// The free list is chosen from the caller's size, so that size must fall in the class the block
// was allocated with. The link to the next free block overwrites the first word, which therefore
// stays unpoisoned.
void smallfree(global_State* g, void* block, size_t size) {
  int c = classof(size);
  char* b = static_cast<char*>(block) - kHeader;
  if (kHeader != 0 && *reinterpret_cast<int*>(b) != c) {
    std::fprintf(stderr, "interpreter: block of %zu bytes freed with a wrong size\n", size);
    std::abort();
  }
  *reinterpret_cast<void**>(b) = g->small.free[c];
  g->small.free[c] = b;
  LF_POISON(b + sizeof(void*), (static_cast<size_t>(c) + 1) * kSmallStep + kHeader - sizeof(void*));
}

}  // namespace

void* luaM_realloc(lua_State* L, void* block, size_t oldsize, size_t size) {
  global_State* g = G(L);
  // A memlimit of 0 means no limit. The min keeps the unsigned subtraction from wrapping when
  // nblocks is above the limit. With a limit of 1000 and 900 in use, growing by 150 fails; with
  // 1200 in use, growth fails but shrinking passes.
  if (size > oldsize && g->memlimit != 0 && size - oldsize > g->memlimit - std::min(g->memlimit, g->nblocks))
    luaD_throw(L, LUA_ERRMEM);
  if (block == nullptr) oldsize = 0;
  void* result;
  if (size == 0) {
    result = nullptr;
  } else if (issmall(size)) {
    // Sizes 20 and 30 share the 32-byte class, so the block stays where it is and just the count
    // changes.
    if (block != nullptr && issmall(oldsize) && classof(oldsize) == classof(size)) {
      g->nblocks = g->nblocks - oldsize + size;
      return block;
    }
    result = smallalloc(g, size);
  } else if (block != nullptr && !issmall(oldsize)) {
    result = g->frealloc(block, oldsize, size);
    if (result == nullptr) luaD_throw(L, LUA_ERRMEM);
    g->nblocks = g->nblocks - oldsize + size;
    return result;
  } else {
    result = g->frealloc(nullptr, 0, size);
  }
  // Throwing here comes before the old block is touched, so after a failed move between classes,
  // or between small and large, the caller still owns it with its contents and count intact.
  if (result == nullptr && size > 0) luaD_throw(L, LUA_ERRMEM);
  if (block != nullptr) {
    if (result != nullptr) std::memcpy(result, block, std::min(oldsize, size));
    if (issmall(oldsize))
      smallfree(g, block, oldsize);
    else
      g->frealloc(block, oldsize, 0);
  }
  g->nblocks = g->nblocks - oldsize + size;
  return result;
}

void luaM_freesmall(global_State* g) {
  while (void* chunk = g->small.chunks) {
    // Size and link are stored inside the chunk, so both must be read before the hook takes it
    // back.
    size_t size = static_cast<size_t*>(chunk)[1];
    LF_UNPOISON(chunk, size);
    g->small.chunks = *static_cast<void**>(chunk);
    g->frealloc(chunk, size, 0);
  }
  // The free lists and cursor point into the chunks just released, so they are cleared too.
  g->small = SmallBlocks{};
}

void luaM_toobig(lua_State* L) { luaG_runerror(L, "memory allocation error: block too big"); }

void* luaM_growaux(lua_State* L, void* block, int* size, size_t size_elem, int limit, const char* what) {
  int newsize;
  // Testing against half the limit keeps the doubling within it. With a limit of 100, size 0
  // becomes 4, 40 becomes 80, 80 becomes 100, and 100 raises the error.
  if (*size >= limit / 2) {
    if (*size >= limit - 1) luaG_runerror(L, "too many %s", what);
    newsize = limit;
  } else {
    newsize = std::max(*size * 2, 4);
  }
  // The caller's size changes after this returns, so an error raised inside leaves its pointer and
  // size matching.
  void* result = luaM_realloc(L, block, static_cast<size_t>(*size) * size_elem, static_cast<size_t>(newsize) * size_elem);
  *size = newsize;
  return result;
}
