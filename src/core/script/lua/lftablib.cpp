// The table library: concat, foreach, foreachi, getn, setn, insert, remove and sort, with sizes
// through luaL_getn and luaL_setn.
#include <climits>
#include <string>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lfbuf.h"
#include "core/script/lua/lflualib.h"

namespace {

int tab_concat(lua_State* L) {
  size_t lsep;
  const char* sep = luaL_optlstring(L, 2, "", &lsep);
  luaL_checktype(L, 1, LUA_TTABLE);
  long long i = luaL_optint(L, 3, 1);
  long long last = luaL_optint(L, 4, luaL_getn(L, 1));
  LBytes out{LuaAllocator<char>(L)};
  for (; i <= last; i++) {
    lua_rawgeti(L, 1, static_cast<int>(i));
    int t = lua_type(L, -1);
    luaL_argcheck(L, t == LUA_TSTRING || t == LUA_TNUMBER, 1, "table contains non-strings");
    out.append(lua_tostring(L, -1), lua_strlen(L, -1));
    lua_pop(L, 1);
    if (i != last) out.append(sep, lsep);
  }
  lua_pushlstring(L, out.data(), out.size());
  return 1;
}

int tab_foreach(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pushvalue(L, 2);
    lua_pushvalue(L, -3);
    lua_pushvalue(L, -3);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 2);  // the result and the value; the key stays for lua_next
  }
  return 0;
}

int tab_foreachi(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, 2, LUA_TFUNCTION);
  int n = luaL_getn(L, 1);
  for (int i = 1; i <= n; i++) {
    lua_pushvalue(L, 2);
    lua_pushnumber(L, i);
    lua_rawgeti(L, 1, i);
    lua_call(L, 2, 1);
    if (!lua_isnil(L, -1)) return 1;
    lua_pop(L, 1);
  }
  return 0;
}

int tab_getn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  lua_pushnumber(L, luaL_getn(L, 1));
  return 1;
}

int tab_setn(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_setn(L, 1, luaL_checkint(L, 2));
  return 0;
}

// insert(t, v) appends; insert(t, pos, v) moves t[pos..n] up by one first. A position past the
// end makes it the new size.
int tab_insert(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int size = luaL_getn(L, 1);
  if (size == INT_MAX) luaL_error(L, "table overflow");
  int n = size + 1;
  int pos = n;
  int value = 2;
  if (lua_gettop(L) != 2) {
    pos = luaL_checkint(L, 2);
    if (pos > n) n = pos;
    value = 3;
  }
  luaL_setn(L, 1, n);
  for (int i = n - 1; i >= pos; i--) {
    lua_rawgeti(L, 1, i);
    lua_rawseti(L, 1, i + 1);
  }
  lua_pushvalue(L, value);
  lua_rawseti(L, 1, pos);
  return 0;
}

// remove(t [, pos]): returns t[pos] (default the last) and closes the gap. A position outside
// 1..n removes nothing.
int tab_remove(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = luaL_getn(L, 1);
  int pos = luaL_optint(L, 2, n);
  if (n <= 0 || pos < 1 || pos > n) return 0;
  luaL_setn(L, 1, n - 1);
  lua_rawgeti(L, 1, pos);
  for (; pos < n; pos++) {
    lua_rawgeti(L, 1, pos + 1);
    lua_rawseti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_rawseti(L, 1, n);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// sort: quicksort over t (index 1) with the order function at index 2 (nil: the < operator).

// Takes the result of an order function called on the top (pops it).
bool calledbefore(lua_State* L) {
  lua_call(L, 2, 1);
  bool r = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return r;
}

// Whether t[i] sorts before t[j].
bool elementBefore(lua_State* L, int i, int j) {
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 2);
    lua_rawgeti(L, 1, i);
    lua_rawgeti(L, 1, j);
    return calledbefore(L);
  }
  lua_rawgeti(L, 1, i);
  lua_rawgeti(L, 1, j);
  bool r = lua_lessthan(L, -2, -1) != 0;
  lua_pop(L, 2);
  return r;
}

// Whether t[i] sorts before the value at index v (after: the value before t[i]).
bool elementBeforeValue(lua_State* L, int i, int v, bool after) {
  if (!lua_isnil(L, 2)) {
    lua_pushvalue(L, 2);
    if (after) lua_pushvalue(L, v);
    lua_rawgeti(L, 1, i);
    if (!after) lua_pushvalue(L, v);
    return calledbefore(L);
  }
  lua_rawgeti(L, 1, i);
  bool r = (after ? lua_lessthan(L, v, -1) : lua_lessthan(L, -1, v)) != 0;
  lua_pop(L, 1);
  return r;
}

void swapElements(lua_State* L, int i, int j) {
  lua_rawgeti(L, 1, i);
  lua_rawgeti(L, 1, j);
  lua_rawseti(L, 1, i);
  lua_rawseti(L, 1, j);
}

void sortRange(lua_State* L, int lo, int hi) {
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    // t[lo] <= t[mid] <= t[hi]: the ends bound the scans below.
    if (elementBefore(L, mid, lo)) swapElements(L, mid, lo);
    if (elementBefore(L, hi, mid)) {
      swapElements(L, hi, mid);
      if (elementBefore(L, mid, lo)) swapElements(L, mid, lo);
    }
    if (hi - lo <= 2) return;
    swapElements(L, mid, hi - 1);
    lua_rawgeti(L, 1, hi - 1);  // the pivot
    int pivot = lua_gettop(L);
    int i = lo, j = hi - 1;
    for (;;) {
      for (;;) {
        bool less = elementBeforeValue(L, ++i, pivot, false);
        if (!less) break;
        if (i >= hi) luaL_error(L, "invalid order function for sorting");
      }
      for (;;) {
        bool less = elementBeforeValue(L, --j, pivot, true);
        if (!less) break;
        if (j <= lo) luaL_error(L, "invalid order function for sorting");
      }
      if (j < i) break;
      swapElements(L, i, j);
    }
    lua_pop(L, 1);
    swapElements(L, i, hi - 1);
    // Recurse into the smaller part, loop on the larger.
    if (i - lo < hi - i) {
      sortRange(L, lo, i - 1);
      lo = i + 1;
    } else {
      sortRange(L, i + 1, hi);
      hi = i - 1;
    }
  }
}

int tab_sort(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  int n = luaL_getn(L, 1);
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  lua_settop(L, 2);
  sortRange(L, 1, n);
  return 0;
}

const luaL_reg tablib[] = {
    {"concat", tab_concat}, {"foreach", tab_foreach}, {"foreachi", tab_foreachi},
    {"getn", tab_getn},     {"setn", tab_setn},       {"insert", tab_insert},
    {"remove", tab_remove}, {"sort", tab_sort},       {nullptr, nullptr},
};

}  // namespace

int luaopen_table(lua_State* L) {
  int top = lua_gettop(L);
  luaL_openlib(L, LUA_TABLIBNAME, tablib, 0);
  lua_settop(L, top);
  return 0;
}
