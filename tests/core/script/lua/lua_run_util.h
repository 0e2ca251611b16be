// Compiling and running script text in the interpreter tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfobject.h"
#include "core/script/lua/lfstate.h"

struct StringSource {
  const std::string* text;
  bool done = false;
};

inline const char* readStringSource(lua_State*, void* ud, size_t* size) {
  auto* s = static_cast<StringSource*>(ud);
  if (s->done || s->text->empty()) return nullptr;
  s->done = true;
  *size = s->text->size();
  return s->text->data();
}

// Loads a text or binary chunk; returns the status of lua_load.
inline int loadString(lua_State* L, const std::string& chunk, const char* name = "=t") {
  StringSource src{&chunk};
  return lua_load(L, readStringSource, &src, name);
}

// The values from index `from` to the top, separated by blanks (strings as they are, wide
// strings as L"...", numbers in %.14g form).
inline std::string describeValues(lua_State* L, int from) {
  std::string out;
  for (int i = from; i <= lua_gettop(L); i++) {
    if (!out.empty()) out += ' ';
    switch (lua_type(L, i)) {
      case LUA_TNIL: out += "nil"; break;
      case LUA_TBOOLEAN: out += lua_toboolean(L, i) ? "true" : "false"; break;
      case LUA_TNUMBER: out += luaO_num2str(lua_tonumber(L, i)); break;
      case LUA_TSTRING: out += lua_tostring(L, i); break;
      case LUA_TWSTRING: {
        out += "L\"";
        for (const lua_WChar* w = LuaToWideString(L, i); *w; w++) out += static_cast<char>(*w);
        out += '"';
        break;
      }
      default: out += lua_typename(L, lua_type(L, i)); break;
    }
  }
  return out;
}

// The function on the top of the stack, run with pcall: its results, or "error: message".
inline std::string callTop(lua_State* L) {
  int base = lua_gettop(L);
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    std::string msg = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    lua_settop(L, base - 1);
    return msg;
  }
  std::string out = describeValues(L, base);
  lua_settop(L, base - 1);
  return out;
}

// `next' for generic for over tables (the base library is not part of these tests).
inline int testNext(lua_State* L) {
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

inline void registerNext(lua_State* L) {
  lua_pushstring(L, "next");
  lua_pushcfunction(L, testNext);
  lua_settable(L, LUA_GLOBALSINDEX);
}

// Compiles and runs source in L: its results or the error.
inline std::string runString(lua_State* L, const std::string& source) {
  if (loadString(L, source) != 0) {
    std::string msg = std::string("error: ") + lua_tostring(L, -1);
    lua_pop(L, 1);
    return msg;
  }
  return callTop(L);
}

// A script and what runString gives for it.
struct ScriptCase {
  const char* source;
  const char* expected;
};

// Runs each case in a fresh State (a state with its libraries open).
template <class State>
void runCasesIn(const std::vector<ScriptCase>& cases) {
  for (const ScriptCase& c : cases) {
    State s;
    EXPECT_EQ(runString(s.L, c.source), c.expected) << c.source;
  }
}
