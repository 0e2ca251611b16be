// Standard libraries of the interpreter, opened one by one on a state.
#pragma once

#include "core/script/lua/lfapi.h"

#define LUA_COLIBNAME "coroutine"

// The base library (with the coroutine table): functions in the table of globals, `_G`,
// `_VERSION`, `newproxy`, `coroutine`, `_LOADED`, and the per-type tables published in the
// registry. Leaves the stack as it found it.
int luaopen_base(lua_State* L);

#define LUA_STRLIBNAME "string"
#define LUA_TABLIBNAME "table"
#define LUA_MATHLIBNAME "math"

// The string library in the global table "string", which also becomes the method table of
// narrow strings. Leaves the stack as it found it.
int luaopen_string(lua_State* L);
// The table library in the global table "table". Leaves the stack as it found it.
int luaopen_table(lua_State* L);
// The math library in the global table "math", and the global `__pow` that the power operator
// calls on values that convert to numbers. Leaves the stack as it found it.
int luaopen_math(lua_State* L);
