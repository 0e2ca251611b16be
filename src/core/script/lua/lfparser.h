// The parser: compiles a text chunk into a prototype.
#pragma once

#include "core/script/lua/lfobject.h"
#include "core/script/lua/lfzio.h"

// Compiles the text chunk read from z (after luaX_setinput's encoding check) into the main
// function's prototype. Raises syntax errors (LUA_ERRSYNTAX) through the lexer's error path.
Proto* luaY_parser(lua_State* L, ZIO* z, LString* source);
