// Prototypes, closures and upvalues.
#pragma once

#include "core/script/lua/lfobject.h"

Proto* luaF_newproto(lua_State* L);
void luaF_freeproto(lua_State* L, Proto* f);
// A C closure with nelems upvalues (all nil) and environment e.
CClosure* luaF_newCclosure(lua_State* L, int nelems, const TValue* e);
// A Lua closure for nelems upvalues (all null) and environment e.
LClosure* luaF_newLclosure(lua_State* L, int nelems, const TValue* e);
void luaF_freeclosure(lua_State* L, Closure* c);
size_t luaF_closuresize(const Closure* c);
// The open upvalue of stack slot level, created when there is none.
UpVal* luaF_findupval(lua_State* L, TValue* level);
// Closes every open upvalue at or above level: each takes its own copy of the value.
void luaF_close(lua_State* L, TValue* level);
void luaF_freeupval(lua_State* L, UpVal* uv);
// Name of the local_number-th active local at pc, nullptr when none.
const char* luaF_getlocalname(const Proto* func, int local_number, int pc);
