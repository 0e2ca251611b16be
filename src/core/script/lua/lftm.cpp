// Metamethod lookup and the per-type method tables.
#include "core/script/lua/lftm.h"

#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"

// Finds the handler for an event on a value. luaT_init must run before the lookups that take event
// names from the global state, since it interns them there as keys for luaH_getstr. For the events
// up to TM_EQ, fasttm and luaT_gettm also share a cache of absent fields in the metatable's flags,
// which luaH_set clears.
const char* const luaT_typenames[] = {"nil",    "boolean", "userdata", "number",  "string", "table",
                                      "function", "userdata", "thread", "wstring", "proto",  "upval"};

void luaT_init(lua_State* L) {
  static const char* const names[TM_N] = {"__index", "__newindex", "__gc",  "__mode", "__eq",
                                          "__add",   "__sub",      "__mul", "__div",  "__pow",
                                          "__unm",   "__lt",       "__le",  "__concat", "__call"};
  for (int i = 0; i < TM_N; i++) {
    G(L)->tmname[i] = luaS_new(L, names[i]);
    luaS_fix(G(L)->tmname[i]);
  }
}

const TValue* luaT_gettm(Table* events, TMS event, LString* ename) {
  const TValue* tm = luaH_getstr(events, ename);
  if (ttisnil(tm)) {
    // A set bit means "known to be absent": a missing __mode, event 3, sets the value 8. Later
    // events have no bit and are looked up each time.
    if (event <= TM_EQ) events->flags |= static_cast<lu_byte>(1u << event);
    return nullptr;
  }
  return tm;
}

const TValue* fasttm(lua_State* L, Table* et, TMS e) {
  if (et == nullptr) return nullptr;
  if (e <= TM_EQ && (et->flags & (1u << e))) return nullptr;
  return luaT_gettm(et, e, G(L)->tmname[e]);
}

const TValue* luaT_gettmbyobj(lua_State* L, const TValue* o, TMS event) {
  Table* mt = nullptr;
  switch (o->tt) {
    case LUA_TTABLE:
      mt = hvalue(o)->metatable;
      break;
    case LUA_TUSERDATA:
      mt = uvalue(o)->metatable;
      break;
    default:
      return &G(L)->typetable[o->tt];
  }
  // Absence is a nil object here, not the nullptr of luaT_gettm and fasttm, so test the result
  // with ttisnil.
  return mt ? luaH_getstr(mt, G(L)->tmname[event]) : &luaO_nilobject;
}

Table* luaT_getmetatable(lua_State* L, const TValue* o) {
  switch (o->tt) {
    case LUA_TTABLE:
      return hvalue(o)->metatable;
    case LUA_TUSERDATA:
      return uvalue(o)->metatable;
    default: {
      const TValue* slot = &G(L)->typetable[o->tt];
      return ttistable(slot) ? hvalue(slot) : nullptr;
    }
  }
}
