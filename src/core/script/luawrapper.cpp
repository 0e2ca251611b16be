/*
 * Keeps script values alive for native code by storing them in the registry under the wrapper's
 * own address, and reads typed fields from held tables. Construction pops the value into the
 * registry, Push brings a copy back, and destruction clears the entry, so a wrapper must go before
 * its state is closed. The table getters share one path: a push helper reports whether a value was
 * found, and a pop helper converts it or falls back to the default, leaving the stack as it was.
 */
#include "core/script/luawrapper.h"

#include <algorithm>

#include "core/script/lua/lfauxlib.h"

int ScriptInt(double value, int low, int high) { return std::clamp(luaL_numbertoint(value), low, high); }

TLuaObjectWrapper::TLuaObjectWrapper(lua_State* state) : mState(state) {
  lua_pushlightuserdata(mState, this);
  // lua_settable wants the key below the value, so the address is moved under it; the call then
  // pops both.
  lua_insert(mState, -2);
  lua_settable(mState, LUA_REGISTRYINDEX);
}

TLuaObjectWrapper::~TLuaObjectWrapper() {
  lua_pushlightuserdata(mState, this);
  // Storing nil removes the entry, after which the collector may reclaim the value.
  lua_pushnil(mState);
  lua_settable(mState, LUA_REGISTRYINDEX);
}

void TLuaObjectWrapper::Push() const {
  lua_pushlightuserdata(mState, const_cast<TLuaObjectWrapper*>(this));
  lua_gettable(mState, LUA_REGISTRYINDEX);
}

TString TLuaObjectWrapper::GetString() const {
  Push();
  // lua_tostring turns a number into a string in its stack slot; here that touches only the pushed
  // copy, not the held value.
  TString text = LuaToString(mState, -1);
  lua_pop(mState, 1);
  return text;
}

void TLuaFunction::Call() const {
  // The guard drops the handler and the result or error value, and on the early return the value
  // that is no function.
  TLuaStackGuard guard(mState);
  lua_pushliteral(mState, "_ALERT");
  lua_gettable(mState, LUA_GLOBALSINDEX);
  int handler = lua_gettop(mState);
  Push();
  if (!lua_isfunction(mState, -1)) return;
  lua_pcall(mState, 0, 1, handler);
}

bool TLuaTable::PushField(const char* name) const {
  Push();
  lua_pushstring(mState, name);
  lua_gettable(mState, -2);
  // Takes the table out from under the result, leaving just the field.
  lua_remove(mState, -2);
  if (!lua_isnil(mState, -1)) return true;
  lua_pop(mState, 1);
  return false;
}

bool TLuaTable::PushIndex(int i) const {
  Push();
  lua_pushnumber(mState, i);
  lua_gettable(mState, -2);
  lua_remove(mState, -2);
  if (!lua_isnil(mState, -1)) return true;
  lua_pop(mState, 1);
  return false;
}

namespace {

TString PopStringOr(lua_State* state, bool found, const TString& def) {
  // Not found means the push helper has already popped the nil, so nothing is left to pop.
  if (!found) return def;
  TString text = LuaToString(state, -1);
  lua_pop(state, 1);
  return text;
}

double PopNumberOr(lua_State* state, bool found, double def) {
  if (!found) return def;
  double value = lua_tonumber(state, -1);
  lua_pop(state, 1);
  return value;
}

TLuaTable* PopTable(lua_State* state, bool found) {
  if (!found) return nullptr;
  // The wrapper's constructor pops the table; other values need the explicit pop below.
  if (lua_istable(state, -1)) return new TLuaTable(state);
  lua_pop(state, 1);
  return nullptr;
}

}  // namespace

TString TLuaTable::GetString(const char* name, const TString& def) const {
  return PopStringOr(mState, PushField(name), def);
}

TString TLuaTable::GetStringAt(int i, const TString& def) const {
  return PopStringOr(mState, PushIndex(i), def);
}

double TLuaTable::GetNumber(const char* name, double def) const {
  return PopNumberOr(mState, PushField(name), def);
}

double TLuaTable::GetNumberAt(int i, double def) const { return PopNumberOr(mState, PushIndex(i), def); }

TLuaTable* TLuaTable::GetTable(const char* name) const { return PopTable(mState, PushField(name)); }

TLuaTable* TLuaTable::GetTableAt(int i) const { return PopTable(mState, PushIndex(i)); }

TColor TLuaTable::GetColorAt(int i, const TColor& def) const {
  TLuaTable* table = GetTableAt(i);
  if (table == nullptr) return def;
  TColor color(static_cast<float>(table->GetNumberAt(1, def.r)), static_cast<float>(table->GetNumberAt(2, def.g)),
               static_cast<float>(table->GetNumberAt(3, def.b)), static_cast<float>(table->GetNumberAt(4, def.a)));
  delete table;
  return color;
}

TLuaObjectWrapper* TLuaTable::GetNext(TLuaObjectWrapper*& key) const {
  Push();
  // The old key has to be pushed before its wrapper is deleted, since deletion clears its registry
  // entry.
  if (key != nullptr)
    key->Push();
  else
    lua_pushnil(mState);
  delete key;
  key = nullptr;
  // At the end lua_next has popped the key and pushed nothing, so only the table remains.
  if (lua_next(mState, -2) == 0) {
    lua_pop(mState, 1);
    return nullptr;
  }
  // The stack holds table, key, value: the value is wrapped first, then the key, and the last pop
  // removes the table.
  TLuaObjectWrapper* value = new TLuaObjectWrapper(mState);
  key = new TLuaObjectWrapper(mState);
  lua_pop(mState, 1);
  return value;
}

void LuaPushString(lua_State* state, const TString& text) { lua_pushstring(state, text.CStr()); }

TString LuaToString(lua_State* state, int index) {
  const char* text = lua_tostring(state, index);
  return text != nullptr ? TString(text) : TString();
}

TString LuaErrorText(lua_State* state, int index) {
  if (lua_isstring(state, index)) return LuaToString(state, index);
  return TString::Format("(error object is a %s value)", lua_typename(state, lua_type(state, index)));
}
