// Code generator. Expressions stay symbolic (expdesc) until an instruction needs them in a
// register or as an RK operand. Conditional jumps are chains of JMP instructions linked through
// their offsets; each JMP may follow a test instruction (EQ, LT, LE, TEST) that controls it.
#include "core/script/lua/lfcode.h"

#include <cassert>
#include <climits>
#include <cstring>

#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstate.h"

namespace {

bool hasjumps(const expdesc* e) { return e->t != e->f; }

int getjump(FuncState* fs, int pc) {
  int offset = GETARG_sBx(fs->f->code[pc]);
  return offset == NO_JUMP ? NO_JUMP : pc + 1 + offset;
}

// The instruction that decides a jump: the test before it, or the jump itself.
Instruction* getjumpcontrol(FuncState* fs, int pc) {
  Instruction* pi = &fs->f->code[pc];
  if (pc >= 1 && testOpMode(GET_OPCODE(pi[-1]), OpModeT)) return pi - 1;
  return pi;
}

bool istest(const Instruction* i) { return GET_OPCODE(*i) == OP_TEST; }

// A TEST is made with A = NO_REG: its operand is still the value of the expression when the
// jump is taken with outcome C. Once that no longer holds (after `not'), A becomes B.
bool carriesvalue(const Instruction* i, int cond) {
  return istest(i) && GETARG_A(*i) == NO_REG && GETARG_C(*i) == cond;
}

// True when some jump of the list cannot carry the value of the expression by itself.
bool needvalue(FuncState* fs, int list, int cond) {
  for (; list != NO_JUMP; list = getjump(fs, list)) {
    if (!carriesvalue(getjumpcontrol(fs, list), cond)) return true;
  }
  return false;
}

void removevalues(FuncState* fs, int list) {
  for (; list != NO_JUMP; list = getjump(fs, list)) {
    Instruction* i = getjumpcontrol(fs, list);
    if (istest(i)) SETARG_A(*i, GETARG_B(*i));
  }
}

// Points every jump of the list: TESTs that carry the value with outcome cond put it into reg
// and go to vtarget; the others go to dtarget (and their TESTs assign nothing new).
void patchlistaux(FuncState* fs, int list, int vtarget, int reg, int dtarget, int cond) {
  while (list != NO_JUMP) {
    int next = getjump(fs, list);
    Instruction* i = getjumpcontrol(fs, list);
    if (carriesvalue(i, cond) && reg != NO_REG) {
      SETARG_A(*i, reg);
      luaK_fixjump(fs, list, vtarget);
    } else {
      if (istest(i)) SETARG_A(*i, GETARG_B(*i));
      luaK_fixjump(fs, list, dtarget);
    }
    list = next;
  }
}

// Pure control flow: every jump to target, no TEST assigns.
void patchall(FuncState* fs, int list, int target) {
  while (list != NO_JUMP) {
    int next = getjump(fs, list);
    Instruction* i = getjumpcontrol(fs, list);
    if (istest(i)) SETARG_A(*i, GETARG_B(*i));
    luaK_fixjump(fs, list, target);
    list = next;
  }
}

void dischargejpc(FuncState* fs) {
  patchall(fs, fs->jpc, fs->pc);
  fs->jpc = NO_JUMP;
}

void freereg(FuncState* fs, int reg) {
  if (!ISK(reg) && reg >= fs->nactvar) {
    fs->freereg--;
    assert(reg == fs->freereg);
  }
}

int addk(FuncState* fs, const TValue* v) {
  Proto* f = fs->f;
  luaX_checklimit(fs->ls, fs->nk + 1, MAXARG_Bx + 1, "constants");
  int oldsize = f->sizek;
  f->k = luaM_growvector(fs->L, f->k, fs->nk, f->sizek, MAXARG_Bx + 1, "constants");
  for (int i = oldsize; i < f->sizek; i++) setnilvalue(&f->k[i]);
  f->k[fs->nk] = *v;
  return fs->nk++;
}

int nilK(FuncState* fs) {
  if (fs->nilk < 0) {
    TValue v;
    setnilvalue(&v);
    fs->nilk = addk(fs, &v);
  }
  return fs->nilk;
}

void invertjump(FuncState* fs, expdesc* e) {
  Instruction* pc = getjumpcontrol(fs, e->info);
  SETARG_A(*pc, !GETARG_A(*pc));
}

// Emits TEST (value in a register, target still open) and its jump; jumps when the value's
// truth is cond.
int jumponcond(FuncState* fs, expdesc* e, int cond) {
  if (e->k == VRELOCABLE) {
    Instruction ie = getcode(fs, e);
    if (GET_OPCODE(ie) == OP_NOT) {
      fs->pc--;  // drop the NOT and test its operand the other way
      luaK_codeABC(fs, OP_TEST, NO_REG, GETARG_B(ie), !cond);
      return luaK_jump(fs);
    }
  }
  int reg = luaK_exp2anyreg(fs, e);
  luaK_freeexp(fs, e);
  luaK_codeABC(fs, OP_TEST, NO_REG, reg, cond);
  return luaK_jump(fs);
}

void goiffalse(FuncState* fs, expdesc* e) {
  int pc;
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VNIL:
    case VFALSE:
      pc = NO_JUMP;  // always false: go on with the next operand
      break;
    case VTRUE:
      pc = luaK_jump(fs);  // always true, and the value true is what a jump stands for
      break;
    case VJMP:
      pc = e->info;
      break;
    default:
      pc = jumponcond(fs, e, 1);
      break;
  }
  luaK_concat(fs, &e->t, pc);
  luaK_patchtohere(fs, e->f);
  e->f = NO_JUMP;
}

void discharge2reg(FuncState* fs, expdesc* e, int reg) {
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VNIL:
      luaK_nil(fs, reg, 1);
      break;
    case VFALSE:
    case VTRUE:
      luaK_codeABC(fs, OP_LOADBOOL, reg, e->k == VTRUE, 0);
      break;
    case VK:
      luaK_codeABx(fs, OP_LOADK, reg, e->info);
      break;
    case VRELOCABLE:
      SETARG_A(getcode(fs, e), reg);
      break;
    case VNONRELOC:
      if (reg != e->info) luaK_codeABC(fs, OP_MOVE, reg, e->info, 0);
      break;
    default:
      assert(e->k == VVOID || e->k == VJMP);
      return;  // nothing to do
  }
  e->info = reg;
  e->k = VNONRELOC;
}

void discharge2anyreg(FuncState* fs, expdesc* e) {
  if (e->k != VNONRELOC) {
    luaK_reserveregs(fs, 1);
    discharge2reg(fs, e, fs->freereg - 1);
  }
}

int codelabel(FuncState* fs, int a, int b, int jump) {
  luaK_getlabel(fs);  // these instructions are jump targets
  return luaK_codeABC(fs, OP_LOADBOOL, a, b, jump);
}

void exp2reg(FuncState* fs, expdesc* e, int reg) {
  discharge2reg(fs, e, reg);
  if (e->k == VJMP) luaK_concat(fs, &e->t, e->info);
  if (hasjumps(e)) {
    int pfalse = NO_JUMP, ptrue = NO_JUMP;
    if (needvalue(fs, e->t, 1) || needvalue(fs, e->f, 0)) {
      int fj = e->k == VJMP ? NO_JUMP : luaK_jump(fs);
      pfalse = codelabel(fs, reg, 0, 1);
      ptrue = codelabel(fs, reg, 1, 0);
      luaK_patchtohere(fs, fj);
    }
    int final = luaK_getlabel(fs);
    patchlistaux(fs, e->f, final, reg, pfalse, 0);
    patchlistaux(fs, e->t, final, reg, ptrue, 1);
  }
  e->f = e->t = NO_JUMP;
  e->info = reg;
  e->k = VNONRELOC;
}

void codenot(FuncState* fs, expdesc* e) {
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VNIL:
    case VFALSE:
      e->k = VTRUE;
      break;
    case VK:
    case VTRUE:
      e->k = VFALSE;
      break;
    case VJMP:
      invertjump(fs, e);
      break;
    case VRELOCABLE:
    case VNONRELOC: {
      discharge2anyreg(fs, e);
      luaK_freeexp(fs, e);
      e->info = luaK_codeABC(fs, OP_NOT, 0, e->info, 0);
      e->k = VRELOCABLE;
      break;
    }
    default:
      assert(false);
  }
  std::swap(e->f, e->t);
  removevalues(fs, e->f);
  removevalues(fs, e->t);
}

void codebinop(FuncState* fs, expdesc* res, BinOpr op, int o1, int o2) {
  if (op <= OPR_CONCAT) {
    static const OpCode kOps[] = {OP_ADD, OP_SUB, OP_MUL, OP_DIV, OP_BAND, OP_BOR, OP_SHL, OP_SHR, OP_POW, OP_CONCAT};
    res->info = luaK_codeABC(fs, kOps[op], 0, o1, o2);
    res->k = VRELOCABLE;
    return;
  }
  // Comparisons: a test and its jump, jumping when the comparison holds.
  int cond = 1;
  OpCode opc = OP_EQ;
  switch (op) {
    case OPR_NE: cond = 0; break;
    case OPR_EQ: break;
    case OPR_LT: opc = OP_LT; break;
    case OPR_LE: opc = OP_LE; break;
    case OPR_GT: opc = OP_LT; std::swap(o1, o2); break;
    case OPR_GE: opc = OP_LE; std::swap(o1, o2); break;
    default: assert(false);
  }
  luaK_codeABC(fs, opc, cond, o1, o2);
  res->info = luaK_jump(fs);
  res->k = VJMP;
}

// Frees the registers of two operands, the higher one first.
void freeoperands(FuncState* fs, int o1, int o2) {
  if (o1 > o2) {
    freereg(fs, o1);
    freereg(fs, o2);
  } else {
    freereg(fs, o2);
    freereg(fs, o1);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------

int luaK_code(FuncState* fs, Instruction i, int line) {
  Proto* f = fs->f;
  dischargejpc(fs);
  f->code = luaM_growvector(fs->L, f->code, fs->pc, f->sizecode, INT_MAX, "instructions");
  f->code[fs->pc] = i;
  f->lineinfo = luaM_growvector(fs->L, f->lineinfo, fs->pc, f->sizelineinfo, INT_MAX, "instructions");
  f->lineinfo[fs->pc] = line;
  return fs->pc++;
}

int luaK_codeABC(FuncState* fs, OpCode o, int a, int b, int c) {
  return luaK_code(fs, CREATE_ABC(o, a, b, c), fs->ls->lastline);
}

int luaK_codeABx(FuncState* fs, OpCode o, int a, int bx) {
  return luaK_code(fs, CREATE_ABx(o, a, bx), fs->ls->lastline);
}

void luaK_fixline(FuncState* fs, int line) { fs->f->lineinfo[fs->pc - 1] = line; }

void luaK_nil(FuncState* fs, int from, int n) {
  if (fs->pc > fs->lasttarget && fs->pc > 0) {
    // Extend a LOADNIL just before when the ranges touch.
    Instruction* prev = &fs->f->code[fs->pc - 1];
    if (GET_OPCODE(*prev) == OP_LOADNIL) {
      int pfrom = GETARG_A(*prev), pto = GETARG_B(*prev);
      if (pfrom <= from && from <= pto + 1) {
        if (from + n - 1 > pto) SETARG_B(*prev, from + n - 1);
        return;
      }
    }
  }
  luaK_codeABC(fs, OP_LOADNIL, from, from + n - 1, 0);
}

void luaK_checkstack(FuncState* fs, int n) {
  int newstack = fs->freereg + n;
  if (newstack > fs->f->maxstacksize) {
    if (newstack > MAXSTACK) luaX_syntaxerror(fs->ls, "function or expression too complex");
    fs->f->maxstacksize = static_cast<lu_byte>(newstack);
  }
}

void luaK_reserveregs(FuncState* fs, int n) {
  luaK_checkstack(fs, n);
  fs->freereg += n;
}

int luaK_stringK(FuncState* fs, LString* s) {
  auto it = fs->strk.find(s);
  if (it != fs->strk.end()) return it->second;
  TValue v;
  setgcvalue(&v, s);
  int idx = addk(fs, &v);
  fs->strk.emplace(s, idx);
  return idx;
}

int luaK_numberK(FuncState* fs, lua_Number r) {
  uint64_t bits;
  std::memcpy(&bits, &r, sizeof bits);
  auto it = fs->numk.find(bits);
  if (it != fs->numk.end()) return it->second;
  TValue v;
  setnvalue(&v, r);
  int idx = addk(fs, &v);
  fs->numk.emplace(bits, idx);
  return idx;
}

void luaK_freeexp(FuncState* fs, expdesc* e) {
  if (e->k == VNONRELOC) freereg(fs, e->info);
}

void luaK_setcallreturns(FuncState* fs, expdesc* e, int nresults) {
  if (e->k != VCALL) return;
  SETARG_C(getcode(fs, e), nresults + 1);
  if (nresults == 1) {
    e->k = VNONRELOC;
    e->info = GETARG_A(getcode(fs, e));
  }
}

void luaK_dischargevars(FuncState* fs, expdesc* e) {
  switch (e->k) {
    case VLOCAL:
      e->k = VNONRELOC;
      break;
    case VUPVAL:
      e->info = luaK_codeABC(fs, OP_GETUPVAL, 0, e->info, 0);
      e->k = VRELOCABLE;
      break;
    case VGLOBAL:
      e->info = luaK_codeABx(fs, OP_GETGLOBAL, 0, e->info);
      e->k = VRELOCABLE;
      break;
    case VINDEXED:
      freereg(fs, e->aux);
      freereg(fs, e->info);
      e->info = luaK_codeABC(fs, OP_GETTABLE, 0, e->info, e->aux);
      e->k = VRELOCABLE;
      break;
    case VCALL:
      luaK_setcallreturns(fs, e, 1);
      break;
    default:
      break;
  }
}

void luaK_exp2nextreg(FuncState* fs, expdesc* e) {
  luaK_dischargevars(fs, e);
  luaK_freeexp(fs, e);
  luaK_reserveregs(fs, 1);
  exp2reg(fs, e, fs->freereg - 1);
}

int luaK_exp2anyreg(FuncState* fs, expdesc* e) {
  luaK_dischargevars(fs, e);
  if (e->k == VNONRELOC) {
    if (!hasjumps(e)) return e->info;
    if (e->info >= fs->nactvar) {  // a temporary: put the final value there
      exp2reg(fs, e, e->info);
      return e->info;
    }
  }
  luaK_exp2nextreg(fs, e);
  return e->info;
}

void luaK_exp2val(FuncState* fs, expdesc* e) {
  if (hasjumps(e))
    luaK_exp2anyreg(fs, e);
  else
    luaK_dischargevars(fs, e);
}

int luaK_exp2RK(FuncState* fs, expdesc* e) {
  luaK_exp2val(fs, e);
  switch (e->k) {
    case VNIL:
      if (fs->nilk >= 0 ? fs->nilk <= MAXINDEXRK : fs->nk <= MAXINDEXRK) {
        e->info = nilK(fs);
        e->k = VK;
        return RKASK(e->info);
      }
      break;
    case VK:
      if (e->info <= MAXINDEXRK) return RKASK(e->info);
      break;
    default:
      break;
  }
  return luaK_exp2anyreg(fs, e);
}

void luaK_storevar(FuncState* fs, expdesc* var, expdesc* ex) {
  switch (var->k) {
    case VLOCAL:
      luaK_freeexp(fs, ex);
      exp2reg(fs, ex, var->info);
      return;
    case VUPVAL: {
      int e = luaK_exp2anyreg(fs, ex);
      luaK_codeABC(fs, OP_SETUPVAL, e, var->info, 0);
      break;
    }
    case VGLOBAL: {
      int e = luaK_exp2anyreg(fs, ex);
      luaK_codeABx(fs, OP_SETGLOBAL, e, var->info);
      break;
    }
    case VINDEXED: {
      int e = luaK_exp2RK(fs, ex);
      luaK_codeABC(fs, OP_SETTABLE, var->info, var->aux, e);
      break;
    }
    default:
      assert(false);
  }
  luaK_freeexp(fs, ex);
}

void luaK_self(FuncState* fs, expdesc* e, expdesc* key) {
  luaK_exp2anyreg(fs, e);
  luaK_freeexp(fs, e);
  int func = fs->freereg;
  luaK_reserveregs(fs, 2);
  luaK_codeABC(fs, OP_SELF, func, e->info, luaK_exp2RK(fs, key));
  luaK_freeexp(fs, key);
  e->info = func;
  e->k = VNONRELOC;
}

void luaK_indexed(FuncState* fs, expdesc* t, expdesc* k) {
  t->aux = luaK_exp2RK(fs, k);
  t->k = VINDEXED;
}

void luaK_goiftrue(FuncState* fs, expdesc* e) {
  int pc;
  luaK_dischargevars(fs, e);
  switch (e->k) {
    case VK:
    case VTRUE:
      pc = NO_JUMP;
      break;
    case VFALSE:
      pc = luaK_jump(fs);  // always false, and the value false is what a jump stands for
      break;
    case VJMP:
      invertjump(fs, e);
      pc = e->info;
      break;
    default:
      pc = jumponcond(fs, e, 0);
      break;
  }
  luaK_concat(fs, &e->f, pc);
  luaK_patchtohere(fs, e->t);
  e->t = NO_JUMP;
}

// ---------------------------------------------------------------------------------------------
// Jumps.

void luaK_fixjump(FuncState* fs, int pc, int dest) {
  int offset = dest - (pc + 1);
  assert(dest != NO_JUMP);
  if (offset > MAXARG_sBx || offset < -MAXARG_sBx) luaX_syntaxerror(fs->ls, "control structure too long");
  SETARG_sBx(fs->f->code[pc], offset);
}

int luaK_jump(FuncState* fs) {
  // Jumps pending to here land on this jump: joining them to its list would let a TEST meant
  // for control flow only pass its operand on as the value of an expression.
  return luaK_code(fs, CREATE_ABx(OP_JMP, 0, NO_JUMP + MAXARG_sBx), fs->ls->lastline);
}

int luaK_getlabel(FuncState* fs) {
  fs->lasttarget = fs->pc;
  return fs->pc;
}

void luaK_patchlist(FuncState* fs, int list, int target) {
  if (target == fs->pc)
    luaK_patchtohere(fs, list);
  else
    patchall(fs, list, target);
}

void luaK_patchtohere(FuncState* fs, int list) {
  luaK_getlabel(fs);
  luaK_concat(fs, &fs->jpc, list);
}

void luaK_concat(FuncState* fs, int* l1, int l2) {
  if (l2 == NO_JUMP) return;
  if (*l1 == NO_JUMP) {
    *l1 = l2;
    return;
  }
  int list = *l1;
  int next;
  while ((next = getjump(fs, list)) != NO_JUMP) list = next;
  luaK_fixjump(fs, list, l2);
}

// ---------------------------------------------------------------------------------------------
// Operators.

void luaK_prefix(FuncState* fs, UnOpr op, expdesc* e) {
  if (op == OPR_MINUS) {
    luaK_exp2val(fs, e);
    if (e->k == VK && ttisnumber(&fs->f->k[e->info])) {
      e->info = luaK_numberK(fs, -nvalue(&fs->f->k[e->info]));
    } else {
      luaK_exp2anyreg(fs, e);
      luaK_freeexp(fs, e);
      e->info = luaK_codeABC(fs, OP_UNM, 0, e->info, 0);
      e->k = VRELOCABLE;
    }
  } else {
    codenot(fs, e);
  }
}

void luaK_infix(FuncState* fs, BinOpr op, expdesc* v) {
  switch (op) {
    case OPR_AND:
      luaK_goiftrue(fs, v);
      break;
    case OPR_OR:
      goiffalse(fs, v);
      break;
    case OPR_CONCAT:
      luaK_exp2nextreg(fs, v);  // operands must be consecutive
      break;
    default:
      luaK_exp2RK(fs, v);
      break;
  }
}

void luaK_posfix(FuncState* fs, BinOpr op, expdesc* e1, expdesc* e2) {
  switch (op) {
    case OPR_AND:
      luaK_dischargevars(fs, e2);
      luaK_concat(fs, &e2->f, e1->f);
      *e1 = *e2;
      break;
    case OPR_OR:
      luaK_dischargevars(fs, e2);
      luaK_concat(fs, &e2->t, e1->t);
      *e1 = *e2;
      break;
    case OPR_CONCAT:
      luaK_exp2val(fs, e2);
      if (e2->k == VRELOCABLE && GET_OPCODE(getcode(fs, e2)) == OP_CONCAT &&
          GETARG_B(getcode(fs, e2)) == e1->info + 1) {
        // Join with the concatenation on the right: a .. (b .. c) in one instruction.
        luaK_freeexp(fs, e1);
        SETARG_B(getcode(fs, e2), e1->info);
        e1->k = e2->k;
        e1->info = e2->info;
      } else {
        luaK_exp2nextreg(fs, e2);
        freeoperands(fs, e1->info, e2->info);
        codebinop(fs, e1, op, e1->info, e2->info);
      }
      break;
    default: {
      int o1 = luaK_exp2RK(fs, e1);
      int o2 = luaK_exp2RK(fs, e2);
      freeoperands(fs, o1, o2);
      codebinop(fs, e1, op, o1, o2);
      break;
    }
  }
}
