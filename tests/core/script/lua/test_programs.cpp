// ctest-labels: unit lua
// Compiled programs run by the virtual machine: operators, assignments, calls, constructors,
// loops with continue and break levels, and closures made across loop iterations.
#include <gtest/gtest.h>

#include <string>

#include "core/script/lua/lftable.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

struct RunCase {
  const char* source;
  const char* results;
};

int appendChunk(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 1;
}

// Runs each case from its text and again from its dumped chunk (which the code checker must
// accept).
void runCases(const RunCase* begin, const RunCase* end) {
  ScriptState s;
  registerNext(s.L);
  for (const RunCase* c = begin; c != end; c++) {
    EXPECT_EQ(runString(s.L, c->source), c->results) << c->source;
    ASSERT_EQ(loadString(s.L, c->source), 0) << c->source;
    std::string chunk;
    lua_dump(s.L, appendChunk, &chunk);
    lua_pop(s.L, 1);
    EXPECT_EQ(runString(s.L, chunk), c->results) << c->source;
  }
}

TEST(LuaPrograms, Expressions) {
  const RunCase cases[] = {
      {"return 1 + 2 * 3 - 4 / 2, 2 ^ 3 ^ 1, 5 ^ 3", "5 0 6"},
      {"return -1 & 255, 1 | 2 & 3, 3 & 1 + 1, 1 + 2 & 3, 1 << 4 >> 2", "255 3 2 3 4"},
      {"return 'a' .. 'b' .. 1 .. 2, L\"w\" .. 1", "ab12 L\"w1\""},
      {"local a, b = nil, 2 return a and 1 or 3, b and b or 4, not a, a == nil, 1 < 2, 2 <= 1, 1 ~= 1",
       "3 2 true true true false false"},
      {"local a = false return not (a and true), not not a, (a or 'x'), 2 > 1 and 3 >= 3", "true false x true"},
      {"local x = 7 return -x, - -x, -(1), not nil == true", "-7 7 -1 true"},
      // Constant operands of and/or keep their values; tests for control flow pass none on.
      {"local z = false return 2 * (z and 7 or 3), (not z and 7 or 3), nil and 1, false or nil, 1 and nil",
       "6 7 nil nil nil"},
      {"local a, z = 3, false return z or (a or true) and true or nil, not not (a - 5 or z), not (a and z)",
       "true true true"},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(LuaPrograms, AssignmentsCallsAndTables) {
  std::string forty = "local t = {";
  for (int i = 1; i <= 40; i++) forty += std::to_string(i) + ",";
  forty += "} return t[1], t[32], t[33], t[40], t[41]";
  // Constants past the reach of RK operands go through registers.
  std::string manyk = "local t = {";
  for (int i = 0; i < 300; i++) manyk += "'s" + std::to_string(i) + "', ";
  manyk += "} local x = {} x.s299 = 's298' .. 1 return x.s299, t[300], 7 + 299.5, 300.5 == 5, t[1] == 's0'";
  const RunCase cases[] = {
      {manyk.c_str(), "s2981 s299 306.5 false true"},
      {"local t, i = {}, 1 i, t[i] = i + 1, 20 return i, t[1], t[2]", "2 20 nil"},
      {"local a, b = 1, 2 a, b = b, a return a, b", "2 1"},
      {"local a, b, c = (function() return 1, 2, 3 end)() return a, b, c", "1 2 3"},
      {"local a, b, c = ((function() return 1, 2, 3 end)()) return a, b, c", "1 nil nil"},
      {"x, y = 1 return x, y", "1 nil"},
      {"local function f(...) return arg.n, arg[1], arg[3] end return f(4, nil, 6)", "3 4 6"},
      {"local o = {v = 5} function o:get(d) return self.v + d end return o:get(1), o.get(o, 2)", "6 7"},
      {"local function f() return 1, 2, 3 end local t = {f(), f()} return t[1], t[2], t[3], t[4]", "1 1 2 3"},
      {"local t = {x = 1, ['y'] = 2; 3, [10] = 4} return t.x, t.y, t[1], t[10]", "1 2 3 4"},
      {forty.c_str(), "1 32 33 40 nil"},
      {"local function f(n) if n == 0 then return 'done' end return f(n - 1) end return f(10000)", "done"},
      {"local function id(s) return s end return id L\"ab\" == L\"ab\", id 'x', id{5}[1]", "true x 5"},
      {"local a = 1 local function f() return function() a = a + 1 return a end end "
       "local g = f() g() return g(), a",
       "3 3"},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(LuaPrograms, SizeHintsPresizeTheTable) {
  ScriptState s;
  ASSERT_EQ(loadString(s.L, "return {&4 &16}, {&3 1, 2, 3; x = 1}"), 0);
  ASSERT_EQ(lua_pcall(s.L, 0, 2, 0), 0);
  Table* a = hvalue(s.L->top - 2);
  EXPECT_EQ(a->sizearray, 16);
  EXPECT_EQ(a->sizenode, 4);
  Table* b = hvalue(s.L->top - 1);
  EXPECT_GE(b->sizearray, 3);
  EXPECT_GE(b->sizenode, 3);
}

TEST(LuaPrograms, Loops) {
  const RunCase cases[] = {
      // The condition of repeat does not see the body's locals.
      {"local x, n = 1, 0 repeat n = n + 1 local x = 2 until x == 1 or n == 5 return n", "1"},
      // The numeric for's variable is the loop counter itself.
      {"local s = 0 for i = 1, 10 do s = s + i i = i + 1 end return s", "25"},
      {"local s = 0 for i = 10, 1, -3 do s = s + i end return s", "22"},
      {"local t, s = {10, 20, 30}, 0 for k, v in t do s = s + k * v end return s", "140"},
      {"local function it(s, c) if c < s then return c + 1 end end local n = 0 for i in it, 3, 0 do n = n + i end return n",
       "6"},
      {"local s = 0 for i = 1, 5 do if i == 3 then continue end s = s + i end return s", "12"},
      {"local i = 0 repeat i = i + 1 if i < 5 then continue end until true return i", "1"},
      {"local i, n = 0, 0 while i < 3 do i = i + 1 while true do n = n + 1 continue 2 end end return i, n", "3 3"},
      {"local n = 0 while true do while true do n = n + 1 break 2 end n = 100 end return n", "1"},
      {"local n = 0 for i = 1, 3 do for j = 1, 3 do if j == 2 then continue 2 end n = n + 1 end end return n", "3"},
      {"local t, n = {1, 2, 3}, 0 for k in t do repeat n = n + k break 2 until false end return n", "1"},
  };
  runCases(std::begin(cases), std::end(cases));
}

// Closures made in a loop body keep the value of their own iteration, also when continue or
// break leaves the body early.
TEST(LuaPrograms, ClosuresAcrossIterationsWithContinue) {
  const RunCase cases[] = {
      {"local f, i = {}, 0\n"
       "while i < 4 do\n"
       "  i = i + 1\n"
       "  local v = i * 10\n"
       "  f[i] = function() return v end\n"
       "  if i < 3 then continue end\n"
       "  v = v + 1\n"
       "end\n"
       "return f[1](), f[2](), f[3](), f[4]()",
       "10 20 31 41"},
      {"local f, i = {}, 0\n"
       "repeat\n"
       "  i = i + 1\n"
       "  local v = i\n"
       "  f[i] = function() return v end\n"
       "  if i < 3 then continue end\n"
       "until i == 4\n"
       "return f[1](), f[2](), f[3](), f[4]()",
       "1 2 3 4"},
      {"local f = {}\n"
       "for i = 1, 4 do\n"
       "  local v = i\n"
       "  f[i] = function() return v end\n"
       "  if i < 3 then continue end\n"
       "end\n"
       "return f[1](), f[2](), f[3](), f[4]()",
       "1 2 3 4"},
      {"local f = {}\n"
       "for k, x in {5, 6, 7} do\n"
       "  do local v = x f[k] = function() return v end continue end\n"
       "end\n"
       "return f[1](), f[2](), f[3]()",
       "5 6 7"},
      // continue 2 from an inner loop closes the outer body's locals.
      {"local f, i = {}, 0\n"
       "while i < 3 do\n"
       "  i = i + 1\n"
       "  local v = i\n"
       "  local j = 0\n"
       "  while true do\n"
       "    j = j + 1\n"
       "    if j == 1 then f[i] = function() return v end end\n"
       "    if j == 2 then continue 2 end\n"
       "  end\n"
       "end\n"
       "return f[1](), f[2](), f[3]()",
       "1 2 3"},
      // break 2 closes them too: the slot is reused afterwards.
      {"local f\n"
       "for i = 1, 2 do\n"
       "  local v = i\n"
       "  while true do f = function() return v end break 2 end\n"
       "end\n"
       "local a, b, c, d, e = 5, 6, 7, 8, 9\n"
       "return f()",
       "1"},
      // The numeric for's own variable is one variable for the whole loop.
      {"local f = {} for i = 1, 3 do f[i] = function() return i end end return f[1](), f[3]()", "4 4"},
  };
  runCases(std::begin(cases), std::end(cases));
}

}  // namespace
