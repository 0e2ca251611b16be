// ctest-labels: unit untrusted script
// A script's number crossing into C++ as an int (a count, a bound of a loop) is checked: NaN,
// infinities (both read as 0, as the interpreter reads counts) and numbers past the int range never
// reach a cast, and the result stays in the caller's range.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "core/script/script.h"
#include "core/script/windowstyle.h"

namespace {

TEST(UntrustedScriptNumbers, GlobalIntsAreTruncatedAndHeldToTheirRange) {
  TScript script;
  const struct {
    const char* value;
    int expected;
  } cases[] = {
      {"0/0", 0},     {"1e300", 64},  {"-1e300", 0}, {"1e308*10", 0}, {"-1e308*10", 0},
      {"3.9", 3},     {"-0.5", 0},    {"'12'", 12},  {"nil", 0},   {"'many'", 0},
      {"2147483648", 64},   {"{}", 0},
  };
  for (const auto& c : cases) {
    script.DoLuaString((std::string("n = ") + c.value).c_str());
    EXPECT_EQ(script.GetGlobalInt("n", 0, 64), c.expected) << c.value;
  }
  script.DoLuaString("n = 0/0");
  EXPECT_EQ(script.GetGlobalInt("n", -3, 3), 0);
  script.DoLuaString("n = 1e300");
  EXPECT_EQ(script.GetGlobalInt("n", -3, 3), 3);
  script.DoLuaString("n = -7.9");
  EXPECT_EQ(script.GetGlobalInt("n", -10, 10), -7);
}

TEST(UntrustedScriptNumbers, ScriptIntHoldsEveryNumberToTheCallersRange) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int low, high, expected;
  } cases[] = {
      {std::nan(""), -5, 5, 0}, {inf, -5, 5, 0},       {-inf, -5, 5, 0},     {1e300, -5, 5, 5},
      {-1e300, -5, 5, -5},      {1e300, 1, 9, 9},      {std::nan(""), 1, 9, 1}, {-2.9, -5, 5, -2},
      {2147483648.0, INT_MIN, INT_MAX, INT_MAX},        {-2147483649.0, INT_MIN, INT_MAX, INT_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptInt(c.value, c.low, c.high), c.expected) << c.value;
}

TEST(UntrustedScriptNumbers, StyleIntsAreHeldToTheirRangeAndAbsentKeysTakeTheDefault) {
  TScript script;
  script.DoLuaString("style = { nan = 0/0, inf = 1/0, ninf = -1/0, big = 1e300, small = -1e300, some = 12.7 }");
  std::unique_ptr<TLuaTable> table(script.GetGlobalTable("style"));
  ASSERT_NE(table, nullptr);
  TWindowStyle style(table.get());
  const struct {
    const char* key;
    int expected;
  } cases[] = {{"nan", 0}, {"inf", 0}, {"ninf", 0}, {"big", 100}, {"small", -100}, {"some", 12}, {"absent", 7}};
  for (const auto& c : cases) EXPECT_EQ(style.GetInt(c.key, 7, -100, 100), c.expected) << c.key;
  // Places: a million either way.
  EXPECT_EQ(style.GetPlace("big"), 1000000);
  EXPECT_EQ(style.GetPlace("small"), -1000000);
  EXPECT_EQ(style.GetPlace("inf"), 0);
  EXPECT_EQ(style.GetPlace("absent", 5), 5);
  // Times in ms: nothing below 0, an hour at most.
  EXPECT_EQ(style.GetTime("big"), 3600000);
  EXPECT_EQ(style.GetTime("small"), 0);
  EXPECT_EQ(style.GetTime("some"), 12);
  EXPECT_EQ(style.GetTime("inf"), 0);
  EXPECT_EQ(style.GetTime("absent", 3000), 3000);
}

}  // namespace
