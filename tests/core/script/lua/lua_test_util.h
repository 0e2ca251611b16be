// Shared helpers of the interpreter tests.
#pragma once

#include <string>
#include <type_traits>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfstate.h"

// A state that closes itself.
struct ScriptState {
  lua_State* L = lua_open();
  ScriptState() = default;
  ScriptState(const ScriptState&) = delete;
  ScriptState& operator=(const ScriptState&) = delete;
  ~ScriptState() { lua_close(L); }
};

// Runs f(L) as a protected run; returns its status. On error the message is stored in *message
// and popped.
template <class F>
int runProtected(lua_State* L, F&& f, std::string* message = nullptr) {
  using Fn = std::remove_reference_t<F>;
  int top = lua_gettop(L);
  int status = luaD_rawrunprotected(
      L, [](lua_State* S, void* ud) { (*static_cast<Fn*>(ud))(S); }, &f);
  if (status != 0) {
    if (message) {
      const char* text = lua_tostring(L, -1);
      *message = text ? text : "";
    }
    lua_settop(L, top);
  }
  return status;
}
