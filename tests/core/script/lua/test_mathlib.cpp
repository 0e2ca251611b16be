// ctest-labels: unit lua
// The math library: functions, random with its argument forms and a fixed seed, and the global
// `__pow` behind the power operator on values that are not numbers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

struct MathState : ScriptState {
  MathState() {
    luaopen_base(L);
    luaopen_math(L);
  }
};

void runCases(const std::vector<ScriptCase>& cases) { runCasesIn<MathState>(cases); }

TEST(MathLib, Functions) {
  runCases({
      {"return math.abs(-3), math.ceil(-1.5), math.floor(-1.5), math.sqrt(9), math.min(4, -2, 7), math.max(4, -2, 7)",
       "3 -1 -2 3 -2 7"},
      {"return math.mod(7, 3), math.mod(-7, 3), math.mod(7.5, 2), math.pow(2, 10), math.exp(0), math.log(1)",
       "1 -1 1.5 1024 1 0"},
      {"return math.log10(1000), math.sin(0), math.cos(0), math.deg(math.pi), math.rad(180) == math.pi", "3 0 1 180 true"},
      {"return math.atan2(1, 0) == math.pi / 2, math.asin(1) == math.pi / 2, math.acos(1), math.atan(0), math.tan(0)",
       "true true 0 0 0"},
      {"return math.ldexp(0.5, 4), math.ldexp(1, -2), math.frexp(8)", "8 0.25 0.5 4"},
      {"return math.pi", "3.1415926535898"},
      {"return math.floor('x')", "error: t:1: bad argument #1 to `floor' (number expected, got string)"},
      {"return math.max()", "error: t:1: bad argument #1 to `max' (number expected, got no value)"},
      {"return math.min(1, nil)", "error: t:1: bad argument #2 to `min' (number expected, got nil)"},
  });
}

// math.mod and number-to-text conversion take shortcuts for whole numbers; the C library's fmod
// and "%.14g" are the oracle, signed zeros and the ends of the shortcuts' ranges included.
TEST(MathLib, WholeNumberShortcutsAgreeWithTheCLibrary) {
  auto g14 = [](double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14g", d);
    return std::string(buf);
  };
  const std::vector<std::pair<double, double>> pairs = {
      {7, 3},    {-7, 3},       {7, -3},       {-6, 3},        {6, -3},  {0, 5},
      {-0.0, 5}, {7.5, 2},      {5, 0},        {-5, 0},        {1e15 + 1, 7},
      {9007199254740992.0, 3},  {-9007199254740991.0, 10},     {4e20, 13}, {3, 1e300}};
  for (auto [a, b] : pairs) {
    MathState s;
    lua_pushstring(s.L, "x");
    lua_pushnumber(s.L, a);
    lua_settable(s.L, LUA_GLOBALSINDEX);
    lua_pushstring(s.L, "y");
    lua_pushnumber(s.L, b);
    lua_settable(s.L, LUA_GLOBALSINDEX);
    EXPECT_EQ(runString(s.L, "return tostring(math.mod(x, y))"), g14(std::fmod(a, b))) << a << " mod " << b;
  }
  for (double d : {0.0, -0.0, 1.0, -1.0, 99999999999999.0, -99999999999999.0, 1e14, -1e14, 123456789012345.0,
                   9007199254740992.0, 0.5, -2.5, 1e-5}) {
    MathState s;
    lua_pushnumber(s.L, d);
    EXPECT_STREQ(lua_tostring(s.L, -1), g14(d).c_str()) << d;
  }
}

TEST(MathLib, PowerOperatorOnNonNumbersGoesThroughGlobalPow) {
  runCases({
      {"return rawequal(__pow, math.pow), '2' ^ 3, 2 ^ '0.5' == math.sqrt(2), 5 ^ 3", "true 8 true 6"},
      {"__pow = nil return '2' ^ 3", "error: t:1: `__pow' (`^' operator) is not a function"},
  });
}

TEST(MathLib, RandomRangesWithAFixedSeed) {
  runCases({
      // Values: [0, 1) without arguments, 1..m with one, l..u with two; every face comes up.
      {"math.randomseed(7) local lo, hi, seen, n = 1, 0, {}, 0 "
       "for i = 1, 2000 do local r = math.random() if r < lo then lo = r end if r > hi then hi = r end end "
       "for i = 1, 600 do local d = math.random(6) if d < 1 or d > 6 or d ~= math.floor(d) then return 'bad', d end "
       "if not seen[d] then seen[d] = true n = n + 1 end end "
       "for i = 1, 600 do local d = math.random(-2, 2) if d < -2 or d > 2 or d ~= math.floor(d) then return 'bad', d end end "
       "return lo >= 0, hi < 1, n, math.random(5, 5), math.random(1)",
       "true true 6 5 1"},
      // The same seed gives the same sequence; another seed another one.
      {"local function seq(seed) math.randomseed(seed) local s = '' for i = 1, 8 do s = s .. math.random(100) .. ' ' end return s end "
       "return seq(42) == seq(42), seq(42) ~= seq(43)",
       "true true"},
      // A new state starts from seed 1.
      {"local a = math.random(1000) math.randomseed(1) return a == math.random(1000)", "true"},
      {"math.random(0)", "error: t:1: bad argument #1 to `random' (interval is empty)"},
      {"math.random(3, 2)", "error: t:1: bad argument #2 to `random' (interval is empty)"},
      {"math.random(1, 2, 3)", "error: t:1: wrong number of arguments"},
      {"math.randomseed()", "error: t:1: bad argument #1 to `randomseed' (number expected, got no value)"},
  });
}

}  // namespace
