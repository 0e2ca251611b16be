// ctest-labels: unit lua
// Coroutines through the C API: yields from C functions called by Lua, resume arguments becoming
// results, the refused cases, errors, the yield queries, and finalizers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

void setglobal(lua_State* L, const char* name, lua_CFunction f) {
  lua_pushstring(L, name);
  lua_pushcfunction(L, f);
  lua_settable(L, LUA_GLOBALSINDEX);
}

// Yields all its arguments.
int yieldAll(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

// Calls its first argument with the rest under lua_pcall; returns the status and the results or
// the error message.
int protect(lua_State* L) {
  int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
  lua_pushnumber(L, status);
  lua_insert(L, 1);
  return lua_gettop(L);
}

// Calls its first argument with lua_call (a C boundary without protection).
int callThrough(lua_State* L) {
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// A new thread with the compiled text on its stack; the thread stays referenced from the
// registry of L.
lua_State* newCoroutine(lua_State* L, const std::string& text) {
  lua_State* co = lua_newthread(L);
  luaL_ref(L, LUA_REGISTRYINDEX);
  EXPECT_EQ(loadString(co, text), 0);
  return co;
}

// Resumes with the given numbers; returns the status and the values left on the thread (which
// are removed).
std::string resume(lua_State* co, std::vector<double> args = {}) {
  for (double a : args) lua_pushnumber(co, a);
  int status = lua_resume(co, static_cast<int>(args.size()));
  std::string out = std::to_string(status) + ":" + describeValues(co, 1);
  lua_settop(co, 0);
  return out;
}

TEST(LuaCoroutine, ACFunctionYieldsThreeTimesAndReturnsTheResumeArguments) {
  ScriptState s;
  setglobal(s.L, "yield", yieldAll);
  lua_State* co = newCoroutine(s.L,
                               "local a = yield(1)\n"
                               "local b, c = yield(2, 20)\n"
                               "local d = yield(3)\n"
                               "return a, b, c, d");
  EXPECT_FALSE(LuaIsYielded(co));
  EXPECT_EQ(resume(co), "0:1");
  EXPECT_TRUE(LuaIsYielded(co));
  EXPECT_EQ(resume(co, {10}), "0:2 20");
  EXPECT_TRUE(LuaIsYielded(co));
  EXPECT_EQ(resume(co, {11, 12}), "0:3");
  EXPECT_EQ(resume(co, {13, 14}), "0:10 11 12 13");
  EXPECT_FALSE(LuaIsYielded(co));
  // Finished: resuming again is resuming a dead coroutine.
  EXPECT_EQ(resume(co), "1:cannot resume dead coroutine");
}

TEST(LuaCoroutine, YieldsFromNestedLuaCallsAndGenericFor) {
  ScriptState s;
  setglobal(s.L, "yield", yieldAll);
  lua_State* co = newCoroutine(s.L,
                               "local function inner(x) return yield(x) * 2 end\n"
                               "local function iter() return yield('next') end\n"
                               "local sum = inner(5)\n"
                               "for v in iter do sum = sum + v end\n"
                               "for v in yield, 'gen' do sum = sum + v end\n"
                               "return sum");
  EXPECT_EQ(resume(co), "0:5");
  EXPECT_EQ(resume(co, {4}), "0:next");
  EXPECT_EQ(resume(co, {100}), "0:next");
  EXPECT_EQ(resume(co, {1000}), "0:next");
  // The iterator of the second loop is the yielding C function itself.
  EXPECT_EQ(resume(co), "0:gen nil");
  EXPECT_EQ(resume(co, {7}), "0:gen 7");
  EXPECT_EQ(resume(co), "0:1115");
}

TEST(LuaCoroutine, CallsOnASuspendedThreadKeepItsStack) {
  ScriptState s;
  setglobal(s.L, "yieldlast", [](lua_State* L) { return lua_yield(L, 1); });
  lua_State* co = newCoroutine(s.L, "local a, b = 'a', 'b'\nlocal r = yieldlast(6, 7, 8)\nreturn a, b, r");
  ASSERT_EQ(lua_resume(co, 0), 0);
  ASSERT_EQ(describeValues(co, 1), "8");
  lua_pushnumber(co, 7);
  lua_insert(co, 1);
  // A call on the suspended thread, with a value inserted at index 1 as the script host does.
  lua_pushstring(co, "handler");
  lua_insert(co, 1);
  ASSERT_EQ(loadString(co, "return 'called'"), 0);
  ASSERT_EQ(lua_pcall(co, 0, 1, 0), 0);
  EXPECT_EQ(describeValues(co, 1), "handler 7 8 called");
  EXPECT_TRUE(LuaIsYielded(co));
  lua_remove(co, 1);
  EXPECT_EQ(describeValues(co, 1), "7 8 called");
  lua_settop(co, 0);
  EXPECT_EQ(resume(co, {9}), "0:a b 9");
}

TEST(LuaCoroutine, ACFunctionBodyYieldsAndEnds) {
  ScriptState s;
  lua_State* co = lua_newthread(s.L);
  lua_pushcfunction(co, yieldAll);
  EXPECT_EQ(resume(co, {1, 2, 3}), "0:1 2 3");
  EXPECT_TRUE(LuaIsYielded(co));
  EXPECT_EQ(resume(co, {4, 5}), "0:4 5");
  EXPECT_FALSE(LuaIsYielded(co));
}

TEST(LuaCoroutine, RefusedResumesAndYields) {
  ScriptState s;
  lua_State* L = s.L;
  setglobal(L, "yield", yieldAll);
  setglobal(L, "protect", protect);
  setglobal(L, "callthrough", callThrough);
  setglobal(L, "resumeself", [](lua_State* L1) {
    int status = lua_resume(L1, 0);
    lua_pushnumber(L1, status);
    lua_insert(L1, -2);
    return 2;
  });

  // Resuming the running coroutine.
  lua_State* co = newCoroutine(L, "return resumeself()");
  EXPECT_EQ(resume(co), "0:1 cannot resume non-suspended coroutine");
  // A thread that never had a function.
  EXPECT_EQ(resume(lua_newthread(L)), "1:cannot resume dead coroutine");
  lua_pop(L, 1);
  // The main thread inside a call is not suspended.
  lua_pushcfunction(L, [](lua_State* L1) {
    lua_pushnumber(L1, lua_resume(L1, 0));
    return 2;
  });
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  EXPECT_EQ(describeValues(L, 1), "cannot resume non-suspended coroutine 1");
  lua_settop(L, 0);

  const std::string boundary = "attempt to yield across metamethod/C-call boundary";
  // Inside a protected call, through lua_call, and in a metamethod.
  co = newCoroutine(L, "return protect(function() yield(1) end)");
  EXPECT_EQ(resume(co), "0:1 " + boundary);
  co = newCoroutine(L, "callthrough(yield, 1)");
  EXPECT_EQ(resume(co), "1:" + boundary);
  EXPECT_FALSE(LuaIsYielded(co));
  EXPECT_EQ(resume(co), "1:cannot resume dead coroutine");
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "__index");
  lua_pushcfunction(L, yieldAll);
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
  lua_pushstring(L, "meta");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
  co = newCoroutine(L, "return meta.x");
  EXPECT_EQ(resume(co), "1:" + boundary);
  // Outside any coroutine.
  EXPECT_EQ(runString(L, "yield(1)"), "error: " + boundary);
}

// A stack overflow ends the coroutine like any error; the thread, given a new function, overflows
// the same way again.
TEST(LuaCoroutine, AStackOverflowLeavesTheThreadReusable) {
  ScriptState s;
  const std::string deep = "local function f() return 1 + f() end\nreturn f()";
  lua_State* co = newCoroutine(s.L, deep);
  for (int round = 0; round < 2; round++) {
    EXPECT_EQ(resume(co), "1:t:1: stack overflow") << round;
    ASSERT_EQ(loadString(co, deep), 0);
  }
  lua_settop(co, 0);
  ASSERT_EQ(loadString(co, "return 'fine'"), 0);
  EXPECT_EQ(resume(co), "0:fine");
}

TEST(LuaCoroutine, AnErrorEndsTheCoroutineWithItsMessage) {
  ScriptState s;
  setglobal(s.L, "yield", yieldAll);
  lua_State* co = newCoroutine(s.L, "local x = yield(1)\nlocal t = nil\nreturn t.x");
  EXPECT_EQ(resume(co), "0:1");
  EXPECT_EQ(resume(co, {2}), "1:t:3: attempt to index local `t' (a nil value)");
  EXPECT_FALSE(LuaIsYielded(co));
  EXPECT_EQ(resume(co), "1:cannot resume dead coroutine");

  // Values below the coroutine's function stay; the thread can start a new function.
  co = lua_newthread(s.L);
  lua_pushstring(co, "host value");
  ASSERT_EQ(loadString(co, "yield(1)\nlocal t = nil\nreturn t.x"), 0);
  ASSERT_EQ(lua_resume(co, 0), 0);
  lua_settop(co, 0);
  ASSERT_EQ(lua_resume(co, 0), LUA_ERRRUN);
  EXPECT_EQ(describeValues(co, 1), "host value t:3: attempt to index local `t' (a nil value)");
  lua_pop(co, 1);
  ASSERT_EQ(loadString(co, "return 'again'"), 0);
  ASSERT_EQ(lua_resume(co, 0), 0);
  EXPECT_EQ(describeValues(co, 1), "host value again");
}

// The answers of the two queries, recorded from inside a C function.
std::vector<std::string>* gAnswers;

int query(lua_State* L) {
  gAnswers->push_back(std::to_string(LuaIsYielded(L)) + std::to_string(LuaCanYield(L)));
  return 0;
}

TEST(LuaCoroutine, YieldQueriesTruthTable) {
  ScriptState s;
  lua_State* L = s.L;
  std::vector<std::string> answers;
  gAnswers = &answers;
  setglobal(L, "query", query);
  setglobal(L, "yield", yieldAll);
  setglobal(L, "protect", protect);
  setglobal(L, "callthrough", callThrough);
  // Main thread: idle, then inside a C function called by Lua.
  answers.push_back(std::to_string(LuaIsYielded(L)) + std::to_string(LuaCanYield(L)));
  ASSERT_EQ(runString(L, "query()"), "");
  lua_State* co = newCoroutine(L,
                               "query()\n"
                               "protect(query)\n"
                               "callthrough(query)\n"
                               "yield()\n"
                               "query()");
  answers.push_back(std::to_string(LuaIsYielded(co)) + std::to_string(LuaCanYield(co)));
  EXPECT_EQ(resume(co), "0:");
  answers.push_back(std::to_string(LuaIsYielded(co)) + std::to_string(LuaCanYield(co)));
  EXPECT_EQ(resume(co), "0:");
  answers.push_back(std::to_string(LuaIsYielded(co)) + std::to_string(LuaCanYield(co)));
  const std::vector<std::string> expected = {
      "00",  // main thread, idle
      "00",  // main thread, in a C function
      "00",  // new coroutine, not started
      "01",  // C function called by the coroutine's Lua code
      "00",  // under lua_pcall
      "00",  // under lua_call
      "10",  // suspended
      "01",  // running again
      "00",  // finished
  };
  EXPECT_EQ(answers, expected);
  gAnswers = nullptr;
}

std::vector<lua_State*>* gChain;

// Coroutine body i: resumes body i + 1 and returns what it gave (or its error message).
int resumeNext(lua_State* L) {
  size_t i = static_cast<size_t>(lua_tonumber(L, lua_upvalueindex(1)));
  if (i + 1 == gChain->size()) {
    lua_pushstring(L, "bottom");
    return 1;
  }
  lua_State* next = (*gChain)[i + 1];
  lua_resume(next, 0);
  lua_xmove(next, L, 1);
  return 1;
}

TEST(LuaCoroutine, NestedResumesStopAtTheCallLimit) {
  for (size_t depth : {100u, 300u}) {
    ScriptState s;
    std::vector<lua_State*> chain;
    gChain = &chain;
    for (size_t i = 0; i < depth; i++) {
      lua_State* co = lua_newthread(s.L);
      lua_pushnumber(co, static_cast<lua_Number>(i));
      lua_pushcclosure(co, resumeNext, 1);
      chain.push_back(co);
    }
    EXPECT_EQ(resume(chain[0]), depth == 100 ? "0:bottom" : "0:C stack overflow");
    gChain = nullptr;
  }
}

int gFinalized;

TEST(LuaCoroutine, SuspendedCoroutinesAreCollectedAndTheirUpvaluesSurvive) {
  ScriptState s;
  lua_State* L = s.L;
  setglobal(L, "yield", yieldAll);
  lua_State* co = lua_newthread(L);
  ASSERT_EQ(loadString(co, "local n = 41\nyield(function() n = n + 1; return n end)\nn = 0"), 0);
  ASSERT_EQ(lua_resume(co, 0), 0);
  // Keep only the closure; the suspended thread becomes garbage.
  lua_xmove(co, L, 1);
  lua_remove(L, 1);
  lua_setgcthreshold(L, 0);
  lua_setgcthreshold(L, 0);
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
}

lua_State* gMain;

TEST(LuaCoroutine, ARunningThreadNothingRefersToSurvivesCollection) {
  ScriptState s;
  gMain = s.L;
  // Collects from the main thread while the coroutine runs.
  setglobal(s.L, "collect", [](lua_State*) {
    lua_setgcthreshold(gMain, 0);
    return 0;
  });
  lua_State* co = lua_newthread(s.L);
  ASSERT_EQ(loadString(co, "local t = {'kept'}\ncollect()\nreturn t[1]"), 0);
  lua_pop(s.L, 1);
  ASSERT_EQ(lua_resume(co, 0), 0);
  EXPECT_EQ(describeValues(co, 1), "kept");
}

TEST(LuaCoroutine, FinalizersRunOnceWhenUnreachableAndAtClose) {
  gFinalized = 0;
  {
    ScriptState s;
    lua_State* L = s.L;
    lua_newtable(L);
    lua_pushstring(L, "__gc");
    lua_pushcfunction(L, [](lua_State* L1) {
      EXPECT_EQ(lua_type(L1, 1), LUA_TUSERDATA);
      gFinalized += *static_cast<int*>(lua_touserdata(L1, 1));
      return 0;
    });
    lua_rawset(L, -3);
    int mt = lua_gettop(L);
    for (int v : {1, 10, 100}) {
      *static_cast<int*>(lua_newuserdata(L, sizeof(int))) = v;
      lua_pushvalue(L, mt);
      lua_setmetatable(L, -2);
    }
    lua_remove(L, -2);  // drop the one holding 10
    lua_setgcthreshold(L, 0);
    EXPECT_EQ(gFinalized, 10);
    lua_setgcthreshold(L, 0);
    EXPECT_EQ(gFinalized, 10);
  }
  EXPECT_EQ(gFinalized, 111);
}

}  // namespace
