// Native functions as script globals: a C closure whose one upvalue is a full userdata holding
// what to call (an object and a member function, an object and a function taking it, or a
// function alone). A target of the form int (lua_State*) after its object reads its own
// arguments and returns its result count; any other target goes through a typed adapter that
// converts arguments 1, 2, ... to its parameter types and pushes its result.
#pragma once

#include <cstddef>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/platform/tstring.h"
#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/luawrapper.h"

template <class T, class F>
struct TLuaMemberBinding {
  T* object;
  F member;
};

template <class T, class F>
struct TLuaObjectFunctionBinding {
  T* object;
  F function;
};

template <class F>
struct TLuaFunctionBinding {
  F function;
};

namespace luabind {

template <class A>
std::decay_t<A> ToArgument(lua_State* state, int index) {
  using V = std::decay_t<A>;
  if constexpr (std::is_same_v<V, TString>) {
    return LuaToString(state, index);
  } else if constexpr (std::is_same_v<V, bool>) {
    return lua_toboolean(state, index) != 0;
  } else if constexpr (std::is_integral_v<V>) {
    return static_cast<V>(luaL_numbertoint(lua_tonumber(state, index)));
  } else {
    static_assert(std::is_floating_point_v<V>, "unsupported script argument type");
    return static_cast<V>(lua_tonumber(state, index));
  }
}

template <class R>
void PushResult(lua_State* state, const R& value) {
  if constexpr (std::is_same_v<R, TString>) {
    LuaPushString(state, value);
  } else if constexpr (std::is_same_v<R, bool>) {
    lua_pushboolean(state, value ? 1 : 0);
  } else {
    static_assert(std::is_arithmetic_v<R>, "unsupported script result type");
    lua_pushnumber(state, static_cast<lua_Number>(value));
  }
}

// Converts the arguments from first on, calls, pushes the result; returns the result count.
template <class R, class... A, class Invoke, std::size_t... I>
int Adapt(lua_State* state, int first, Invoke&& invoke, std::index_sequence<I...>) {
  std::tuple<std::decay_t<A>...> args{ToArgument<A>(state, first + static_cast<int>(I))...};
  if constexpr (std::is_void_v<R>) {
    invoke(std::get<I>(args)...);
    return 0;
  } else {
    PushResult<R>(state, invoke(std::get<I>(args)...));
    return 1;
  }
}

template <class R, class... A>
constexpr bool kReadsOwnArguments =
    std::is_same_v<R, int> && std::is_same_v<std::tuple<A...>, std::tuple<lua_State*>>;

template <class B>
B* Upvalue(lua_State* state) {
  return static_cast<B*>(lua_touserdata(state, lua_upvalueindex(1)));
}

template <class T, class R, class... A>
int MemberThunk(lua_State* state) {
  auto* binding = Upvalue<TLuaMemberBinding<T, R (T::*)(A...)>>(state);
  T* object = binding->object;
  auto member = binding->member;
  if constexpr (kReadsOwnArguments<R, A...>) {
    return (object->*member)(state);
  } else {
    return Adapt<R, A...>(state, 1, [&](auto&&... args) -> R { return (object->*member)(args...); },
                          std::index_sequence_for<A...>{});
  }
}

template <class T, class R, class... A>
int ObjectFunctionThunk(lua_State* state) {
  auto* binding = Upvalue<TLuaObjectFunctionBinding<T, R (*)(T*, A...)>>(state);
  T* object = binding->object;
  auto function = binding->function;
  if constexpr (kReadsOwnArguments<R, A...>) {
    return function(object, state);
  } else {
    return Adapt<R, A...>(state, 1, [&](auto&&... args) -> R { return function(object, args...); },
                          std::index_sequence_for<A...>{});
  }
}

template <class R, class... A>
int FunctionThunk(lua_State* state) {
  auto function = Upvalue<TLuaFunctionBinding<R (*)(A...)>>(state)->function;
  if constexpr (kReadsOwnArguments<R, A...>) {
    return function(state);
  } else {
    return Adapt<R, A...>(state, 1, [&](auto&&... args) -> R { return function(args...); },
                          std::index_sequence_for<A...>{});
  }
}

// Sets the global name to a closure of thunk over a new userdata holding binding.
template <class B>
void SetGlobalClosure(lua_State* state, const char* name, const B& binding, lua_CFunction thunk) {
  static_assert(std::is_trivially_copyable_v<B> && std::is_trivially_destructible_v<B>);
  lua_pushstring(state, name);
  new (lua_newuserdata(state, sizeof(B))) B(binding);
  lua_pushcclosure(state, thunk, 1);
  lua_settable(state, LUA_GLOBALSINDEX);
}

}  // namespace luabind

// Global name calls object->member.
template <class T, class R, class... A>
void LuaBindMember(lua_State* state, const char* name, T* object, R (T::*member)(A...)) {
  luabind::SetGlobalClosure(state, name, TLuaMemberBinding<T, R (T::*)(A...)>{object, member},
                            &luabind::MemberThunk<T, R, A...>);
}

// Global name calls function(object, ...).
template <class T, class R, class... A>
void LuaBindObjectFunction(lua_State* state, const char* name, T* object, R (*function)(T*, A...)) {
  luabind::SetGlobalClosure(state, name, TLuaObjectFunctionBinding<T, R (*)(T*, A...)>{object, function},
                            &luabind::ObjectFunctionThunk<T, R, A...>);
}

// Global name calls function(...).
template <class R, class... A>
void LuaBindFunction(lua_State* state, const char* name, R (*function)(A...)) {
  luabind::SetGlobalClosure(state, name, TLuaFunctionBinding<R (*)(A...)>{function},
                            &luabind::FunctionThunk<R, A...>);
}

// The adapter for a plain function of one text: argument 1 through LuaToString; no result.
using TLuaStringFunction = void (*)(const TString&);
int LuaCallStringFunction(TLuaStringFunction function, lua_State* state, int first);
