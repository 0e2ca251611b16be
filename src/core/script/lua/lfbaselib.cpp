// The base library and the coroutine functions, written on the public API.
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/platform/utf16.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Text helpers.

// "type: address" of a table, function, userdata or thread (the pointer a boxed pointer holds).
std::string addresstext(lua_State* L, int idx) {
  char buf[80];
  int t = lua_type(L, idx);
  const void* p = t == LUA_TUSERDATA ? lua_touserdata(L, idx) : lua_topointer(L, idx);
  // The type name is cut at 40 characters so that the address still fits in buf.
  std::snprintf(buf, sizeof buf, "%.40s: %p", lua_typename(L, t), p);
  return buf;
}

void pushwidened(lua_State* L, const char* s, size_t n) {
  std::u16string w(n, u'\0');
  // The cast to unsigned char prevents sign extension: byte 0xE9 becomes unit 0x00E9, not 0xFFE9.
  for (size_t i = 0; i < n; i++) w[i] = static_cast<unsigned char>(s[i]);
  LuaPushWideStringLen(L, w.data(), w.size());
}

// Wide text goes to the standard output in pieces of at most this many characters.
constexpr size_t kWidePiece = 511;

// If the 511th unit is a high surrogate and more follow, the piece shrinks to 510 and the pair
// starts the next one. The piece > 1 test keeps the loop moving forward.
void writewide(const lua_WChar* u, size_t n) {
  while (n > 0) {
    size_t piece = n < kWidePiece ? n : kWidePiece;
    // Keep a surrogate pair in one piece.
    if (piece < n && piece > 1 && u[piece - 1] >= 0xD800 && u[piece - 1] <= 0xDBFF) piece--;
    std::string text;
    AppendUtf16AsUtf8(text, u, piece);
    std::fputs(text.c_str(), stdout);
    u += piece;
    n -= piece;
  }
}

// strtoul of a 32-bit C library: leading blanks, a sign, "0x" in base 16; an out-of-range value
// saturates. end is s when no digit was read.
uint32_t strtoul32(const char* s, const char** end, int base) {
  const char* p = s;
  while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = *p++ == '-';
  auto digit = [base](char c) {
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'z' ? c - 'a' + 10 : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 99;
    // Characters that are no digit map to 99, above the highest base of 36, so they and the
    // closing zero byte end the digit loop.
    return d < base ? d : -1;
  };
  // The prefix is skipped only when a hex digit follows. For "0x" alone the 0 is read as the
  // number and end points at the x, which luaB_tonumber then rejects.
  if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit(p[2]) >= 0) p += 2;
  uint64_t v = 0;
  bool overflow = false;
  const char* first = p;
  for (int d; (d = digit(*p)) >= 0; p++) {
    v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    // Clamping v keeps the next multiplication well inside 64 bits, and the flag remembers the
    // overflow while the remaining digits are still consumed.
    if (v > 0xFFFFFFFFu) {
      overflow = true;
      v = 0xFFFFFFFFu;
    }
  }
  if (p == first) {
    *end = s;
    return 0;
  }
  *end = p;
  // Saturation ignores the sign, so it is tested before the negation.
  if (overflow) return 0xFFFFFFFFu;
  uint32_t r = static_cast<uint32_t>(v);
  // A negative value wraps modulo 2^32: "-1" gives 0xFFFFFFFF.
  return neg ? static_cast<uint32_t>(0u - r) : r;
}

// ---------------------------------------------------------------------------------------------
// Base functions.

int luaB_error(lua_State* L) {
  // The level is read before lua_settop drops it. Level 0 asks for no position, and values other
  // than strings and numbers are raised unchanged.
  int level = luaL_optint(L, 2, 1);
  lua_settop(L, 1);
  // Only narrow messages get a position: a wide one cannot be joined to the narrow prefix.
  int t = lua_type(L, 1);
  if ((t == LUA_TSTRING || t == LUA_TNUMBER) && level > 0) {
    luaL_where(L, level);
    lua_pushvalue(L, 1);
    lua_concat(L, 2);
  }
  return lua_error(L);
}

int luaB_getmetatable(lua_State* L) {
  luaL_checkany(L, 1);
  if (!lua_getmetatable(L, 1)) {
    lua_pushnil(L);
    return 1;
  }
  // When the field exists it lands on the top and is returned in place of the metatable. Otherwise
  // nothing is pushed and the real metatable is still on the top.
  luaL_getmetafield(L, 1, "__metatable");
  return 1;
}

int luaB_setmetatable(lua_State* L) {
  int t = lua_type(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  // A missing second argument has type none and is refused, so removing a metatable takes an
  // explicit nil.
  luaL_argcheck(L, t == LUA_TNIL || t == LUA_TTABLE, 2, "nil or table expected");
  if (luaL_getmetafield(L, 1, "__metatable")) luaL_error(L, "cannot change a protected metatable");
  // Puts the new metatable or nil on the top. lua_setmetatable pops it, which leaves the table as
  // the result.
  lua_settop(L, 2);
  lua_setmetatable(L, 1);
  return 1;
}

// Pushes the function named by argument 1: a function, or a call level (default 1).
void getfunc(lua_State* L) {
  if (lua_isfunction(L, 1)) {
    lua_pushvalue(L, 1);
    return;
  }
  lua_Debug ar;
  // Level 0 is the running library function itself, so the default of 1 means the function that
  // called it.
  int level = luaL_optint(L, 1, 1);
  luaL_argcheck(L, level >= 0, 1, "level must be non-negative");
  if (lua_getstack(L, level, &ar) == 0) luaL_argerror(L, 1, "invalid level");
  lua_getinfo(L, "f", &ar);
  // A level lost to a tail call has no function to give, and lua_getinfo pushes nil for it.
  if (lua_isnil(L, -1)) luaL_error(L, "no function environment for tail call at level %d", level);
}

// Pushes the environment of the function on the top; its field "__fenv", when set, stands in
// for it.
void aux_getfenv(lua_State* L) {
  lua_getfenv(L, -1);
  lua_pushliteral(L, "__fenv");
  // Read raw, so a metatable on the environment cannot supply the field. Whichever branch follows,
  // one value is left above the function.
  lua_rawget(L, -2);
  if (lua_isnil(L, -1))
    lua_pop(L, 1);
  else
    lua_remove(L, -2);
}

int luaB_getfenv(lua_State* L) {
  // lua_isnumber accepts numeric strings too, so "0" also means level 0. A missing argument fails
  // this test and becomes level 1 in getfunc.
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0) {
    // Level 0: the globals of this thread.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    return 1;
  }
  getfunc(L);
  aux_getfenv(L);
  return 1;
}

int luaB_setfenv(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  if (lua_isnumber(L, 1) && lua_tonumber(L, 1) == 0) {
    // Level 0: the globals of this thread.
    lua_pushvalue(L, 2);
    lua_replace(L, LUA_GLOBALSINDEX);
    return 0;
  }
  getfunc(L);
  lua_getfenv(L, -1);
  lua_pushliteral(L, "__fenv");
  lua_rawget(L, -2);
  bool protectedEnv = !lua_isnil(L, -1);
  // Drops the field and the environment, so the function from getfunc is on the top again for the
  // steps below.
  lua_pop(L, 2);
  if (protectedEnv) luaL_error(L, "`setfenv' cannot change a protected environment");
  lua_pushvalue(L, 2);
  // The function sits at -2 below the pushed table. C functions are refused before lua_setfenv is
  // tried.
  if (lua_iscfunction(L, -2) || lua_setfenv(L, -2) == 0)
    luaL_error(L, "`setfenv' cannot change environment of given function");
  return 0;
}

int luaB_next(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Supplies nil for a missing key, which starts the traversal.
  lua_settop(L, 2);
  // lua_next replaces the key by the next key and its value. At the end it pushes nothing, and the
  // single nil tells the loop to stop.
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

int ipairsaux(lua_State* L) {
  lua_Number d = lua_tonumber(L, 2);
  luaL_checktype(L, 1, LUA_TTABLE);
  if (!(d > INT_MIN && d < INT_MAX)) return 0;  // no element outside the int range (or for NaN)
  // The range test above makes both the cast and the + 1 fit in an int.
  int i = static_cast<int>(d) + 1;
  lua_pushnumber(L, i);
  lua_rawgeti(L, 1, i);
  // The first nil element ends the loop: no results are returned, so the control variable becomes
  // nil.
  return lua_isnil(L, -1) ? 0 : 2;
}

int luaB_ipairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // Upvalue 1 is ipairsaux, attached in luaopen_base. The counter starts at 0, so the first step
  // reads element 1.
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_pushvalue(L, 1);
  lua_pushnumber(L, 0);
  return 3;
}

int luaB_pairs(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // The iterator is looked up at each call, so a script that replaces the global next changes what
  // pairs returns.
  lua_pushliteral(L, "next");
  lua_rawget(L, LUA_GLOBALSINDEX);
  lua_pushvalue(L, 1);
  lua_pushnil(L);
  return 3;
}

int luaB_print(lua_State* L) {
  int n = lua_gettop(L);
  // Both converters are fetched once from the globals, so scripts can replace them. They sit above
  // the n arguments: towstring at n + 1, tostring at n + 2.
  lua_pushliteral(L, "towstring");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushliteral(L, "tostring");
  lua_gettable(L, LUA_GLOBALSINDEX);
  for (int i = 1; i <= n; i++) {
    bool wide = lua_type(L, i) == LUA_TWSTRING;
    lua_pushvalue(L, wide ? n + 1 : n + 2);
    lua_pushvalue(L, i);
    lua_call(L, 1, 1);
    if (i > 1) std::fputs("\t", stdout);
    if (wide) {
      // A replaced converter may return anything, so its result is checked before it is read as
      // text.
      if (lua_type(L, -1) != LUA_TWSTRING) return luaL_error(L, "`tostring' must return a string to `print'");
      writewide(LuaToWideString(L, -1), lua_strlen(L, -1));
    } else {
      const char* s = lua_tostring(L, -1);
      if (s == nullptr) return luaL_error(L, "`tostring' must return a string to `print'");
      // Written by length, so zero bytes inside the string are printed too.
      std::fwrite(s, 1, lua_strlen(L, -1), stdout);
    }
    lua_pop(L, 1);
  }
  std::fputs("\n", stdout);
  return 0;
}

int luaB_tonumber(lua_State* L) {
  int base = luaL_optint(L, 2, 10);
  // Base 10 follows the API's own number conversion, fractions included. Other bases read an
  // unsigned 32-bit integer from text.
  if (base == 10) {
    luaL_checkany(L, 1);
    if (lua_isnumber(L, 1)) {
      lua_pushnumber(L, lua_tonumber(L, 1));
      return 1;
    }
  } else {
    std::string text;
    if (lua_type(L, 1) == LUA_TWSTRING) {
      size_t len = lua_strlen(L, 1);
      // A wide string of more than 99 units is not parsed and gives nil.
      if (len > 99) {
        lua_pushnil(L);
        return 1;
      }
      const lua_WChar* w = LuaToWideString(L, 1);
      for (size_t i = 0; i < len; i++) text += static_cast<char>(w[i] & 0xFF);
    } else {
      text = luaL_checkstring(L, 1);
    }
    luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
    const char* s = text.c_str();
    const char* end;
    uint32_t n = strtoul32(s, &end, base);
    // end equals s when no digit was read. After the digits only blanks may follow: "ff " in base
    // 16 gives 15 * 16 + 15 = 255, while "fg" stops at the g and gives nil.
    if (end != s) {
      while (*end == ' ' || (*end >= '\t' && *end <= '\r')) end++;
      if (*end == '\0') {
        lua_pushnumber(L, static_cast<lua_Number>(n));
        return 1;
      }
    }
  }
  lua_pushnil(L);
  return 1;
}

int luaB_tostring(lua_State* L) {
  luaL_checkany(L, 1);
  // The result of __tostring is returned as it is, whatever its type; luaB_print checks it for
  // that reason.
  if (luaL_callmeta(L, 1, "__tostring")) return 1;
  switch (lua_type(L, 1)) {
    case LUA_TNUMBER:
      lua_pushstring(L, lua_tostring(L, 1));
      break;
    case LUA_TSTRING:
      lua_pushvalue(L, 1);
      break;
    case LUA_TWSTRING: {
      const lua_WChar* w = LuaToWideString(L, 1);
      size_t len = lua_strlen(L, 1);
      std::string s(len, '\0');
      for (size_t i = 0; i < len; i++) s[i] = static_cast<char>(w[i] & 0xFF);
      lua_pushlstring(L, s.data(), s.size());
      break;
    }
    case LUA_TBOOLEAN:
      lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false");
      break;
    case LUA_TNIL:
      lua_pushliteral(L, "nil");
      break;
    default:  // "userdata: %p" for light userdata too
      lua_pushstring(L, addresstext(L, 1).c_str());
      break;
  }
  return 1;
}

// Strings are widened byte by byte and wide strings pass through. Unlike luaB_tostring, no
// __tostring field is consulted.
int luaB_towstring(lua_State* L) {
  switch (lua_type(L, 1)) {
    case LUA_TNIL:
      pushwidened(L, "nil", 3);
      break;
    case LUA_TNUMBER:
      // A copy is converted, so the argument itself stays a number.
      lua_pushvalue(L, 1);
      LuaNumberToWideString(L, -1);
      break;
    case LUA_TSTRING:
      pushwidened(L, lua_tostring(L, 1), lua_strlen(L, 1));
      break;
    case LUA_TWSTRING:
      lua_pushvalue(L, 1);
      break;
    case LUA_TTABLE:
    case LUA_TFUNCTION:
    case LUA_TUSERDATA:
    case LUA_TTHREAD: {
      std::string s = addresstext(L, 1);
      pushwidened(L, s.data(), s.size());
      break;
    }
    default:
      luaL_argerror(L, 1, "value expected");
  }
  return 1;
}

int luaB_type(lua_State* L) {
  luaL_checkany(L, 1);
  lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
  return 1;
}

int luaB_assert(lua_State* L) {
  luaL_checkany(L, 1);
  // The message goes through "%s" so that percent signs in it are not taken as formats. An absent
  // or nil message selects the default.
  if (!lua_toboolean(L, 1)) return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
  // Drops everything but the checked value, which is the one result.
  lua_settop(L, 1);
  return 1;
}

int luaB_unpack(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  // The size comes from luaL_getn, so nils within that size are returned as results as well.
  int n = luaL_getn(L, 1);
  // The stack must be grown before the loop, since n can exceed the slots a C function starts
  // with.
  luaL_checkstack(L, n, "table too big to unpack");
  for (int i = 1; i <= n; i++) lua_rawgeti(L, 1, i);
  return n;
}

int luaB_rawequal(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checkany(L, 2);
  lua_pushboolean(L, lua_rawequal(L, 1, 2));
  return 1;
}

int luaB_rawget(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_rawget(L, 1);
  return 1;
}

int luaB_rawset(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  luaL_checkany(L, 3);
  // Extra arguments would otherwise be taken as key and value. lua_rawset pops both, leaving the
  // table as the result.
  lua_settop(L, 3);
  lua_rawset(L, 1);
  return 1;
}

int luaB_pcall(lua_State* L) {
  luaL_checkany(L, 1);
  // The function is at 1 and everything above it is an argument, hence top - 1. Function and
  // arguments are replaced by the results, or by one error value.
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushboolean(L, status == 0);
  // Shifts the results up by one so that the status comes first.
  lua_insert(L, 1);
  return lua_gettop(L);
}

int luaB_xpcall(lua_State* L) {
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  lua_insert(L, 1);  // the handler below the function
  // The handler at index 1 stays in place during the call. Its slot is then reused for the status,
  // which puts it in front of the results without shifting them.
  int status = lua_pcall(L, 0, LUA_MULTRET, 1);
  lua_pushboolean(L, status == 0);
  lua_replace(L, 1);
  return lua_gettop(L);
}

int luaB_collectgarbage(lua_State* L) {
  // With no argument the threshold becomes 0, which is below the memory in use and so brings on a
  // collection.
  lua_setgcthreshold(L, luaL_optint(L, 1, 0));
  return 0;
}

int luaB_gcinfo(lua_State* L) {
  lua_pushnumber(L, lua_getgccount(L));
  lua_pushnumber(L, lua_getgcthreshold(L));
  return 2;
}

// The loaded function, or nil and the message.
int load_aux(lua_State* L, int status) {
  if (status == 0) return 1;
  lua_pushnil(L);
  // The message is already on the top, so nil is slipped in below it to come first.
  lua_insert(L, -2);
  return 2;
}

int luaB_loadfile(lua_State* L) {
  const char* fname = luaL_optstring(L, 1, nullptr);
  return load_aux(L, luaL_loadfile(L, fname));
}

int luaB_dofile(lua_State* L) {
  const char* fname = luaL_optstring(L, 1, nullptr);
  // The arguments stay on the stack, so the number of results is the growth of the stack since
  // this point.
  int n = lua_gettop(L);
  if (luaL_loadfile(L, fname) != 0) lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - n;
}

int luaB_loadstring(lua_State* L) {
  size_t l;
  const char* s = luaL_checklstring(L, 1, &l);
  // Without a name the chunk is named after its own text. The length is passed separately, so zero
  // bytes do not cut the chunk short.
  const char* chunkname = luaL_optstring(L, 2, s);
  return load_aux(L, luaL_loadbuffer(L, s, l, chunkname));
}

// ---------------------------------------------------------------------------------------------
// require: packages found through the search path and remembered in _LOADED.

const char* const kLoaded = "_LOADED";
// Templates are separated by semicolons and ? stands for the package name: for "a" this tries "a",
// then "a.lua".
const char* const kDefaultPath = "?;?.lua";

// The search path: the global LUA_PATH when it is a string, else the environment variable, else
// the default.
std::string searchpath(lua_State* L) {
  lua_pushliteral(L, "LUA_PATH");
  lua_rawget(L, LUA_GLOBALSINDEX);
  std::string path;
  if (lua_type(L, -1) == LUA_TSTRING) {
    // Copied into a std::string because the value is popped before the path is used.
    path = lua_tostring(L, -1);
  } else {
    const char* env = std::getenv("LUA_PATH");
    path = env ? env : kDefaultPath;
  }
  lua_pop(L, 1);
  return path;
}

int luaB_require(lua_State* L) {
  const char* name = luaL_checkstring(L, 1);
  // Fixes the layout used by the absolute indices below: the name at 1 and _LOADED at 2.
  lua_settop(L, 1);
  lua_pushstring(L, kLoaded);
  lua_rawget(L, LUA_GLOBALSINDEX);  // 2: _LOADED
  if (!lua_istable(L, 2)) luaL_error(L, "`%s' is not a table", kLoaded);
  lua_pushvalue(L, 1);
  lua_rawget(L, 2);
  // A package found here is not run again and its remembered value is returned. A false entry
  // counts as not loaded.
  if (lua_toboolean(L, -1)) return 1;
  lua_pop(L, 1);
  std::string path = searchpath(L);
  int status = LUA_ERRFILE;
  size_t start = 0;
  // Only LUA_ERRFILE moves on to the next template; a file that is found but does not load ends
  // the search with its own error. After the last template start is path.size() + 1, which ends
  // the loop.
  while (status == LUA_ERRFILE && start <= path.size()) {
    size_t stop = path.find(';', start);
    if (stop == std::string::npos) stop = path.size();
    std::string candidate = path.substr(start, stop - start);
    start = stop + 1;
    // Empty templates, as in "a;;b", are skipped.
    if (candidate.empty()) continue;
    for (size_t q; (q = candidate.find('?')) != std::string::npos;) candidate.replace(q, 1, name);
    // Discards the message of the previous attempt, so the chunk or the new message lands at 3.
    lua_settop(L, 2);
    status = luaL_loadfile(L, candidate.c_str());
  }
  if (status == LUA_ERRFILE) {
    lua_settop(L, 2);
    return luaL_error(L, "could not load package `%s' from path `%s'", name, path.c_str());
  }
  if (status != 0) return luaL_error(L, "error loading package `%s' (%s)", name, lua_tostring(L, -1));
  // Run the package with _REQUIREDNAME set to its name, then restore the old value.
  lua_pushliteral(L, "_REQUIREDNAME");
  lua_rawget(L, LUA_GLOBALSINDEX);
  lua_insert(L, 3);  // 3: old _REQUIREDNAME, 4: the chunk
  lua_pushliteral(L, "_REQUIREDNAME");
  lua_pushvalue(L, 1);
  lua_rawset(L, LUA_GLOBALSINDEX);
  lua_call(L, 0, 1);  // 4: the package's result
  lua_pushliteral(L, "_REQUIREDNAME");
  lua_pushvalue(L, 3);
  lua_rawset(L, LUA_GLOBALSINDEX);
  // A package without a result is remembered as true, so that the test at the top finds it next
  // time.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_pushboolean(L, 1);
  }
  lua_pushvalue(L, 1);
  // The name was just pushed, so the result is at -2. The copy goes into _LOADED and the original
  // remains as the return value.
  lua_pushvalue(L, -2);
  lua_rawset(L, 2);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// newproxy: userdata of size 0 with a new or shared metatable. Upvalue 1 is a table with weak
// keys holding the metatables it made.

int luaB_newproxy(lua_State* L) {
  // With one argument slot the userdata lands at 2, the index used for lua_setmetatable. False,
  // nil or no argument returns it without a metatable.
  lua_settop(L, 1);
  lua_newuserdata(L, 0);
  if (lua_toboolean(L, 1) == 0) return 1;
  if (lua_isboolean(L, 1)) {
    lua_newtable(L);
    // The new metatable is recorded as a key with the value true, and the original stays on the
    // top for lua_setmetatable. Weak keys let it be collected with its last proxy.
    lua_pushvalue(L, -1);
    lua_pushboolean(L, 1);
    lua_rawset(L, lua_upvalueindex(1));
  } else {
    bool valid = false;
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
      // Replaces the metatable by its entry in the record: true if newproxy made it, nil
      // otherwise. Other userdata are refused, so their metatables cannot be shared this way.
      lua_rawget(L, lua_upvalueindex(1));
      valid = lua_toboolean(L, -1);
      lua_pop(L, 1);
    }
    luaL_argcheck(L, valid, 1, "boolean or proxy expected");
    lua_getmetatable(L, 1);
  }
  lua_setmetatable(L, 2);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Coroutines.

// Resumes co with narg values from L's top; moves the results (or the error value) back.
// Returns the number of results, or -1 after an error.
int auxresume(lua_State* L, lua_State* co, int narg) {
  // lua_xmove does not grow the receiving stack, so room is made first here and again before the
  // results come back.
  if (!lua_checkstack(co, narg)) luaL_error(L, "too many arguments to resume");
  lua_xmove(L, co, narg);
  int status = lua_resume(co, narg);
  if (status == 0) {
    // After a yield or a return, everything on the coroutine's stack is a result, so its top is
    // the count.
    int nres = lua_gettop(co);
    if (!lua_checkstack(L, nres)) luaL_error(L, "too many results to resume");
    lua_xmove(co, L, nres);
    return nres;
  }
  lua_xmove(co, L, 1);
  return -1;
}

int luaB_cocreate(lua_State* L) {
  luaL_argcheck(L, lua_isfunction(L, 1) && !lua_iscfunction(L, 1), 1, "Lua function expected");
  lua_State* NL = lua_newthread(L);
  lua_pushvalue(L, 1);
  // Moves the function onto the new thread's stack, where the first resume finds it below the
  // arguments. The thread stays on L as the result.
  lua_xmove(L, NL, 1);
  return 1;
}

int luaB_coresume(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  // The coroutine itself is not passed on, hence top - 1.
  int r = auxresume(L, co, lua_gettop(L) - 1);
  if (r < 0) {
    lua_pushboolean(L, 0);
    lua_insert(L, -2);
    return 2;
  }
  lua_pushboolean(L, 1);
  // Places true below the results: with r = 2 the index is -3, and a b true becomes true a b.
  lua_insert(L, -(r + 1));
  return r + 1;
}

int auxwrap(lua_State* L) {
  lua_State* co = lua_tothread(L, lua_upvalueindex(1));
  int r = auxresume(L, co, lua_gettop(L));
  // The error value is on the top and is raised in the caller unchanged, whereas luaB_coresume
  // returns it after false.
  if (r < 0) lua_error(L);
  return r;
}

int luaB_cowrap(lua_State* L) {
  // Checks the argument and leaves the thread on the top, where it becomes the upvalue that
  // auxwrap resumes.
  luaB_cocreate(L);
  lua_pushcclosure(L, auxwrap, 1);
  return 1;
}

// lua_yield has to be the return expression of the C function. All arguments become results of the
// resume.
int luaB_yield(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

int luaB_costatus(lua_State* L) {
  lua_State* co = lua_tothread(L, 1);
  luaL_argcheck(L, co != nullptr, 1, "coroutine expected");
  if (co == L) {
    lua_pushliteral(L, "running");
  } else if (LuaIsYielded(co)) {
    lua_pushliteral(L, "suspended");
  } else {
    lua_Debug ar;
    // With no active call, the stack separates the last two cases: luaB_cocreate leaves the
    // function on it until the first resume, and auxresume moves the results off, so a finished
    // coroutine has nothing left.
    if (lua_getstack(co, 0, &ar))
      lua_pushliteral(L, "running");  // it resumed the running coroutine
    else if (lua_gettop(co) == 0)
      lua_pushliteral(L, "dead");
    else
      lua_pushliteral(L, "suspended");  // not started yet
  }
  return 1;
}

// The null name ends the list for luaL_openlib. The plain ipairs entry has no upvalue and is
// replaced in luaopen_base.
const luaL_reg base_funcs[] = {
    {"error", luaB_error},
    {"getmetatable", luaB_getmetatable},
    {"setmetatable", luaB_setmetatable},
    {"getfenv", luaB_getfenv},
    {"setfenv", luaB_setfenv},
    {"next", luaB_next},
    {"ipairs", luaB_ipairs},
    {"pairs", luaB_pairs},
    {"print", luaB_print},
    {"tonumber", luaB_tonumber},
    {"tostring", luaB_tostring},
    {"towstring", luaB_towstring},
    {"type", luaB_type},
    {"assert", luaB_assert},
    {"unpack", luaB_unpack},
    {"rawequal", luaB_rawequal},
    {"rawget", luaB_rawget},
    {"rawset", luaB_rawset},
    {"pcall", luaB_pcall},
    {"xpcall", luaB_xpcall},
    {"collectgarbage", luaB_collectgarbage},
    {"gcinfo", luaB_gcinfo},
    {"loadfile", luaB_loadfile},
    {"dofile", luaB_dofile},
    {"loadstring", luaB_loadstring},
    {"require", luaB_require},
    {nullptr, nullptr},
};

const luaL_reg co_funcs[] = {
    {"create", luaB_cocreate},
    {"wrap", luaB_cowrap},
    {"resume", luaB_coresume},
    {"yield", luaB_yield},
    {"status", luaB_costatus},
    {nullptr, nullptr},
};

void setglobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  // The value was on the top before the name; the swap gives lua_rawset the key below the value.
  // The value is consumed.
  lua_insert(L, -2);
  lua_rawset(L, LUA_GLOBALSINDEX);
}

}  // namespace

int luaopen_base(lua_State* L) {
  int top = lua_gettop(L);
  // With a null library name luaL_openlib fills the table on the top, here the globals.
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  luaL_openlib(L, nullptr, base_funcs, 0);
  lua_settop(L, top);
  // ipairs returns its own iterator, kept as its upvalue.
  lua_pushliteral(L, "ipairs");
  lua_pushcfunction(L, ipairsaux);
  // Runs after the registration above, so this closure overwrites the plain ipairs entry.
  lua_pushcclosure(L, luaB_ipairs, 1);
  lua_rawset(L, LUA_GLOBALSINDEX);

  lua_pushvalue(L, LUA_GLOBALSINDEX);
  setglobal(L, "_G");
  lua_pushliteral(L, LUA_VERSION);
  setglobal(L, "_VERSION");

  // Becomes the one upvalue of newproxy, so scripts cannot reach the record through a global.
  lua_newtable(L);  // metatables made by newproxy, weak keys
  lua_newtable(L);
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "k");
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
  lua_pushcclosure(L, luaB_newproxy, 1);
  setglobal(L, "newproxy");

  luaL_openlib(L, LUA_COLIBNAME, co_funcs, 0);
  // Drops the library table that luaL_openlib left on the stack.
  lua_settop(L, top);
  lua_newtable(L);
  setglobal(L, kLoaded);

  static const char* const typekeys[] = {"_boolean", "_lightuserdata", "_number",   "_string", "_table",
                                         "_function", "_userdata",     "_thread", "_wstring"};
  // The names are indexed by tag - LUA_TBOOLEAN, so their order must follow the type tags; a new
  // tag in this range needs a name at the matching place.
  for (int tag = LUA_TBOOLEAN; tag <= LUA_TWSTRING; tag++) {
    lua_pushstring(L, typekeys[tag - LUA_TBOOLEAN]);
    LuaPushTypeTable(L, tag);
    lua_rawset(L, LUA_REGISTRYINDEX);
  }
  lua_settop(L, top);
  return 0;
}
