// ctest-labels: unit lua
// Scripts compiled and run end to end, each with its expected result or error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfdo.h"
#include "lua_test_util.h"

namespace {

// Stand-ins for the base and string libraries, which come later.
int tNext(lua_State* L) {
  // Pads a missing key with nil, so next(t) starts the traversal, and drops extra arguments so
  // that the key is on top for lua_next.
  lua_settop(L, 2);
  // lua_next replaces the key with the next key and value. At the end it pushes nothing and
  // returns 0.
  if (lua_next(L, 1)) return 2;
  // A single nil tells the script, or a generic for over next, that the traversal is over.
  lua_pushnil(L);
  return 1;
}
// Returns its first argument, so scripts can write setmetatable({}, mt) as an expression.
int tSetmetatable(lua_State* L) {
  lua_settop(L, 2);
  // lua_setmetatable pops the value on top, so it is given a copy of the second argument.
  lua_pushvalue(L, 2);
  lua_setmetatable(L, 1);
  // Leaves the object itself on top as the one result.
  lua_settop(L, 1);
  return 1;
}
// Serves both string.upper(s) and s:upper(), since a method call passes the string as argument 1.
int tUpper(lua_State* L) {
  // Works on a copy, because the characters lua_tostring returns belong to Lua and must not be
  // changed.
  std::string s = lua_tostring(L, 1);
  // Lower and upper case ASCII letters are 32 apart: 'a' is 97 and 'A' is 65. Other bytes pass
  // through unchanged.
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  lua_pushstring(L, s.c_str());
  return 1;
}
int tType(lua_State* L) {
  // Gives the script the same type names that appear in the interpreter's messages, such as "nil"
  // for a nil argument.
  lua_pushstring(L, lua_typename(L, lua_type(L, 1)));
  return 1;
}
// The depth of C++ calls into the interpreter.
int tCcalls(lua_State* L) {
  // Reads the counter straight from the state. A script started by run() sees 1 for its protected
  // call, and 2 from inside an __index function.
  lua_pushnumber(L, L->nCcalls);
  return 1;
}
int tLen(lua_State* L) {
  // Takes the stored length instead of searching for a terminator, so zero bytes would count.
  lua_pushnumber(L, static_cast<lua_Number>(lua_strlen(L, 1)));
  return 1;
}

// Stores fn under name in the table at the given index and leaves the stack as it was, since
// lua_settable pops both the key and the value.
void setField(lua_State* L, int table, const char* name, lua_CFunction fn) {
  lua_pushstring(L, name);
  lua_pushcfunction(L, fn);
  // The two pushes move a relative index down by 2, so -1 becomes -3. Positive indices do not
  // move, and pseudo-indices such as LUA_GLOBALSINDEX, which lie at or below LUA_REGISTRYINDEX,
  // must stay as they are.
  lua_settable(L, table < 0 && table > LUA_REGISTRYINDEX ? table - 2 : table);
}

// A state with the helper functions installed, which turns the outcome of a script into one
// comparable string.
struct ScriptRunner : ScriptState {
  ScriptRunner() {
    setField(L, LUA_GLOBALSINDEX, "next", tNext);
    setField(L, LUA_GLOBALSINDEX, "setmetatable", tSetmetatable);
    setField(L, LUA_GLOBALSINDEX, "type", tType);
    setField(L, LUA_GLOBALSINDEX, "ccalls", tCcalls);
    // This one table becomes both the type table of strings and the global "string". Sharing it is
    // what lets a script set s.extra on one string and read it back as string.extra.
    lua_newtable(L);
    setField(L, -1, "upper", tUpper);
    setField(L, -1, "len", tLen);
    // LuaSetTypeTable uses up this copy, and the original stays on the stack for the global.
    lua_pushvalue(L, -1);
    LuaSetTypeTable(L, LUA_TSTRING);
    lua_pushstring(L, "string");
    // lua_settable wants the key below the value, so the name just pushed is moved under the
    // table.
    lua_insert(L, -2);
    lua_settable(L, LUA_GLOBALSINDEX);
  }

  // The first result as text ("L" before a wide string's low bytes), or "error: " and the
  // message.
  std::string run(const char* script) {
    // Remembered so that results, messages and values left by a failed load can all be dropped at
    // the end.
    int top = lua_gettop(L);
    std::string out;
    int status = lua_load(
        L,
        [](lua_State*, void* ud, size_t* size) -> const char* {
          // The user data is the address of the script parameter. The reader clears the pointer
          // through it, so it needs no other state to know that the text has been handed over.
          const char** text = static_cast<const char**>(ud);
          const char* chunk = *text;
          // On the second call the pointer is already null, and returning null tells lua_load that
          // the input has ended.
          if (chunk == nullptr) return nullptr;
          *size = std::strlen(chunk);
          *text = nullptr;
          return chunk;
        },
        &script, "=test");
    // Runs if the load succeeded; otherwise the syntax error stays on top and is reported like a
    // runtime error. One result is requested, so "return not nil, not 0" yields just "true", and a
    // script that returns nothing yields nil.
    if (status == 0) status = lua_pcall(L, 0, 1, 0);
    if (status != 0) {
      // An error value that is neither a string nor a number has no text and is shown as "?".
      const char* m = lua_tostring(L, -1);
      out = std::string("error: ") + (m ? m : "?");
    } else {
      // The type is tested before any conversion, because lua_tostring returns null for nil and
      // booleans.
      switch (lua_type(L, -1)) {
        case LUA_TNIL:
          out = "nil";
          break;
        case LUA_TBOOLEAN:
          out = lua_toboolean(L, -1) ? "true" : "false";
          break;
        case LUA_TWSTRING: {
          out = "L";
          // Keeps the low byte of each character, enough for the ASCII results used here, and
          // stops at a zero. The "L" in front keeps the wide L"w12" apart from the narrow 'w12'.
          for (const lua_WChar* w = LuaToWideString(L, -1); *w; w++) out += static_cast<char>(*w);
          break;
        }
        // Numbers and strings come out as text, so the number 12 and the string '12' look the same
        // to a case. Other types, such as tables, show their type name.
        default: {
          const char* s = lua_tostring(L, -1);
          out = s ? s : lua_typename(L, lua_type(L, -1));
        }
      }
    }
    // Restores the height on success and failure alike, which the check at the end of runCases
    // relies on.
    lua_settop(L, top);
    return out;
  }
};

// A script and the text run() must return for it, either the first result or "error: " followed by
// the full message.
struct Case {
  const char* script;
  const char* expected;
};

// Runs the cases in order and afterwards checks that none of them left a value on the stack.
void runCases(const Case* begin, const Case* end) {
  // One state serves the whole table, so globals and fields added to the string table last into
  // later cases. A case that sets a global must not disturb the ones after it; this is why the
  // script defining a global __pow comes last in its table.
  ScriptRunner r;
  for (const Case* c = begin; c != end; c++) EXPECT_EQ(r.run(c->script), c->expected) << c->script;
  EXPECT_EQ(lua_gettop(r.L), 0);
}

TEST(LuaScripts, Operators) {
  // Here ^ is exclusive or: 5 ^ 3 is 101 xor 011 = 110, or 6. Bit operations work on 32 unsigned
  // bits, so -1 >> 28 is 15, and the shift count wraps, so 1 << 32 is 1. The operators & and |
  // share one priority and group from the left: 1 | 2 & 4 is 3 & 4 = 0. Arithmetic converts
  // decimal strings, but & refuses them, and ^ on a string looks for a global __pow.
  const Case cases[] = {
      {"return 5 ^ 3", "6"},
      {"return 1 << 32", "1"},
      {"return -1 >> 28", "15"},
      {"return -1 & 255", "255"},
      {"return 2147483648 | 0", "2147483648"},
      {"return 3.9 & 7", "3"},
      {"return -1 & 255 + 1", "256"},
      {"return 1 | 2 & 4", "0"},
      {"local a, b = 6, 3 return a ^ b, a", "5"},
      {"return 0xffffffff ^ 0", "4294967295"},
      {"return 7 / 2 - 1 * 3", "0.5"},
      {"return -(2 + 3)", "-5"},
      {"return '10' + 1", "11"},
      {"return ' 10 ' * '2'", "20"},
      {"return '0x10' + 1", "error: test:1: attempt to perform arithmetic on a string value"},
      {"local s = '1e1' return s - 1", "9"},
      {"local s = 'inf' return s - 1", "error: test:1: attempt to perform arithmetic on local `s' (a string value)"},
      {"local a = 'x' return a & 1", "error: test:1: attempt to perform arithmetic on local `a' (a string value)"},
      {"return '2' & 1", "error: test:1: attempt to perform arithmetic on a string value"},
      {"return '2' ^ 3", "error: test:1: `__pow' (`^' operator) is not a function"},
      {"return L\"12\" + 1", "13"},
      {"return L\"12 \" + 1", "13"},
      {"return L\" 12\" + 1", "error: test:1: attempt to perform arithmetic on a wstring value"},
      {"return L\"0x1.8p1\" + 0", "3"},
      {"return L\"0x1p1\" + 0", "error: test:1: attempt to perform arithmetic on a wstring value"},
      {"return not nil, not 0", "true"},
      {"return 1 == 1.0 and 'a' < 'b' and 'b' <= 'b' and 2 > 1 and not (2 >= 3)", "true"},
      {"return nil and 1 or 2", "2"},
      {"return false or nil", "nil"},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(LuaScripts, WideStringsAndConcatenation) {
  // Numbers join either kind of string and take its width, but narrow and wide strings do not mix
  // in either order. They are also different table keys: t[L"k"] holds 1 and t.k holds 2, so the
  // sum is 1 + 2 * 10 = 21.
  const Case cases[] = {
      {"return L\"ab\" == L\"ab\"", "true"},
      {"return L\"ab\" == 'ab'", "false"},
      {"return L\"w\" .. 12", "Lw12"},
      {"return 12 .. L\"w\"", "L12w"},
      {"return 1 .. 2", "12"},
      {"return 'a' .. 1.5 .. 'b' .. 1e100", "a1.5b1e+100"},
      {"return L\"w\" .. 'n'", "error: test:1: attempt to concatenate a wstring value"},
      {"return 'n' .. L\"w\"", "error: test:1: attempt to concatenate a wstring value"},
      {"local w = L\"w\" return 'n' .. w", "error: test:1: attempt to concatenate local `w' (a wstring value)"},
      {"return 'x' .. {}", "error: test:1: attempt to concatenate a table value"},
      {"local t = {} t[L\"k\"] = 1 t.k = 2 return t[L\"k\"] + t.k * 10", "21"},
      {"return L\"\\x263A\" .. L\"\" == L\"\\x263a\"", "true"},
      {"return L\"a\" < L\"b\"", "error: test:1: attempt to call a table value"},
      {"return true < false", "error: test:1: attempt to call a table value"},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(LuaScripts, LoopsAndClosures) {
  // The 444 is the shared counter after its last step, one past the limit of 3. When the closures
  // add 10 to it, the first call gives 14 and the second 24. In the "112131" case, "continue 2"
  // skips the rest of the outer body, so no '|' is ever added. The iterator returning c + 1, c * 2
  // yields the pairs 1 0, 2 2 and 3 4, hence "102234".
  const Case cases[] = {
      // Closures made in a numeric for share its variable.
      {"local fs = {} for i = 1, 3 do fs[i] = function() return i end end "
       "return fs[1]() .. fs[2]() .. fs[3]()",
       "444"},
      {"local fs = {} for i = 1, 3 do fs[i] = function() i = i + 10 return i end end "
       "return fs[1]() .. ',' .. fs[2]()",
       "14,24"},
      // Locals of the loop body are fresh in every pass.
      {"local fs = {} for i = 1, 3 do local j = i fs[i] = function() return j end end "
       "return fs[1]() .. fs[2]() .. fs[3]()",
       "123"},
      {"local function counter() local n = 0 return function() n = n + 1 return n end, function() return n end end "
       "local inc, get = counter() inc() inc() return get()",
       "2"},
      {"local out, i = '', 0 while i < 3 do i = i + 1 local j = 0 "
       "while j < 3 do j = j + 1 if j == 2 then continue 2 end out = out .. i .. j end out = out .. '|' end "
       "return out",
       "112131"},
      {"local out = '' for i = 1, 3 do for j = 1, 3 do if i * j == 4 then break 2 end "
       "out = out .. i .. j .. ' ' end end return out",
       "11 12 13 21 "},
      {"local out, i = '', 0 repeat i = i + 1 if i == 2 then continue end out = out .. i until i >= 4 return out",
       "134"},
      {"local fs, out = {}, '' for i = 1, 3 do local v = i * 10 fs[i] = function() return v end "
       "if i == 2 then continue end out = out .. i end return out .. fs[1]() .. fs[2]() .. fs[3]()",
       "13102030"},
      {"local t = {10, 20, 30, x = 5} local s = 0 for k, v in t do s = s + v end return s", "65"},
      {"local t = {a = 1, b = 2} local s = '' for k in next, t do s = s .. k end return s", "ab"},
      {"local function iter(s, c) if c < s then return c + 1, c * 2 end end "
       "local out = '' for a, b in iter, 3, 0 do out = out .. a .. b end return out",
       "102234"},
      {"local function step(s, c) if c < s then return c + 1 end end local function iter(s, c) return step(s, c) end "
       "local out = '' for a in iter, 3, 0 do for b in iter, a, 0 do out = out .. b end out = out .. ' ' end return out",
       "1 12 123 "},
      {"local s = 0 for i = 1, 2, 0.5 do s = s + i end return s", "4.5"},
      {"local s = '' for i = 3, 1, -1 do s = s .. i end return s", "321"},
      {"for i = 1, 'x' do end", "error: test:1: `for' limit must be a number"},
      {"for k, v in 5 do end", "error: test:1: attempt to call a number value"},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(LuaScripts, CallsReturnsAndVarargs) {
  // A call in last place passes on all its results and an earlier one just its first: {three(),
  // three()} holds 1, 1, 2, 3. loop(100000) succeeds because a tail call reuses its frame, while
  // "1 + depth(n + 1)" must keep each frame and overflows. The parentheses in (d(n - 1)) likewise
  // prevent a tail call, so that real nesting is measured. Endless recursion through __index goes
  // through C++ and ends in "C stack overflow" instead.
  const Case cases[] = {
      {"local function f(...) return arg.n, arg[1], arg[3] end local a, b, c = f(5, 6, 7) return a .. b .. c", "357"},
      {"local function f(a, ...) return a, arg.n end local x, n = f() return n", "0"},
      {"local function three() return 1, 2, 3 end local t = {three(), three()} "
       "local N, X = 'nil', 'x' return t[1] .. t[2] .. t[3] .. t[4] .. (t[5] == nil and N or X)",
       "1123nil"},
      {"local function three() return 1, 2, 3 end local function pass() return nil, three() end "
       "local a, b, c, d = pass() return type(a) .. b .. c .. d",
       "nil123"},
      {"local t = {1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35} "
       "return t[1] + t[32] + t[33] + t[35]",
       "101"},
      {"local function loop(n) if n == 0 then return 'done' end return loop(n - 1) end return loop(100000)", "done"},
      {"local function depth(n) if n == 0 then return 0 end return 1 + depth(n - 1) end return depth(3000)", "3000"},
      {"local function depth(n) return 1 + depth(n + 1) end return depth(1)", "error: test:1: stack overflow"},
      // Lua calls Lua without the C++ stack: only the protected call that runs the chunk counts.
      {"local function d(n) if n == 0 then return ccalls() end local r = d(n - 1) return r end return d(1000)", "1"},
      {"local t = {} local function d(n) if n == 0 then return ccalls() end "
       "for k in next, t do end return (d(n - 1)) end return d(100)",
       "1"},
      {"local t = setmetatable({}, {__index = function(t, k) return ccalls() end}) return t.x", "2"},
      {"local t = {} function t.f(self, x) return self.y + x end t.y = 1 return t:f(2)", "3"},
      {"return string.len('abcd')", "4"},
      {"local function g(...) return arg.n end local function f(...) return g(1, 2) end return f(5, 6, 7)", "2"},
      {"local p = setmetatable({}, {__call = function(self, x) return x end}) local function f() return p(9) end "
       "return f()",
       "9"},
      {"local mt = {} local t = setmetatable({}, mt) mt.__index = function(t, k) return t[k] end return t.x",
       "error: test:1: C stack overflow"},
      {"f()", "error: test:1: attempt to call global `f' (a nil value)"},
      {"local t = {} t.x.y = 1", "error: test:1: attempt to index field `x' (a nil value)"},
      {"local a return a + 1", "error: test:1: attempt to perform arithmetic on local `a' (a nil value)"},
      {"local t = {} t:m()", "error: test:1: attempt to call method `m' (a nil value)"},
      {"local u local function f() return u.x end return f()", "error: test:1: attempt to index upvalue `u' (a nil value)"},
      {"return {} < {}", "error: test:1: attempt to compare two table values"},
      {"return 1 < 'x'", "error: test:1: attempt to compare number with string"},
      {"local t = {} setmetatable(t, {__index = t}) return t.x", "error: test:1: loop in gettable"},
      {"local t = {} setmetatable(t, {__newindex = t}) t.x = 1", "error: test:1: loop in settable"},
      {"x = 1\nlocal a = nil\nreturn x + a", "error: test:3: attempt to perform arithmetic on local `a' (a nil value)"},
  };
  runCases(std::begin(cases), std::end(cases));
}

TEST(LuaScripts, MetamethodsAndTypeTables) {
  // In the long case ('1' - a) and (2 ^ a) find the metamethod on the right operand, since the
  // left has none. The six yn() letters follow from v being 1, 2 and 1 in a, b and c: b <= a is
  // the single F. The __newindex function logs without storing, so t.a = 1 leaves t.a nil. In the
  // last case the global __pow receives '2' and 3 and returns 2 * 100 + 3 = 203.
  const Case cases[] = {
      {"return ('abc'):upper()", "ABC"},
      {"return ('abc'):len()", "3"},
      {"return ('x').len == string.len", "true"},
      {"local s = 'abc' s.extra = 1 return ('zzz').extra + string.extra", "2"},
      {"local n = 5 return n.anything", "nil"},
      {"local v = setmetatable({}, {__mul = function(a, b) return 'mul' end, "
       "__index = function(t, k) return k .. '!' end}) return (2 * v) .. (v * 2) .. v.foo",
       "mulmulfoo!"},
      {"local mt = {} "
       "mt.__add = function(a, b) return 'add' end "
       "mt.__sub = function(a, b) return 'sub' end "
       "mt.__div = function(a, b) return 'div' end "
       "mt.__pow = function(a, b) return 'pow' end "
       "mt.__unm = function(a) return 'unm' end "
       "mt.__call = function(self, x) return x * 2 end "
       "mt.__concat = function(a, b) return 'cat' end "
       "mt.__lt = function(a, b) return a.v < b.v end "
       "mt.__le = function(a, b) return a.v <= b.v end "
       "mt.__eq = function(a, b) return a.v == b.v end "
       "local a = setmetatable({v = 1}, mt) local b = setmetatable({v = 2}, mt) local c = setmetatable({v = 1}, mt) "
       "local T, F = 'T', 'F' local function yn(x) return x and T or F end "
       "return (a + 1) .. ('1' - a) .. (a / b) .. (2 ^ a) .. (-a) .. a(21) .. ('x' .. a) .. (a .. 1) "
       ".. yn(a < b) .. yn(b <= a) .. yn(a == c) .. yn(a ~= b) .. yn(b > a) .. yn(a >= c)",
       "addsubdivpowunm42catcatTFTTTT"},
      {"local log = '' local t = setmetatable({}, {__newindex = function(t, k, v) log = log .. k .. '=' .. v end}) "
       "t.a = 1 t.b = 2 return log .. type(t.a)",
       "a=1b=2nil"},
      {"local base = {greet = function(self) return 'hi ' .. self.name end} "
       "local obj = setmetatable({name = 'x'}, {__index = base}) return obj:greet()",
       "hi x"},
      {"local t = setmetatable({}, {__index = function(t, k) error_here() end}) return t.x",
       "error: test:1: attempt to call global `error_here' (a nil value)"},
      {"local p = setmetatable({}, {__call = 5}) return p()", "error: test:1: attempt to call local `p' (a table value)"},
      {"__pow = function(a, b) return a * 100 + b end return '2' ^ 3", "203"},
  };
  runCases(std::begin(cases), std::end(cases));
}

// Uses a plain ScriptState, as these chunks need no helper functions.
TEST(LuaScripts, DoStringRunsAChunk) {
  ScriptState s;
  lua_State* L = s.L;
  const char ok[] = "answer = 6 * 7";
  // The size leaves out the array's terminating zero, so the chunk is exactly the text. The "=" in
  // the name is dropped in messages, which therefore begin with "chunk:".
  ASSERT_EQ(luaD_dostring(L, ok, sizeof ok - 1, "=chunk"), 0);
  lua_pushstring(L, "answer");
  // Replaces the name with the value of the global, so a single pop clears the stack again.
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_pop(L, 1);
  const char bad[] = "local x = nil\nx()";
  // An assertion that stops the test, because the next line reads the message that a failed run
  // leaves on the stack.
  ASSERT_EQ(luaD_dostring(L, bad, sizeof bad - 1, "=chunk"), LUA_ERRRUN);
  EXPECT_STREQ(lua_tostring(L, -1), "chunk:2: attempt to call local `x' (a nil value)");
  lua_pop(L, 1);
  const char syntax[] = "x = = 1";
  // A chunk that does not compile has a status of its own, distinct from the LUA_ERRRUN of one
  // that fails while running.
  EXPECT_EQ(luaD_dostring(L, syntax, sizeof syntax - 1, "=chunk"), LUA_ERRSYNTAX);
  lua_pop(L, 1);
  // Holds if the successful call left nothing behind and each failed one left exactly its message.
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
