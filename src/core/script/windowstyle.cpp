/*
 * Reads typed values out of a Lua style table, falling back on shared styles and then on the
 * caller's default. A getter pushes the table, lets FindAt search it and its fallbacks, and
 * converts the value left on top. All of this happens on one Lua stack, so the getters that push
 * hold a TLuaStackGuard meanwhile.
 */
#include "core/script/windowstyle.h"

#include "core/platform/log.h"
#include "core/script/script.h"

namespace {

// Deeper "parent" chains are taken for loops.
constexpr int kMaxStyleDepth = 64;

}  // namespace

bool TWindowStyle::Find(const char* key, bool firstLevel) { return FindAt(key, firstLevel, 0); }

bool TWindowStyle::FindAt(const char* key, bool firstLevel, int depth) {
  lua_State* state = mTable->GetState();
  lua_pushstring(state, key);
  if (lua_istable(state, -2))
    lua_gettable(state, -2);
  else
    lua_gettable(state, LUA_GLOBALSINDEX);
  // Only nil counts as missing: a key set to false is found and hides the same key further along
  // the chain.
  if (!lua_isnil(state, -1)) return true;
  lua_pop(state, 1);
  // The next level needs two slots, one for its table and one for the key.
  if (depth >= kMaxStyleDepth || !lua_checkstack(state, 2)) {
    static bool logged = false;
    if (!logged) Log("Window style: the parent chain is deeper than %d levels (a loop?); %s taken as absent",
                     kMaxStyleDepth, key);
    logged = true;
    return false;
  }
  // The first table's own "parent" is not followed here: the search goes to gCurrentDefaultStyle,
  // and from there along "parent".
  if (firstLevel) {
    lua_pushliteral(state, "gCurrentDefaultStyle");
    lua_gettable(state, LUA_GLOBALSINDEX);
  } else {
    lua_pushliteral(state, "parent");
    lua_gettable(state, -2);
  }
  if (!lua_istable(state, -1)) {
    lua_pop(state, 1);
    return false;
  }
  if (FindAt(key, false, depth + 1)) {
    // Removes the fallback table from under the value, so a hit adds exactly one slot at every
    // depth.
    lua_remove(state, -2);
    return true;
  }
  lua_pop(state, 1);
  return false;
}

// The table stays on the stack either way, under the value on a hit; the caller's guard has to
// clear it.
bool TWindowStyle::PushValue(const char* key) {
  mTable->Push();
  return Find(key, true);
}

// The conversions are the script host's stack routines, on the state of the style's table (the
// state all window code shares).

double TWindowStyle::GetNumber(const char* key, double def) {
  TLuaStackGuard guard(mTable->GetState());
  return PushValue(key) ? TScript::PopNumber(mTable->GetState()) : def;
}

int TWindowStyle::GetInt(const char* key, int def, int low, int high) {
  return ScriptInt(GetNumber(key, def), low, high);
}

TString TWindowStyle::GetString(const char* key, const TString& def) {
  TLuaStackGuard guard(mTable->GetState());
  return PushValue(key) ? TScript::PopString(mTable->GetState()) : def;
}

TColor TWindowStyle::GetColor(const char* key, const TColor& def) {
  TLuaStackGuard guard(mTable->GetState());
  return PushValue(key) ? TScript::PopColor(mTable->GetState(), def) : def;
}

bool TWindowStyle::GetBool(const char* key, bool def) {
  TLuaStackGuard guard(mTable->GetState());
  return PushValue(key) ? PopBool(mTable->GetState()) : def;
}

TLuaTable* TWindowStyle::GetTable(const char* key) {
  lua_State* state = mTable->GetState();
  TLuaStackGuard guard(state);
  // A value of the wrong type ends the search; the parents are not tried for a better one.
  if (!PushValue(key) || !lua_istable(state, -1)) return nullptr;
  return new TLuaTable(state);
}

TLuaFunction* TWindowStyle::GetFunction(const char* key) {
  lua_State* state = mTable->GetState();
  TLuaStackGuard guard(state);
  if (!PushValue(key) || !lua_isfunction(state, -1)) return nullptr;
  return new TLuaFunction(state);
}
