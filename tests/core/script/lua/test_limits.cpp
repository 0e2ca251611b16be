// ctest-labels: unit lua
// Running untrusted code under limits: the count hook as a step budget and the state's memory
// limit over every allocation a script can size.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

// Checks that a script can be stopped after a number of instructions and held to an amount of
// memory. Each test opens a LibState, a state with the base, string, table and math libraries,
// sets a hook or a limit on it, and runs source text through runString, which gives the results or
// the error as text. The hooks count in the shared gHookCalls, so a test must zero it before the
// run it measures.
struct LibState : ScriptState {
  LibState() {
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    luaopen_math(L);
  }
};

// A hook is a plain function that gets no user pointer, so its count lives at file scope.
int gHookCalls = 0;

void countingHook(lua_State*, lua_Debug* ar) {
  EXPECT_EQ(ar->event, LUA_HOOKCOUNT);
  gHookCalls++;
}

void budgetHook(lua_State* L, lua_Debug*) {
  if (++gHookCalls >= 100) luaL_error(L, "step budget spent");
}

TEST(CountHook, CallsTheHookEveryCountInstructions) {
  // "local a = 1 local b = 2" is LOADK, LOADK, RETURN: three instructions.
  struct Case {
    int count;
    int calls;
  };
  // The hook runs once per full group of count instructions, so the calls are 3 / count rounded
  // down: a count of 2 gives 1, and a count of 4 is not reached.
  for (Case c : std::vector<Case>{{1, 3}, {2, 1}, {3, 1}, {4, 0}}) {
    LibState s;
    EXPECT_EQ(lua_sethook(s.L, countingHook, LUA_MASKCOUNT, c.count), 1);
    gHookCalls = 0;
    EXPECT_EQ(runString(s.L, "local a = 1 local b = 2"), "");
    EXPECT_EQ(gHookCalls, c.calls) << "count " << c.count;
  }
}

TEST(CountHook, QueriesAndRemoval) {
  LibState s;
  EXPECT_EQ(lua_gethook(s.L), nullptr);
  EXPECT_EQ(lua_gethookmask(s.L), 0);
  lua_sethook(s.L, countingHook, LUA_MASKCOUNT, 7);
  EXPECT_EQ(lua_gethook(s.L), countingHook);
  EXPECT_EQ(lua_gethookmask(s.L), LUA_MASKCOUNT);
  EXPECT_EQ(lua_gethookcount(s.L), 7);
  // A zero mask removes the hook; so does a count of 0 for the count event.
  lua_sethook(s.L, countingHook, 0, 7);
  EXPECT_EQ(lua_gethook(s.L), nullptr);
  EXPECT_EQ(lua_gethookmask(s.L), 0);
  // The mask still asks for the count event here, so the count of 0 alone has to keep the hook off
  // through the thousand rounds below.
  lua_sethook(s.L, countingHook, LUA_MASKCOUNT, 0);
  gHookCalls = 0;
  EXPECT_EQ(runString(s.L, "local t = 0 for i = 1, 1000 do t = t + i end return t"), "500500");
  EXPECT_EQ(gHookCalls, 0);
}

TEST(CountHook, ATestAndTheJumpItTakesAreTwoInstructions) {
  // LOADK, EQ, JMP (taken past the body), RETURN: 4. The loop: LOADK, three rounds of LT, ADD
  // and JMP back, then LT and the JMP it takes out of the loop, RETURN: 1 + 3 * 3 + 2 + 1 = 13.
  struct Case {
    const char* source;
    int count;
    int calls;
  };
  // The calls are again the total divided by the count, rounded down: 13 / 5 gives 2, while 14 is
  // more than the loop executes.
  for (Case c : std::vector<Case>{{"local a = 1 if a == 2 then a = 3 end", 1, 4},
                                  {"local a = 1 if a == 2 then a = 3 end", 2, 2},
                                  {"local a = 1 if a == 2 then a = 3 end", 3, 1},
                                  {"local a = 1 if a == 2 then a = 3 end", 4, 1},
                                  {"local a = 1 if a == 2 then a = 3 end", 5, 0},
                                  {"local a = 0 while a < 3 do a = a + 1 end", 1, 13},
                                  {"local a = 0 while a < 3 do a = a + 1 end", 5, 2},
                                  {"local a = 0 while a < 3 do a = a + 1 end", 13, 1},
                                  {"local a = 0 while a < 3 do a = a + 1 end", 14, 0}}) {
    LibState s;
    lua_sethook(s.L, countingHook, LUA_MASKCOUNT, c.count);
    gHookCalls = 0;
    EXPECT_EQ(runString(s.L, c.source), "");
    EXPECT_EQ(gHookCalls, c.calls) << c.source << " count " << c.count;
  }
}

TEST(CountHook, AnErrorFromTheHookStopsEndlessCode) {
  const std::vector<std::string> endless = {
      "while true do end",
      "local function f() return f() end f()",
      "local function f(n) if n > 0 then f(n - 1) end end while true do f(10) end",
      // Coroutines run under the hook of the thread that made them.
      "local co = coroutine.wrap(function() while true do end end) co()",
      "for k, v in function() return 1 end do end",
      "while true do pcall(error, 'x') end",
      "while true do local s = string.rep('a', 3) .. 'b' end",
  };
  for (const std::string& source : endless) {
    LibState s;
    // budgetHook raises its error on the 100th call, so each script gets 100 * 1000 = 100,000
    // instructions.
    lua_sethook(s.L, budgetHook, LUA_MASKCOUNT, 1000);
    gHookCalls = 0;
    std::string result = runString(s.L, source);
    // The pcall loop ends too: its pcall calls the C function error directly, so no Lua
    // instruction, and with it no hook, runs inside the protected call that could catch the budget
    // error.
    EXPECT_NE(result.find("step budget spent"), std::string::npos) << source << " -> " << result;
    // The state stays usable afterwards.
    lua_sethook(s.L, nullptr, 0, 0);
    // gHookCalls is already at 100 here, so a hook left in place would raise again on its first
    // call.
    EXPECT_EQ(runString(s.L, "return 1 + 1"), "2") << source;
  }
}

TEST(CountHook, NoHookRunsInsideTheHook) {
  LibState s;
  ASSERT_EQ(runString(s.L, "function spin() local n = 0 for i = 1, 100 do n = n + i end return n end"), "");
  gHookCalls = 0;
  lua_sethook(
      s.L,
      [](lua_State* L, lua_Debug*) {
        gHookCalls++;
        lua_pushstring(L, "spin");
        lua_gettable(L, LUA_GLOBALSINDEX);
        lua_call(L, 0, 1);
        EXPECT_EQ(lua_tonumber(L, -1), 5050);
        // Takes the result of spin off again, so the hook leaves the stack as it found it.
        lua_pop(L, 1);
      },
      LUA_MASKCOUNT, 1);
  EXPECT_EQ(runString(s.L, "local a = 1"), "");
  EXPECT_EQ(gHookCalls, 2);  // LOADK and RETURN; the hook's own call of spin counts nothing
}

TEST(MemoryLimit, ScriptSizedAllocationsMeetTheLimit) {
  // Each script asks for more than the 8 MiB (8,388,608 bytes) granted below, some in one request
  // and some by growing. In the format case s takes 3,000,000 bytes and fits, but the result needs
  // 6,000,000 more; the gsub case would build 1000 * 100,000 bytes.
  const std::vector<std::string> greedy = {
      "return string.pack('@999999999@')",
      "return string.pack('@999999999:65@b', 1)",
      "return string.rep('x', 999999999)",
      "local s = string.rep('x', 1000) return string.gsub(s, 'x', string.rep('y', 100000))",
      "local s = string.rep('x', 3000000) return string.format('%s%s', s, s)",
      "local t = {} for i = 1, 1000 do t[i] = string.rep('z', 100000) end return table.concat(t)",
      "local s = 'x' while true do s = s .. s end",
      "local t = {} for i = 1, 1e9 do t[i] = i end",
      "local s = string.rep('ab', 100000) return string.lualex(string.rep(s, 20), 1)",
  };
  for (const std::string& source : greedy) {
    LibState s;
    // The limit is an absolute total, so it is set on top of what the opened libraries already
    // use.
    LuaSetMemoryLimit(s.L, G(s.L)->nblocks + (8 << 20));
    EXPECT_EQ(runString(s.L, source), "error: not enough memory") << source;
    // A request over the limit must fail before it is counted, so the total stays within the limit
    // even after the error.
    EXPECT_LE(G(s.L)->nblocks, G(s.L)->memlimit) << source;
    EXPECT_EQ(runString(s.L, "return string.len(string.rep('x', 1000))"), "1000") << source;
  }
}

TEST(MemoryLimit, WithinTheLimitScriptsRunAsBefore) {
  LibState s;
  LuaSetMemoryLimit(s.L, G(s.L)->nblocks + (8 << 20));
  EXPECT_EQ(runString(s.L, "return string.len(string.pack('@100000@'))"), "100000");
  EXPECT_EQ(runString(s.L, "return string.byte(string.pack('@3:65@'), 3)"), "65");
  // 1000 items of 2 bytes and 999 commas make 2999.
  EXPECT_EQ(runString(s.L, "local t = {} for i = 1, 1000 do t[i] = 'ab' end return string.len(table.concat(t, ','))"),
            "2999");
  // A limit of 0 means none: the next string of 20,000,000 bytes would not fit in the 8 MiB set
  // above.
  LuaSetMemoryLimit(s.L, 0);
  EXPECT_EQ(runString(s.L, "return string.len(string.rep('x', 20000000))"), "20000000");
}

}  // namespace
