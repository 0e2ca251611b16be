// Binary chunk reader and the code checker. Every count and length comes from outside input:
// vectors grow only as their elements actually arrive, so a short chunk claiming huge sizes
// fails with "unexpected end of file" instead of a huge allocation.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfopcodes.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lfundump.h"

namespace {

// Nesting of function records accepted.
constexpr int kMaxNesting = 200;
// Largest table a NEWTABLE may presize, per part.
constexpr int kMaxPresize = 1 << 24;

// State shared by the readers of one chunk. header() sets swap before the first multi-byte value
// is read, depth counts the function records now open, and name is the form of the chunk name that
// error messages show.
struct LoadState {
  lua_State* L;
  ZIO* z;
  bool swap;
  const char* name;
  int depth;
};

[[noreturn]] void badcode(LoadState* S) { luaG_runerror(S->L, "bad code in %s", S->name); }

// All input passes through here. A short read raises an error, so callers never go on with a
// partly filled buffer.
void block(LoadState* S, void* b, size_t n) {
  if (luaZ_read(S->z, b, n) != 0) luaG_runerror(S->L, "unexpected end of file in %s", S->name);
}

// A multi-byte value in the writer's byte order.
void scalar(LoadState* S, void* b, size_t n) {
  block(S, b, n);
  if (S->swap) std::reverse(static_cast<unsigned char*>(b), static_cast<unsigned char*>(b) + n);
}

int byte(LoadState* S) {
  unsigned char c;
  block(S, &c, 1);
  return c;
}

// A multi-byte value of type T.
template <class T>
T scalarof(LoadState* S) {
  T x;
  scalar(S, &x, sizeof x);
  return x;
}

int int32(LoadState* S) { return scalarof<int32_t>(S); }

// Rejecting negative counts here keeps the size_t casts in vector() from turning -1 into a huge
// size.
int count(LoadState* S) {
  int n = int32(S);
  if (n < 0) badcode(S);
  return n;
}

// Reads n elements with read(), growing the result as they arrive, into a vector of the
// interpreter's memory.
template <class T, class F>
T* vector(LoadState* S, int n, F read) {
  std::vector<T> items;
  items.reserve(static_cast<size_t>(std::min(n, 1024)));
  for (int i = 0; i < n; i++) items.push_back(read());
  // Allocated only after all n reads have succeeded, so a failing read() leaves no half-filled
  // array behind.
  T* v = luaM_newvector<T>(S->L, static_cast<size_t>(n));
  std::copy(items.begin(), items.end(), v);
  return v;
}

// The stored size includes one final byte that is dropped: size 4 gives a string of 3 bytes. Size
// 0 means no string and returns nullptr, which differs from size 1, the empty string.
LString* string(LoadState* S) {
  uint32_t size = scalarof<uint32_t>(S);
  if (size == 0) return nullptr;
  std::string text;
  char buf[4096];
  for (uint32_t left = size; left > 0;) {
    size_t n = std::min<size_t>(left, sizeof buf);
    block(S, buf, n);
    text.append(buf, n);
    left -= static_cast<uint32_t>(n);
  }
  return luaS_newlstr(S->L, text.data(), size - 1);
}

// The count is in 16-bit units and includes a final unit that is dropped. Units are read one at a
// time so that each is byte-swapped on its own. Unlike string(), a count of 0 gives an empty
// string, not nullptr.
LString* wstring(LoadState* S) {
  uint32_t count = scalarof<uint32_t>(S);
  if (count == 0) return luaS_newlwstr(S->L, u"", 0);
  std::u16string units;
  for (uint32_t i = 0; i < count; i++) {
    units.push_back(static_cast<char16_t>(scalarof<uint16_t>(S)));
  }
  return luaS_newlwstr(S->L, units.data(), count - 1);
}

// Reads one function record, field by field in the order of the format, and recurses for the
// nested functions. Depth rises on entry and falls only on success, because an error abandons the
// whole load.
Proto* function(LoadState* S, LString* parentsource) {
  if (++S->depth > kMaxNesting) badcode(S);
  lua_State* L = S->L;
  Proto* f = luaF_newproto(L);
  f->source = string(S);
  // A nested function without a source name takes its parent's. The main function has no parent,
  // so its source can stay nullptr.
  if (f->source == nullptr) f->source = parentsource;
  f->lineDefined = int32(S);
  f->nups = static_cast<lu_byte>(byte(S));
  f->numparams = static_cast<lu_byte>(byte(S));
  f->is_vararg = static_cast<lu_byte>(byte(S));
  f->maxstacksize = static_cast<lu_byte>(byte(S));

  int n = count(S);
  f->lineinfo = vector<int>(S, n, [&] { return int32(S); });
  f->sizelineinfo = n;

  n = count(S);
  f->locvars = vector<LocVar>(S, n, [&] {
    LocVar v;
    v.varname = string(S);
    v.startpc = int32(S);
    v.endpc = int32(S);
    return v;
  });
  f->sizelocvars = n;

  n = count(S);
  // Upvalue names may be missing altogether, but a nonzero count must match nups.
  if (n != 0 && n != f->nups) luaG_runerror(L, "bad nupvalues in %s: read %d; expected %d", S->name, n, f->nups);
  f->upvalues = vector<LString*>(S, n, [&] { return string(S); });
  f->sizeupvalues = n;

  n = count(S);
  f->k = vector<TValue>(S, n, [&] {
    TValue o;
    int t = byte(S);
    switch (t) {
      case LUA_TNIL:
        setnilvalue(&o);
        break;
      case LUA_TNUMBER:
        setnvalue(&o, scalarof<lua_Number>(S));
        break;
      case LUA_TSTRING: {
        LString* s = string(S);
        // A string constant needs an object behind its tag, so the nullptr for size 0 becomes an
        // empty string.
        setgcvalue(&o, s ? s : luaS_newlstr(L, "", 0));
        break;
      }
      case LUA_TWSTRING:
        setgcvalue(&o, wstring(S));
        break;
      default:
        luaG_runerror(L, "bad constant type (%d) in %s", t, S->name);
    }
    return o;
  });
  f->sizek = n;

  n = count(S);
  f->p = vector<Proto*>(S, n, [&] { return function(S, f->source); });
  f->sizep = n;

  n = count(S);
  f->code = vector<Instruction>(S, n, [&] { return scalarof<Instruction>(S); });
  f->sizecode = n;
  S->depth--;
  return f;
}

void header(LoadState* S) {
  char sig[4];
  block(S, sig, sizeof sig);
  if (std::memcmp(sig, "\x1bLua", 4) != 0) luaG_runerror(S->L, "bad signature in %s", S->name);
  int version = byte(S);
  // The major version is in the high four bits and the minor in the low four, so 0x50 is 5.0 and
  // 0x51 is refused as 5.1.
  if (version > 0x50)
    luaG_runerror(S->L, "%s too new: read version %d.%d; expected at most %d.%d", S->name, version >> 4, version & 15, 5, 0);
  if (version < 0x50)
    luaG_runerror(S->L, "%s too old: read version %d.%d; expected at least %d.%d", S->name, version >> 4, version & 15, 5, 0);
  const uint16_t one = 1;
  unsigned char native;
  std::memcpy(&native, &one, 1);
  // The chunk stores the first byte of a 16-bit 1 as its writer saw it: 1 for little-endian, 0 for
  // big-endian. This has to be settled before the first scalar read below.
  S->swap = byte(S) != native;
  struct Size {
    const char* what;
    int expected;
  };
  const Size sizes[] = {{"int", 4}, {"size_t", 4}, {"Instruction", 4}, {"OP", SIZE_OP},
                        {"A", SIZE_A}, {"B", SIZE_B}, {"C", SIZE_C}, {"number", 8}};
  for (const Size& s : sizes) {
    int read = byte(S);
    if (read != s.expected)
      luaG_runerror(S->L, "virtual machine mismatch in %s: size of %s is %d but read %d", S->name, s.what, s.expected, read);
  }
  lua_Number x = scalarof<lua_Number>(S);
  // Only the whole part of the test number has to match, and the negated form also rejects NaN.
  if (!(x >= 31415926 && x < 31415927)) luaG_runerror(S->L, "unknown number format in %s", S->name);
}

// ---------------------------------------------------------------------------------------------
// Code checker.

bool checkfunction(const Proto* f);

bool checkcode(const Proto* f) {
  const int n = f->sizecode;
  const int stack = f->maxstacksize;
  auto isreg = [&](int r) { return r >= 0 && r < stack; };
  auto isrk = [&](int x) { return ISK(x) ? INDEXK(x) < f->sizek : isreg(x); };
  // Instructions that only describe a CLOSURE's upvalues are never executed on their own.
  std::vector<bool> pseudo(static_cast<size_t>(n), false);
  // Marked in a pass of its own because a jump may go forward to code the main loop has not
  // reached. A CLOSURE with a bad index is skipped here and rejected there.
  for (int pc = 0; pc < n; pc++) {
    Instruction i = f->code[pc];
    if (GET_OPCODE(i) != OP_CLOSURE || GETARG_Bx(i) >= f->sizep) continue;
    for (int j = 1; j <= f->p[GETARG_Bx(i)]->nups && pc + j < n; j++) pseudo[static_cast<size_t>(pc + j)] = true;
  }
  auto takestop = [&](int pc) {
    Instruction i = f->code[pc];
    OpCode o = GET_OPCODE(i);
    return o == OP_SETLISTO || ((o == OP_CALL || o == OP_TAILCALL || o == OP_RETURN) && GETARG_B(i) == 0);
  };
  // A jump lands inside the code, on an instruction that needs no predecessor.
  auto target = [&](int pc, int sbx) {
    // Offsets count from the next instruction: at pc 10 an sbx of -3 lands on 8.
    int t = pc + 1 + sbx;
    return t >= 0 && t < n && !pseudo[static_cast<size_t>(t)] && !takestop(t);
  };
  // Calls leaving their results open (C = 0) and the instructions that take everything up to
  // the top (B = 0, SETLISTO) come in pairs.
  auto isopencall = [&](int pc) {
    OpCode o = GET_OPCODE(f->code[pc]);
    return (o == OP_CALL || o == OP_TAILCALL) && GETARG_C(f->code[pc]) == 0;
  };
  // With a RETURN at the end, straight-line execution cannot run past the code.
  if (n == 0 || GET_OPCODE(f->code[n - 1]) != OP_RETURN) return false;
  for (int pc = 0; pc < n; pc++) {
    if (takestop(pc) && (pc == 0 || !isopencall(pc - 1))) return false;
    if (isopencall(pc) && (pc + 1 >= n || !takestop(pc + 1))) return false;
    Instruction i = f->code[pc];
    if (GET_OPCODE(i) >= NUM_OPCODES) return false;
    OpCode op = GET_OPCODE(i);
    int a = GETARG_A(i), b = GETARG_B(i), c = GETARG_C(i), bx = GETARG_Bx(i);
    // Operands as the mode byte describes them.
    bool areg = op != OP_JMP && op != OP_EQ && op != OP_LT && op != OP_LE && op != OP_CLOSE;
    // In the excluded opcodes A is not a plain register: the comparisons and CLOSE check it below
    // by their own limits.
    if (areg && !isreg(a)) return false;
    if (testOpMode(op, OpModeBreg) && !isreg(b)) return false;
    if (testOpMode(op, OpModeBrk) && !isrk(b)) return false;
    if (testOpMode(op, OpModeCrk) && !isrk(c)) return false;
    if (testOpMode(op, OpModeK) && bx >= f->sizek) return false;
    if (testOpMode(op, OpModeT) && (pc + 1 >= n || GET_OPCODE(f->code[pc + 1]) != OP_JMP)) return false;
    switch (op) {
      case OP_LOADBOOL:
        // A nonzero C skips the next instruction, so the landing point is pc + 2.
        if (c && !target(pc, 1)) return false;
        break;
      case OP_LOADNIL:
        if (b < a || !isreg(b)) return false;
        break;
      case OP_GETUPVAL:
      case OP_SETUPVAL:
        if (b >= f->nups) return false;
        break;
      case OP_NEWTABLE:
        // The exponent, b >> 3, is tested before luaO_fb2int shifts by it. At the limit, 7 << 21
        // is 14,680,064, still below kMaxPresize.
        if ((b >> 3) > 21 || luaO_fb2int(b) > kMaxPresize || c > 25) return false;
        break;
      case OP_SELF:
        if (!isreg(a + 1)) return false;
        break;
      case OP_CONCAT:
        if (b >= c || !isreg(c)) return false;
        break;
      case OP_EQ:
      case OP_LT:
      case OP_LE:
        if (a > 1) return false;
        break;
      case OP_JMP:
      case OP_TFORPREP:
        if (!target(pc, GETARG_sBx(i))) return false;
        if (op == OP_TFORPREP && !isreg(a + 1)) return false;
        break;
      case OP_FORLOOP:
        if (!target(pc, GETARG_sBx(i)) || !isreg(a + 2)) return false;
        break;
      case OP_TFORLOOP:
        // The loop's results go to the registers from a + 2 up to a + 2 + c.
        if (!isreg(a + 2 + c)) return false;
        break;
      case OP_CALL:
      case OP_TAILCALL:
        // B counts the function and its arguments, and C is the number of results plus one. With a
        // = 3, b = 3 and c = 3 the call reads registers 3 to 5 and writes 3 and 4, so the stack
        // must have at least 6.
        if (b > 0 && !isreg(a + b - 1)) return false;
        if (c > 0 && a + c - 2 >= stack) return false;
        break;
      case OP_RETURN:
        // B is the number of values plus one, so the last one is in a + b - 2 and the sum may
        // equal the stack size: a = 3 and b = 3 fit a stack of 5.
        if (b > 0 && a + b - 1 > stack) return false;
        break;
      case OP_SETLIST:
        // The values sit in a + 1 and up, bx % LFIELDS_PER_FLUSH + 1 of them: bx = 4 means five,
        // ending at a + 5.
        if (!isreg(a + bx % LFIELDS_PER_FLUSH + 1)) return false;
        break;
      case OP_CLOSE:
        if (a > stack) return false;
        break;
      case OP_CLOSURE: {
        if (bx >= f->sizep) return false;
        int nup = f->p[bx]->nups;
        // Leaves room for the nup descriptors and at least one real instruction after them.
        if (pc + nup >= n - 1) return false;
        for (int j = 1; j <= nup; j++) {
          Instruction u = f->code[pc + j];
          if (GET_OPCODE(u) == OP_MOVE) {
            if (!isreg(GETARG_B(u))) return false;
          } else if (GET_OPCODE(u) == OP_GETUPVAL) {
            if (GETARG_B(u) >= f->nups) return false;
          } else {
            return false;
          }
        }
        // The descriptors were checked just above as captures of this function's registers or
        // upvalues, so the main loop steps over them.
        pc += nup;
        break;
      }
      default:
        break;
    }
  }
  return true;
}

bool checkfunction(const Proto* f) {
  // Parameters, plus one slot when is_vararg is 1, must fit in the frame: two parameters and a
  // vararg need at least 3 registers.
  if (f->maxstacksize > MAXSTACK || f->numparams + f->is_vararg > f->maxstacksize) return false;
  // Line information is either left out or has one entry for each instruction.
  if (f->sizelineinfo != 0 && f->sizelineinfo != f->sizecode) return false;
  if (!checkcode(f)) return false;
  for (int i = 0; i < f->sizep; i++) {
    if (!checkfunction(f->p[i])) return false;
  }
  return true;
}

}  // namespace

bool luaU_checkcode(const Proto* f) { return checkfunction(f); }

Proto* luaU_undump(lua_State* L, ZIO* z, const char* chunkname) {
  LoadState S{L, z, false, chunkname, 0};
  if (*chunkname == '@' || *chunkname == '=')
    S.name = chunkname + 1;
  else if (*chunkname == '\x1b')
    S.name = "binary string";
  header(&S);
  Proto* f = function(&S, nullptr);
  // The check runs once the whole tree of functions is loaded, as checkcode looks into nested
  // functions for their nups. A function that fails it is never returned.
  if (!luaU_checkcode(f)) badcode(&S);
  return f;
}
