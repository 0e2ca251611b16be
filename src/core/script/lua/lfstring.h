// The string table: interned narrow and wide strings, and full userdata creation.
#pragma once

#include <cstring>

#include "core/script/lua/lfobject.h"

// Largest string table before it stops doubling.
#define MAX_STRTAB_SIZE 1073741822
#define MINSTRTABSIZE 32

// The string hash over bytes or over 16-bit units.
lu_hash luaS_hash(const char* str, size_t len);
lu_hash luaS_whash(const lua_WChar* str, size_t len);

LString* luaS_newlstr(lua_State* L, const char* str, size_t len);
LString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t len);
inline LString* luaS_new(lua_State* L, const char* s) { return luaS_newlstr(L, s, std::strlen(s)); }
inline LString* luaS_newliteral(lua_State* L, const char* s) { return luaS_new(L, s); }
inline void luaS_fix(LString* s) { s->marked |= kGcFixed; }

void luaS_resize(lua_State* L, int newsize);
// Unlinks a string from its bucket (the collector calls it before freeing the string).
void luaS_unlink(lua_State* L, LString* ts);
void luaS_freestr(lua_State* L, LString* ts);
inline size_t sizestring(const LString* ts) {
  return sizeof(LString) + (ts->len + 1) * (ts->iswide() ? sizeof(lua_WChar) : 1);
}

// A full userdata with a block of s bytes rounded up to an even size; its metatable is the
// userdata type table.
Udata* luaS_newudata(lua_State* L, size_t s);
// A boxed pointer: a userdata of recorded length 1 holding p.
Udata* luaS_newboxedpointer(lua_State* L, void* p);
void luaS_freeudata(lua_State* L, Udata* u);
