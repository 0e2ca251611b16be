// Code generator: expression descriptors, per-function compile state and instruction emission.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "core/script/lua/lflex.h"
#include "core/script/lua/lfopcodes.h"

// End of a jump list.
#define NO_JUMP (-1)

// Limits of one function.
#define MAXVARS 200
#define MAXUPVALUES 32
#define MAXPARAMS 100
#define MAXPARSERLEVEL 200
// Largest presize a constructor hint may ask for.
#define MAXTABLEHINT (1 << 24)

enum expkind {
  VVOID,       // no value (empty list)
  VNIL,
  VTRUE,
  VFALSE,
  VK,          // info = constant index
  VLOCAL,      // info = register of the local
  VUPVAL,      // info = upvalue index
  VGLOBAL,     // info = constant index of the name
  VINDEXED,    // info = table register, aux = key (RK)
  VJMP,        // info = pc of the jump after a comparison
  VRELOCABLE,  // info = pc of an instruction whose A is still free
  VNONRELOC,   // info = register holding the value
  VCALL        // info = pc of an open call
};

struct expdesc {
  expkind k;
  int info, aux;
  int t;  // jumps taken when the expression is true
  int f;  // jumps taken when it is false

  void init(expkind kind, int i) {
    k = kind;
    info = i;
    aux = 0;
    t = f = NO_JUMP;
  }
};

struct upvaldesc {
  expkind k;  // VLOCAL (register of the enclosing function) or VUPVAL (its upvalue)
  int info;
};

// A lexical block. Loop statements make an outer block for their own locals and a loop block
// for the body; break and continue collect their jumps in the loop block.
struct BlockCnt {
  BlockCnt* previous;
  int breaklist;     // jumps to the loop exit
  int continuelist;  // jumps to the end of the loop body
  int nactvar;       // active locals outside this block
  bool upval;        // a local of this block is captured by a closure
  bool innerupval;   // a local of this block or of a nested one is captured
  bool isloop;
};

struct FuncState {
  Proto* f;
  FuncState* prev;
  LexState* ls;
  lua_State* L;
  BlockCnt* bl;
  int pc;         // next instruction
  int lasttarget; // pc of the last jump target
  int jpc;        // jumps to the next instruction
  int freereg;    // first free register
  int nk, np;     // constants, nested prototypes
  int nlocvars;   // entries of f->locvars
  int nactvar;    // active locals
  int nilk;       // constant index of nil, -1 when none
  upvaldesc upvalues[MAXUPVALUES];
  int actvar[MAXVARS];  // locvars index of each active local
  std::unordered_map<uint64_t, int> numk;
  std::unordered_map<LString*, int> strk;
};

// Emission.
int luaK_code(FuncState* fs, Instruction i, int line);
int luaK_codeABC(FuncState* fs, OpCode o, int a, int b, int c);
int luaK_codeABx(FuncState* fs, OpCode o, int a, int bx);
void luaK_fixline(FuncState* fs, int line);
void luaK_nil(FuncState* fs, int from, int n);
void luaK_reserveregs(FuncState* fs, int n);
void luaK_checkstack(FuncState* fs, int n);

// Constants.
int luaK_stringK(FuncState* fs, LString* s);  // narrow or wide
int luaK_numberK(FuncState* fs, lua_Number r);

// Expressions.
void luaK_dischargevars(FuncState* fs, expdesc* e);
int luaK_exp2anyreg(FuncState* fs, expdesc* e);
void luaK_exp2nextreg(FuncState* fs, expdesc* e);
void luaK_exp2val(FuncState* fs, expdesc* e);
int luaK_exp2RK(FuncState* fs, expdesc* e);
void luaK_self(FuncState* fs, expdesc* e, expdesc* key);
void luaK_indexed(FuncState* fs, expdesc* t, expdesc* k);
void luaK_goiftrue(FuncState* fs, expdesc* e);
void luaK_storevar(FuncState* fs, expdesc* var, expdesc* e);
void luaK_setcallreturns(FuncState* fs, expdesc* e, int nresults);
void luaK_freeexp(FuncState* fs, expdesc* e);

// Jumps.
int luaK_jump(FuncState* fs);
void luaK_patchlist(FuncState* fs, int list, int target);
void luaK_patchtohere(FuncState* fs, int list);
void luaK_concat(FuncState* fs, int* l1, int l2);
int luaK_getlabel(FuncState* fs);
// Points the jump-format instruction at pc (JMP, FORLOOP, TFORPREP) to dest.
void luaK_fixjump(FuncState* fs, int pc, int dest);

// Operators.
enum BinOpr {
  OPR_ADD, OPR_SUB, OPR_MULT, OPR_DIV, OPR_BAND, OPR_BOR, OPR_SHL, OPR_SHR, OPR_POW,
  OPR_CONCAT,
  OPR_NE, OPR_EQ, OPR_LT, OPR_LE, OPR_GT, OPR_GE,
  OPR_AND, OPR_OR,
  OPR_NOBINOPR
};
enum UnOpr { OPR_MINUS, OPR_NOT, OPR_NOUNOPR };

void luaK_prefix(FuncState* fs, UnOpr op, expdesc* e);
void luaK_infix(FuncState* fs, BinOpr op, expdesc* v);
void luaK_posfix(FuncState* fs, BinOpr op, expdesc* v1, expdesc* v2);

inline Instruction& getcode(FuncState* fs, const expdesc* e) { return fs->f->code[e->info]; }
inline void luaK_setmultret(FuncState* fs, expdesc* e) { luaK_setcallreturns(fs, e, LUA_MULTRET); }
