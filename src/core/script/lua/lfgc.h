// Collector interface. Objects are linked at creation; collections happen only at explicit safe
// points (luaC_checkGC), never from inside an allocation.
#pragma once

#include <cstddef>

#include "core/script/lua/lfobject.h"

// Links a new object on the all-objects list with tag tt.
void luaC_link(lua_State* L, GCObject* o, lu_byte tt);
// Frees one object of any kind.
void luaC_freeobj(lua_State* L, GCObject* o);
// Frees every object but the main thread (state close).
void luaC_freeall(lua_State* L);
// Safe point: collects when the bytes in use reached the threshold (never while a chunk loads).
void luaC_checkGC(lua_State* L);
// A full cycle, then the __gc calls of the userdata it found unreachable. The threshold becomes
// twice the bytes still in use.
void luaC_collectgarbage(lua_State* L);
// Sets the threshold in bytes, then passes a safe point.
void luaC_setthreshold(lua_State* L, size_t bytes);
// Runs the pending __gc metamethods, each userdata going back on the all-objects list first.
void luaC_callGCTM(lua_State* L);
// At state close: calls __gc of every userdata that has one and was not finalized yet.
void luaC_callallgcTM(lua_State* L);
