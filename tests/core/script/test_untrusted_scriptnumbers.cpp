// ctest-labels: unit untrusted script
// A script's number crossing into C++ as an int (a count, a bound of a loop) is checked: NaN,
// infinities (both read as 0, as the interpreter reads counts) and numbers past the int range never
// reach a cast, and the result stays in the caller's range.
#include <gtest/gtest.h>

#include <string>

#include "core/script/script.h"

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

}  // namespace
