// Metamethods and the per-type method tables.
#pragma once

#include "core/script/lua/lfobject.h"

// Metamethod events, in the order of their names.
enum TMS {
  TM_INDEX,
  TM_NEWINDEX,
  TM_GC,
  TM_MODE,
  TM_EQ,  // last event with a fast absence test
  TM_ADD,
  TM_SUB,
  TM_MUL,
  TM_DIV,
  TM_POW,
  TM_UNM,
  TM_LT,
  TM_LE,
  TM_CONCAT,
  TM_CALL,
  TM_N
};

void luaT_init(lua_State* L);

// The event's field in a table's metatable, remembering its absence in the table's flags.
const TValue* luaT_gettm(Table* events, TMS event, LString* ename);
// The event's metamethod for a value: the metatable field for tables and userdata; for every
// other value the value's per-type table itself (nil for nil), whatever the event.
const TValue* luaT_gettmbyobj(lua_State* L, const TValue* o, TMS event);
// A table's or userdata's metatable; for other values the per-type table (nullptr for nil or
// when the slot holds no table).
Table* luaT_getmetatable(lua_State* L, const TValue* o);

// Fast path: nullptr when the metatable is absent or known to lack the event.
const TValue* fasttm(lua_State* L, Table* et, TMS e);
