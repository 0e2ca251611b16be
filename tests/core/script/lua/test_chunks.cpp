// ctest-labels: unit lua
// Binary chunks: the writer's layout, round trips, byte-swapped reading, the loader's errors and
// the code checker.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/script/lua/lfopcodes.h"
#include "core/script/lua/lfprint.h"
#include "core/script/lua/lfundump.h"
#include "lua_asm.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

const char* const kProgram =
    "local greeting = L\"h\\x263Ai\"\n"
    "local t = {1.5, 'two', nil, x = L\"\"}\n"
    "local function count(...)\n"
    "  local n = 0\n"
    "  for i = 1, arg.n do\n"
    "    n = n + 1\n"
    "  end\n"
    "  return function() return n, greeting end\n"
    "end\n"
    "local a, b = count(7, 8, 9)()\n"
    "return a, b, t[2], t.x, 2 ^ 7";
const char* const kResults = "3 L\"h:i\" two L\"\" 5";

int appendChunk(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 1;
}

// Compiles source and dumps it.
std::string dumpOf(lua_State* L, const std::string& source) {
  EXPECT_EQ(loadString(L, source), 0);
  std::string chunk;
  EXPECT_EQ(lua_dump(L, appendChunk, &chunk), 1);
  lua_pop(L, 1);
  return chunk;
}

const Proto* topProto(lua_State* L) { return static_cast<LClosure*>(clvalue(L->top - 1))->p; }

std::string loadError(lua_State* L, const std::string& chunk, const char* name = "=t") {
  if (loadString(L, chunk, name) == 0) {
    lua_pop(L, 1);
    return "loaded";
  }
  std::string msg = lua_tostring(L, -1);
  lua_pop(L, 1);
  return msg;
}

// Reads a little-endian chunk by the documented layout and writes it big-endian (byte-order
// byte 0, every multi-byte value swapped); notes where the constant types and the code are.
// Consuming exactly every byte shows the writer keeps to the layout.
struct ChunkWalker {
  const std::string& in;
  size_t pos = 0;
  std::string out;
  std::vector<size_t> constantTypes;
  std::vector<size_t> code;  // offset of each function's first instruction
  std::vector<size_t> lineCounts;

  explicit ChunkWalker(const std::string& chunk) : in(chunk) {
    raw(5);
    out += '\0';
    pos++;
    raw(8);
    swapped(8);
    function();
  }
  void raw(size_t n) {
    out += in.substr(pos, n);
    pos += n;
  }
  void swapped(size_t n) {
    std::string s = in.substr(pos, n);
    std::reverse(s.begin(), s.end());
    out += s;
    pos += n;
  }
  uint32_t u32() {
    uint32_t v = 0;
    for (int i = 3; i >= 0; i--) v = v << 8 | static_cast<unsigned char>(in.at(pos + static_cast<size_t>(i)));
    swapped(4);
    return v;
  }
  void string() { raw(u32()); }
  void function() {
    string();
    swapped(4);  // line defined
    raw(4);      // upvalues, parameters, vararg flag, stack size
    lineCounts.push_back(pos);
    for (uint32_t n = u32(); n > 0; n--) swapped(4);
    for (uint32_t n = u32(); n > 0; n--) {
      string();
      swapped(4);
      swapped(4);
    }
    for (uint32_t n = u32(); n > 0; n--) string();
    for (uint32_t n = u32(); n > 0; n--) {
      constantTypes.push_back(pos);
      int type = static_cast<unsigned char>(in.at(pos));
      raw(1);
      if (type == LUA_TNUMBER) swapped(8);
      if (type == LUA_TSTRING) string();
      if (type == LUA_TWSTRING) {
        for (uint32_t units = u32(); units > 0; units--) swapped(2);
      }
    }
    for (uint32_t n = u32(); n > 0; n--) function();
    uint32_t n = u32();
    code.push_back(pos);
    for (; n > 0; n--) swapped(4);
  }
};

TEST(LuaChunks, HeaderLayout) {
  ScriptState s;
  std::string chunk = dumpOf(s.L, "return 1");
  double test = 31415926.535897933;
  std::string expected("\x1bLua\x50\x01\x04\x04\x04\x06\x08\x09\x09\x08", 14);
  expected.append(reinterpret_cast<const char*>(&test), 8);
  EXPECT_EQ(chunk.substr(0, 22), expected);
  // The main function names its source; nested ones share it and write none.
  std::string nested = dumpOf(s.L, "return function() end");
  ChunkWalker w(nested);
  EXPECT_EQ(w.pos, nested.size());
  EXPECT_EQ(nested.substr(22, 7), std::string("\x03\0\0\0=t\0", 7));
}

TEST(LuaChunks, RoundTripKeepsEveryPrototype) {
  ScriptState s;
  std::string chunk = dumpOf(s.L, kProgram);
  ChunkWalker walk(chunk);
  EXPECT_EQ(walk.pos, chunk.size());

  ASSERT_EQ(loadString(s.L, kProgram), 0);
  std::string original = luaU_listing(topProto(s.L), true);
  EXPECT_EQ(callTop(s.L), kResults);

  ASSERT_EQ(loadString(s.L, chunk), 0);
  const Proto* loaded = topProto(s.L);
  EXPECT_EQ(luaU_listing(loaded, true), original);
  EXPECT_EQ(loaded->sizelocvars, 5);
  EXPECT_STREQ(getstr(loaded->locvars[0].varname), "greeting");
  EXPECT_STREQ(getstr(loaded->p[0]->upvalues[0]), "greeting");
  EXPECT_EQ(loaded->p[0]->source, loaded->source);
  std::string again;
  EXPECT_EQ(lua_dump(s.L, appendChunk, &again), 1);
  EXPECT_EQ(again, chunk);
  EXPECT_EQ(callTop(s.L), kResults);
}

TEST(LuaChunks, ByteOrderZeroIsReadSwapped) {
  ScriptState s;
  std::string chunk = dumpOf(s.L, kProgram);
  ChunkWalker walk(chunk);
  ASSERT_EQ(walk.pos, chunk.size());
  ASSERT_EQ(walk.out.size(), chunk.size());
  EXPECT_EQ(walk.out[5], '\0');
  ASSERT_EQ(loadString(s.L, chunk), 0);
  std::string native = luaU_listing(topProto(s.L), true);
  lua_pop(s.L, 1);
  ASSERT_EQ(loadString(s.L, walk.out), 0);
  EXPECT_EQ(luaU_listing(topProto(s.L), true), native);
  EXPECT_EQ(callTop(s.L), kResults);
}

TEST(LuaChunks, LoaderErrors) {
  ScriptState s;
  std::string chunk = dumpOf(s.L, kProgram);
  ChunkWalker walk(chunk);
  auto patched = [&](size_t at, char byte) {
    std::string c = chunk;
    c[at] = byte;
    return c;
  };
  EXPECT_EQ(loadError(s.L, patched(walk.constantTypes[0], 5)), "bad constant type (5) in t");
  EXPECT_EQ(loadError(s.L, patched(walk.constantTypes[0], 5), "@dir/file.lua"), "bad constant type (5) in dir/file.lua");
  EXPECT_EQ(loadError(s.L, patched(walk.constantTypes[0], 5), "\x1bLua"), "bad constant type (5) in binary string");
  EXPECT_EQ(loadError(s.L, patched(1, 'X')), "bad signature in t");
  EXPECT_EQ(loadError(s.L, patched(4, 0x51)), "t too new: read version 5.1; expected at most 5.0");
  EXPECT_EQ(loadError(s.L, patched(4, 0x40)), "t too old: read version 4.0; expected at least 5.0");
  EXPECT_EQ(loadError(s.L, patched(6, 8)), "virtual machine mismatch in t: size of int is 4 but read 8");
  EXPECT_EQ(loadError(s.L, patched(8, 2)), "virtual machine mismatch in t: size of Instruction is 4 but read 2");
  EXPECT_EQ(loadError(s.L, patched(11, 8)), "virtual machine mismatch in t: size of B is 9 but read 8");
  EXPECT_EQ(loadError(s.L, patched(13, 4)), "virtual machine mismatch in t: size of number is 8 but read 4");
  EXPECT_EQ(loadError(s.L, patched(20, 0x40)), "unknown number format in t");
  // Cut anywhere, the chunk ends too early.
  for (size_t n = 1; n < chunk.size(); n++)
    ASSERT_EQ(loadError(s.L, chunk.substr(0, n)), "unexpected end of file in t") << n;
  // Counts are believed only as far as the data goes.
  std::string huge = chunk;
  std::memcpy(&huge[walk.lineCounts[0]], "\xff\xff\xff\x7f", 4);
  EXPECT_EQ(loadError(s.L, huge), "unexpected end of file in t");
  std::memcpy(&huge[walk.lineCounts[0]], "\xff\xff\xff\xff", 4);
  EXPECT_EQ(loadError(s.L, huge), "bad code in t");
  EXPECT_EQ(loadError(s.L, chunk), "loaded");
}

// Any corrupted byte gives a loaded function or a load error: never a crash or a huge allocation.
TEST(LuaChunks, CorruptChunksFailCleanly) {
  ScriptState s;
  std::string chunk = dumpOf(s.L, kProgram);
  int loaded = 0, failed = 0;
  for (size_t at = 0; at < chunk.size(); at++) {
    const char values[] = {'\x00', '\x7f', '\xff', static_cast<char>(chunk[at] ^ 0x10)};
    for (char value : values) {
      std::string c = chunk;
      c[at] = value;
      int status = loadString(s.L, c);
      if (status == 0) {
        loaded++;
      } else {
        failed++;
        ASSERT_TRUE(lua_isstring(s.L, -1));
      }
      lua_settop(s.L, 0);
    }
  }
  EXPECT_GT(loaded, 0);
  EXPECT_GT(failed, 0);
}

// The code checker refuses instructions whose operands leave their bounds.
TEST(LuaChunks, CodeChecker) {
  ScriptState s;
  std::string chunk = dumpOf(s.L, "local a, b = 1, 2\nlocal c = a + b\nif c then c = nil end\nreturn c, f(g())");
  ChunkWalker walk(chunk);
  size_t first = walk.code[0];
  ASSERT_EQ(loadString(s.L, chunk), 0);
  const Proto* f = topProto(s.L);
  std::vector<Instruction> code(f->code, f->code + f->sizecode);
  lua_pop(s.L, 1);
  auto withInstruction = [&](size_t pc, Instruction i) {
    std::string c = chunk;
    std::memcpy(&c[first + 4 * pc], &i, 4);
    return loadError(s.L, c);
  };
  auto find = [&](OpCode op) {
    for (size_t pc = 0; pc < code.size(); pc++)
      if (GET_OPCODE(code[pc]) == op) return pc;
    ADD_FAILURE() << luaP_opnames[op];
    return size_t{0};
  };
  size_t loadk = find(OP_LOADK), add = find(OP_ADD), jmp = find(OP_JMP), test = find(OP_TEST);
  size_t opencall = find(OP_CALL) + 1;  // f(g()): takes the results g left open
  auto jumpTo = [&](size_t to) { return CREATE_ABx(OP_JMP, 0, static_cast<int>(to) - static_cast<int>(jmp) - 1 + MAXARG_sBx); };
  const struct {
    size_t pc;
    Instruction i;
  } bad[] = {
      {loadk, CREATE_ABx(OP_LOADK, 0, 99)},                          // constant out of range
      {loadk, CREATE_ABx(OP_LOADK, 200, 0)},                         // register out of the frame
      {add, CREATE_ABC(OP_ADD, 0, RKASK(40), 1)},                    // RK constant out of range
      {jmp, CREATE_ABx(OP_JMP, 0, MAXARG_sBx + 100)},                // jump past the end
      {jmp, CREATE_ABx(OP_JMP, 0, 0)},                               // jump before the start
      {test + 1, CREATE_ABC(OP_MOVE, 0, 1, 0)},                      // a test not followed by a jump
      {add, CREATE_ABC(OP_GETUPVAL, 0, 0, 0)},                       // no upvalues here
      {add, CREATE_ABx(OP_CLOSURE, 0, 0)},                           // no nested function
      {add, CREATE_ABC(OP_NEWTABLE, 0, 0, 40)},                      // absurd presize
      {add, static_cast<Instruction>(NUM_OPCODES)},                  // no such opcode
      {code.size() - 1, CREATE_ABC(OP_MOVE, 0, 1, 0)},              // no final return
      {add, CREATE_ABC(OP_CALL, 0, 0, 1)},                           // arguments up to a top no call left
      {add, CREATE_ABC(OP_CALL, 0, 1, 0)},                           // results left open for nobody
      {jmp, jumpTo(opencall)},                                       // a jump past the open call
  };
  for (const auto& b : bad) EXPECT_EQ(withInstruction(b.pc, b.i), "bad code in t") << b.pc;
  EXPECT_EQ(withInstruction(add, CREATE_ABC(OP_SUB, 2, 0, 1)), "loaded");
  EXPECT_EQ(withInstruction(jmp, jumpTo(opencall - 1)), "loaded");
}

// A LOADBOOL that skips the next instruction must land on one that runs on its own: not on the
// upvalue description of a CLOSURE nor on an instruction that takes an open call's results.
TEST(LuaChunks, CodeCheckerLoadboolSkipTargets) {
  ScriptState s;
  Asm inner(s.L);
  inner.nups = 1;
  inner.abc(OP_RETURN, 0, 1);
  Proto* withUpvalue = inner.build();
  const struct {
    bool skip;
    std::vector<Instruction> after;  // the instructions after LOADBOOL 0 1 skip
    bool valid;
  } cases[] = {
      {false, {CREATE_ABx(OP_CLOSURE, 1, 0), CREATE_ABC(OP_MOVE, 0, 0, 0), CREATE_ABC(OP_RETURN, 0, 1, 0)}, true},
      {true, {CREATE_ABx(OP_CLOSURE, 1, 0), CREATE_ABC(OP_MOVE, 0, 0, 0), CREATE_ABC(OP_RETURN, 0, 1, 0)}, false},
      {true, {CREATE_ABC(OP_LOADNIL, 1, 1, 0), CREATE_ABC(OP_RETURN, 0, 1, 0)}, true},
      {true, {CREATE_ABC(OP_CALL, 1, 1, 0), CREATE_ABC(OP_RETURN, 1, 0, 0)}, false},
      {false, {CREATE_ABC(OP_CALL, 1, 1, 0), CREATE_ABC(OP_RETURN, 1, 0, 0)}, true},
  };
  for (const auto& c : cases) {
    Asm a(s.L);
    a.protos.push_back(withUpvalue);
    a.abc(OP_LOADBOOL, 0, 1, c.skip ? 1 : 0);
    a.code.insert(a.code.end(), c.after.begin(), c.after.end());
    EXPECT_EQ(luaU_checkcode(a.build()), c.valid) << luaU_listing(a.build(), false);
  }
}

// A function dumped with upvalues loads with fresh nil ones.
TEST(LuaChunks, UpvaluesOfADumpedClosureStartNil) {
  ScriptState s;
  ASSERT_EQ(loadString(s.L, "local a = 5 return function() local r = a a = 1 return r, a end"), 0);
  ASSERT_EQ(lua_pcall(s.L, 0, 1, 0), 0);
  std::string chunk;
  ASSERT_EQ(lua_dump(s.L, appendChunk, &chunk), 1);
  ASSERT_EQ(loadString(s.L, chunk), 0);
  EXPECT_EQ(topProto(s.L)->nups, 1);
  EXPECT_EQ(callTop(s.L), "nil 1");
}

TEST(LuaChunks, DumpNeedsALuaFunction) {
  ScriptState s;
  lua_pushcfunction(s.L, testNext);
  std::string out;
  EXPECT_EQ(lua_dump(s.L, appendChunk, &out), 0);
  lua_pushnumber(s.L, 1);
  EXPECT_EQ(lua_dump(s.L, appendChunk, &out), 0);
  EXPECT_TRUE(out.empty());
}

}  // namespace
