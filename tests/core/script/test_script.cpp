// ctest-labels: unit script
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/asset.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/script.h"
#include "core/script/scriptcode.h"

namespace {

// Checks the Lua host: running text and files, reporting errors, reading and setting globals,
// calling global functions, and resuming coroutines as a task. A chunk that returns a function has
// it started as a coroutine, which then waits at its yields until a task pass, a Resume or a
// handed-off call continues it. Fixture tests serve scripts from memory through the file layer and
// judge results by globals, captured log lines and stack depth. The hand-off tests build their own
// script class instead, since they change how a call is treated while a coroutine waits.
class ScriptHost : public ::testing::Test {
 protected:
  // Runs before the members are destroyed, so the file layer's entries are reset while the texts
  // they were given still exist.
  void TearDown() override {
    for (const std::string& name : mFiles) FileRegisterMemory(name.c_str(), nullptr, 0);
  }

  // A script file readable through the file layer under name (lower case).
  void AddFile(const std::string& name, const std::string& text) {
    // Each text has its own heap allocation, so the pointer given to the file layer stays valid
    // when the vector grows.
    mTexts.push_back(std::make_unique<std::string>(text));
    FileRegisterMemory(name.c_str(), mTexts.back()->data(), static_cast<uint32_t>(text.size()));
    mFiles.push_back(name);
  }

  std::vector<std::string> Lines() const { return mLog.Lines(); }
  double Number(const char* name) { return mScript.GetGlobalNumber(name); }
  int Top() { return lua_gettop(mScript.GetState()); }

  // TScriptCode::Get is given no manager, yet its chunks are found through this one, so it has to
  // exist while scripts are loaded.
  TAssetManager mAssets;
  TLogCapture mLog;
  TScript mScript;
  std::vector<std::unique_ptr<std::string>> mTexts;
  std::vector<std::string> mFiles;
};

// Searching backwards from position 0 can match only at the start, so the rest of the text is not
// scanned.
bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The size check comes first because the unsigned subtraction would wrap for a text shorter than
// the suffix.
bool EndsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

TEST_F(ScriptHost, ErrorPathsLogTheirLines) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> lines;  // prefix and suffix of each line
  };
  // Prefix and suffix are checked apart, leaving the middle of Lua's message open. Parse errors
  // carry the "DoLuaString Lua Error" prefix and repeat the source at the end; run-time errors
  // start with "Lua error". An error value that is a table has no text, so a fixed phrase stands
  // in for it.
  const Case cases[] = {
      {"x = = 1",
       {{"DoLuaString Lua Error: [string \"x = = 1\"]:1: ", "\n\twhen parsing x = = 1"}}},
      {"error('boom')", {{"Lua error: [string \"error('boom')\"]:1: ", "boom"}}},
      {"error({})", {{"Lua error: (error object is a table value)", ""}}},
      {"local t = nil; t.x = 1", {{"Lua error: ", "attempt to index local `t' (a nil value)"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    mLog.Clear();
    int top = Top();
    mScript.DoLuaString(c.text);
    std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), c.lines.size());
    for (size_t i = 0; i < lines.size(); i++) {
      EXPECT_TRUE(StartsWith(lines[i], c.lines[i].first)) << lines[i];
      EXPECT_TRUE(EndsWith(lines[i], c.lines[i].second)) << lines[i];
    }
    // The error value stays on the stack.
    EXPECT_EQ(Top(), top + 1);
    // Drops the error value, so the next case starts from the same depth.
    lua_settop(mScript.GetState(), top);
  }
}

TEST_F(ScriptHost, FailureWithSeveralResultsIsLogged) {
  // The -1 runs the whole text and the 2 asks for two results. The error itself logs the first
  // line; the second names the requested count, 2, and the failure code, 1.
  mScript.DoLuaString("error('x')", -1, 2);
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_EQ(Lines()[1], "TScript::RunFunction failure. Too many return results? (2, FAILURE CODE 1)");
}

TEST_F(ScriptHost, ParseErrorReachesLuaErrorMessage) {
  // Once a script defines this global, parse errors are passed to it as well as to the log.
  mScript.DoLuaString("function LuaErrorMessage(m) seen = m end");
  mScript.DoLuaString("if then");
  std::string seen = mScript.GetGlobalString("seen").CStr();
  EXPECT_TRUE(StartsWith(seen, "Lua Error: [string \"if then\"]:1: ")) << seen;
  EXPECT_TRUE(EndsWith(seen, "\n\twhen parsing")) << seen;
  ASSERT_EQ(Lines().size(), 1u);
  // The hook's message stops at "when parsing"; the log line adds the "DoLuaString" prefix and the
  // source text to the same message.
  EXPECT_EQ(Lines()[0], "DoLuaString " + seen + " if then");

  // A failing hook is caught and alerted; the host carries on.
  mLog.Clear();
  mScript.DoLuaString("function LuaErrorMessage(m) error('hook') end");
  mScript.DoLuaString("if then");
  // The parse error and the hook's own failure each give one line, and the second does not call
  // the hook again.
  ASSERT_EQ(Lines().size(), 2u);
  EXPECT_TRUE(EndsWith(Lines()[1], "hook")) << Lines()[1];
}

TEST_F(ScriptHost, DoLuaStringKeepsTheStackAndResults) {
  // A value already on the stack must survive the calls; results are placed above it, at 2 and 3.
  lua_pushnumber(mScript.GetState(), 7);
  mScript.DoLuaString("x = 1");
  EXPECT_EQ(Top(), 1);
  // The length 11 covers exactly "return 1, 2", so the syntax error behind it is not compiled.
  mScript.DoLuaString("return 1, 2; x = = 1", 11, 2);
  ASSERT_EQ(Top(), 3);
  EXPECT_EQ(lua_tonumber(mScript.GetState(), 2), 1);
  EXPECT_EQ(lua_tonumber(mScript.GetState(), 3), 2);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ScriptHost, SearchPathGoesToLuaPath) {
  EXPECT_EQ(TScript::GetSearchPath(), TString("assets/?;?;../?;../../?"));
  // The quote shows that the path reaches Lua as a value, not pasted into source text where it
  // would end a string.
  TScript::SetSearchPath("it's/?");
  // The script was built before the path changed, so LUA_PATH has to follow the new setting.
  mScript.DoLuaString("p = LUA_PATH");
  EXPECT_EQ(mScript.GetGlobalString("p"), TString("it's/?"));
  // The path is static and shared by all scripts, so the default is put back for later tests.
  TScript::SetSearchPath("assets/?;?;../?;../../?");
}

TEST_F(ScriptHost, HostGlobals) {
  lua_State* L = mScript.GetState();
  // toparams spreads a list into separate results and keeps the hole: b is nil, which reads as "",
  // and c is still 3.
  mScript.DoLuaString("a, b, c = toparams({1, nil, 3}); n = table.getn({toparams({1, nil, 3})})");
  EXPECT_EQ(Number("a"), 1);
  EXPECT_EQ(mScript.GetGlobalString("b"), TString(""));
  EXPECT_EQ(Number("c"), 3);

  // The second argument is the starting indent, and each nested table adds two spaces. The text is
  // appended to the global, which is why it is emptied first.
  mScript.DoLuaString("_accumulated_table_data = ''; _Internal_DumpTable({'x', {'y'}}, 2)");
  EXPECT_EQ(mScript.GetGlobalString("_accumulated_table_data"), TString("  1 -> x\n  2 -> {\n    1 -> y\n  }\n"));
  // Starting at indent 8, the tables at 8 and 10 are opened, and the next level is cut to "..." at
  // 12.
  mScript.DoLuaString("_accumulated_table_data = ''; _Internal_DumpTable({{{{{{}}}}}}, 8)");
  EXPECT_EQ(mScript.GetGlobalString("_accumulated_table_data"),
            TString("        1 -> {\n          1 -> {\n            ...\n          }\n        }\n"));
  // The accumulator still holds the previous dump here; DumpTable leaves it empty.
  mScript.DoLuaString("DumpTable({1}); DebugOut(5)");
  EXPECT_EQ(mScript.GetGlobalString("_accumulated_table_data"), TString(""));

  lua_pushliteral(L, "_SCRIPT");
  lua_gettable(L, LUA_GLOBALSINDEX);
  // The global holds the address of the host object itself.
  EXPECT_EQ(lua_touserdata(L, -1), &mScript);
  lua_pop(L, 1);
  mScript.DoLuaString("m = math; i = io");
  EXPECT_EQ(mScript.GetGlobalString("m"), TString(""));
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ScriptHost, GlobalAccessors) {
  mScript.SetGlobalString("s", "text");
  mScript.SetGlobalNumber("n", 2.5);
  EXPECT_EQ(mScript.GetGlobalString("s"), TString("text"));
  EXPECT_EQ(mScript.GetGlobalNumber("n"), 2.5);
  // An absent number reads as 0, so this accessor cannot tell it from a stored 0.
  EXPECT_EQ(mScript.GetGlobalNumber("missing"), 0);
  EXPECT_EQ(mScript.GetGlobalTable("s"), nullptr);
  mScript.DoLuaString("t = { k = 'v' }");
  std::unique_ptr<TLuaTable> t(mScript.GetGlobalTable("t"));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetString("k", "d"), TString("v"));
  EXPECT_EQ(Top(), 0);
}

// The chunk sets count to 0 and returns the function; count then shows how many stretches between
// yields have run.
constexpr char kCoroutine[] =
    "count = 0\n"
    "return function() count = 1; coroutine.yield(); count = 2; coroutine.yield(); count = 3 end\n";

TEST_F(ScriptHost, CoroutineRunsAcrossTaskPasses) {
  AddFile("co.lua", kCoroutine);
  // Loading already runs the coroutine to its first yield, so count is 1 before any task pass.
  ASSERT_TRUE(mScript.RunScript("co.lua"));
  EXPECT_EQ(Number("count"), 1);
  EXPECT_TRUE(mScript.IsYielded());
  // -1 stands for a task that is not scheduled; a waiting coroutine has to be scheduled.
  EXPECT_NE(mScript.TimeSinceDue(), -1);
  EXPECT_EQ(Top(), 0);

  // A call while the coroutine waits runs at once (wrapped in a closure) and leaves it waiting.
  mScript.DoLuaString("extra = count + 10");
  EXPECT_EQ(Number("extra"), 11);
  EXPECT_TRUE(mScript.IsYielded());

  TTaskList tasks;
  tasks.Add(&mScript);
  // One pass resumes the coroutine once, up to its next yield.
  tasks.Run(0);
  EXPECT_EQ(Number("count"), 2);
  EXPECT_TRUE(mScript.IsYielded());
  tasks.Run(0);
  EXPECT_EQ(Number("count"), 3);
  EXPECT_FALSE(mScript.IsYielded());
  EXPECT_EQ(mScript.TimeSinceDue(), -1);
  // A pass after the coroutine has ended must neither resume it nor log a line.
  tasks.Run(0);
  tasks.Remove(&mScript);
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ScriptHost, CoroutineFailuresUnscheduleTheTask) {
  struct Case {
    const char* text;
    int passes;
    const char* line;  // prefix
  };
  // The first function fails while DoLuaString starts it, so no pass is needed. The second
  // survives its start and fails in the first pass, which logs a differently spelled prefix.
  const Case cases[] = {
      {"return function() error('early') end", 0, "lua_resume error: [string \"return function() "},
      {"return function() coroutine.yield(); error({}) end", 1, "lua_resume ERROR: (error object is a table value)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    mLog.Clear();
    mScript.DoLuaString(c.text);
    for (int i = 0; i < c.passes; i++) mScript.Run();
    ASSERT_EQ(Lines().size(), 1u);
    EXPECT_TRUE(StartsWith(Lines()[0], c.line)) << Lines()[0];
    EXPECT_EQ(mScript.TimeSinceDue(), -1);
    EXPECT_FALSE(mScript.IsYielded());
    EXPECT_EQ(Top(), 0);
  }
}

// Hands calls to the waiting coroutine as (nil, closure), as the window system's script does.
class HandingScript : public TScript {
 public:
  bool HandOffCall() override {
    // The function to call is on top of the stack. Placing nil below it makes the waiting yield
    // return (nil, function), which the Lua loop receives as m and command.
    lua_pushnil(mState);
    lua_insert(mState, -2);
    return Resume(2) == 0;
  }
};

TEST(ScriptHandOff, CallsRunInsideTheWaitingCoroutine) {
  TLogCapture log;
  HandingScript script;
  lua_State* L = script.GetState();
  script.DoLuaString(
      "return function()\n"
      "  while true do\n"
      "    local m, command = coroutine.yield(1, 2)\n"
      "    if command then command() end\n"
      "    handled = (handled or 0) + 1\n"
      "  end\n"
      "end");
  // The start stops at the first yield, and the values 1 and 2 passed to it do not stay on the
  // stack.
  ASSERT_TRUE(script.IsYielded());
  EXPECT_EQ(lua_gettop(L), 0);
  script.DoLuaString("x = 42");
  EXPECT_EQ(script.GetGlobalNumber("x"), 42);
  // The count rises inside the loop, which proves that the text ran as a command there and not
  // beside the coroutine.
  EXPECT_EQ(script.GetGlobalNumber("handled"), 1);
  // The handed-off text may itself wait.
  script.DoLuaString("y = 1; coroutine.yield(); y = 2");
  EXPECT_EQ(script.GetGlobalNumber("y"), 1);
  // Continues inside the command: y becomes 2, the loop counts it as handled, and the coroutine
  // waits at the outer yield again. Resume returns 0 for a yield as well as for a normal end.
  EXPECT_EQ(script.Resume(0), 0);
  EXPECT_EQ(script.GetGlobalNumber("y"), 2);
  EXPECT_EQ(script.GetGlobalNumber("handled"), 2);
  EXPECT_TRUE(script.IsYielded());
  // A plain resume shows the values of the new yield.
  EXPECT_EQ(lua_gettop(L), 2);
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(ScriptHost, CallGlobalHandsValuesNotText) {
  mScript.DoLuaString(
      "function Take(n, b, t, list, none) got_n = n; got_b = b; got_t = t; count = table.getn(list);"
      " first = list[1]; last = list[count]; was_nil = (none == nil) and 1 or 0 end");
  const TString odd("O'Neil\\\n\"]]");  // quote, backslash, newline, double quote, long-string end
  // Passes one argument of each kind; the default TScriptArg arrives as nil.
  EXPECT_TRUE(mScript.CallGlobal("Take", {2.5, true, odd, std::vector<TString>{"Ann", odd}, TScriptArg()}));
  EXPECT_EQ(Number("got_n"), 2.5);
  EXPECT_EQ(mScript.GetGlobalString("got_t"), odd);
  EXPECT_EQ(Number("count"), 2);
  EXPECT_EQ(mScript.GetGlobalString("first"), TString("Ann"));
  EXPECT_EQ(mScript.GetGlobalString("last"), odd);
  // Compares with true itself, so a number 1 passed in place of the boolean would fail.
  mScript.DoLuaString("b_is_true = (got_b == true) and 1 or 0; empty = nil; function Count(l) empty = table.getn(l) end");
  EXPECT_EQ(Number("b_is_true"), 1);
  EXPECT_EQ(Number("was_nil"), 1);
  // An empty list must arrive as an empty table, because table.getn on nil would raise an error.
  EXPECT_TRUE(mScript.CallGlobal("Count", {std::vector<TString>{}}));
  EXPECT_EQ(Number("empty"), 0);
  EXPECT_TRUE(Lines().empty());
  EXPECT_EQ(Top(), 0);
}

TEST_F(ScriptHost, CallGlobalFailures) {
  // A name that holds no function gives false and one log line, and the script stays usable.
  EXPECT_FALSE(mScript.CallGlobal("Missing", {1}));
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_EQ(Lines()[0], "TScript::CallGlobal: Missing is not a function");
  mLog.Clear();
  // A run-time error goes to _ALERT, as in every protected call.
  mScript.DoLuaString("function Fails(x) error('bad ' .. x) end");
  EXPECT_FALSE(mScript.CallGlobal("Fails", {"input"}));
  ASSERT_EQ(Lines().size(), 1u);
  EXPECT_TRUE(StartsWith(Lines()[0], "Lua error: ")) << Lines()[0];
  EXPECT_TRUE(EndsWith(Lines()[0], "bad input")) << Lines()[0];
  EXPECT_EQ(Top(), 0);
}

TEST(ScriptHandOff, CallGlobalRunsInsideTheWaitingCoroutine) {
  TLogCapture log;
  HandingScript script;
  script.DoLuaString(
      "function Set(a, b) x = a .. b end\n"
      "return function()\n"
      "  while true do\n"
      "    local m, command = coroutine.yield()\n"
      "    if command then command() end\n"
      "  end\n"
      "end");
  ASSERT_TRUE(script.IsYielded());
  // The quote and the backslash arrive unchanged through the hand-off too.
  EXPECT_TRUE(script.CallGlobal("Set", {"it's", "\\"}));
  EXPECT_EQ(script.GetGlobalString("x"), TString("it's\\"));
  // Seven arguments make the call fail with one line, and the coroutine is still waiting
  // afterwards.
  EXPECT_FALSE(script.CallGlobal("Set", {1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(log.Lines().size(), 1u);
  EXPECT_TRUE(script.IsYielded());
}

TEST_F(ScriptHost, ThreadScriptsShareGlobals) {
  // The caller owns the thread's script. It shares globals with mScript but has its own coroutine,
  // so one can wait while the other does not.
  std::unique_ptr<TScript> thread(mScript.NewThread());
  thread->DoLuaString("shared = 4");
  EXPECT_EQ(Number("shared"), 4);
  lua_State* T = thread->GetState();
  thread->DoLuaString("return function() step = 1; coroutine.yield(); step = 2 end");
  EXPECT_EQ(Number("step"), 1);
  EXPECT_TRUE(thread->IsYielded());
  EXPECT_FALSE(mScript.IsYielded());
  EXPECT_EQ(thread->Resume(0), 0);
  EXPECT_EQ(Number("step"), 2);
  (void)T;

  // Releases handed over on a thread go to the root script.
  lua_pushnumber(T, 1);
  // The wrapper takes the number off the stack, and the test does not delete it: ownership passes
  // with the call.
  thread->ReleaseLater(new TLuaObjectWrapper(T));
  lua_pushnumber(mScript.GetState(), 2);
  mScript.ReleaseLater(new TLuaObjectWrapper(mScript.GetState()));
  // The thread goes before its root, after its release has been handed over, and this must not log
  // anything.
  thread.reset();
  EXPECT_TRUE(Lines().empty());
}

TEST_F(ScriptHost, RunScriptResults) {
  struct Case {
    const char* name;
    const char* text;
    bool ok;
    std::vector<std::string> lines;  // prefixes
  };
  // A null text means that no file is registered. Missing and empty names fail without a line, a
  // syntax error gives one, and a run-time failure gives two: the error and the failed script's
  // name.
  const Case cases[] = {
      {"good.lua", "ran = 1", true, {}},
      {"missing.lua", nullptr, false, {}},
      {"", nullptr, false, {}},
      {"syntax.lua", "x = = 1", false, {"Lua error: syntax.lua:1: "}},
      {"fails.lua", "error('no')", false, {"Lua error: fails.lua:1: no", "Failed to run script fails.lua: 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mLog.Clear();
    if (c.text != nullptr) AddFile(c.name, c.text);
    EXPECT_EQ(mScript.RunScript(c.name), c.ok);
    ASSERT_EQ(Lines().size(), c.lines.size());
    for (size_t i = 0; i < c.lines.size(); i++) EXPECT_TRUE(StartsWith(Lines()[i], c.lines[i])) << Lines()[i];
    EXPECT_EQ(Top(), 0);
  }
  EXPECT_EQ(Number("ran"), 1);
}

TEST_F(ScriptHost, CompiledChunksAreCached) {
  AddFile("cached.lua", "value = 1");
  TString error;
  // The returned pointer is kept on purpose, as it keeps the compiled chunk alive for the checks
  // below.
  std::shared_ptr<TScriptCode> code = TScriptCode::Get("cached.lua", "", &error);
  ASSERT_TRUE(code);
  EXPECT_EQ(code->GetClassName(), TString("TScriptCode"));
  // Escape is the first byte of a Lua binary chunk, so the asset holds compiled code and not the
  // source.
  EXPECT_EQ(code->GetCode().CharAt(0), '\x1b');
  EXPECT_GT(code->GetLength(), 12);
  EXPECT_EQ(mAssets.FindAs<TScriptCode>("cached.lua"), code);

  // While the chunk lives, the file is not read again.
  AddFile("cached.lua", "value = 2");
  ASSERT_TRUE(mScript.RunScript("cached.lua"));
  EXPECT_EQ(Number("value"), 1);
  // Drops the test's reference. The next run sees 2, so the manager does not keep the chunk alive
  // by itself.
  code.reset();
  ASSERT_TRUE(mScript.RunScript("cached.lua"));
  EXPECT_EQ(Number("value"), 2);

  // Another class under the key counts as absent.
  auto other = std::make_shared<TAsset>();
  // A plain asset now holds the key. The typed lookup must give null instead of a wrong cast, and
  // Get compiles the file again and takes the key over.
  mAssets.Register("cached.lua", other);
  EXPECT_EQ(TScriptCode::FromAsset(other), nullptr);
  EXPECT_EQ(mAssets.FindAs<TScriptCode>("cached.lua"), nullptr);
  code = TScriptCode::Get("cached.lua", "", nullptr);
  ASSERT_TRUE(code);
  EXPECT_EQ(TScriptCode::FromAsset(mAssets.Find("cached.lua")), code);

  // Empty and absent names both give null; the error text is filled in for the caller.
  EXPECT_EQ(TScriptCode::Get("", "", &error), nullptr);
  EXPECT_EQ(TScriptCode::Get("absent.lua", "", &error), nullptr);
  EXPECT_NE(error.Length(), 0);
}

}  // namespace
