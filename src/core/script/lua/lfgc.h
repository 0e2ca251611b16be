// Collector interface. Objects are linked at creation; collections happen only at explicit safe
// points (luaC_checkGC), never from inside an allocation.
#pragma once

#include "core/script/lua/lfobject.h"

// Links a new object on the all-objects list with tag tt.
void luaC_link(lua_State* L, GCObject* o, lu_byte tt);
// Frees one object of any kind.
void luaC_freeobj(lua_State* L, GCObject* o);
// Frees every object but the main thread (state close).
void luaC_freeall(lua_State* L);
// Safe point: a collection may run here once the collector exists.
void luaC_checkGC(lua_State* L);
