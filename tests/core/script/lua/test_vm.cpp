// ctest-labels: unit lua
// The virtual machine on hand-assembled functions: instruction meanings, calls without C++
// recursion, tail calls, varargs, upvalues, generic for and error messages with names.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "lua_asm.h"
#include "lua_test_util.h"

namespace {

// Calls the function under its arguments; returns the status and leaves the results or the
// error message.
int pcall(lua_State* L, int nargs, int nresults) { return lua_pcall(L, nargs, nresults, 0); }

// Pops the error value and returns its text, or an empty string when lua_tostring gives null. The
// text is copied before the pop because the Lua string may be collected once it leaves the stack.
std::string errorOf(lua_State* L) {
  const char* m = lua_tostring(L, -1);
  std::string s = m ? m : "";
  lua_pop(L, 1);
  return s;
}

// function(a, b) return a <op> b end
void pushBinary(lua_State* L, OpCode op) {
  // The operands arrive in registers 0 and 1 and the result goes to register 2. The return's B
  // operand is the value count plus one, so 2 returns a single value.
  Asm f(L);
  f.numparams = 2;
  f.abc(op, 2, 0, 1).abc(OP_RETURN, 2, 2);
  f.push();
}

void setGlobalFunction(lua_State* L, const char* name, lua_CFunction fn) {
  lua_pushstring(L, name);
  lua_pushcfunction(L, fn);
  lua_settable(L, LUA_GLOBALSINDEX);
}

int cNext(lua_State* L) {
  // A missing key becomes nil here, which makes lua_next start from the first entry. At the end of
  // the table lua_next pushes nothing, so the nil below is what stops the loop.
  lua_settop(L, 2);
  if (lua_next(L, 1)) return 2;
  lua_pushnil(L);
  return 1;
}

TEST(LuaVm, ArithmeticAndBitOperators) {
  ScriptState s;
  lua_State* L = s.L;
  struct Case {
    OpCode op;
    double a, b, expected;
  };
  // On two numbers OP_POW is exclusive or, so 5 and 3 give 6. Bit operands lose their fraction and
  // wrap to 32 bits: -3.9 becomes -3 and reads back as 4294967293. Shift counts use their low five
  // bits, so 256 shifted right by 36 moves 4 places and gives 16.
  const Case cases[] = {
      {OP_ADD, 1, 2, 3},           {OP_SUB, 1, 2, -1},          {OP_MUL, 3, 4, 12},
      {OP_DIV, 1, 4, 0.25},        {OP_POW, 5, 3, 6},           {OP_SHL, 1, 32, 1},
      {OP_SHR, -1, 28, 15},        {OP_BAND, -1, 255, 255},     {OP_BOR, 2147483648.0, 0, 2147483648.0},
      {OP_BAND, 3.9, 7, 3},        {OP_SHL, 1, 31, 2147483648.0}, {OP_SHR, 256, 36, 16},
      {OP_POW, -1, 0, 4294967295.0}, {OP_BOR, 4294967296.0 + 5, 0, 5}, {OP_BAND, -3.9, -1, 4294967293.0},
  };
  for (const Case& c : cases) {
    pushBinary(L, c.op);
    lua_pushnumber(L, c.a);
    lua_pushnumber(L, c.b);
    ASSERT_EQ(pcall(L, 2, 1), 0) << luaP_opnames[c.op];
    EXPECT_EQ(lua_tonumber(L, -1), c.expected) << luaP_opnames[c.op] << " " << c.a << " " << c.b;
    lua_pop(L, 1);
  }
  // Division by zero succeeds with infinity and raises no error.
  pushBinary(L, OP_DIV);
  lua_pushnumber(L, 1);
  lua_pushnumber(L, 0);
  ASSERT_EQ(pcall(L, 2, 1), 0);
  EXPECT_TRUE(std::isinf(lua_tonumber(L, -1)));
  lua_pop(L, 1);
}

TEST(LuaVm, StringCoercionInArithmetic) {
  ScriptState s;
  lua_State* L = s.L;
  // Narrow strings convert in decimal notation only; wide strings through their own reader.
  struct Case {
    // Each case sets either narrow or wide and leaves the other null, which is how the loop picks
    // the push call.
    const char* narrow;
    const char16_t* wide;
    bool converts;
    // The sum after 1 is added, not the converted number: "10" gives 11. It is not read when
    // converts is false.
    double value;
  };
  // Blanks may surround a narrow number, while a wide one accepts them only at the end. Wide
  // 0x1.8p1 is 1.5 times 2, so adding 1 gives 4.
  const Case cases[] = {
      {"10", nullptr, true, 11},     {" 10 ", nullptr, true, 11},  {"1e2", nullptr, true, 101},
      {"0x10", nullptr, false, 0},   {"inf", nullptr, false, 0},   {"nan", nullptr, false, 0},
      {"1 2", nullptr, false, 0},    {nullptr, u"12", true, 13},   {nullptr, u"12 ", true, 13},
      {nullptr, u" 12", false, 0},   {nullptr, u"0x1.8p1", true, 4}, {nullptr, u"0x1p1", false, 0},
  };
  for (const Case& c : cases) {
    pushBinary(L, OP_ADD);
    if (c.narrow)
      lua_pushstring(L, c.narrow);
    else
      LuaPushWideString(L, c.wide);
    lua_pushnumber(L, 1);
    int status = pcall(L, 2, 1);
    std::string label = c.narrow ? c.narrow : "wide";
    if (c.converts) {
      ASSERT_EQ(status, 0) << label;
      EXPECT_EQ(lua_tonumber(L, -1), c.value) << label;
      lua_pop(L, 1);
    } else {
      ASSERT_EQ(status, LUA_ERRRUN) << label;
      std::string expected = c.narrow ? "attempt to perform arithmetic on a string value"
                                      : "attempt to perform arithmetic on a wstring value";
      EXPECT_NE(errorOf(L).find(expected), std::string::npos) << label;
    }
  }
  // Bitwise operators take numbers only.
  pushBinary(L, OP_BAND);
  // The same kind of string that OP_ADD converts above is refused here, even though its text is a
  // valid number.
  lua_pushstring(L, "1");
  lua_pushnumber(L, 1);
  ASSERT_EQ(pcall(L, 2, 1), LUA_ERRRUN);
  EXPECT_EQ(errorOf(L), "asm:1: attempt to perform arithmetic on a string value");
}

int cPow(lua_State* L) {
  lua_pushnumber(L, std::pow(lua_tonumber(L, 1), lua_tonumber(L, 2)));
  return 1;
}

TEST(LuaVm, PowerOfStringsGoesThroughTheGlobalPow) {
  ScriptState s;
  lua_State* L = s.L;
  pushBinary(L, OP_POW);
  // One string operand is enough to leave the exclusive-or path. With no global `__pow' set yet
  // the call fails, although "2" could be converted.
  lua_pushstring(L, "2");
  lua_pushnumber(L, 3);
  ASSERT_EQ(pcall(L, 2, 1), LUA_ERRRUN);
  EXPECT_EQ(errorOf(L), "asm:1: `__pow' (`^' operator) is not a function");
  setGlobalFunction(L, "__pow", cPow);
  pushBinary(L, OP_POW);
  lua_pushstring(L, "2");
  lua_pushnumber(L, 3);
  ASSERT_EQ(pcall(L, 2, 1), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 8);
  lua_pop(L, 1);
  // Two numbers never reach it.
  pushBinary(L, OP_POW);
  lua_pushnumber(L, 2);
  lua_pushnumber(L, 3);
  ASSERT_EQ(pcall(L, 2, 1), 0);
  // 2 xor 3 is 1. The global function is still set and would have returned 8.
  EXPECT_EQ(lua_tonumber(L, -1), 1);
  lua_pop(L, 1);
}

// function f(n) if n == 0 then return 0 end return f(n - 1) + 1 end, as global f
void defineCounter(lua_State* L, bool tail) {
  Asm f(L);
  f.numparams = 1;
  // When n equals 0 the jump below runs; otherwise it is skipped and the recursive part follows.
  f.abc(OP_EQ, 1, 0, f.kn(0));
  // The offset counts from the instruction after the jump and must land on the last return: 4
  // skips the tail form's four instructions, 5 the other form's five. Changing either body means
  // changing this number.
  f.asbx(OP_JMP, 0, tail ? 4 : 5);
  f.abx(OP_GETGLOBAL, 1, f.str("f"));
  f.abc(OP_SUB, 2, 0, f.kn(1));
  if (tail) {
    // The tail form adds nothing to the result, so it yields 0 for any depth. Its return has B set
    // to 0 to pass on whatever the call left.
    f.abc(OP_TAILCALL, 1, 2, 0).abc(OP_RETURN, 1, 0);
  } else {
    f.abc(OP_CALL, 1, 2, 2).abc(OP_ADD, 1, 1, f.kn(1)).abc(OP_RETURN, 1, 2);
  }
  // Register 0 still holds n, which is 0 on this path, so it serves as the result.
  f.abc(OP_RETURN, 0, 2);
  lua_pushstring(L, "f");
  f.push();
  lua_settable(L, LUA_GLOBALSINDEX);
}

// Leaves f and its argument on the stack, ready for a pcall with one argument.
void callCounter(lua_State* L, double n) {
  lua_pushstring(L, "f");
  lua_gettable(L, LUA_GLOBALSINDEX);
  lua_pushnumber(L, n);
}

TEST(LuaVm, DeepCallsUseRecordsNotTheCStack) {
  ScriptState s;
  lua_State* L = s.L;
  defineCounter(L, false);
  callCounter(L, 4000);
  ASSERT_EQ(pcall(L, 1, 1), 0) << lua_tostring(L, -1);
  // Each of the 4000 nested calls adds 1 to the 0 from the innermost one.
  EXPECT_EQ(lua_tonumber(L, -1), 4000);
  lua_pop(L, 1);
  // Past the record limit: a catchable error, after which the thread works again.
  callCounter(L, 100000);
  ASSERT_EQ(pcall(L, 1, 1), LUA_ERRRUN);
  EXPECT_NE(errorOf(L).find("stack overflow"), std::string::npos);
  // The error must unwind to the base record, and the record array must be back within its limit,
  // before the thread is used again.
  EXPECT_EQ(L->ci, L->base_ci);
  EXPECT_LE(L->size_ci, LUA_MAXCALLS);
  callCounter(L, 10);
  ASSERT_EQ(pcall(L, 1, 1), 0);
  EXPECT_EQ(lua_tonumber(L, -1), 0 + 10);
  lua_pop(L, 1);
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaVm, TailCallsReuseTheRecord) {
  ScriptState s;
  lua_State* L = s.L;
  defineCounter(L, true);
  // Twice the depth that overflows in the test above, so it can finish only if a tail call takes
  // no new record.
  callCounter(L, 200000);
  ASSERT_EQ(pcall(L, 1, 1), 0) << lua_tostring(L, -1);
  EXPECT_EQ(lua_tonumber(L, -1), 0);
  EXPECT_LE(L->size_ci, 16);
  lua_pop(L, 1);
}

int cThree(lua_State* L) {
  // The count is read before anything is pushed, so it is the number of arguments received.
  lua_pushnumber(L, lua_gettop(L));
  lua_pushstring(L, "b");
  lua_pushstring(L, "c");
  return 3;
}

TEST(LuaVm, MultipleResultsAndVarargs) {
  ScriptState s;
  lua_State* L = s.L;
  setGlobalFunction(L, "three", cThree);
  // function(...) return three(...-as-arg[1], arg[2]), with all results
  Asm f(L);
  f.vararg = true;
  f.numparams = 1;  // (x, ...) : arg is register 1
  // Registers 2 to 5 hold the function and its three arguments, which a call needs in consecutive
  // places.
  f.abx(OP_GETGLOBAL, 2, f.str("three"));
  f.abc(OP_MOVE, 3, 0);
  f.abc(OP_GETTABLE, 4, 1, f.ks("n"));
  f.abc(OP_GETTABLE, 5, 1, f.kn(2));
  f.abc(OP_CALL, 2, 4, 0);   // three(x, arg.n, arg[2]) -> all results
  f.abc(OP_RETURN, 2, 0);    // return them all
  f.push();
  // "x" fills the fixed parameter, and 10, 20 and 30 go into the arg table, so arg.n is 3 and
  // arg[2] is 20.
  lua_pushstring(L, "x");
  lua_pushnumber(L, 10);
  lua_pushnumber(L, 20);
  lua_pushnumber(L, 30);
  ASSERT_EQ(pcall(L, 4, LUA_MULTRET), 0) << lua_tostring(L, -1);
  ASSERT_EQ(lua_gettop(L), 3);
  EXPECT_EQ(lua_tonumber(L, 1), 3);  // three got three arguments
  EXPECT_STREQ(lua_tostring(L, 2), "b");
  EXPECT_STREQ(lua_tostring(L, 3), "c");
  lua_settop(L, 0);
}

TEST(LuaVm, VarargTableHoldsTheExtraArguments) {
  ScriptState s;
  lua_State* L = s.L;
  Asm f(L);
  f.vararg = true;
  f.numparams = 2;  // (a, b, ...) : arg is register 2
  f.abc(OP_GETTABLE, 3, 2, f.ks("n"));
  f.abc(OP_GETTABLE, 4, 2, f.kn(1));
  f.abc(OP_MOVE, 5, 1);
  f.abc(OP_RETURN, 3, 4);
  f.push();
  // The pcall consumes the function it runs, so a copy is called and the original stays at index 1
  // for the second round. That is why the first results start at index 2.
  lua_pushvalue(L, 1);
  lua_pushnumber(L, 1);
  ASSERT_EQ(pcall(L, 1, 3), 0);
  EXPECT_EQ(lua_tonumber(L, 2), 0);
  EXPECT_TRUE(lua_isnil(L, 3));
  EXPECT_TRUE(lua_isnil(L, 4));
  lua_settop(L, 1);
  // 10 and 20 fill a and b, leaving 30, 40 and 50 as extras: n is 3, arg[1] is 30 and b is 20.
  for (int i = 1; i <= 5; i++) lua_pushnumber(L, i * 10);
  ASSERT_EQ(pcall(L, 5, 3), 0);
  EXPECT_EQ(lua_tonumber(L, 1), 3);
  EXPECT_EQ(lua_tonumber(L, 2), 30);
  EXPECT_EQ(lua_tonumber(L, 3), 20);
}

TEST(LuaVm, ClosuresShareOpenAndClosedUpvalues) {
  ScriptState s;
  lua_State* L = s.L;
  // local n = 0; return function() n = n + 1; return n end, function() return n end
  Asm inc(L);
  inc.nups = 1;
  inc.upnames = {"n"};
  inc.abc(OP_GETUPVAL, 0, 0).abc(OP_ADD, 0, 0, inc.kn(1)).abc(OP_SETUPVAL, 0, 0).abc(OP_RETURN, 0, 2);
  Asm get(L);
  get.nups = 1;
  get.upnames = {"n"};
  get.abc(OP_GETUPVAL, 0, 0).abc(OP_RETURN, 0, 2);
  Asm outer(L);
  // OP_CLOSURE refers to these by position: 0 is inc and 1 is get.
  outer.protos = {inc.build(), get.build()};
  outer.abx(OP_LOADK, 0, outer.num(0));
  // The move after each OP_CLOSURE is not run as a move. It tells the closure to capture register
  // 0, so it must follow directly, one for each upvalue.
  outer.abx(OP_CLOSURE, 1, 0).abc(OP_MOVE, 0, 0);
  outer.abx(OP_CLOSURE, 2, 1).abc(OP_MOVE, 0, 0);
  outer.abc(OP_MOVE, 3, 1).abc(OP_CALL, 3, 1, 1);  // inc() while n is still open
  // A second inc closure replaces the first in register 1. It must find the same open upvalue,
  // which the earlier call has already raised to 1.
  outer.abx(OP_CLOSURE, 1, 0).abc(OP_MOVE, 0, 0);
  outer.abc(OP_RETURN, 1, 3);
  outer.push();
  ASSERT_EQ(pcall(L, 0, 2), 0) << lua_tostring(L, -1);
  ASSERT_EQ(lua_gettop(L), 2);
  // n is 1 when outer returns and its variable is closed. The first round raises it to 2 and the
  // second to 3, and get must see the same value each time.
  for (int expected : {2, 3}) {
    lua_pushvalue(L, 1);
    ASSERT_EQ(pcall(L, 0, 1), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_tonumber(L, -1), expected);
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    ASSERT_EQ(pcall(L, 0, 1), 0) << lua_tostring(L, -1);
    EXPECT_EQ(lua_tonumber(L, -1), expected);
    lua_pop(L, 1);
  }
}

TEST(LuaVm, GenericForOverATableUsesTheGlobalNext) {
  ScriptState s;
  lua_State* L = s.L;
  setGlobalFunction(L, "next", cNext);
  // local sum = 0; for k, v in t do sum = sum + v end; return sum
  Asm f(L);
  f.numparams = 1;
  f.abx(OP_LOADK, 1, f.num(0));
  // The loop state takes registers 2 to 4. Only a table is supplied, so OP_TFORPREP puts the
  // global next in register 2 and moves the table to register 3.
  f.abc(OP_MOVE, 2, 0).abc(OP_LOADNIL, 3, 4);
  // Jumps over the body to OP_TFORLOOP, so the first key and value are fetched before the addition
  // runs. They arrive in registers 4 and 5.
  f.asbx(OP_TFORPREP, 2, 1);
  f.abc(OP_ADD, 1, 1, 5);
  // While the key is not nil, the jump goes back three from the instruction after it, to the
  // addition. A nil key skips the jump and reaches the return.
  f.abc(OP_TFORLOOP, 2, 0, 1).asbx(OP_JMP, 0, -3);
  f.abc(OP_RETURN, 1, 2);
  f.push();
  lua_newtable(L);
  for (int i = 1; i <= 10; i++) {
    lua_pushnumber(L, i);
    lua_pushnumber(L, i);
    lua_settable(L, -3);
  }
  lua_pushstring(L, "x");
  lua_pushnumber(L, 1000);
  lua_settable(L, -3);
  lua_pushnumber(L, 2.5);
  lua_pushnumber(L, 2);
  lua_settable(L, -3);
  ASSERT_EQ(pcall(L, 1, 1), 0) << lua_tostring(L, -1);
  // Keys 1 to 10 add 55, "x" adds 1000 and the fractional key 2.5 adds 2, so each entry must be
  // visited exactly once.
  EXPECT_EQ(lua_tonumber(L, -1), 55 + 1000 + 2);
  lua_pop(L, 1);
}

TEST(LuaVm, ErrorsNameTheVariable) {
  ScriptState s;
  lua_State* L = s.L;
  struct Case {
    std::vector<Instruction> code;
    const char* message;
  };
  // Only its constant table is used. Every case gets a copy, which keeps the indices below valid
  // in each function.
  Asm names(L);
  // str gives plain constant indices for the ABx instructions, while ks gives constants in the
  // form that ABC operands take.
  int f = names.str("f"), t = names.str("t");
  int kx = names.ks("x"), km = names.ks("m");
  // The number in each message is the position of the failing instruction, counted from 1. The raw
  // OP_JMP adds MAXARG_sBx because its signed offset is stored with that bias; here it stands for
  // a jump of 1.
  const Case cases[] = {
      {{CREATE_ABx(OP_GETGLOBAL, 0, f), CREATE_ABC(OP_CALL, 0, 1, 1)}, "asm:2: attempt to call global `f' (a nil value)"},
      {{CREATE_ABx(OP_GETGLOBAL, 0, t), CREATE_ABC(OP_GETTABLE, 1, 0, kx)}, "asm:2: attempt to index global `t' (a nil value)"},
      {{CREATE_ABC(OP_NEWTABLE, 0, 0, 0), CREATE_ABC(OP_GETTABLE, 1, 0, kx), CREATE_ABC(OP_CALL, 1, 1, 1)},
       "asm:3: attempt to call field `x' (a nil value)"},
      {{CREATE_ABC(OP_NEWTABLE, 0, 0, 0), CREATE_ABC(OP_SELF, 1, 0, km), CREATE_ABC(OP_CALL, 1, 2, 1)},
       "asm:3: attempt to call method `m' (a nil value)"},
      {{CREATE_ABx(OP_GETGLOBAL, 0, f), CREATE_ABC(OP_MOVE, 1, 0, 0), CREATE_ABC(OP_ADD, 2, 1, kx)},
       "asm:3: attempt to perform arithmetic on global `f' (a nil value)"},
      {{CREATE_ABx(OP_GETGLOBAL, 0, f), CREATE_ABC(OP_NEWTABLE, 1, 0, 0), CREATE_ABC(OP_CONCAT, 2, 0, 1)},
       "asm:3: attempt to concatenate global `f' (a nil value)"},
      // A value that may come from two places has no name.
      {{CREATE_ABx(OP_GETGLOBAL, 0, t), CREATE_ABC(OP_TEST, 0, 0, 1), CREATE_ABx(OP_JMP, 0, 1 + MAXARG_sBx),
        CREATE_ABx(OP_GETGLOBAL, 0, f), CREATE_ABC(OP_CALL, 0, 1, 1)},
       "asm:5: attempt to call a nil value"},
      {{CREATE_ABC(OP_LOADNIL, 0, 1, 0), CREATE_ABC(OP_LT, 0, 0, 1)}, "asm:2: attempt to compare two nil values"},
      {{CREATE_ABC(OP_NEWTABLE, 0, 0, 0), CREATE_ABC(OP_LE, 0, 0, kx)}, "asm:2: attempt to compare table with string"},
      // A list stored into a value that is not a table (only a foreign chunk does that).
      {{CREATE_ABC(OP_LOADNIL, 0, 0, 0), CREATE_ABx(OP_LOADK, 1, f), CREATE_ABx(OP_SETLIST, 0, 0)},
       "asm:3: attempt to index a nil value"},
  };
  for (const Case& c : cases) {
    Asm a(L);
    a.k = names.k;
    a.code = c.code;
    a.code.push_back(CREATE_ABC(OP_RETURN, 0, 1, 0));
    a.push();
    ASSERT_EQ(pcall(L, 0, 0), LUA_ERRRUN) << c.message;
    EXPECT_EQ(errorOf(L), c.message);
  }
}

int cHandler(lua_State* L) {
  // The message arrives at index 1. The prefix is moved beneath it so that the concatenation puts
  // it first.
  lua_pushstring(L, "handled: ");
  lua_insert(L, 1);
  lua_concat(L, 2);
  return 1;
}

int cFailingHandler(lua_State* L) {
  lua_pushnil(L);
  // Calling nil raises a second error while the first is still being handled.
  lua_call(L, 0, 0);
  return 1;
}

TEST(LuaVm, ErrorHandlerRunsBeforeUnwinding) {
  ScriptState s;
  lua_State* L = s.L;
  Asm f(L);
  f.abx(OP_GETGLOBAL, 0, f.str("nothing")).abc(OP_CALL, 0, 1, 1).abc(OP_RETURN, 0, 1);
  // The handler goes below the function, at index 1, which is the position passed to lua_pcall.
  lua_pushcfunction(L, cHandler);
  f.push();
  ASSERT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRRUN);
  EXPECT_EQ(errorOf(L), "handled: asm:2: attempt to call global `nothing' (a nil value)");
  // lua_pcall removes the function but not the handler, so the handler is still there once errorOf
  // has popped the message.
  EXPECT_EQ(lua_gettop(L), 1);
  lua_pop(L, 1);
  lua_pushcfunction(L, cFailingHandler);
  f.push();
  ASSERT_EQ(lua_pcall(L, 0, 0, 1), LUA_ERRERR);
  EXPECT_EQ(errorOf(L), "error in error handling");
  // The failed call must also restore the previous handler setting, here none.
  EXPECT_EQ(L->errfunc, 0);
}

}  // namespace

namespace {

// Number keys far outside int's range (and NaN) are looked up without being cast first: each
// read below went through an out-of-range float-to-int conversion before its range check.
TEST(LuaVm, NumberKeysOutsideIntRangeAreLookedUpSafely) {
  ScriptState s;
  lua_State* L = s.L;
  const char* text =
      "local t = {1, 2, 3}; t[1e10] = 'far'; local nan = 0/0; "
      "return t[1e10], t[-1e10], t[2^31], t[-2^31 - 1], t[3.4e38], t[nan], t[2], t[4], t[2.5]";
  ASSERT_EQ(luaL_loadbuffer(L, text, std::strlen(text), "=keys"), 0);
  // errorOf pops the stack, but a streamed message is evaluated only when the assertion fails, so
  // the results stay in place on success.
  ASSERT_EQ(pcall(L, 0, 9), 0) << errorOf(L);
  EXPECT_STREQ(lua_tostring(L, 1), "far");
  // Result 6 is the NaN key, which reads as nil without an error. Result 9 is t[2.5], which must
  // not be truncated to t[2].
  for (int i : {2, 3, 4, 5, 6, 8, 9}) EXPECT_TRUE(lua_isnil(L, i)) << i;
  EXPECT_EQ(lua_tonumber(L, 7), 2);
}

}  // namespace
