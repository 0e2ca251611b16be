// Input streams.
#include "core/script/lua/lfzio.h"

#include <cstring>

namespace {

// Fetches the next block; false at the end of the stream.
bool fill(ZIO* z) {
  // A null block and an empty one both end the stream. z is left as it was then, so a later read
  // asks the reader again.
  size_t size = 0;
  const char* buf = z->reader(z->L, z->data, &size);
  if (buf == nullptr || size == 0) return false;
  z->p = buf;
  z->n = size;
  return true;
}

int streambyte(ZIO* z) {
  if (z->n == 0 && !fill(z)) return EOZ;
  z->n--;
  // Without the unsigned cast a byte FF could come out as -1 and pass for EOZ.
  return static_cast<unsigned char>(*z->p++);
}

// Makes sure k bytes (at most 2) are pending; returns how many are.
int peek(ZIO* z, int k) {
  while (z->npending < k) {
    int c = streambyte(z);
    if (c == EOZ) break;
    z->pending[z->npending++] = static_cast<unsigned char>(c);
  }
  return z->npending;
}

}  // namespace

void luaZ_init(ZIO* z, lua_Chunkreader reader, void* data, const char* name, lua_State* L) {
  z->n = 0;
  z->p = nullptr;
  z->reader = reader;
  z->data = data;
  z->name = name;
  z->L = L;
  z->npending = 0;
  z->wide = false;
}

int luaZ_getbyte(ZIO* z) {
  if (z->npending > 0) {
    int c = z->pending[0];
    // Moves the second byte up; with only one pending this copies a stale byte, which npending
    // then hides.
    z->pending[0] = z->pending[1];
    z->npending--;
    return c;
  }
  return streambyte(z);
}

int luaZ_lookahead(ZIO* z) { return peek(z, 1) >= 1 ? z->pending[0] : EOZ; }

int luaZ_lookahead16(ZIO* z) {
  // A lone last byte stays pending, so luaZ_getbyte still delivers it.
  if (peek(z, 2) < 2) return -1;
  return z->pending[0] | (z->pending[1] << 8);
}

void luaZ_detectwide(ZIO* z) {
  // FF then FE combine as 0xFF | 0xFE << 8 = 0xFEFF. Clearing npending consumes both; without a
  // match they stay pending and are read as data.
  if (luaZ_lookahead16(z) == 0xFEFF) {
    z->npending = 0;
    z->wide = true;
  }
}

int luaZ_getc(ZIO* z) {
  int lo = luaZ_getbyte(z);
  if (!z->wide || lo == EOZ) return lo;
  int hi = luaZ_getbyte(z);
  return hi == EOZ ? EOZ : lo | (hi << 8);
}

size_t luaZ_read(ZIO* z, void* b, size_t n) {
  unsigned char* out = static_cast<unsigned char*>(b);
  // Pending bytes were taken from the stream before the current block's rest, so they must go out
  // first.
  while (n > 0 && z->npending > 0) {
    *out++ = static_cast<unsigned char>(luaZ_getbyte(z));
    n--;
  }
  while (n > 0) {
    // Asked for 10 bytes with 6 left, the loop copies 6 and returns 4.
    if (z->n == 0 && !fill(z)) return n;
    size_t m = n < z->n ? n : z->n;
    std::memcpy(out, z->p, m);
    z->n -= m;
    z->p += m;
    out += m;
    n -= m;
  }
  return 0;
}
