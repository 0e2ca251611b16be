// ctest-labels: unit script
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platformhooks.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"
#include "core/script/windowstyle.h"

namespace {

// Drives the layer that joins C++ to Lua: bound functions, table and function wrappers, window
// style lookup and the game state functions. The tests run short Lua texts on the fixture's
// script, then read the outcome back from Lua globals, from the C++ objects the script touched and
// from the captured log. Stack depth is a result too: the wrapper and accessor tests expect zero
// at the end, so a call that leaves a value behind fails them. Cases within a table share one
// script, so state set by one row is seen by the next.
class Binding : public ::testing::Test {
 protected:
  lua_State* L() { return mScript.GetState(); }
  void Run(const char* text) { mScript.DoLuaString(text); }
  TString Str(const char* name) { return mScript.GetGlobalString(name); }
  double Num(const char* name) { return mScript.GetGlobalNumber(name); }
  // The value of a global as a new wrapper.
  TLuaTable* Table(const char* name) { return mScript.GetGlobalTable(name); }

  // Declared before mScript, so the capture is in place while the script is built and still there
  // while it is destroyed.
  TLogCapture mLog;
  TScript mScript;
};

struct Counter {
  std::string name;
  double total = 0;

  // Returns the new running total, so one call shows both the result passed to Lua and the change
  // in the object.
  double Add(double n) { return total += n; }
  // Covers three converted parameter types at once: LabelB('x-', 7.9, 1) arrives as "x-", 7 and
  // true and gives "x-b:7!".
  TString Label(const TString& prefix, int count, bool loud) {
    return TString::Format("%s%s:%d%s", prefix.CStr(), name.c_str(), count, loud ? "!" : "");
  }
  void Reset() { total = 0; }
  // Takes the Lua state itself and returns how many results it pushed. The name is already on the
  // stack when the depth is read, hence the minus 1: RawB(1, 2) sees depth 3 and pushes 2.
  int Raw(lua_State* state) {
    lua_pushstring(state, name.c_str());
    lua_pushnumber(state, lua_gettop(state) - 1);
    return 2;
  }
};

// A free function bound with an object in front; the script's own arguments still start at index
// 1, so ObjRawA(21) stores 42.
int ObjectRaw(Counter* counter, lua_State* state) {
  counter->total = lua_tonumber(state, 1) * 2;
  return 0;
}

// The suffix is converted before the call, so the number 9 arrives as "9" and the result is "b9".
TString ObjectTyped(Counter* counter, TString suffix) { return TString(counter->name.c_str()) + suffix; }

// Plain returns nothing to Lua, so its argument is kept here for the check after the case loop.
TString gPlainText;
void Plain(const TString& text) { gPlainText = text; }
bool IsPositive(double n) { return n > 0; }
// The depth is read before the push, so it equals the argument count; a nil in the middle counts,
// and PlainRaw(1, nil, 3) gives 3.
int PlainRaw(lua_State* state) {
  lua_pushnumber(state, lua_gettop(state));
  return 1;
}

TEST_F(Binding, ClosuresCallTheirTargets) {
  // The bindings receive the addresses of these locals, and the totals checked below are read from
  // the same objects, so a bound call must act on the original and not on a copy.
  Counter a{"a"}, b{"b"};
  LuaBindMember(L(), "AddA", &a, &Counter::Add);
  LuaBindMember(L(), "AddB", &b, &Counter::Add);
  LuaBindMember(L(), "LabelB", &b, &Counter::Label);
  LuaBindMember(L(), "ResetA", &a, &Counter::Reset);
  LuaBindMember(L(), "RawB", &b, &Counter::Raw);
  LuaBindObjectFunction(L(), "ObjRawA", &a, &ObjectRaw);
  LuaBindObjectFunction(L(), "ObjTypedB", &b, &ObjectTyped);
  LuaBindFunction(L(), "Plain", &Plain);
  LuaBindFunction(L(), "IsPositive", &IsPositive);
  LuaBindFunction(L(), "PlainRaw", &PlainRaw);

  struct Case {
    const char* text;
    const char* global;
    const char* expected;  // string form of the global
    double totalA, totalB;
  };
  // The rows depend on their order, because the totals carry over: a goes 2, 5 with AddA('3'), 0
  // after ResetA and 42 after ObjRawA. A function without a result leaves r nil, which reads as
  // "". A nil prefix also reads as "", and 1e30 is held to the largest int instead of overflowing.
  const Case cases[] = {
      {"r = AddA(2)", "r", "2", 2, 0},
      {"r = AddB(5)", "r", "5", 2, 5},
      {"r = AddA('3')", "r", "5", 5, 5},
      {"ResetA(); r = ResetA()", "r", "", 0, 5},
      {"r = LabelB('x-', 7.9, 1)", "r", "x-b:7!", 0, 5},
      {"r = LabelB(nil, -2, false)", "r", "b:-2", 0, 5},
      {"r = LabelB('', 1e30, nil)", "r", "b:2147483647", 0, 5},
      {"local n, c = RawB(1, 2); r = n .. c", "r", "b2", 0, 5},
      {"ObjRawA(21); r = 0", "r", "0", 42, 5},
      {"r = ObjTypedB(9)", "r", "b9", 42, 5},
      {"Plain(12.5); r = 1", "r", "1", 42, 5},
      {"r = tostring(IsPositive(-1)) .. tostring(IsPositive(3))", "r", "falsetrue", 42, 5},
      {"r = PlainRaw(1, nil, 3)", "r", "3", 42, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Run(c.text);
    EXPECT_EQ(Str(c.global), TString(c.expected));
    EXPECT_EQ(a.total, c.totalA);
    EXPECT_EQ(b.total, c.totalB);
  }
  EXPECT_EQ(gPlainText, TString("12.5"));
  // Each global is a C closure over one userdata.
  lua_pushliteral(L(), "AddA");
  // Replaces the pushed name with the global's value, so a single pop restores the stack.
  lua_gettable(L(), LUA_GLOBALSINDEX);
  EXPECT_TRUE(lua_iscfunction(L(), -1));
  lua_pop(L(), 1);
  EXPECT_TRUE(mLog.Lines().empty());
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(Binding, TableAccessors) {
  Run("t = { name = 'n', size = 3, sub = { 1, 0.5 }, list = { 'a', 2, { 9 } }, f = false }");
  std::unique_ptr<TLuaTable> t(Table("t"));
  ASSERT_NE(t, nullptr);
  // Four different components, so a partly filled colour shows which ones came from the default.
  const TColor def(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_EQ(t->GetString("name", "d"), TString("n"));
  EXPECT_EQ(t->GetString("none", "d"), TString("d"));
  // A key holding false is present, so the default is not used and the value reads as empty text;
  // only an absent key gives "d".
  EXPECT_EQ(t->GetString("f", "d"), TString(""));
  EXPECT_EQ(t->GetNumber("size", 1), 3);
  EXPECT_EQ(t->GetNumber("none", -1), -1);
  // A value of another type gives null, not an empty wrapper.
  EXPECT_EQ(t->GetTable("name"), nullptr);
  std::unique_ptr<TLuaTable> list(t->GetTable("list"));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetStringAt(1, "d"), TString("a"));
  EXPECT_EQ(list->GetNumberAt(2, 0), 2);
  EXPECT_EQ(list->GetStringAt(9, "d"), TString("d"));
  std::unique_ptr<TLuaTable> inner(list->GetTableAt(3));
  ASSERT_NE(inner, nullptr);
  EXPECT_EQ(inner->GetNumberAt(1, 0), 9);
  EXPECT_EQ(list->GetTableAt(1), nullptr);
  EXPECT_EQ(t->GetColorAt(1, def), def);
  // Two components given: red 1 and green 0.5 come from the table, blue 0.3 and alpha 0.4 from the
  // default.
  Run("c = { { 1, 0.5 } }");
  std::unique_ptr<TLuaTable> c(Table("c"));
  EXPECT_EQ(c->GetColorAt(1, def), TColor(1, 0.5f, 0.3f, 0.4f));
  EXPECT_EQ(lua_gettop(L()), 0);

  // Iteration visits every key once and ends with null.
  std::set<std::string> keys;
  // Null starts the walk, and GetNext puts the current key back into this variable. The loop
  // deletes the values but leaves the key alone, since the next call needs it.
  TLuaObjectWrapper* key = nullptr;
  while (TLuaObjectWrapper* value = t->GetNext(key)) {
    // insert reports false for a key already in the set, so a repeated visit fails here.
    EXPECT_TRUE(keys.insert(key->GetString().CStr()).second);
    delete value;
  }
  EXPECT_EQ(key, nullptr);
  EXPECT_EQ(keys, (std::set<std::string>{"name", "size", "sub", "list", "f"}));
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(Binding, WrappersAnchorTheirValues) {
  // A wrapper keeps an otherwise unreferenced table alive; deleting it lets the table go.
  Run("t = { 5 }; weak = setmetatable({}, { __mode = 'v' })");
  // Builds { 8 } from C++, so no Lua global refers to it.
  lua_newtable(L());
  lua_pushnumber(L(), 8);
  lua_rawseti(L(), -2, 1);
  // The wrapper takes the copy off the stack; the original stays to be stored in the weak table.
  lua_pushvalue(L(), -1);
  auto* held = new TLuaTable(L());
  std::unique_ptr<TLuaTable> weak(Table("weak"));
  weak->Push();
  // Puts the weak table below the value, the order lua_rawseti needs to store it at index 1.
  lua_insert(L(), -2);
  lua_rawseti(L(), -2, 1);
  lua_pop(L(), 1);
  // With the stack empty, the wrapper is the sole strong holder, as a weak table does not keep its
  // values alive.
  Run("collectgarbage(); collectgarbage(); alive = weak[1] and weak[1][1]");
  EXPECT_EQ(Num("alive"), 8);
  delete held;
  Run("collectgarbage(); collectgarbage(); gone = tostring(weak[1] == nil)");
  EXPECT_EQ(Str("gone"), TString("true"));

  // A table still referenced by Lua outlives its wrapper.
  std::unique_ptr<TLuaTable>(Table("t")).reset();
  Run("n = t[1] and 1 or 0");
  EXPECT_EQ(Num("n"), 1);
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(Binding, FunctionCall) {
  Run("calls = 0; function f() calls = calls + 1; return 'r' end; function bad() error({}) end");
  lua_pushliteral(L(), "f");
  lua_gettable(L(), LUA_GLOBALSINDEX);
  // The wrapper takes the function from the top of the stack and can be called repeatedly.
  TLuaFunction f(L());
  f.Call();
  f.Call();
  EXPECT_EQ(Num("calls"), 2);
  lua_pushliteral(L(), "bad");
  lua_gettable(L(), LUA_GLOBALSINDEX);
  TLuaFunction bad(L());
  bad.Call();
  // Calling a wrapped number does nothing and logs nothing, so the single line expected below
  // belongs to bad.
  lua_pushnumber(L(), 3);
  TLuaFunction notFunction(L());
  notFunction.Call();
  EXPECT_EQ(notFunction.GetString(), TString("3"));
  ASSERT_EQ(mLog.Lines().size(), 1u);
  EXPECT_EQ(mLog.Lines()[0], "Lua error: (error object is a table value)");
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(Binding, StyleParentLoopsCountAsNotFound) {
  Run("a = { size = 1 } b = { parent = a } a.parent = b\n"
      "gCurrentDefaultStyle = { parent = a }\n"
      "deep = { name = 'bottom' } for i = 1, 40 do deep = { parent = deep } end\n"
      "t = {}");
  // The window's table is empty, so each lookup falls through to gCurrentDefaultStyle.
  std::unique_ptr<TLuaTable> table(Table("t"));
  TWindowStyle style(table.get());
  // Found at a, before the loop between a and b matters; font is in neither table and runs into
  // the depth limit.
  EXPECT_EQ(style.GetNumber("size", 0), 1);
  EXPECT_EQ(style.GetString("font", "d"), TString("d"));
  EXPECT_EQ(lua_gettop(L()), 0);
  ASSERT_EQ(mLog.Lines().size(), 1u);
  EXPECT_EQ(mLog.Lines()[0], "Window style: the parent chain is deeper than 64 levels (a loop?); font taken as absent");
  EXPECT_EQ(style.GetString("font", "d"), TString("d"));
  EXPECT_EQ(mLog.Lines().size(), 1u) << "logged once";

  // A long chain without a loop is followed to its end.
  Run("gCurrentDefaultStyle = deep");
  // Forty parents stay under the limit of 64. The style was built before the global changed, so
  // the default style is looked up at each call.
  EXPECT_EQ(style.GetString("name", "d"), TString("bottom"));
  EXPECT_EQ(lua_gettop(L()), 0);
}

TEST_F(Binding, StyleLookupOrder) {
  Run("base = { font = 'base', size = 1, color = { 1, 0, 0, 1 } }\n"
      "gCurrentDefaultStyle = { parent = base, size = 2 }\n"
      "t = { size = 3, hidden = false, flag = 0, on = 1, text = '1', sub = {}, fn = print,\n"
      "      parent = { own = 'parent' } }");
  std::unique_ptr<TLuaTable> table(Table("t"));
  TWindowStyle style(table.get());
  const TColor def(0, 0, 0, 0);
  // The window's own 3 wins over 2 in the default style and 1 in its parent.
  EXPECT_EQ(style.GetNumber("size", 0), 3);
  EXPECT_EQ(style.GetString("font", "d"), TString("base"));
  EXPECT_EQ(style.GetString("own", "d"), TString("d"));  // the window's own parent is not followed
  EXPECT_EQ(style.GetString("missing", "d"), TString("d"));
  EXPECT_EQ(style.GetColor("color", def), TColor(1, 0, 0, 1));
  // A present value that is not a colour table gives the default.
  EXPECT_EQ(style.GetColor("size", def), def);
  std::unique_ptr<TLuaTable> sub(style.GetTable("sub"));
  EXPECT_NE(sub, nullptr);
  EXPECT_EQ(style.GetTable("size"), nullptr);
  std::unique_ptr<TLuaFunction> fn(style.GetFunction("fn"));
  EXPECT_NE(fn, nullptr);
  EXPECT_EQ(style.GetFunction("size"), nullptr);

  struct BoolCase {
    const char* key;
    bool def, expected;
    const char* line;
  };
  const BoolCase cases[] = {
      {"hidden", true, false, nullptr},  // false counts as present
      {"flag", true, false, nullptr},
      {"on", false, true, nullptr},
      {"missing", true, true, nullptr},
      {"text", true, false, "PopBool used on lua string 1"},
      {"sub", true, false, "PopBool used on a type that isn't a number, a boolean, or nil. (type: 5)"},
  };
  for (const BoolCase& c : cases) {
    SCOPED_TRACE(c.key);
    // Cleared for each row, so the line count belongs to that row's lookup alone.
    mLog.Clear();
    EXPECT_EQ(style.GetBool(c.key, c.def), c.expected);
    ASSERT_EQ(mLog.Lines().size(), c.line ? 1u : 0u);
    if (c.line) {
      EXPECT_EQ(mLog.Lines()[0], c.line);
    }
  }

  // Find on a value that is not a table looks in the globals.
  lua_pushnumber(L(), 1);
  EXPECT_TRUE(style.Find("base", true));
  EXPECT_TRUE(lua_istable(L(), -1));
  // Find leaves its result on the stack, so the test has to clear it.
  lua_settop(L(), 0);
  EXPECT_EQ(lua_gettop(L()), 0);
}

// Ignores settings and offers no volume control, which is enough for the game state functions to
// run.
class BusHooks : public TPlatformHooks {
 public:
  void OnSetting(const TString&, const TString&) override {}
  TVolumeControl* GetVolumeControl() override { return nullptr; }
};

TEST_F(Binding, GameStateFunctions) {
  BusHooks hooks;
  SetPlatformHooks(&hooks);
  SetWindowSystemScript(&mScript);
  InstallGameStateScripting();
  ASSERT_NE(TGameState::Get(), nullptr);
  // The number 4 is stored as the text "4", and mute reads '1' as true. The restart and jump
  // states were not set here and read as false.
  Run("_SetState('level', 4); _SetState('mute', '1')\n"
      "level = GetState('level'); mute = tostring(QueryMuteGame())\n"
      "restart = tostring(QueryRestartMode()); jump = tostring(QueryJumpToMenu())");
  EXPECT_EQ(TGameState::Get()->GetState("level"), TString("4"));
  EXPECT_EQ(Str("level"), TString("4"));
  EXPECT_EQ(Str("mute"), TString("true"));
  EXPECT_EQ(Str("restart"), TString("false"));
  EXPECT_EQ(Str("jump"), TString("false"));
  // These are process-wide, while hooks is a local and mScript ends with the fixture, so the
  // pointers are cleared before either goes away.
  TGameState::Destroy();
  TGameState::SetScriptRegistration(nullptr);
  SetWindowSystemScript(nullptr);
  SetPlatformHooks(nullptr);
  EXPECT_TRUE(mLog.Lines().empty());
}

}  // namespace
