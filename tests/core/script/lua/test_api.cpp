// ctest-labels: unit lua
// The C API and the auxiliary library: stack growth and its ceiling, registry integer indices,
// boxed pointers, references, argument errors, buffers, error reporting through _ALERT.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

// Exercises the C API and the auxiliary library from the host side. Each test opens its own
// ScriptState, calls small C functions through lua_pcall or from script text, and compares the
// values, statuses and stack heights that result. setglobal makes a C function reachable from
// scripts, and str turns a null text into a visible marker so that a comparison fails instead of
// crashing. The alert recorder writes through the shared pointer gAlerts, which has to be set
// before an error can reach it.
std::string str(lua_State* L, int idx) {
  const char* s = lua_tostring(L, idx);
  return s ? s : "<null>";
}

// lua_settable pops the key and the function, so the stack height is the same afterwards.
void setglobal(lua_State* L, const char* name, lua_CFunction f) {
  lua_pushstring(L, name);
  lua_pushcfunction(L, f);
  lua_settable(L, LUA_GLOBALSINDEX);
}

// Runs text; returns "" on success or the error message.
std::string run(lua_State* L, const std::string& text) {
  std::string out = runString(L, text);
  // "error: " is seven characters long, so "error: t:3: x" gives "t:3: x". The results of a
  // successful script are dropped.
  return out.rfind("error: ", 0) == 0 ? out.substr(7) : "";
}

// The return value tells Lua how many of the top values are results. No space is reserved first,
// so the pushes themselves have to enlarge the stack.
int pushThousand(lua_State* L) {
  for (int i = 0; i < 1000; i++) lua_pushnumber(L, i);
  return 1000;
}

TEST(LuaApi, PushesGrowTheStackWithoutCheckstack) {
  ScriptState s;
  lua_pushcfunction(s.L, pushThousand);
  ASSERT_EQ(lua_pcall(s.L, 0, LUA_MULTRET, 0), 0);
  ASSERT_EQ(lua_gettop(s.L), 1000);
  // Results keep the order in which they were pushed, so slot 1 holds 0 and slot 1000 holds 999.
  for (int i = 1; i <= 1000; i++) ASSERT_EQ(lua_tonumber(s.L, i), i - 1);
  // Also straight from the host, below any call.
  lua_settop(s.L, 0);
  for (int i = 0; i < 1000; i++) lua_pushboolean(s.L, 1);
  EXPECT_EQ(lua_gettop(s.L), 1000);
}

// The loop has no exit of its own: it ends when a push raises an error, which unwinds to the
// surrounding lua_pcall.
int pushForever(lua_State* L) {
  for (;;) lua_pushnumber(L, 1);
}

TEST(LuaApi, TheStackCeilingRaisesStackOverflow) {
  ScriptState s;
  lua_pushcfunction(s.L, pushForever);
  // With 0 as the handler index the message itself is left on the stack, where the next check
  // reads it.
  ASSERT_EQ(lua_pcall(s.L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_EQ(str(s.L, -1), "stack overflow");
  lua_settop(s.L, 0);
  // The state is usable afterwards, and a second overflow reports the same.
  lua_pushcfunction(s.L, pushThousand);
  ASSERT_EQ(lua_pcall(s.L, 0, 1, 0), 0);
  EXPECT_EQ(lua_gettop(s.L), 1);
  // One result was asked for, so the first of the thousand values is kept, and that is 0.
  EXPECT_EQ(lua_tonumber(s.L, 1), 0);
  lua_pushcfunction(s.L, pushForever);
  ASSERT_EQ(lua_pcall(s.L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_EQ(str(s.L, -1), "stack overflow");
  // luaL_checkstack refuses a huge request with its own message.
  lua_settop(s.L, 0);
  lua_pushcfunction(s.L, [](lua_State* L) {
    // 1 << 20 asks for 1,048,576 free slots. The text passed here appears in parentheses after the
    // general message.
    luaL_checkstack(L, 1 << 20, "too many values");
    return 0;
  });
  ASSERT_EQ(lua_pcall(s.L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_EQ(str(s.L, -1), "stack overflow (too many values)");
}

TEST(LuaApi, RegistryIntegerIndicesReadReferences) {
  ScriptState s;
  lua_State* L = s.L;
  const char* texts[] = {"one", "two", "three"};
  for (int i = 0; i < 3; i++) {
    lua_pushstring(L, texts[i]);
    // luaL_ref pops the value and returns the integer key it was stored under; in a fresh registry
    // these run 1, 2, 3.
    EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), i + 1);
  }
  // Index -40000 - n reads reference n without a lua_rawgeti call, so -40003 is the third one.
  lua_pushvalue(L, -40003);
  EXPECT_EQ(str(L, -1), "three");
  EXPECT_EQ(lua_type(L, -40001), LUA_TSTRING);
  EXPECT_EQ(str(L, -40002), "two");
  // A reference that was never handed out reads as nil instead of raising an error.
  EXPECT_EQ(lua_type(L, -40099), LUA_TNIL);
  lua_pop(L, 1);
  // A freed reference is reused; nil gives LUA_REFNIL and stores nothing.
  luaL_unref(L, LUA_REGISTRYINDEX, 2);
  EXPECT_EQ(lua_type(L, -40002), LUA_TNIL);
  lua_pushstring(L, "again");
  // The freed slot 2 is handed out again before a new number is used.
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), 2);
  EXPECT_EQ(str(L, -40002), "again");
  lua_pushnil(L);
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), LUA_REFNIL);
  lua_pushstring(L, "four");
  // Slots 1 to 3 are occupied and the nil took none, so the next number is 4.
  EXPECT_EQ(luaL_ref(L, LUA_REGISTRYINDEX), 4);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaApi, BoxedPointersAndUserdataSizes) {
  ScriptState s;
  int target = 0;
  LuaPushBoxedPointer(s.L, &target);
  EXPECT_EQ(lua_type(s.L, -1), LUA_TUSERDATA);
  // For a boxed pointer lua_touserdata returns the pointer held inside; for the plain block below
  // it returns the address of the block itself.
  EXPECT_EQ(lua_touserdata(s.L, -1), &target);
  EXPECT_EQ(uvalue(s.L->top - 1)->len, 1u);
  void* block = lua_newuserdata(s.L, 5);
  // The recorded length is one more than the size asked for, so 5 bytes give 6, while the boxed
  // pointer above records 1.
  EXPECT_EQ(uvalue(s.L->top - 1)->len, 6u);
  EXPECT_EQ(lua_touserdata(s.L, -1), block);
  // A threshold of 0 makes the collector run at once. Both userdata are still on the stack, so
  // they must survive, the box now being at -2 under the block.
  lua_setgcthreshold(s.L, 0);
  EXPECT_EQ(lua_touserdata(s.L, -2), &target);
}

// _ALERT that records its argument (as text, or the type) and returns nothing.
std::vector<std::string>* gAlerts;

// lua_isstring also accepts numbers, so these are recorded as text, while a table is recorded as
// "<table>". gAlerts must point to a live vector whenever this runs.
int recordAlert(lua_State* L) {
  gAlerts->push_back(lua_isstring(L, 1) ? str(L, 1) : std::string("<") + lua_typename(L, lua_type(L, 1)) + ">");
  return 0;
}

TEST(LuaApi, AlertAsHandlerMakesTheErrorValueNilAndDostringErrorsReachIt) {
  ScriptState s;
  lua_State* L = s.L;
  std::vector<std::string> alerts;
  gAlerts = &alerts;
  setglobal(L, "_ALERT", recordAlert);

  lua_pushstring(L, "_ALERT");
  lua_gettable(L, LUA_GLOBALSINDEX);
  ASSERT_EQ(loadString(L, "local x = nil; return x.field", "=chunk"), 0);
  // The last argument is the stack index of the handler, which was pushed first and sits at 1,
  // below the chunk. recordAlert returns no value, so the missing result is filled with nil and
  // that becomes the error value.
  ASSERT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRRUN);
  EXPECT_EQ(lua_type(L, -1), LUA_TNIL);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "chunk:1: attempt to index local `x' (a nil value)");
  lua_settop(L, 0);

  // lua_dostring: run-time and syntax errors go to _ALERT; success keeps the results.
  EXPECT_EQ(lua_dostring(L, "error_here()"), LUA_ERRRUN);
  EXPECT_EQ(lua_dostring(L, "x = = 1"), LUA_ERRSYNTAX);
  ASSERT_EQ(alerts.size(), 3u);
  EXPECT_EQ(alerts[1], "[string \"error_here()\"]:1: attempt to call global `error_here' (a nil value)");
  // Only the start is compared, leaving the parser free in how it words the rest.
  EXPECT_EQ(alerts[2].rfind("[string \"x = = 1\"]:1:", 0), 0u) << alerts[2];
  // Both failed calls left nothing on the stack, whereas the successful one below leaves its two
  // results.
  EXPECT_EQ(lua_gettop(L), 0);
  EXPECT_EQ(lua_dostring(L, "return 1, 2"), 0);
  EXPECT_EQ(lua_gettop(L), 2);
  lua_settop(L, 0);
  const char chunk[] = "return 'buffer'";
  // sizeof counts the terminating zero, which is not part of the script, hence the minus one.
  EXPECT_EQ(lua_dobuffer(L, chunk, sizeof chunk - 1, "name"), 0);
  EXPECT_EQ(str(L, -1), "buffer");
  // The vector is local to this test, so the pointer is cleared before it goes out of scope.
  gAlerts = nullptr;
}

TEST(LuaApi, DostringWithoutAlertWritesNonStringErrorsByType) {
  ScriptState s;
  lua_State* L = s.L;
  setglobal(L, "raise", [](lua_State* L1) {
    // A table has no text form here, so the expected output names its type instead of a message.
    lua_newtable(L1);
    return lua_error(L1);
  });
  // Capturing starts before the failing calls and ends before the comparison, so both lines are
  // collected in order.
  testing::internal::CaptureStderr();
  EXPECT_EQ(lua_dostring(L, "raise()"), LUA_ERRRUN);
  EXPECT_EQ(lua_dostring(L, "undefined()"), LUA_ERRRUN);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "(error object is a table value)\n"
            "[string \"undefined()\"]:1: attempt to call global `undefined' (a nil value)\n");
  EXPECT_EQ(lua_gettop(L), 0);
}

// The second argument defaults to 100, so num(1) gives 101. Numeric strings are converted, so
// num('2', 3) gives 5.
int checkNumber(lua_State* L) {
  lua_pushnumber(L, luaL_checknumber(L, 1) + luaL_optnumber(L, 2, 100));
  return 1;
}

int checkString(lua_State* L) {
  size_t len;
  const char* text = luaL_checklstring(L, 1, &len);
  // %d reads an int from the variable arguments, so the size_t length has to be cast first.
  lua_pushfstring(L, "%s/%d/%s", text, static_cast<int>(len), luaL_optstring(L, 2, "def"));
  return 1;
}

// Returns the length in units. A number is accepted and converted, so 12 gives 2, but a narrow
// string is refused.
int checkWide(lua_State* L) {
  size_t len;
  luaL_checklwstring(L, 1, &len);
  lua_pushnumber(L, static_cast<lua_Number>(len));
  return 1;
}

// The order decides the message: a missing argument stops at the first check with "value
// expected", and a present one of the wrong type at the second with "table expected".
int checkAny(lua_State* L) {
  luaL_checkany(L, 1);
  luaL_checktype(L, 1, LUA_TTABLE);
  return 0;
}

TEST(LuaApi, ArgumentChecksGiveTheStandardTexts) {
  ScriptState s;
  lua_State* L = s.L;
  setglobal(L, "num", checkNumber);
  setglobal(L, "str", checkString);
  setglobal(L, "wide", checkWide);
  setglobal(L, "any", checkAny);
  setglobal(L, "meth", [](lua_State* L1) {
    // Called as t:m('x'), the table is argument 1 and 'x' argument 2. The message leaves self out
    // of the count and so reports #1.
    lua_pushnumber(L1, luaL_checknumber(L1, 2));
    return 1;
  });
  struct Case {
    const char* text;
    const char* result;  // results, or "error: ..." with the message
  };
  const Case cases[] = {
      {"return num(1)", "101"},
      {"return num('2', 3)", "5"},
      {"return num('x')", "error: t:1: bad argument #1 to `num' (number expected, got string)"},
      {"return num(1, {})", "error: t:1: bad argument #2 to `num' (number expected, got table)"},
      {"local f = num; return f()", "error: t:1: bad argument #1 to `f' (number expected, got no value)"},
      {"local t = {m = num}; return t.m(nil)", "error: t:1: bad argument #1 to `m' (number expected, got nil)"},
      {"local t = {m = num}; return t:m()", "error: t:1: calling `m' on bad self (number expected, got table)"},
      {"local t = {m = meth}; return t:m('x')", "error: t:1: bad argument #1 to `m' (number expected, got string)"},
      {"return str('ab')", "ab/2/def"},
      {"return str(12, 'x')", "12/2/x"},
      {"return str(L\"ab\")", "error: t:1: bad argument #1 to `str' (string expected, got wstring)"},
      {"return wide(L\"abc\")", "3"},
      {"return wide(12)", "2"},
      {"return wide('abc')", "error: t:1: bad argument #1 to `wide' (wstring expected, got string)"},
      {"any()", "error: t:1: bad argument #1 to `any' (value expected)"},
      {"any(1)", "error: t:1: bad argument #1 to `any' (table expected, got number)"},
  };
  for (const Case& c : cases) EXPECT_EQ(runString(L, c.text), c.result) << c.text;
  // Called from C there is no caller to name and no position.
  lua_pushcfunction(L, checkNumber);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), LUA_ERRRUN);
  EXPECT_EQ(str(L, -1), "bad argument #1 to `?' (number expected, got no value)");
}

TEST(LuaApi, ErrorsAddTheCallersPosition) {
  ScriptState s;
  lua_State* L = s.L;
  setglobal(L, "fail", [](lua_State* L1) { return luaL_error(L1, "failed with %d", 7); });
  EXPECT_EQ(run(L, "\n\nfail()"), "t:3: failed with 7");
  lua_pushcfunction(L, [](lua_State* L1) { return luaL_error(L1, "plain %s", "text"); });
  // The host calls this function directly, so there is no script line to put in front of the
  // message.
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), LUA_ERRRUN);
  EXPECT_EQ(str(L, -1), "plain text");
}

TEST(LuaApi, NamedMetatablesAndMetafields) {
  ScriptState s;
  lua_State* L = s.L;
  // Returns 1 when the table is created and 0 when the name already exists; in both cases the
  // table is pushed, which the comparison of -1 with -2 relies on.
  EXPECT_EQ(luaL_newmetatable(L, "Point"), 1);
  lua_pushstring(L, "__tostring");
  lua_pushcfunction(L, [](lua_State* L1) {
    lua_pushstring(L1, "a point");
    return 1;
  });
  // Key and value lie on top of the metatable, which puts it at -3.
  lua_rawset(L, -3);
  EXPECT_EQ(luaL_newmetatable(L, "Point"), 0);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  void* block = lua_newuserdata(L, 16);
  luaL_getmetatable(L, "Point");
  lua_setmetatable(L, 1);
  EXPECT_EQ(luaL_checkudata(L, 1, "Point"), block);
  // A different or missing metatable gives a null pointer, not an error, so a caller has to test
  // the result.
  EXPECT_EQ(luaL_checkudata(L, 1, "Other"), nullptr);
  lua_newuserdata(L, 4);
  EXPECT_EQ(luaL_checkudata(L, 2, "Point"), nullptr);
  lua_settop(L, 1);
  // On success the result of the metamethod is pushed, and it has to be popped before the height
  // check below.
  ASSERT_EQ(luaL_callmeta(L, 1, "__tostring"), 1);
  EXPECT_EQ(str(L, -1), "a point");
  lua_pop(L, 1);
  // A missing field returns 0 and pushes nothing, so there is nothing to pop.
  EXPECT_EQ(luaL_getmetafield(L, 1, "__index"), 0);
  EXPECT_EQ(lua_gettop(L), 1);
  // Type tables count as metatables: a field put into the number table is found.
  LuaPushTypeTable(L, LUA_TNUMBER);
  lua_pushstring(L, "__tostring");
  lua_pushcfunction(L, [](lua_State* L1) {
    // The metamethod receives the value itself as argument 1, here 42.
    lua_pushfstring(L1, "number %d", static_cast<int>(lua_tonumber(L1, 1)));
    return 1;
  });
  lua_rawset(L, -3);
  lua_pushnumber(L, 42);
  ASSERT_EQ(luaL_callmeta(L, -1, "__tostring"), 1);
  EXPECT_EQ(str(L, -1), "number 42");
}

TEST(LuaApi, TableSizesAndLibraries) {
  ScriptState s;
  lua_State* L = s.L;
  ASSERT_EQ(runString(L, "t1 = {1, 2, 3}; t2 = {1, 2, n = 10}; t3 = {1, nil, 3}"), "");
  const char* names[] = {"t1", "t2", "t3"};
  // t1 is counted to 3, the field n = 10 overrides counting in t2, and counting in t3 stops at the
  // nil after one element.
  int expected[] = {3, 10, 1};
  for (int i = 0; i < 3; i++) {
    lua_pushstring(L, names[i]);
    lua_gettable(L, LUA_GLOBALSINDEX);
    EXPECT_EQ(luaL_getn(L, -1), expected[i]) << names[i];
    lua_pop(L, 1);
  }
  lua_newtable(L);
  luaL_setn(L, 1, 7);
  EXPECT_EQ(luaL_getn(L, 1), 7);
  lua_pushstring(L, "n");
  lua_rawget(L, 1);
  EXPECT_TRUE(lua_isnil(L, -1));  // kept aside, not in the table
  lua_settop(L, 0);

  static const luaL_reg funcs[] = {
      {"get", [](lua_State* L1) {
         lua_pushvalue(L1, lua_upvalueindex(1));
         return 1;
       }},
      {"twice", [](lua_State* L1) {
         lua_pushnumber(L1, 2 * lua_tonumber(L1, lua_upvalueindex(1)));
         return 1;
       }},
      {nullptr, nullptr}};
  lua_pushnumber(L, 21);
  // The single upvalue, 21, is taken off the stack and given to both functions, leaving just the
  // library table. The pair of null pointers ends the list.
  luaL_openlib(L, "lib", funcs, 1);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(runString(L, "return lib.get(), lib.twice()"), "21 42");
  lua_newtable(L);
  lua_pushnumber(L, 5);
  // With a null name the functions go into the table below the upvalue, and no global is set.
  luaL_openlib(L, nullptr, funcs, 1);
  EXPECT_EQ(lua_gettop(L), 2);
  lua_pushstring(L, "twice");
  lua_rawget(L, 2);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 10);
}

TEST(LuaApi, BuffersJoinNarrowAndWideText) {
  ScriptState s;
  lua_State* L = s.L;
  std::string expected;
  luaL_Buffer b;
  // A buffer may keep unfinished pieces on the stack, so other values must not be left there
  // between calls. A value pushed for luaL_addvalue has to be the top one and is consumed at once.
  luaL_buffinit(L, &b);
  for (int i = 0; i < 300; i++) {
    std::string piece = "piece" + std::to_string(i) + ";";
    luaL_addlstring(&b, piece.data(), piece.size());
    expected += piece;
    // True for i = 0, 50, 100, 150, 200 and 250, mixing single characters, long strings and
    // numbers in with the short pieces.
    if (i % 50 == 0) {
      luaL_putchar(&b, '#');
      expected += '#';
      std::string big(700, static_cast<char>('a' + i % 26));
      lua_pushlstring(L, big.data(), big.size());
      luaL_addvalue(&b);
      lua_pushnumber(L, i);
      luaL_addvalue(&b);
      expected += big + std::to_string(i);
    }
  }
  luaL_pushresult(&b);
  EXPECT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(std::string(lua_tostring(L, 1), lua_strlen(L, 1)), expected);
  lua_settop(L, 0);

  std::u16string wexpected;
  // The same buffer variable can be used again after luaL_pushresult once it is initialised anew,
  // now for wide text.
  luaL_wbuffinit(L, &b);
  for (int i = 0; i < 700; i++) {
    lua_WChar unit = static_cast<lua_WChar>(0x400 + i);
    luaL_addlwstring(&b, &unit, 1);
    wexpected += unit;
  }
  lua_pushnumber(L, 12);
  // A number added to a wide buffer is converted to wide digits.
  luaL_addvalue(&b);
  wexpected += u"12";
  std::u16string long_wide(600, u'\x263A');
  LuaPushWideStringLen(L, long_wide.data(), long_wide.size());
  luaL_addvalue(&b);
  wexpected += long_wide;
  luaL_pushresult(&b);
  ASSERT_EQ(lua_type(L, 1), LUA_TWSTRING);
  EXPECT_EQ(std::u16string(LuaToWideString(L, 1), lua_strlen(L, 1)), wexpected);
  lua_settop(L, 0);
  // Empty buffers give empty strings of their kind.
  luaL_wbuffinit(L, &b);
  luaL_pushresult(&b);
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  luaL_buffinit(L, &b);
  luaL_pushresult(&b);
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
  EXPECT_EQ(lua_strlen(L, -1), 0u);
}

}  // namespace
