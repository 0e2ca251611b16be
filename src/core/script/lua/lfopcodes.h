// Instruction encoding of the virtual machine.
//
// An instruction is 32 bits: opcode in bits 0-5, C in bits 6-14, B in bits 15-23, A in bits
// 24-31; Bx (unsigned) is bits 6-23 and sBx = Bx - MAXARG_sBx. An RK operand (B or C) at or above
// MAXSTACK names constant (operand - MAXSTACK), below it a register.
#pragma once

#include "core/script/lua/lfobject.h"

enum OpMode { iABC, iABx, iAsBx };

#define SIZE_OP 6
#define SIZE_C 9
#define SIZE_B 9
#define SIZE_A 8
#define SIZE_Bx (SIZE_C + SIZE_B)

#define POS_OP 0
#define POS_C (POS_OP + SIZE_OP)
#define POS_B (POS_C + SIZE_C)
#define POS_A (POS_B + SIZE_B)
#define POS_Bx POS_C

#define MAXARG_A ((1 << SIZE_A) - 1)
#define MAXARG_B ((1 << SIZE_B) - 1)
#define MAXARG_C ((1 << SIZE_C) - 1)
#define MAXARG_Bx ((1 << SIZE_Bx) - 1)
#define MAXARG_sBx (MAXARG_Bx >> 1)  // 131071

// Registers of a function; RK operands from here on name constants.
#define MAXSTACK 250
#define NO_REG MAXARG_A

// Number of list items a SETLIST/SETLISTO stores at once.
#define LFIELDS_PER_FLUSH 32

namespace lfop_detail {
constexpr Instruction mask1(int n, int p) { return ((~(~Instruction{0} << n)) << p); }
}  // namespace lfop_detail

enum OpCode {
  OP_MOVE,       // A B      R(A) := R(B)
  OP_LOADK,      // A Bx     R(A) := Kst(Bx)
  OP_LOADBOOL,   // A B C    R(A) := (Bool)B; if (C) pc++
  OP_LOADNIL,    // A B      R(A) := ... := R(B) := nil
  OP_GETUPVAL,   // A B      R(A) := UpValue[B]
  OP_GETGLOBAL,  // A Bx     R(A) := Gbl[Kst(Bx)]
  OP_GETTABLE,   // A B C    R(A) := R(B)[RK(C)]
  OP_SETGLOBAL,  // A Bx     Gbl[Kst(Bx)] := R(A)
  OP_SETUPVAL,   // A B      UpValue[B] := R(A)
  OP_SETTABLE,   // A B C    R(A)[RK(B)] := RK(C)
  OP_NEWTABLE,   // A B C    R(A) := {} (array size fb2int(B), hash size C ? 2^(C-1) : 0)
  OP_SELF,       // A B C    R(A+1) := R(B); R(A) := R(B)[RK(C)]
  OP_ADD,        // A B C    R(A) := RK(B) + RK(C)
  OP_SUB,        // A B C    R(A) := RK(B) - RK(C)
  OP_MUL,        // A B C    R(A) := RK(B) * RK(C)
  OP_DIV,        // A B C    R(A) := RK(B) / RK(C)
  OP_BAND,       // A B C    R(A) := RK(B) & RK(C)
  OP_BOR,        // A B C    R(A) := RK(B) | RK(C)
  OP_SHL,        // A B C    R(A) := RK(B) << RK(C)
  OP_SHR,        // A B C    R(A) := RK(B) >> RK(C)
  OP_POW,        // A B C    R(A) := RK(B) ^ RK(C)  (exclusive-or on two numbers)
  OP_UNM,        // A B      R(A) := -R(B)
  OP_NOT,        // A B      R(A) := not R(B)
  OP_CONCAT,     // A B C    R(A) := R(B).. ... ..R(C)
  OP_JMP,        // sBx      pc += sBx
  OP_EQ,         // A B C    if ((RK(B) == RK(C)) ~= A) then pc++
  OP_LT,         // A B C    if ((RK(B) <  RK(C)) ~= A) then pc++
  OP_LE,         // A B C    if ((RK(B) <= RK(C)) ~= A) then pc++
  OP_TEST,       // A B C    if (R(B) <=> C) then R(A) := R(B) else pc++
  OP_CALL,       // A B C    R(A), ... ,R(A+C-2) := R(A)(R(A+1), ... ,R(A+B-1))
  OP_TAILCALL,   // A B C    return R(A)(R(A+1), ... ,R(A+B-1))
  OP_RETURN,     // A B      return R(A), ... ,R(A+B-2)
  OP_FORLOOP,    // A sBx    R(A) += R(A+2); if R(A) <?= R(A+1) then pc += sBx
  OP_TFORLOOP,   // A C      R(A+2), ... ,R(A+2+C) := R(A)(R(A+1), R(A+2)); if R(A+2) == nil then pc++
  OP_TFORPREP,   // A sBx    if type(R(A)) == table then R(A+1) := R(A), R(A) := next; pc += sBx
  OP_SETLIST,    // A Bx     R(A)[Bx-Bx%FPF+i] := R(A+i), 1 <= i <= Bx%FPF+1
  OP_SETLISTO,   // A Bx     same, up to the top
  OP_CLOSE,      // A        close all variables in the stack up to (>=) R(A)
  OP_CLOSURE     // A Bx     R(A) := closure(KPROTO[Bx], R(A), ... ,R(A+n))
};

#define NUM_OPCODES (static_cast<int>(OP_CLOSURE) + 1)
static_assert(NUM_OPCODES == 39 && OP_BAND == 16 && OP_POW == 20 && OP_CLOSURE == 38);

inline OpCode GET_OPCODE(Instruction i) { return static_cast<OpCode>((i >> POS_OP) & lfop_detail::mask1(SIZE_OP, 0)); }
inline int GETARG_A(Instruction i) { return static_cast<int>((i >> POS_A) & lfop_detail::mask1(SIZE_A, 0)); }
inline int GETARG_B(Instruction i) { return static_cast<int>((i >> POS_B) & lfop_detail::mask1(SIZE_B, 0)); }
inline int GETARG_C(Instruction i) { return static_cast<int>((i >> POS_C) & lfop_detail::mask1(SIZE_C, 0)); }
inline int GETARG_Bx(Instruction i) { return static_cast<int>((i >> POS_Bx) & lfop_detail::mask1(SIZE_Bx, 0)); }
inline int GETARG_sBx(Instruction i) { return GETARG_Bx(i) - MAXARG_sBx; }

inline void setfield(Instruction& i, int v, int pos, int size) {
  Instruction m = lfop_detail::mask1(size, pos);
  i = (i & ~m) | ((static_cast<Instruction>(v) << pos) & m);
}
inline void SET_OPCODE(Instruction& i, OpCode o) { setfield(i, o, POS_OP, SIZE_OP); }
inline void SETARG_A(Instruction& i, int v) { setfield(i, v, POS_A, SIZE_A); }
inline void SETARG_B(Instruction& i, int v) { setfield(i, v, POS_B, SIZE_B); }
inline void SETARG_C(Instruction& i, int v) { setfield(i, v, POS_C, SIZE_C); }
inline void SETARG_Bx(Instruction& i, int v) { setfield(i, v, POS_Bx, SIZE_Bx); }
inline void SETARG_sBx(Instruction& i, int v) { SETARG_Bx(i, v + MAXARG_sBx); }

inline Instruction CREATE_ABC(OpCode o, int a, int b, int c) {
  return (static_cast<Instruction>(o) << POS_OP) | (static_cast<Instruction>(a) << POS_A) |
         (static_cast<Instruction>(b) << POS_B) | (static_cast<Instruction>(c) << POS_C);
}
inline Instruction CREATE_ABx(OpCode o, int a, int bx) {
  return (static_cast<Instruction>(o) << POS_OP) | (static_cast<Instruction>(a) << POS_A) |
         (static_cast<Instruction>(bx) << POS_Bx);
}

// RK operands.
inline bool ISK(int x) { return x >= MAXSTACK; }
inline int INDEXK(int x) { return x - MAXSTACK; }
inline int RKASK(int k) { return k + MAXSTACK; }
#define MAXINDEXRK (MAXARG_B - MAXSTACK)  // largest constant index an RK operand can name

// Mode bytes: bits 0-1 the format (OpMode); then the flags below.
enum OpModeMask {
  OpModeBreg = 2,   // B is a register
  OpModeBrk,        // B is a register or constant
  OpModeCrk,        // C is a register or constant
  OpModesetA,       // the instruction sets register A
  OpModeK,          // Bx is a constant index
  OpModeT           // the instruction is a test (the next one is a jump)
};

extern const lu_byte luaP_opmodes[NUM_OPCODES];
extern const char* const luaP_opnames[NUM_OPCODES];

inline OpMode getOpMode(OpCode m) { return static_cast<OpMode>(luaP_opmodes[m] & 3); }
inline bool testOpMode(OpCode m, OpModeMask b) { return (luaP_opmodes[m] & (1 << b)) != 0; }
