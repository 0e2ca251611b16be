// Input streams for the loader: blocks from a reader, read as bytes or as characters (one byte
// each, or one UTF-16LE unit each in wide mode).
#pragma once

#include <cstddef>

#include "core/script/lua/lfobject.h"

#define EOZ (-1)

struct ZIO {
  size_t n;          // bytes left in the current block
  const char* p;     // next byte of the current block
  lua_Chunkreader reader;
  void* data;        // the reader's data
  const char* name;  // chunk name
  lua_State* L;
  unsigned char pending[2];  // bytes looked at but not consumed, read before the block
  int npending;
  bool wide;         // characters are UTF-16LE units
};

void luaZ_init(ZIO* z, lua_Chunkreader reader, void* data, const char* name, lua_State* L);
// Next byte, EOZ at the end.
int luaZ_getbyte(ZIO* z);
// Next byte without consuming it, EOZ at the end.
int luaZ_lookahead(ZIO* z);
// The next two bytes as a little-endian value without consuming them; -1 when fewer remain.
int luaZ_lookahead16(ZIO* z);
// Skips a leading FF FE and sets the wide flag when it is there.
void luaZ_detectwide(ZIO* z);
// Next character: a byte, or a 16-bit unit in wide mode (EOZ when the stream ends, also after
// the first byte of a pair).
int luaZ_getc(ZIO* z);
// Reads n bytes; returns the number of bytes that were missing.
size_t luaZ_read(ZIO* z, void* b, size_t n);
