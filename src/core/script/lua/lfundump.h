// Binary chunks: writer, reader and the code checker that guards the reader.
#pragma once

#include "core/script/lua/lfobject.h"
#include "core/script/lua/lfzio.h"

// Reads a binary chunk (the stream is at its escape byte). Errors name the chunk: "=x" and "@x"
// as x, a name starting with the escape byte as "binary string".
Proto* luaU_undump(lua_State* L, ZIO* z, const char* chunkname);
// Writes f as a binary chunk through w, in this machine's byte order.
void luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data);
// True when every instruction of f (and of its nested functions) keeps to its operands'
// bounds, so the virtual machine can run it without further checks.
bool luaU_checkcode(const Proto* f);
