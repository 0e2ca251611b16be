/*
 * Keeps a registry reference to each bound global's value, so clearing can tell its own closure
 * from a later rebinding.
 */
#include "core/script/bindingset.h"

void TLuaBindingSet::Remember(const char* name) {
  lua_pushstring(mState, name);
  lua_gettable(mState, LUA_GLOBALSINDEX);
  mBound.emplace_back(name, luaL_ref(mState, LUA_REGISTRYINDEX));
}

void TLuaBindingSet::Clear() {
  if (mState == nullptr) return;
  for (const auto& [name, ref] : mBound) {
    lua_pushstring(mState, name.c_str());
    lua_gettable(mState, LUA_GLOBALSINDEX);
    lua_rawgeti(mState, LUA_REGISTRYINDEX, ref);
    if (lua_rawequal(mState, -1, -2)) {
      lua_pushstring(mState, name.c_str());
      lua_pushnil(mState);
      lua_settable(mState, LUA_GLOBALSINDEX);
    }
    lua_pop(mState, 2);
    // Released even when the global was rebound, since the reference alone would keep the closure
    // alive.
    luaL_unref(mState, LUA_REGISTRYINDEX, ref);
  }
  mBound.clear();
}
