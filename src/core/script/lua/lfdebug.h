// Run-time errors of the virtual machine, with the names of the values involved.
#pragma once

#include "core/script/lua/lfstate.h"

// Raises the error value on the top of the stack: the current error handler, if any, replaces
// it first.
[[noreturn]] void luaG_errormsg(lua_State* L);
// "attempt to perform arithmetic on ..." naming the first operand that is not a number.
[[noreturn]] void luaG_aritherror(lua_State* L, const TValue* p1, const TValue* p2, bool coerce);
// "attempt to concatenate ..." naming the operand that cannot take part.
[[noreturn]] void luaG_concaterror(lua_State* L, const TValue* p1, const TValue* p2);
// "attempt to compare two %s values" / "attempt to compare %s with %s".
[[noreturn]] void luaG_ordererror(lua_State* L, const TValue* p1, const TValue* p2);
// The source line of the instruction running in record ci; false for C functions and unknown
// positions.
bool luaG_currentline(const CallInfo* ci, int* line);
// Kind ("global", "local", "method", "field", "upvalue") and name of the function of record ci
// as its calling Lua function named it; nullptr when unknown.
const char* luaG_getfuncname(lua_State* L, const CallInfo* ci, const char** name);
