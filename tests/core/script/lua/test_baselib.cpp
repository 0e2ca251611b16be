// ctest-labels: unit lua
// The base library: registration, tostring, towstring, tonumber (with bases and wide text) and
// print of wide strings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

// Tests the base library by running short scripts and comparing a text form of their results or
// error message. The inherited part opens the state first and closes it last, and the constructor
// adds the library in between. Most checks go through run, which uses a new state for each script;
// tests that pass values the script language cannot write, or need exact wide units, work on the
// stack directly.
struct BaseState : ScriptState {
  BaseState() { luaopen_base(L); }
};

// Runs source in a fresh state with the base library.
std::string run(const std::string& source) {
  // A new state per script keeps replaced globals and changed type tables from reaching the next
  // one. The result is a std::string of its own and outlives the state.
  BaseState s;
  return runString(s.L, source);
}

// The units of the wide string on the top, popped.
std::u16string popWide(lua_State* L) {
  std::u16string out;
  // Anything but a wide string gives an empty result, yet is popped all the same. The explicit
  // length keeps zero units inside the text.
  if (lua_type(L, -1) == LUA_TWSTRING) out.assign(LuaToWideString(L, -1), lua_strlen(L, -1));
  lua_pop(L, 1);
  return out;
}

// "table: 0x...", "function: 0x...", "thread: 0x..." or "userdata: 0x...".
bool isAddressText(const std::string& s) {
  size_t colon = s.find(": 0x");
  // ": 0x" has four characters, so in "table: 0x1f" the colon is at 5 and the digits start at 9.
  // Text that ends right after the prefix is refused.
  if (colon == std::string::npos || colon + 4 == s.size()) return false;
  std::string type = s.substr(0, colon);
  if (type != "table" && type != "function" && type != "thread" && type != "userdata") return false;
  // Only lowercase hexadecimal digits may follow, up to the end of the text.
  return s.find_first_not_of("0123456789abcdef", colon + 4) == std::string::npos;
}

struct Case {
  const char* source;
  const char* expected;
};

TEST(BaseLib, RegistersGlobalsInOrderAndPublishesTheTypeTables) {
  BaseState s;
  lua_State* L = s.L;
  // Opening the library must leave the stack as it found it; the absolute heights used later
  // depend on this.
  EXPECT_EQ(lua_gettop(L), 0);
  std::vector<std::string> keys;
  // A nil key starts the traversal.
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    // The value is popped, but the key stays because lua_next needs it to find the following
    // entry. Reading it with lua_tostring is harmless while the keys are strings; a number key
    // would be converted in place and upset the traversal.
    lua_pop(L, 1);
    keys.push_back(lua_tostring(L, -1));
  }
  const std::vector<std::string> expected = {
      "error", "getmetatable", "setmetatable", "getfenv", "setfenv", "next", "ipairs", "pairs",
      "print", "tonumber", "tostring", "towstring", "type", "assert", "unpack", "rawequal",
      "rawget", "rawset", "pcall", "xpcall", "collectgarbage", "gcinfo", "loadfile", "dofile",
      "loadstring", "require", "_G", "_VERSION", "newproxy", "coroutine", "_LOADED",
  };
  // The order is compared too, so a newly registered global has to be added to the list at its
  // place in the traversal.
  EXPECT_EQ(keys, expected);

  const char* const typekeys[] = {"_boolean", "_lightuserdata", "_number", "_string", "_table",
                                  "_function", "_userdata", "_thread", "_wstring"};
  for (int tag = LUA_TBOOLEAN; tag <= LUA_TWSTRING; tag++) {
    // Type tags start at 1 with LUA_TBOOLEAN and array positions at 0, so the names must stay in
    // tag order.
    lua_pushstring(L, typekeys[tag - 1]);
    lua_rawget(L, LUA_REGISTRYINDEX);
    LuaPushTypeTable(L, tag);
    // The registry entry is at -2 and the pushed type table at -1; they have to be the same
    // object, not equal copies.
    EXPECT_TRUE(lua_istable(L, -1) && lua_rawequal(L, -1, -2)) << typekeys[tag - 1];
    lua_pop(L, 2);
  }
  EXPECT_EQ(runString(L, "return _VERSION, _G == getfenv(0), type(_LOADED), type(coroutine.wrap)"),
            "Lua 5.0.2 true table function");
}

TEST(BaseLib, Tostring) {
  const Case cases[] = {
      {"return tostring(nil), tostring(true), tostring(false)", "nil true false"},
      {"return tostring(12), tostring(-0.5), tostring(1/3), tostring(1e100)", "12 -0.5 0.33333333333333 1e+100"},
      {"return tostring(1/0), tostring(-1/0)", "inf -inf"},
      {"return tostring(123456789012345678)", "1.2345678901235e+17"},
      {"return tostring('text'), tostring('')", "text "},
      {"return tostring(L\"abc\"), tostring(L\"\"), tostring(L\"\\x263A\\x41\")", "abc  :A"},
      {"return tostring(setmetatable({}, {__tostring = function() return 'custom' end}))", "custom"},
      // __tostring is also found in a per-type table.
      {"getmetatable(true).__tostring = function(b) return 'B' end return tostring(false), tostring(1)", "B 1"},
      {"return pcall(function() local s = tostring() end)", "false t:1: bad argument #1 to `tostring' (value expected)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.source), c.expected) << c.source;

  BaseState s;
  const char* const objects[] = {"return tostring({})", "return tostring(print)", "return tostring(function() end)",
                                 "return tostring(coroutine.create(function() end))", "return tostring(newproxy())"};
  for (const char* src : objects) EXPECT_TRUE(isAddressText(runString(s.L, src))) << src;

  // A boxed pointer shows the pointer it holds.
  lua_pushstring(s.L, "tostring");
  lua_gettable(s.L, LUA_GLOBALSINDEX);
  // The address is made up so that the expected text is fixed; nothing here reads through it.
  LuaPushBoxedPointer(s.L, reinterpret_cast<void*>(0x1234));
  lua_call(s.L, 1, 1);
  EXPECT_STREQ(lua_tostring(s.L, -1), "userdata: 0x1234");
  lua_pop(s.L, 1);
}

TEST(BaseLib, Towstring) {
  BaseState s;
  lua_State* L = s.L;
  // Expected values are kept as 16-bit units because describeValues narrows each unit to a char:
  // 0x263A would come out as 0x3A, a colon.
  struct WideCase {
    const char* source;
    std::u16string expected;
  };
  const WideCase cases[] = {
      {"return towstring(12)", u"12"},
      {"return towstring(-1.25)", u"-1.25"},
      {"return towstring(nil)", u"nil"},
      {"return towstring('a\\200b')", std::u16string(u"a") + char16_t(200) + u"b"},
      {"return towstring('')", u""},
      {"return towstring(L\"\\x263A\")", std::u16string(1, char16_t(0x263A))},
  };
  for (const WideCase& c : cases) {
    ASSERT_EQ(loadString(L, c.source), 0) << c.source;
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << c.source;
    EXPECT_EQ(popWide(L), c.expected) << c.source;
  }
  // A wide string is returned as the same object, which rawequal confirms.
  EXPECT_EQ(runString(L, "local w = L\"same\" return rawequal(towstring(w), w), type(towstring(''))"), "true wstring");

  const char* const objects[] = {"return towstring({})", "return towstring(print)",
                                 "return towstring(coroutine.create(function() end))", "return towstring(newproxy())"};
  for (const char* src : objects) {
    ASSERT_EQ(loadString(L, src), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    std::u16string w = popWide(L);
    // Narrowing unit by unit loses nothing here, since an address text is plain ASCII.
    EXPECT_TRUE(isAddressText(std::string(w.begin(), w.end()))) << src;
  }

  const char* const refused[] = {"local w = towstring(true)", "local w = towstring()"};
  for (const char* src : refused)
    EXPECT_EQ(runString(L, src), "error: t:1: bad argument #1 to `towstring' (value expected)") << src;
  lua_pushstring(L, "towstring");
  lua_gettable(L, LUA_GLOBALSINDEX);
  // A light userdata can hold any pointer; the address of the local state merely serves as one.
  lua_pushlightuserdata(L, &s);
  EXPECT_NE(lua_pcall(L, 1, 1, 0), 0);
  // The host made the call, so the message has `?' for a name and no line position.
  EXPECT_STREQ(lua_tostring(L, -1), "bad argument #1 to `?' (value expected)");
  lua_pop(L, 1);
}

TEST(BaseLib, Tonumber) {
  // With a base, 'zz' in 36 is 35 * 36 + 35 = 1295, and '-1' wraps to 4294967295 in 32 bits. The
  // number 12 is read as the digits "12", giving 18 in base 16. Wide units keep just their low
  // byte, so 0x2641 counts as 'A', which is 10. The two long rows have 99 and 100 digits and mark
  // the limit for wide text with a base.
  const Case cases[] = {
      // Base 10: decimal text only, blanks around it allowed.
      {"return tonumber('10'), tonumber('  10  '), tonumber('-2.5e1'), tonumber('.5'), tonumber('5.')", "10 10 -25 0.5 5"},
      {"return tonumber(''), tonumber(' '), tonumber('1e'), tonumber('12a'), tonumber('1 2')", "nil nil nil nil nil"},
      {"return tonumber('0x10'), tonumber('inf'), tonumber('nan'), tonumber('-infinity'), tonumber('1e2x')", "nil nil nil nil nil"},
      {"return tonumber(7), tonumber(nil), tonumber(true), tonumber({})", "7 nil nil nil"},
      // Wide text converts through the wide parser, hexadecimal included.
      {"return tonumber(L\"12\"), tonumber(L\"12 \"), tonumber(L\" 12\"), tonumber(L\"0x1.8p1\"), tonumber(L\"0x10\")", "12 12 nil 3 16"},
      // Other bases: strtoul in the base, 32-bit results that saturate.
      {"return tonumber('ff', 16), tonumber('FF', 16), tonumber('0xff', 16), tonumber('zz', 36), tonumber('777', 8)", "255 255 255 1295 511"},
      {"return tonumber('11', 2), tonumber(' 11 ', 2), tonumber('12', 2), tonumber('1 1', 2), tonumber('', 16)", "3 3 nil nil nil"},
      {"return tonumber('ffffffff', 16), tonumber('100000000', 16), tonumber('99999999999999999999', 36)", "4294967295 4294967295 4294967295"},
      {"return tonumber('-1', 16), tonumber('-5', 8), tonumber('+7', 8), tonumber('-', 8)", "4294967295 4294967291 7 nil"},
      {"return tonumber(12, 16), tonumber(L\"ff\", 16), tonumber(L\"\\x2641\", 16)", "18 255 10"},
      {"return tonumber(L\"" "1111111111" "1111111111" "1111111111" "1111111111" "1111111111"
       "1111111111" "1111111111" "1111111111" "1111111111" "111111111\", 2) ~= nil", "true"},
      {"return tonumber(L\"" "1111111111" "1111111111" "1111111111" "1111111111" "1111111111"
       "1111111111" "1111111111" "1111111111" "1111111111" "1111111111\", 2)", "nil"},
      {"local n = tonumber('10', 1)", "error: t:1: bad argument #2 to `tonumber' (base out of range)"},
      {"local n = tonumber('10', 37)", "error: t:1: bad argument #2 to `tonumber' (base out of range)"},
      {"local n = tonumber(nil, 16)", "error: t:1: bad argument #1 to `tonumber' (string expected, got nil)"},
      {"local n = tonumber()", "error: t:1: bad argument #1 to `tonumber' (value expected)"},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.source), c.expected) << c.source;
}

TEST(BaseLib, PrintWritesWideAndNarrowText) {
  BaseState s;
  lua_State* L = s.L;
  // 2,000 units: letters, a smiley, and a surrogate pair straddling the first 511-unit piece.
  std::u16string wide;
  // A smiley stands at 7, 107, 207 and so on, the rest being letters, so one-byte and three-byte
  // characters are mixed.
  for (int i = 0; i < 2000; i++) wide += static_cast<char16_t>(i % 100 == 7 ? 0x263A : 'a' + i % 26);
  // The high half takes index 510, the last unit of the first piece, and the low half opens the
  // next. Converting the pieces separately would break the character.
  wide[510] = 0xD83D;
  wide[511] = 0xDE00;
  std::string utf8;
  for (size_t i = 0; i < wide.size(); i++) {
    if (i == 510) {
      // 0xD83D and 0xDE00 combine to U+1F600, which takes four bytes in UTF-8. The extra step of i
      // skips the low half, already covered here.
      utf8 += "\xF0\x9F\x98\x80";
      i++;
    } else if (wide[i] == 0x263A) {
      utf8 += "\xE2\x98\xBA";
    } else {
      utf8 += static_cast<char>(wide[i]);
    }
  }
  lua_pushstring(L, "print");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushnumber(L, 1.5);
  LuaPushWideStringLen(L, wide.data(), wide.size());
  lua_pushnil(L);
  lua_pushstring(L, "narrow");
  testing::internal::CaptureStdout();
  int status = lua_pcall(L, 4, 0, 0);
  // Capturing ends before the status is checked, so a failed assertion cannot leave the standard
  // output redirected.
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_EQ(status, 0);
  // The sizes are compared first, so a cut-off output shows up as two short numbers as well as in
  // the long text comparison.
  EXPECT_EQ(out.size(), utf8.size() + std::string("1.5\t\tnil\tnarrow\n").size());
  EXPECT_EQ(out, "1.5\t" + utf8 + "\tnil\tnarrow\n");

  // The scripts replace the global converters, and print has to call the replacements. A wide
  // argument needs a wide result, so even a narrow string from towstring is refused.
  const Case failures[] = {
      {"tostring = function() return {} end print(1)", "error: t:1: `tostring' must return a string to `print'"},
      {"towstring = function() return 'narrow' end print(L\"w\")", "error: t:1: `tostring' must return a string to `print'"},
  };
  for (const Case& c : failures) EXPECT_EQ(run(c.source), c.expected) << c.source;
}

}  // namespace
