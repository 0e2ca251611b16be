// Tables: array part, ordered hash part, raw access and traversal.
#pragma once

#include "core/script/lua/lfobject.h"

// A new table with room for narray array entries and nhash hash entries (rounded up to a power
// of two); its metatable is the table type table.
Table* luaH_new(lua_State* L, int narray, int nhash);
void luaH_free(lua_State* L, Table* t);

// Raw lookups: a pointer to the value, &luaO_nilobject when absent.
const TValue* luaH_get(Table* t, const TValue* key);
const TValue* luaH_getnum(Table* t, int key);
const TValue* luaH_getwstr(Table* t, LString* key);

// Narrow-string keys are interned, so they compare by identity.
inline const TValue* luaH_getstr(Table* t, LString* key) {
  if (t->sizenode == 0) return &luaO_nilobject;
  for (int32_t i = t->bucket[key->hash & static_cast<lu_hash>(t->sizenode - 1)]; i >= 0; i = t->node[i].chain) {
    const Node& n = t->node[i];
    if (n.key.tt == LUA_TSTRING && n.key.value.gc == key) return &n.val;
  }
  return &luaO_nilobject;
}

// The value slot of a key, created (holding nil) when absent. Raises "table index is nil" and
// "table index is NaN". The slot stays valid until the next insertion into the table.
TValue* luaH_set(lua_State* L, Table* t, const TValue* key);
TValue* luaH_setnum(lua_State* L, Table* t, int key);
TValue* luaH_setstr(lua_State* L, Table* t, LString* key);

// Traversal: key points at the previous key (nil to start); on success the next key is stored
// there and its value in key + 1, and 1 is returned; 0 at the end. Raises
// "invalid key to `next'" for a key that is not in the table.
int luaH_next(lua_State* L, Table* t, TValue* key);

// Presizes both parts (never drops entries).
void luaH_resize(lua_State* L, Table* t, int nasize, int nhsize);

// The bucket of a key in a hash part of sizenode buckets (sizenode > 0).
int luaH_mainposition(const Table* t, const TValue* key);

// The first n >= 0 whose t[n + 1] is nil (raw): the count of a list without a size.
int luaH_firstborder(Table* t);

// Length for LuaFastGetN: the raw field "n" when it is a number (truncated), else the larger of
// the last non-nil array position and the largest number key with a value in the hash part.
int luaH_fastgetn(lua_State* L, Table* t);
