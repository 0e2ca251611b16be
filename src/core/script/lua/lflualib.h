// Standard libraries of the interpreter, opened one by one on a state.
#pragma once

#include "core/script/lua/lfapi.h"

#define LUA_COLIBNAME "coroutine"

// The base library (with the coroutine table): functions in the table of globals, `_G`,
// `_VERSION`, `newproxy`, `coroutine`, `_LOADED`, and the per-type tables published in the
// registry. Leaves the stack as it found it.
int luaopen_base(lua_State* L);
