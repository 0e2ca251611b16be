// Growable text buffers whose memory comes from the state's allocator, so a script that makes a
// large text meets the state's memory limit and gets a memory error instead of exhausting the
// process. Errors unwind as exceptions, so the buffers free themselves.
#pragma once

#include <string>

#include "core/script/lua/lfmem.h"

template <class T>
struct LuaAllocator {
  using value_type = T;
  lua_State* L;

  explicit LuaAllocator(lua_State* state) : L(state) {}
  template <class U>
  LuaAllocator(const LuaAllocator<U>& other) : L(other.L) {}

  T* allocate(size_t n) { return luaM_newvector<T>(L, n); }
  void deallocate(T* p, size_t n) { luaM_freearray(L, p, n); }

  template <class U>
  bool operator==(const LuaAllocator<U>& other) const { return L == other.L; }
};

using LBytes = std::basic_string<char, std::char_traits<char>, LuaAllocator<char>>;
using LUnits = std::basic_string<lua_WChar, std::char_traits<lua_WChar>, LuaAllocator<lua_WChar>>;
