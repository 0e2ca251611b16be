// ctest-labels: unit lua
// Metamethods, the per-type method tables and concatenation of narrow and wide strings.
#include <gtest/gtest.h>

#include <string>

#include "core/script/lua/lfapi.h"
#include "lua_asm.h"
#include "lua_test_util.h"

namespace {

std::string popError(lua_State* L) {
  const char* m = lua_tostring(L, -1);
  std::string s = m ? m : "";
  lua_pop(L, 1);
  return s;
}

// Sets field name of the table on the top to a C function.
void setFunctionField(lua_State* L, const char* name, lua_CFunction fn) {
  lua_pushstring(L, name);
  lua_pushcfunction(L, fn);
  lua_settable(L, -3);
}

// A table with a metatable holding the given events; leaves the table on the stack.
void pushObject(lua_State* L, std::initializer_list<std::pair<const char*, lua_CFunction>> events) {
  lua_newtable(L);
  lua_newtable(L);
  for (auto& [name, fn] : events) setFunctionField(L, name, fn);
  lua_setmetatable(L, -2);
}

// Pushes the value of an event's result as a string "event:arg1type:arg2type".
int tagEvent(lua_State* L, const char* event) {
  std::string s = std::string(event) + ":" + lua_typename(L, lua_type(L, 1)) + ":" + lua_typename(L, lua_type(L, 2));
  lua_pushstring(L, s.c_str());
  return 1;
}
int cMul(lua_State* L) { return tagEvent(L, "mul"); }
int cConcat(lua_State* L) { return tagEvent(L, "concat"); }
int cUnm(lua_State* L) { return tagEvent(L, "unm"); }
int cIndex(lua_State* L) { return tagEvent(L, "index"); }
int cLess(lua_State* L) {
  // Orders objects by their field "v".
  lua_pushstring(L, "v");
  lua_gettable(L, 1);
  lua_pushstring(L, "v");
  lua_gettable(L, 2);
  lua_pushboolean(L, lua_tonumber(L, -2) < lua_tonumber(L, -1));
  return 1;
}
int cTrue(lua_State* L) {
  lua_pushboolean(L, 1);
  return 1;
}
int cUpper(lua_State* L) {
  std::string s = lua_tostring(L, 1);
  for (char& c : s) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  lua_pushstring(L, s.c_str());
  return 1;
}
int cLen(lua_State* L) {
  lua_pushnumber(L, static_cast<lua_Number>(lua_strlen(L, 1)));
  return 1;
}
int cCallArgs(lua_State* L) {
  lua_pushnumber(L, lua_gettop(L));
  lua_pushvalue(L, 1);
  return 2;
}

// function(a, b) return a <op> b end, run on the two values on the top.
int runBinary(lua_State* L, OpCode op) {
  Asm f(L);
  f.numparams = 2;
  f.abc(op, 2, 0, 1).abc(OP_RETURN, 2, 2);
  f.push();
  lua_insert(L, -3);
  return lua_pcall(L, 2, 1, 0);
}

// Comparison instruction as a boolean function of two values.
int runCompare(lua_State* L, OpCode op) {
  Asm f(L);
  f.numparams = 2;
  f.abc(op, 1, 0, 1).asbx(OP_JMP, 0, 1).abc(OP_LOADBOOL, 2, 0, 1).abc(OP_LOADBOOL, 2, 1, 0).abc(OP_RETURN, 2, 2);
  f.push();
  lua_insert(L, -3);
  return lua_pcall(L, 2, 1, 0);
}

TEST(LuaMeta, BinaryEventsTryTheSecondOperand) {
  ScriptState s;
  lua_State* L = s.L;
  struct Case {
    bool objectFirst;
    OpCode op;
    const char* expected;
  };
  const Case cases[] = {
      {true, OP_MUL, "mul:table:number"},
      {false, OP_MUL, "mul:number:table"},
      {false, OP_ADD, nullptr},
      {true, OP_CONCAT, "concat:table:string"},
      {false, OP_CONCAT, "concat:string:table"},
  };
  for (const Case& c : cases) {
    pushObject(L, {{"__mul", cMul}, {"__concat", cConcat}});
    if (c.op == OP_CONCAT)
      lua_pushstring(L, "x");
    else
      lua_pushnumber(L, 2);
    if (!c.objectFirst) lua_insert(L, -2);
    int status = runBinary(L, c.op);
    if (c.expected) {
      ASSERT_EQ(status, 0) << popError(L);
      EXPECT_EQ(popError(L), c.expected);
    } else {
      ASSERT_EQ(status, LUA_ERRRUN);
      EXPECT_EQ(popError(L), "asm:1: attempt to perform arithmetic on a table value");
    }
  }
  // Unary minus passes nil as its second operand.
  Asm f(L);
  f.numparams = 1;
  f.abc(OP_UNM, 1, 0).abc(OP_RETURN, 1, 2);
  f.push();
  pushObject(L, {{"__unm", cUnm}});
  ASSERT_EQ(lua_pcall(L, 1, 1, 0), 0);
  EXPECT_EQ(popError(L), "unm:table:nil");
}

TEST(LuaMeta, ComparisonEvents) {
  ScriptState s;
  lua_State* L = s.L;
  auto pushValued = [&](double v, bool shareMeta) {
    lua_newtable(L);
    lua_pushstring(L, "v");
    lua_pushnumber(L, v);
    lua_settable(L, -3);
    if (shareMeta) {
      lua_pushstring(L, "sharedmeta");
      lua_gettable(L, LUA_REGISTRYINDEX);
    } else {
      lua_newtable(L);
      setFunctionField(L, "__lt", cLess);
      setFunctionField(L, "__eq", cTrue);
    }
    lua_setmetatable(L, -2);
  };
  lua_pushstring(L, "sharedmeta");
  lua_newtable(L);
  setFunctionField(L, "__lt", cLess);
  lua_settable(L, LUA_REGISTRYINDEX);
  // __le falls back to not (b < a).
  pushValued(1, true);
  pushValued(2, true);
  ASSERT_EQ(runCompare(L, OP_LE), 0);
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  pushValued(3, true);
  pushValued(2, true);
  ASSERT_EQ(runCompare(L, OP_LT), 0);
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  // Distinct metatables whose events differ: no order, and no equality.
  pushValued(1, false);
  pushValued(2, false);
  ASSERT_EQ(runCompare(L, OP_LT), LUA_ERRRUN);
  EXPECT_EQ(popError(L), "asm:1: attempt to compare two table values");
  pushValued(1, false);
  pushValued(1, true);
  ASSERT_EQ(runCompare(L, OP_EQ), 0);
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  // One metatable with __eq: tables compare through it.
  pushValued(1, false);
  lua_pushvalue(L, -1);
  lua_newtable(L);
  lua_insert(L, -2);
  lua_getmetatable(L, -1);
  lua_setmetatable(L, -3);
  lua_pop(L, 1);
  ASSERT_EQ(runCompare(L, OP_EQ), 0);
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  // Values that the language does not order find their type table, which cannot be called.
  struct Case {
    void (*push)(lua_State*);
    const char* message;
  };
  const Case cases[] = {
      {[](lua_State* S) { lua_pushboolean(S, 1); }, "asm:1: attempt to call a table value"},
      {[](lua_State* S) { LuaPushWideString(S, u"a"); }, "asm:1: attempt to call a table value"},
      {[](lua_State* S) { lua_pushnil(S); }, "asm:1: attempt to compare two nil values"},
  };
  for (const Case& c : cases) {
    c.push(L);
    c.push(L);
    ASSERT_EQ(runCompare(L, OP_LT), LUA_ERRRUN);
    EXPECT_EQ(popError(L), c.message);
  }
  lua_pushnumber(L, 1);
  lua_pushstring(L, "1");
  ASSERT_EQ(runCompare(L, OP_LE), LUA_ERRRUN);
  EXPECT_EQ(popError(L), "asm:1: attempt to compare number with string");
  // Strings order bytewise, embedded zeros included.
  lua_pushlstring(L, "a\0b", 3);
  lua_pushlstring(L, "a\0c", 3);
  ASSERT_EQ(runCompare(L, OP_LT), 0);
  EXPECT_TRUE(lua_toboolean(L, -1));
  lua_pop(L, 1);
  lua_pushstring(L, "\xff");
  lua_pushstring(L, "a");
  ASSERT_EQ(runCompare(L, OP_LT), 0);
  EXPECT_FALSE(lua_toboolean(L, -1));
  lua_pop(L, 1);
}

TEST(LuaMeta, IndexAndNewindexChains) {
  ScriptState s;
  lua_State* L = s.L;
  // t -> __index table base -> __index function
  pushObject(L, {{"__index", cIndex}});  // base
  lua_newtable(L);                        // t
  lua_newtable(L);
  lua_pushstring(L, "__index");
  lua_pushvalue(L, -4);
  lua_settable(L, -3);
  lua_setmetatable(L, -2);
  lua_pushstring(L, "k");
  lua_gettable(L, -2);
  EXPECT_STREQ(lua_tostring(L, -1), "index:table:string");
  lua_pop(L, 1);
  // A raw field wins.
  lua_pushstring(L, "k");
  lua_pushnumber(L, 5);
  lua_rawset(L, -3);
  lua_pushstring(L, "k");
  lua_gettable(L, -2);
  EXPECT_EQ(lua_tonumber(L, -1), 5);
  lua_settop(L, 0);

  // __newindex table receives new keys, existing keys are set in place.
  lua_newtable(L);  // store
  lua_newtable(L);  // t
  lua_newtable(L);
  lua_pushstring(L, "__newindex");
  lua_pushvalue(L, 1);
  lua_settable(L, -3);
  lua_setmetatable(L, 2);
  lua_pushstring(L, "a");
  lua_pushnumber(L, 1);
  lua_settable(L, 2);
  lua_pushstring(L, "a");
  lua_rawget(L, 2);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pushstring(L, "a");
  lua_rawget(L, 1);
  EXPECT_EQ(lua_tonumber(L, -1), 1);
  lua_settop(L, 0);

  // A table that is its own __index loops.
  std::string msg;
  EXPECT_EQ(runProtected(L,
                         [](lua_State* S) {
                           lua_newtable(S);
                           lua_newtable(S);
                           lua_pushstring(S, "__index");
                           lua_pushvalue(S, -3);
                           lua_settable(S, -3);
                           lua_pushvalue(S, -1);
                           lua_setmetatable(S, -2);
                           lua_setmetatable(S, -2);
                           lua_pushstring(S, "missing");
                           lua_gettable(S, -2);
                         },
                         &msg),
            LUA_ERRRUN);
  EXPECT_EQ(msg, "loop in gettable");
  EXPECT_EQ(runProtected(L, [](lua_State* S) {
              lua_pushnil(S);
              lua_pushstring(S, "x");
              lua_gettable(S, -2);
            }, &msg),
            LUA_ERRRUN);
  EXPECT_EQ(msg, "attempt to index a nil value");
}

TEST(LuaMeta, CallEventReceivesTheObject) {
  ScriptState s;
  lua_State* L = s.L;
  pushObject(L, {{"__call", cCallArgs}});
  // From Lua: obj(7) gives the argument count including the object, and the object itself.
  Asm f(L);
  f.numparams = 1;
  f.abc(OP_MOVE, 1, 0).abx(OP_LOADK, 2, f.num(7)).abc(OP_CALL, 1, 2, 3).abc(OP_RETURN, 1, 3);
  f.push();
  lua_insert(L, -2);
  ASSERT_EQ(lua_pcall(L, 1, 2, 0), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -2), 2);
  EXPECT_TRUE(lua_istable(L, -1));
}

TEST(LuaTypeTables, StringsUseTheStringTableAsMethods) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newtable(L);
  setFunctionField(L, "upper", cUpper);
  setFunctionField(L, "len", cLen);
  lua_pushvalue(L, -1);
  LuaSetTypeTable(L, LUA_TSTRING);
  lua_pushstring(L, "string");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
  // ("abc"):upper(), ("abc"):len(), ("abc").len == string.len, ("abc").extra = 1
  Asm f(L);
  f.abx(OP_LOADK, 0, f.str("abc"));
  f.abc(OP_SELF, 1, 0, f.ks("upper")).abc(OP_CALL, 1, 2, 2);
  f.abc(OP_SELF, 2, 0, f.ks("len")).abc(OP_CALL, 2, 2, 2);
  f.abc(OP_GETTABLE, 3, 0, f.ks("len"));
  f.abx(OP_GETGLOBAL, 4, f.str("string")).abc(OP_GETTABLE, 4, 4, f.ks("len")).abc(OP_EQ, 0, 3, 4);
  f.asbx(OP_JMP, 0, 1).abc(OP_LOADBOOL, 3, 1, 1).abc(OP_LOADBOOL, 3, 0, 0);
  f.abc(OP_SETTABLE, 0, f.ks("extra"), f.kn(1));
  f.abx(OP_LOADK, 4, f.str("other")).abc(OP_GETTABLE, 4, 4, f.ks("extra"));
  f.abc(OP_RETURN, 1, 5);
  f.push();
  ASSERT_EQ(lua_pcall(L, 0, 4, 0), 0) << lua_tostring(L, -1);
  EXPECT_STREQ(lua_tostring(L, 1), "ABC");
  EXPECT_EQ(lua_tonumber(L, 2), 3);
  EXPECT_TRUE(lua_toboolean(L, 3));
  EXPECT_EQ(lua_tonumber(L, 4), 1);
  lua_settop(L, 0);
  lua_pushstring(L, "string");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushstring(L, "extra");
  lua_rawget(L, -2);
  EXPECT_EQ(lua_tonumber(L, -1), 1);
  lua_settop(L, 0);
  // getmetatable of a string is the string table; of nil there is none.
  lua_pushstring(L, "x");
  ASSERT_EQ(lua_getmetatable(L, -1), 1);
  lua_pushstring(L, "string");
  lua_gettable(L, LUA_GLOBALSINDEX);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_pushnil(L);
  EXPECT_EQ(lua_getmetatable(L, -1), 0);
}

TEST(LuaTypeTables, NewTablesShareOneMetatableAndArithmeticStillFails) {
  ScriptState s;
  lua_State* L = s.L;
  Asm f(L);
  f.abc(OP_NEWTABLE, 0, 0, 0).abc(OP_NEWTABLE, 1, 0, 0).abc(OP_RETURN, 0, 3);
  f.push();
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  ASSERT_EQ(lua_getmetatable(L, 1), 1);
  ASSERT_EQ(lua_getmetatable(L, 2), 1);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  LuaPushTypeTable(L, LUA_TTABLE);
  EXPECT_TRUE(lua_rawequal(L, -1, -2));
  lua_settop(L, 0);
  // A number's type table is a table, not a function: 1 + true is the usual error.
  lua_pushnumber(L, 1);
  lua_pushboolean(L, 1);
  ASSERT_EQ(runBinary(L, OP_ADD), LUA_ERRRUN);
  EXPECT_EQ(popError(L), "asm:1: attempt to perform arithmetic on a boolean value");
}

TEST(LuaTypeTables, UserdataFindMethodsInTheirMetatable) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newuserdata(L, 4);
  lua_newtable(L);
  setFunctionField(L, "foo", cUpper);
  lua_setmetatable(L, -2);
  lua_pushstring(L, "foo");
  lua_gettable(L, -2);
  EXPECT_EQ(lua_tocfunction(L, -1), cUpper);
  lua_pop(L, 1);
  // With __index, __index decides.
  lua_getmetatable(L, -1);
  setFunctionField(L, "__index", cIndex);
  lua_pop(L, 1);
  lua_pushstring(L, "foo");
  lua_gettable(L, -2);
  EXPECT_STREQ(lua_tostring(L, -1), "index:userdata:string");
  lua_settop(L, 0);
  // A plain userdata reads nil fields from the userdata type table.
  lua_newuserdata(L, 4);
  lua_pushstring(L, "foo");
  lua_gettable(L, -2);
  EXPECT_TRUE(lua_isnil(L, -1));
}

// Concatenates the values pushed by push under protection; returns the status and the result.
template <class F>
int concat(lua_State* L, int n, F push, std::string* msg) {
  return runProtected(L, [&](lua_State* S) {
    push(S);
    lua_concat(S, n);
  }, msg);
}

TEST(LuaConcat, KindIsChosenByTheLastStringOperand) {
  ScriptState s;
  lua_State* L = s.L;
  std::string msg;
  // Narrow results.
  ASSERT_EQ(concat(L, 3, [](lua_State* S) { lua_pushstring(S, "a"); lua_pushnumber(S, 1.5); lua_pushstring(S, "b"); }, &msg), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "a1.5b");
  ASSERT_EQ(concat(L, 2, [](lua_State* S) { lua_pushnumber(S, 1); lua_pushnumber(S, 1e100); }, &msg), 0);
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
  EXPECT_STREQ(lua_tostring(L, -1), "11e+100");
  ASSERT_EQ(concat(L, 2, [](lua_State* S) { lua_pushstring(S, "x"); lua_pushstring(S, ""); }, &msg), 0);
  EXPECT_STREQ(lua_tostring(L, -1), "x");
  lua_settop(L, 0);
  // Wide results, the number in either place.
  ASSERT_EQ(concat(L, 2, [](lua_State* S) { LuaPushWideString(S, u"w"); lua_pushnumber(S, 12); }, &msg), 0);
  ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_EQ(std::u16string(LuaToWideString(L, -1)), u"w12");
  ASSERT_EQ(concat(L, 3, [](lua_State* S) { lua_pushnumber(S, 3); LuaPushWideString(S, u"\u263a"); LuaPushWideString(S, u""); }, &msg), 0);
  EXPECT_EQ(std::u16string(LuaToWideString(L, -1)), u"3\u263a");
  lua_settop(L, 0);
  // Mixing kinds names the wide operand in either order.
  ASSERT_EQ(concat(L, 2, [](lua_State* S) { LuaPushWideString(S, u"w"); lua_pushstring(S, "n"); }, &msg), LUA_ERRRUN);
  EXPECT_EQ(msg, "attempt to concatenate a wstring value");
  ASSERT_EQ(concat(L, 2, [](lua_State* S) { lua_pushstring(S, "n"); LuaPushWideString(S, u"w"); }, &msg), LUA_ERRRUN);
  EXPECT_EQ(msg, "attempt to concatenate a wstring value");
  ASSERT_EQ(concat(L, 3, [](lua_State* S) { LuaPushWideString(S, u"w"); lua_pushnumber(S, 1); lua_pushstring(S, "n"); }, &msg), LUA_ERRRUN);
  EXPECT_EQ(msg, "attempt to concatenate a wstring value");
  ASSERT_EQ(concat(L, 2, [](lua_State* S) { lua_newtable(S); lua_pushstring(S, "n"); }, &msg), LUA_ERRRUN);
  EXPECT_EQ(msg, "attempt to concatenate a table value");
  ASSERT_EQ(concat(L, 2, [](lua_State* S) { lua_pushboolean(S, 0); LuaPushWideString(S, u"w"); }, &msg), LUA_ERRRUN);
  EXPECT_EQ(msg, "attempt to concatenate a boolean value");
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaConcat, LongRunsInRegisters) {
  ScriptState s;
  lua_State* L = s.L;
  // R0 .. R9 with a metamethod operand in the middle.
  Asm f(L);
  f.maxstack = 12;
  for (int r = 0; r < 10; r++) {
    if (r == 5)
      f.abc(OP_MOVE, r, 11);
    else
      f.abx(OP_LOADK, r, f.num(r));
  }
  f.abc(OP_CONCAT, 10, 0, 9).abc(OP_RETURN, 10, 2);
  f.numparams = 0;
  // The object comes in as a global.
  pushObject(L, {{"__concat", cConcat}});
  lua_pushstring(L, "obj");
  lua_insert(L, -2);
  lua_settable(L, LUA_GLOBALSINDEX);
  f.code.insert(f.code.begin(), CREATE_ABx(OP_GETGLOBAL, 11, f.str("obj")));
  f.push();
  ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0) << lua_tostring(L, -1);
  // 6789 is joined first; then obj .. "6789" goes to the metamethod; then the rest joins it.
  EXPECT_STREQ(lua_tostring(L, -1), "01234concat:table:string");
}

}  // namespace
