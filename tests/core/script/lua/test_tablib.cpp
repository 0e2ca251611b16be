// ctest-labels: unit lua
// The table library: sizes through getn and setn, insert and remove, concat, foreach, and sort
// with and without an order function.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

struct TableState : ScriptState {
  TableState() {
    luaopen_base(L);
    luaopen_table(L);
    luaopen_math(L);
  }
};

void runCases(const std::vector<ScriptCase>& cases) { runCasesIn<TableState>(cases); }

TEST(TableLib, GetnAndSetn) {
  runCases({
      {"return table.getn({1, 2, 3}), table.getn({}), table.getn({1, 2, nil, 4}), table.getn({n = 5, 1})", "3 0 2 5"},
      // A size set on a table without n is kept apart and wins over the elements.
      {"local t = {1, 2} table.setn(t, 10) return table.getn(t), t.n", "10 nil"},
      {"local t = {n = 1} table.setn(t, 4) return table.getn(t), t.n", "4 4"},
      {"local t = {} table.insert(t, 'a') t[2] = 'b' return table.getn(t)", "1"},
      {"local t = {} t[1] = 'a' t[2] = 'b' return table.getn(t)", "2"},
      // Counting goes on past the array part into the hash part, and finds keys the hash part
      // holds inside the array's range.
      {"local t = {1, 2} t[3] = 3 t[4] = 4 t[6] = 6 return table.getn(t)", "4"},
      {"local t = {} t[3] = 'c' t[2] = 'b' t[1] = 'a' for i = 4, 40 do t[i] = i end t[41] = nil return table.getn(t)",
       "40"},
      {"local t = {} for i = 40, 1, -1 do t[i] = i end t[17] = nil return table.getn(t)", "16"},
      {"return table.getn('x')", "error: t:1: bad argument #1 to `getn' (table expected, got string)"},
      {"table.setn({}, 'x')", "error: t:1: bad argument #2 to `setn' (number expected, got string)"},
      // Field n counts only as a number value, clamped to the int range.
      {"return table.getn({1, 2, 3, n = '5'}), table.getn({1, 2, 3, n = 1e300}), table.getn({1, 2, 3, n = -1e300})",
       "3 2147483647 3"},
  });
}

TEST(TableLib, InsertAndRemove) {
  runCases({
      {"local t = {'a', 'b'} table.insert(t, 'c') table.insert(t, 1, 'z') table.insert(t, 3, 'y') "
       "return table.concat(t, ','), table.getn(t)",
       "z,a,y,b,c 5"},
      // A position past the end becomes the new size.
      {"local t = {'a'} table.insert(t, 4, 'd') return table.getn(t), t[2], t[4]", "4 nil d"},
      {"local t = {n = 0} table.insert(t, 'x') return t.n, t[1]", "1 x"},
      {"local t = {'a', 'b', 'c'} return table.remove(t), table.remove(t, 1), table.getn(t), t[1], t[2]",
       "c a 1 b nil"},
      {"local t = {} return table.remove(t)", ""},
      // A position outside 1..n removes nothing.
      {"local t = {'a', 'b'} local r = table.remove(t, 5) return r, table.getn(t), t[2]", "nil 2 b"},
      {"local t = {'a', 'b'} local r = table.remove(t, 0) return r, table.getn(t), t[1]", "nil 2 a"},
      {"local t = {} table.setn(t, 2147483647) table.insert(t, 1)", "error: t:1: table overflow"},
      {"table.insert(nil, 1)", "error: t:1: bad argument #1 to `insert' (table expected, got nil)"},
      {"table.insert({}, 'x', 1)", "error: t:1: bad argument #2 to `insert' (number expected, got string)"},
  });
}

TEST(TableLib, ConcatAndForeach) {
  runCases({
      {"return table.concat({1, 'b', 2.5}), table.concat({'a', 'b', 'c'}, ', ', 2), table.concat({'a', 'b'}, '-', 2, 1)",
       "1b2.5 b, c "},
      {"return table.concat({'a', {}, 'c'})", "error: t:1: bad argument #1 to `concat' (table contains non-strings)"},
      {"return table.concat({'a', L\"w\"})", "error: t:1: bad argument #1 to `concat' (table contains non-strings)"},
      {"local out = '' local r = table.foreachi({'a', 'b', 'c'}, function(i, v) out = out .. i .. v "
       "if v == 'b' then return 'stop' end end) return out, r",
       "1a2b stop"},
      {"local n = 0 local r = table.foreach({x = 1, y = 2, 3}, function(k, v) n = n + v end) return n, r", "6 nil"},
      {"return table.foreach({a = 1}, function(k, v) return k .. v end)", "a1"},
      {"table.foreach({}, 1)", "error: t:1: bad argument #2 to `foreach' (function expected, got number)"},
  });
}

TEST(TableLib, Sort) {
  runCases({
      {"local t = {5, 2, 8, 1, 9, 3} table.sort(t) return table.concat(t, ' ')", "1 2 3 5 8 9"},
      {"local t = {5, 2, 8, 1, 9, 3} table.sort(t, function(a, b) return a > b end) return table.concat(t, ' ')",
       "9 8 5 3 2 1"},
      {"local t = {'pear', 'fig', 'apple'} table.sort(t) return table.concat(t, ' ')", "apple fig pear"},
      {"local t = {{k = 3}, {k = 1}, {k = 2}} table.sort(t, function(a, b) return a.k < b.k end) "
       "return t[1].k, t[2].k, t[3].k",
       "1 2 3"},
      // Many equal keys and a long run sort correctly.
      {"local t = {} for i = 1, 500 do local v = i * 7919 t[i] = v - math.floor(v / 13) * 13 end table.sort(t) "
       "for i = 2, 500 do if t[i - 1] > t[i] then return 'unsorted at ' .. i end end return t[1], t[500]",
       "0 12"},
      {"local t = {} for i = 1, 300 do t[i] = 301 - i end table.sort(t, function(a, b) return a < b end) "
       "return t[1], t[150], t[300]",
       "1 150 300"},
      {"local t = {3, 1, 2} table.sort(t, nil) return table.concat(t)", "123"},
      // The size comes from getn: elements past it stay where they are.
      {"local t = {3, 2, 1} table.setn(t, 2) table.sort(t) return table.concat(t, '', 1, 3)", "231"},
      // An order function that is not an order runs the scans off the array.
      {"local t = {} for i = 1, 20 do t[i] = i end table.sort(t, function(a, b) return true end)",
       "error: t:1: invalid order function for sorting"},
      {"local t = {} for i = 1, 20 do t[i] = 1 end table.sort(t, function(a, b) return a <= b end)",
       "error: t:1: invalid order function for sorting"},
      {"table.sort({1, 'x', 2})", "error: attempt to compare string with number"},
      {"table.sort({1, 2}, 3)", "error: t:1: bad argument #2 to `sort' (function expected, got number)"},
      {"local t = {3, 1} table.sort(t, function(a, b) error('boom') end)", "error: t:1: boom"},
  });
}

}  // namespace
