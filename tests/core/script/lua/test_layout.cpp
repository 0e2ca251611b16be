// ctest-labels: unit lua
// Shared base of the parser and the virtual machine: instruction encoding, threads, stack and
// call-info growth, upvalues and closures.
#include <gtest/gtest.h>

#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfopcodes.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"
#include "lua_test_util.h"

namespace {

// Pins down the data layouts that bytecode and calls rest on, by building them directly instead of
// running scripts. The instruction tests pack operands into words, compare or unpack them, and
// then check the constant-operand range and the opcode modes. The thread and function tests each
// start from a fresh ScriptState and work on its stack, call-info array and open-upvalue list
// through internal calls. Frames and closures are filled in by hand there, so a test has to leave
// the state fit for closing.
TEST(LuaInstructions, KnownEncodings) {
  struct Case {
    Instruction i;
    Instruction bits;
  };
  // The opcode sits in bits 0-5, C in 6-14, B in 15-23 and A in 24-31, while Bx spans C and B. The
  // first row is 1<<24 | 2<<15 | 251<<6 | 12 = 0x01013ecc. A signed operand is stored with
  // MAXARG_sBx (131071) added, so -5 is kept as 131066.
  const Case cases[] = {
      {CREATE_ABC(OP_ADD, 1, 2, 251), 0x01013ecc},
      {CREATE_ABx(OP_LOADK, 255, MAXARG_Bx), 0xffffffc1},
      {CREATE_ABx(OP_JMP, 0, -5 + MAXARG_sBx), 0x007ffe98},
      {CREATE_ABx(OP_CLOSURE, 7, 3), 0x070000e6},
  };
  for (const Case& c : cases) EXPECT_EQ(c.i, c.bits);
  Instruction jmp = CREATE_ABx(OP_JMP, 0, 0);
  SETARG_sBx(jmp, -5);
  EXPECT_EQ(jmp, 0x007ffe98u);
  EXPECT_EQ(GETARG_sBx(jmp), -5);
}

TEST(LuaInstructions, FieldsRoundTrip) {
  for (int op = 0; op < NUM_OPCODES; op++) {
    for (int a : {0, 1, 77, MAXARG_A}) {
      for (int b : {0, 1, 249, 250, MAXARG_B}) {
        for (int c : {0, 3, 250, MAXARG_C}) {
          Instruction i = CREATE_ABC(static_cast<OpCode>(op), a, b, c);
          ASSERT_EQ(GET_OPCODE(i), op);
          ASSERT_EQ(GETARG_A(i), a);
          ASSERT_EQ(GETARG_B(i), b);
          ASSERT_EQ(GETARG_C(i), c);
          // C forms the low nine bits of Bx, so B = 1 and C = 3 read back as 515.
          ASSERT_EQ(GETARG_Bx(i), (b << 9) | c);
        }
      }
      // The signed range is lopsided: -MAXARG_sBx is stored as 0 and MAXARG_sBx + 1 as 262143,
      // which fills all 18 bits.
      for (int sbx : {-MAXARG_sBx, -1, 0, 1, MAXARG_sBx + 1}) {
        Instruction i = CREATE_ABx(static_cast<OpCode>(op), a, sbx + MAXARG_sBx);
        ASSERT_EQ(GETARG_sBx(i), sbx);
        ASSERT_EQ(GETARG_A(i), a);
      }
    }
  }
  // Setters change one field only.
  Instruction i = CREATE_ABC(OP_SETTABLE, 1, 2, 3);
  // 300 needs the ninth bit of B, and 511 below sets every bit of C, so a mask or shift that is
  // off by one would show up in a neighbouring field.
  SETARG_B(i, 300);
  SET_OPCODE(i, OP_GETTABLE);
  SETARG_A(i, 9);
  SETARG_C(i, 511);
  EXPECT_EQ(i, CREATE_ABC(OP_GETTABLE, 9, 300, 511));
}

TEST(LuaInstructions, OperandKindsAndModes) {
  // Operands from 250 up name constants and lower ones name registers. Nine bits end at 511, which
  // leaves constants 0 to 261 reachable this way.
  EXPECT_FALSE(ISK(249));
  EXPECT_TRUE(ISK(250));
  EXPECT_EQ(INDEXK(250), 0);
  EXPECT_EQ(INDEXK(RKASK(261)), 261);
  EXPECT_EQ(MAXINDEXRK, 261);

  EXPECT_EQ(getOpMode(OP_LOADK), iABx);
  EXPECT_EQ(getOpMode(OP_JMP), iAsBx);
  EXPECT_EQ(getOpMode(OP_FORLOOP), iAsBx);
  EXPECT_EQ(getOpMode(OP_SETLIST), iABx);
  EXPECT_EQ(getOpMode(OP_BAND), iABC);
  for (OpCode arith : {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_BAND, OP_BOR, OP_SHL, OP_SHR, OP_POW}) {
    EXPECT_TRUE(testOpMode(arith, OpModeBrk)) << luaP_opnames[arith];
    EXPECT_TRUE(testOpMode(arith, OpModeCrk)) << luaP_opnames[arith];
    EXPECT_TRUE(testOpMode(arith, OpModesetA)) << luaP_opnames[arith];
  }
  for (OpCode test : {OP_EQ, OP_LT, OP_LE, OP_TEST, OP_TFORLOOP}) EXPECT_TRUE(testOpMode(test, OpModeT));
  EXPECT_TRUE(testOpMode(OP_LOADK, OpModeK));
  EXPECT_TRUE(testOpMode(OP_GETGLOBAL, OpModeK));
  EXPECT_FALSE(testOpMode(OP_CLOSURE, OpModeK));
  EXPECT_STREQ(luaP_opnames[OP_SHL], "SHL");
  EXPECT_STREQ(luaP_opnames[OP_POW], "POW");
}

TEST(LuaThreads, StackGrowthKeepsFramesAndUpvaluesOnTheirSlots) {
  ScriptState s;
  lua_State* L = s.L;
  // Each slot holds its own index, so a value read later tells which slot a pointer refers to.
  for (int i = 0; i < 10; i++) lua_pushnumber(L, i);
  UpVal* open = luaF_findupval(L, L->base + 4);
  EXPECT_EQ(luaF_findupval(L, L->base + 4), open);
  UpVal* lower = luaF_findupval(L, L->base + 1);
  EXPECT_EQ(L->openupval, open);  // highest slot first
  EXPECT_EQ(open->opennext, lower);
  CallInfo* ci = luaD_growCI(L);
  ci->func = L->base + 5;
  ci->base = L->base + 6;
  ci->top = ci->base + LUA_MINSTACK;
  ci->state = CI_C;
  // Kept as an offset because the reallocation may move the stack, after which a saved slot
  // pointer could not be compared.
  ptrdiff_t funcAt = savestack(L, ci->func);

  luaD_reallocstack(L, 5000);
  EXPECT_EQ(nvalue(open->v), 4);
  EXPECT_EQ(nvalue(lower->v), 1);
  EXPECT_EQ(L->ci, ci);
  EXPECT_EQ(savestack(L, ci->func), funcAt);
  EXPECT_EQ(nvalue(ci->func), 5);
  EXPECT_EQ(L->stack_last - L->stack, 5000);

  // Closing copies the value into the upvalue and unlinks it.
  setnvalue(open->v, 42);
  // Closes the upvalues at or above slot 2: the one on slot 4 gets its own storage, the one on
  // slot 1 stays open.
  luaF_close(L, L->base + 2);
  EXPECT_EQ(open->v, &open->value);
  EXPECT_EQ(nvalue(open->v), 42);
  EXPECT_EQ(L->openupval, lower);
  // Drops the hand-made frame before the state closes.
  L->ci--;
}

TEST(LuaThreads, CallInfoArrayGrowsToItsLimit) {
  ScriptState s;
  lua_State* L = s.L;
  std::string msg;
  int status = runProtected(
      L,
      [](lua_State* S) {
        for (;;) {
          CallInfo* ci = luaD_growCI(S);
          ci->func = ci->base = ci->top = S->top;
          ci->state = CI_C;
        }
      },
      &msg);
  EXPECT_EQ(status, LUA_ERRRUN);
  EXPECT_EQ(msg, "stack overflow");
  // A few records past the limit stay for handling the error.
  EXPECT_EQ(L->ci - L->base_ci, LUA_MAXCALLS - 1);
  EXPECT_GT(L->size_ci, LUA_MAXCALLS);
  // The failed call leaves ci at the deepest record, so it is wound back to the first one by hand.
  L->ci = L->base_ci;
}

TEST(LuaThreads, NewThreadsShareGlobalsAndAreFreedWithTheState) {
  ScriptState s;
  lua_State* L = s.L;
  lua_State* L1 = luaE_newthread(L);
  EXPECT_EQ(G(L1), G(L));
  // Compares table identity, not contents: a global set through one thread is seen by the other.
  EXPECT_EQ(hvalue(gt(L1)), hvalue(gt(L)));
  EXPECT_EQ(lua_gettop(L1), 0);
  lua_pushstring(L1, "on the new thread");
  EXPECT_EQ(lua_gettop(L1), 1);
  EXPECT_EQ(lua_gettop(L), 0);
  // An upvalue made after the thread and still open when the state closes.
  UpVal* uv = luaF_findupval(L1, L1->top - 1);
  // Open upvalues are listed per thread, so this one hangs on L1 and not on L.
  EXPECT_EQ(L1->openupval, uv);
}

TEST(LuaFunctions, ObjectsLiveUntilTheStateCloses) {
  ScriptState s;
  lua_State* L = s.L;
  // None of these objects is pushed on the stack, and the test holds them only through C++
  // pointers.
  Proto* p = luaF_newproto(L);
  p->source = luaS_new(L, "=chunk");
  p->code = luaM_newvector<Instruction>(L, 2);
  p->sizecode = 2;
  p->code[0] = CREATE_ABC(OP_RETURN, 0, 1, 0);
  p->k = luaM_newvector<TValue>(L, 1);
  p->sizek = 1;
  setgcvalue(&p->k[0], luaS_newlwstr(L, u"k", 1));
  LClosure* lc = luaF_newLclosure(L, 2, gt(L));
  lc->p = p;
  lc->upvals()[0] = luaF_findupval(L, L->top);
  CClosure* cc = luaF_newCclosure(L, 3, gt(L));
  EXPECT_EQ(cc->nupvalues, 3);
  EXPECT_TRUE(ttisnil(&cc->upvalue()[2]));
  // Lua closures start with null upvalue pointers, whereas C closures hold their values inline and
  // start with nil.
  EXPECT_EQ(lc->upvals()[1], nullptr);
  EXPECT_EQ(luaF_getlocalname(p, 1, 0), nullptr);
}

}  // namespace
