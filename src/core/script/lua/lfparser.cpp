// Recursive-descent parser of the language and its dialect additions, generating code as it
// goes through lfcode.
#include "core/script/lua/lfparser.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "core/script/lua/lfcode.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"

namespace {

// Largest level of break N / continue N.
constexpr int kMaxLoopLevel = 100;
// Limit passed to subexpr for the operand of a unary operator. Only ^ (left 10) exceeds 8, so -x^y
// is -(x^y) while -x*y is (-x)*y.
constexpr int kUnaryPriority = 8;

// Binding strength on each side of a binary operator: left is compared with the current limit,
// right becomes the limit for the second operand. Equal values group to the left; a smaller right
// groups to the right. With 5 and 4 for .., the operand after the first .. still accepts another,
// giving a..(b..c).
struct Priority {
  lu_byte left, right;
};
// Indexed by BinOpr, so the rows must keep the order of that enum. The bitwise operators bind
// tighter than * and /: a * b & c is a * (b & c).
const Priority kPriority[] = {
    {6, 6}, {6, 6}, {7, 7}, {7, 7},          // + - * /
    {8, 8}, {8, 8}, {8, 8}, {8, 8},          // & | << >>
    {10, 9}, {5, 4},                         // ^ ..
    {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3}, {3, 3},  // ~= == < <= > >=
    {2, 2}, {1, 1}                           // and or
};
// Catches a missing or surplus row, but not two rows in the wrong order.
static_assert(sizeof(kPriority) / sizeof(kPriority[0]) == OPR_NOBINOPR);

// ---------------------------------------------------------------------------------------------
// Token helpers and errors.

void next(LexState* ls) { luaX_next(ls); }

[[noreturn]] void errorexpected(LexState* ls, int token) {
  std::string msg = "`" + luaX_token2str(ls, token) + "' expected";
  luaX_syntaxerror(ls, msg.c_str());
}

// Consumes the token only on a match, which makes it the test for optional parts of the grammar;
// check is the mandatory form.
bool testnext(LexState* ls, int c) {
  if (ls->t.token != c) return false;
  next(ls);
  return true;
}

void check(LexState* ls, int c) {
  if (!testnext(ls, c)) errorexpected(ls, c);
}

void checkcondition(LexState* ls, bool ok, const char* msg) {
  if (!ok) luaX_syntaxerror(ls, msg);
}

// Consumes the closing token what of a construct opened by who at line where. When the opener is
// on another line the message names it, which helps to find a forgotten end in nested blocks.
void checkmatch(LexState* ls, int what, int who, int where) {
  if (testnext(ls, what)) return;
  if (where == ls->linenumber) errorexpected(ls, what);
  std::string msg = "`" + luaX_token2str(ls, what) + "' expected (to close `" + luaX_token2str(ls, who) +
                    "' at line " + std::to_string(where) + ")";
  luaX_syntaxerror(ls, msg.c_str());
}

// The name is taken out before next replaces the current token.
LString* checkname(LexState* ls) {
  if (ls->t.token != TK_NAME) errorexpected(ls, TK_NAME);
  LString* ts = ls->t.seminfo.ts;
  next(ls);
  return ts;
}

// Bounds the recursion of the parser itself, since nested chunks and subexpressions nest C++
// calls. Each normal exit must be paired with leavelevel.
void enterlevel(LexState* ls) { luaX_checklimit(ls, ++ls->nestlevel, MAXPARSERLEVEL, "syntax levels"); }
void leavelevel(LexState* ls) { ls->nestlevel--; }

// Tokens that end a chunk. They are left unconsumed so that the statement that opened the block
// can check for the one it needs.
bool blockfollow(int token) {
  switch (token) {
    case TK_ELSE:
    case TK_ELSEIF:
    case TK_END:
    case TK_UNTIL:
    case TK_EOS:
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------------------------
// Locals, upvalues and blocks.

LocVar& getlocvar(FuncState* fs, int i) { return fs->f->locvars[fs->actvar[i]]; }

// Declares a local without making it visible. Its debug record goes into f->locvars, and actvar
// maps the future register to that record; n is its offset among the variables declared together.
// Until adjustlocalvars runs, searchvar does not find it, so local x = x reads the outer x.
void newlocalvar(LexState* ls, LString* name, int n) {
  FuncState* fs = ls->fs;
  luaX_checklimit(ls, fs->nactvar + n + 1, MAXVARS, "local variables");
  Proto* f = fs->f;
  int oldsize = f->sizelocvars;
  f->locvars = luaM_growvector(ls->L, f->locvars, fs->nlocvars, f->sizelocvars, SHRT_MAX, "local variables");
  // Growth can add more slots than are needed now; the spare ones get a null name until they are
  // used.
  for (int i = oldsize; i < f->sizelocvars; i++) f->locvars[i] = LocVar{nullptr, 0, 0};
  f->locvars[fs->nlocvars].varname = name;
  fs->actvar[fs->nactvar + n] = fs->nlocvars++;
}

void newlocalvarliteral(LexState* ls, const char* name, int n) { newlocalvar(ls, luaS_new(ls->L, name), n); }

// Makes the last nvars declared locals visible and starts their debug range at the current pc.
// With nactvar 2 and nvars 3 it becomes 5, and the loop visits slots 2, 3 and 4.
void adjustlocalvars(LexState* ls, int nvars) {
  FuncState* fs = ls->fs;
  fs->nactvar += nvars;
  for (int i = nvars; i > 0; i--) getlocvar(fs, fs->nactvar - i).startpc = fs->pc;
}

// Takes locals out of scope from the newest down, ending their debug range at the current pc. The
// records stay in f->locvars.
void removevars(FuncState* fs, int tolevel) {
  while (fs->nactvar > tolevel) getlocvar(fs, --fs->nactvar).endpc = fs->pc;
}

// Links a BlockCnt, which lives in the caller's frame, into the function's block list, so
// leaveblock must run before the caller returns. The saved nactvar is also the first register the
// block's own locals will use.
void enterblock(FuncState* fs, BlockCnt* bl, bool isloop) {
  bl->breaklist = NO_JUMP;
  bl->continuelist = NO_JUMP;
  bl->isloop = isloop;
  bl->nactvar = fs->nactvar;
  bl->upval = false;
  bl->innerupval = false;
  bl->previous = fs->bl;
  fs->bl = bl;
}

// Unlinks the innermost block and drops its locals. With needclose, a CLOSE from the block's first
// register detaches captured variables before those registers are used again.
void leaveblock(FuncState* fs, bool needclose) {
  BlockCnt* bl = fs->bl;
  fs->bl = bl->previous;
  removevars(fs, bl->nactvar);
  if (needclose) luaK_codeABC(fs, OP_CLOSE, bl->nactvar, 0, 0);
  fs->freereg = fs->nactvar;
}

// Ends a loop body: pending continues land here, then the body's locals are closed when one
// of them is captured, or when a continue leaves a nested block whose locals are.
void leaveloopbody(FuncState* fs, BlockCnt* body) {
  // Patched before leaveblock, so a continue also runs the CLOSE that may be emitted there.
  luaK_patchtohere(fs, body->continuelist);
  leaveblock(fs, body->upval || (body->continuelist != NO_JUMP && body->innerupval));
}

// Ends a loop statement: breaks land here and close every captured local of the loop.
void leaveloop(FuncState* fs, BlockCnt* outer, const BlockCnt* body) {
  // As in leaveloopbody, the order lets the jumps reach the CLOSE. A break skips the CLOSE at the
  // end of the body, hence the test of innerupval.
  luaK_patchtohere(fs, body->breaklist);
  leaveblock(fs, outer->upval || (body->breaklist != NO_JUMP && body->innerupval));
}

// The local in register level is captured: its block must close it.
void markupval(FuncState* fs, int level) {
  // Finds the innermost block that starts at or below level. If a loop's outer block starts at 2
  // and its body at 5, level 2 belongs to the outer one.
  BlockCnt* bl = fs->bl;
  while (bl && bl->nactvar > level) bl = bl->previous;
  // Parameters and outermost locals belong to no BlockCnt, because openfunc starts with an empty
  // list.
  if (bl == nullptr) return;
  bl->upval = true;
  // Enclosing blocks are told too, so a loop knows that a jump out of nested blocks may skip their
  // CLOSE.
  for (; bl; bl = bl->previous) bl->innerupval = true;
}

// Searches from the newest local down, so an inner declaration hides an outer one of the same
// name. Names are compared by pointer, which relies on equal strings sharing one LString. The
// index returned is also the local's register.
int searchvar(FuncState* fs, LString* n) {
  for (int i = fs->nactvar - 1; i >= 0; i--) {
    if (getlocvar(fs, i).varname == n) return i;
  }
  return -1;
}

// Returns the index of an upvalue of fs, adding it on first use. Entries are matched by where the
// variable lives in the enclosing function, a register (VLOCAL) or an upvalue index (VUPVAL); the
// name is only stored along with it.
int indexupvalue(FuncState* fs, LString* name, const expdesc* v) {
  Proto* f = fs->f;
  for (int i = 0; i < f->nups; i++) {
    if (fs->upvalues[i].k == v->k && fs->upvalues[i].info == v->info) return i;
  }
  luaX_checklimit(fs->ls, f->nups + 1, MAXUPVALUES, "upvalues");
  int oldsize = f->sizeupvalues;
  f->upvalues = luaM_growvector(fs->L, f->upvalues, f->nups, f->sizeupvalues, MAXUPVALUES, "upvalues");
  for (int i = oldsize; i < f->sizeupvalues; i++) f->upvalues[i] = nullptr;
  f->upvalues[f->nups] = name;
  fs->upvalues[f->nups] = upvaldesc{v->k, v->info};
  return f->nups++;
}

// Resolves a name outwards through the enclosing functions, then threads it back in as an upvalue
// of each function passed. For x in register 3 of f, used in h inside g inside f: f yields VLOCAL
// 3, g records that as its upvalue, and h records g's upvalue index. base is true only for the
// function where the name appears.
void singlevaraux(FuncState* fs, LString* n, expdesc* var, bool base) {
  if (fs == nullptr) {
    var->init(VGLOBAL, NO_REG);
    return;
  }
  int v = searchvar(fs, n);
  if (v >= 0) {
    var->init(VLOCAL, v);
    // Found from an inner function, so the variable is captured and may outlive its block.
    if (!base) markupval(fs, v);
    return;
  }
  singlevaraux(fs->prev, n, var, false);
  if (var->k == VGLOBAL) {
    // Only the function that uses the global needs its name as a constant; the functions passed on
    // the way do not.
    if (base) var->info = luaK_stringK(fs, n);
  } else {
    var->info = indexupvalue(fs, n, var);
    var->k = VUPVAL;
  }
}

void singlevar(LexState* ls, expdesc* var) { singlevaraux(ls->fs, checkname(ls), var, true); }

// Brings nexps values (the last one e, possibly an open call) to exactly nvars registers.
void adjustassign(LexState* ls, int nvars, int nexps, expdesc* e) {
  FuncState* fs = ls->fs;
  // For local a, b, c = f() extra is 2, then 3 with the call itself: the call returns three
  // values, and two more registers are reserved because it already holds one.
  int extra = nvars - nexps;
  if (e->k == VCALL) {
    extra++;  // the call itself
    // A surplus call returns nothing. In a = 1, 2, f() extra is -2, then -1, and is raised to 0.
    if (extra < 0) extra = 0;
    luaK_setcallreturns(fs, e, extra);
    if (extra > 1) luaK_reserveregs(fs, extra - 1);
  } else {
    // VVOID is the case of a local statement without values, where the registers only get nil.
    if (e->k != VVOID) luaK_exp2nextreg(fs, e);
    if (extra > 0) {
      int reg = fs->freereg;
      luaK_reserveregs(fs, extra);
      luaK_nil(fs, reg, extra);
    }
  }
  if (nexps > nvars) fs->freereg -= nexps - nvars;  // drop the extra values
}

// ---------------------------------------------------------------------------------------------
// Functions.

void openfunc(LexState* ls, FuncState* fs) {
  Proto* f = luaF_newproto(ls->L);
  fs->f = f;
  // The prev links mirror the nesting of the functions: singlevaraux follows them to find outer
  // variables, and closefunc uses them to go back. The FuncState belongs to the caller and must
  // outlive the parsing of the function.
  fs->prev = ls->fs;
  fs->ls = ls;
  fs->L = ls->L;
  ls->fs = fs;
  fs->bl = nullptr;
  fs->pc = 0;
  fs->lasttarget = 0;
  fs->jpc = NO_JUMP;
  fs->freereg = 0;
  fs->nk = 0;
  fs->np = 0;
  fs->nlocvars = 0;
  fs->nactvar = 0;
  fs->nilk = -1;
  f->source = ls->source;
  f->maxstacksize = 2;
}

// Cuts an array that was grown with room to spare down to its n used entries, and keeps the size
// field in step.
template <class T>
void shrink(lua_State* L, T*& v, int& size, int n) {
  v = luaM_reallocvector(L, v, static_cast<size_t>(size), static_cast<size_t>(n));
  size = n;
}

// Finishes the current function and makes the enclosing one current again. The arrays are trimmed
// last, because the final RETURN may still make code and lineinfo grow.
void closefunc(LexState* ls) {
  lua_State* L = ls->L;
  FuncState* fs = ls->fs;
  Proto* f = fs->f;
  removevars(fs, 0);
  // Code that runs off the end returns here. B is the number of values plus one, so 1 means none.
  luaK_codeABC(fs, OP_RETURN, 0, 1, 0);
  shrink(L, f->code, f->sizecode, fs->pc);
  shrink(L, f->lineinfo, f->sizelineinfo, fs->pc);
  shrink(L, f->k, f->sizek, fs->nk);
  shrink(L, f->p, f->sizep, fs->np);
  shrink(L, f->locvars, f->sizelocvars, fs->nlocvars);
  shrink(L, f->upvalues, f->sizeupvalues, f->nups);
  ls->fs = fs->prev;
}

// Adds the finished func to the enclosing function and emits its CLOSURE. It must follow
// closefunc, so that ls->fs is already the encloser.
void pushclosure(LexState* ls, FuncState* func, expdesc* v) {
  FuncState* fs = ls->fs;
  Proto* f = fs->f;
  int oldsize = f->sizep;
  f->p = luaM_growvector(ls->L, f->p, fs->np, f->sizep, MAXARG_Bx, "functions");
  for (int i = oldsize; i < f->sizep; i++) f->p[i] = nullptr;
  f->p[fs->np++] = func->f;
  // The destination register is still open: v stays relocatable, and A is filled in when the value
  // gets its place.
  v->init(VRELOCABLE, luaK_codeABx(fs, OP_CLOSURE, 0, fs->np - 1));
  for (int i = 0; i < func->f->nups; i++) {
    // One instruction per upvalue follows CLOSURE and describes the source of the capture: MOVE
    // for a register of the encloser, GETUPVAL for one of its own upvalues. Nothing may be emitted
    // between them.
    OpCode o = func->upvalues[i].k == VLOCAL ? OP_MOVE : OP_GETUPVAL;
    luaK_codeABC(fs, o, 0, func->upvalues[i].info, 0);
  }
}

void chunk(LexState* ls);
void expr(LexState* ls, expdesc* v);
void constructor(LexState* ls, expdesc* t);

// Declares the parameters and, after `...', a hidden local arg, which is not counted in numparams.
// For function t:f(a, ...) the active locals are self, a and arg, so numparams is 2 and three
// registers are reserved.
void parlist(LexState* ls) {
  FuncState* fs = ls->fs;
  int nparams = 0;
  bool dots = false;
  if (ls->t.token != ')') {
    do {
      switch (ls->t.token) {
        case TK_DOTS:
          dots = true;
          next(ls);
          break;
        case TK_NAME:
          newlocalvar(ls, checkname(ls), nparams++);
          break;
        default:
          luaX_syntaxerror(ls, "<name> or `...' expected");
      }
    } while (!dots && testnext(ls, ','));
  }
  if (dots) newlocalvarliteral(ls, "arg", nparams);
  adjustlocalvars(ls, nparams + (dots ? 1 : 0));
  // Checked before the count is narrowed to a byte.
  luaX_checklimit(ls, fs->nactvar, MAXPARAMS, "parameters");
  fs->f->is_vararg = dots;
  fs->f->numparams = static_cast<lu_byte>(fs->nactvar - (dots ? 1 : 0));
  // Uses nactvar rather than nparams because body activates self without reserving its register.
  luaK_reserveregs(fs, fs->nactvar);
}

// Parses a function from its parameter list to its end, and leaves the closure in e as an
// expression of the enclosing function. self is activated before the other parameters, so it takes
// register 0.
void body(LexState* ls, expdesc* e, bool needself, int line) {
  FuncState nfs;
  openfunc(ls, &nfs);
  nfs.f->lineDefined = line;
  check(ls, '(');
  if (needself) {
    newlocalvarliteral(ls, "self", 0);
    adjustlocalvars(ls, 1);
  }
  parlist(ls);
  check(ls, ')');
  chunk(ls);
  checkmatch(ls, TK_END, TK_FUNCTION, line);
  closefunc(ls);
  pushclosure(ls, &nfs, e);
}

// ---------------------------------------------------------------------------------------------
// Expressions.

int explist1(LexState* ls, expdesc* v) {
  int n = 1;
  expr(ls, v);
  while (testnext(ls, ',')) {
    // All values but the last go to consecutive registers. The last stays undischarged in v, so
    // the caller can still choose how many results a call there gives.
    luaK_exp2nextreg(ls->fs, v);
    expr(ls, v);
    n++;
  }
  return n;
}

void codestring(LexState* ls, expdesc* e, LString* s) { e->init(VK, luaK_stringK(ls->fs, s)); }

void checknamek(LexState* ls, expdesc* e) { codestring(ls, e, checkname(ls)); }

// Turns v into an indexed expression with a constant name as key. funcname also uses it for the
// colon of a method name.
void field(LexState* ls, expdesc* v) {
  FuncState* fs = ls->fs;
  luaK_exp2anyreg(fs, v);
  next(ls);  // skip the dot or colon
  expdesc key;
  checknamek(ls, &key);
  luaK_indexed(fs, v, &key);
}

void yindex(LexState* ls, expdesc* v) {
  next(ls);  // skip '['
  expr(ls, v);
  luaK_exp2val(ls->fs, v);
  check(ls, ']');
}

// Parses the arguments and emits the call. The function must already sit in register f->info, at
// the top of the used registers, because the arguments are placed directly above it.
void funcargs(LexState* ls, expdesc* f) {
  FuncState* fs = ls->fs;
  expdesc args;
  int line = ls->linenumber;
  switch (ls->t.token) {
    case '(': {
      // A parenthesis on a new line could start a new statement as well as continue the call, so
      // it is refused.
      if (line != ls->lastline) luaX_syntaxerror(ls, "ambiguous syntax (function call x new statement)");
      next(ls);
      if (ls->t.token == ')') {
        args.init(VVOID, 0);
      } else {
        explist1(ls, &args);
        luaK_setmultret(fs, &args);
      }
      checkmatch(ls, ')', '(', line);
      break;
    }
    case '{':
      constructor(ls, &args);
      break;
    case TK_STRING:
    case TK_WSTRING:
      codestring(ls, &args, ls->t.seminfo.ts);
      next(ls);
      break;
    default:
      luaX_syntaxerror(ls, "function arguments expected");
  }
  int base = f->info;
  int nparams;
  if (args.k == VCALL) {
    nparams = LUA_MULTRET;
  } else {
    if (args.k != VVOID) luaK_exp2nextreg(fs, &args);
    // Counts every register above the function, including the object left by luaK_self: o:m(a)
    // uses base to base + 2 and gives 2 parameters, B = 3. An open last argument gives
    // LUA_MULTRET, -1, so B is 0.
    nparams = fs->freereg - (base + 1);
  }
  f->init(VCALL, luaK_codeABC(fs, OP_CALL, base, nparams + 1, 2));
  // Puts the call on the line where its arguments begin, even if they span several lines.
  luaK_fixline(fs, line);
  fs->freereg = base + 1;  // the call leaves one result unless told otherwise
}

void prefixexp(LexState* ls, expdesc* v) {
  switch (ls->t.token) {
    case '(': {
      int line = ls->linenumber;
      next(ls);
      expr(ls, v);
      checkmatch(ls, ')', '(', line);
      // Makes the parenthesised expression a plain value: (f()) gives one result, and (a) = 1
      // fails the assignable test.
      luaK_dischargevars(ls->fs, v);
      return;
    }
    case TK_NAME:
      singlevar(ls, v);
      return;
    default:
      luaX_syntaxerror(ls, "unexpected symbol");
  }
}

// Parses a name or parenthesised expression and applies its suffixes from left to right, each one
// taking the result so far as its table or function. In a.b(c)[d], v is in turn a field, a call
// and an indexed value.
void primaryexp(LexState* ls, expdesc* v) {
  FuncState* fs = ls->fs;
  prefixexp(ls, v);
  for (;;) {
    switch (ls->t.token) {
      case '.':
        field(ls, v);
        break;
      case '[': {
        // The table gets its register before the key is parsed, since code for the key may use
        // further registers.
        luaK_exp2anyreg(fs, v);
        expdesc key;
        yindex(ls, &key);
        luaK_indexed(fs, v, &key);
        break;
      }
      case ':': {
        next(ls);
        expdesc key;
        checknamek(ls, &key);
        // Puts the method and the object in adjacent registers, the object as first argument, so
        // funcargs can go on as for a plain call.
        luaK_self(fs, v, &key);
        funcargs(ls, v);
        break;
      }
      case '(':
      case TK_STRING:
      case TK_WSTRING:
      case '{':
        luaK_exp2nextreg(fs, v);
        funcargs(ls, v);
        break;
      default:
        return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Table constructors.

struct ConsControl {
  expdesc v;   // last list item read
  expdesc* t;  // the table
  int nh;      // record fields
  int na;      // list items
  int tostore; // list items waiting for a store
};

// A size hint after '&': a number, truncated.
int readhint(LexState* ls) {
  if (ls->t.token != TK_NUMBER) {
    std::string msg = "size expected following & (line " + std::to_string(ls->linenumber) + ")";
    luaX_syntaxerror(ls, msg.c_str());
  }
  lua_Number r = ls->t.seminfo.r;
  // Written as a negated range so that a NaN fails too; the check must come before the conversion
  // to int.
  if (!(r >= 0 && r <= MAXTABLEHINT)) luaX_syntaxerror(ls, "table overflow");
  next(ls);
  return static_cast<int>(r);
}

// Parses name = value or [key] = value and stores it at once. No register needs to survive, so
// freereg returns to its old value, and waiting list items below it stay in place.
void recfield(LexState* ls, ConsControl* cc) {
  FuncState* fs = ls->fs;
  int reg = fs->freereg;
  expdesc key, val;
  luaX_checklimit(ls, cc->nh, INT_MAX - 1, "items in a constructor");
  cc->nh++;
  if (ls->t.token == TK_NAME)
    checknamek(ls, &key);
  else
    yindex(ls, &key);
  check(ls, '=');
  // The key is settled before the value is parsed, which keeps evaluation in source order.
  int rkkey = luaK_exp2RK(fs, &key);
  expr(ls, &val);
  luaK_codeABC(fs, OP_SETTABLE, cc->t->info, rkkey, luaK_exp2RK(fs, &val));
  fs->freereg = reg;
}

// Moves the pending list item to its register once another item follows, as it then can no longer
// be an open call. At 32 waiting items they are stored: na is 32, Bx is 31, which decodes to
// offset 0 and count 31 % 32 + 1 = 32.
void closelistfield(FuncState* fs, ConsControl* cc) {
  if (cc->v.k == VVOID) return;
  luaK_exp2nextreg(fs, &cc->v);
  cc->v.k = VVOID;
  if (cc->tostore == LFIELDS_PER_FLUSH) {
    luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
    cc->tostore = 0;
    fs->freereg = cc->t->info + 1;
  }
}

// Stores what remains at the closing brace. Only here can the last item be a call that supplies
// all its results. With 40 plain items Bx is 39: offset 32, count 8.
void lastlistfield(FuncState* fs, ConsControl* cc) {
  if (cc->tostore == 0) return;
  if (cc->v.k == VCALL) {
    luaK_setmultret(fs, &cc->v);
    luaK_codeABx(fs, OP_SETLISTO, cc->t->info, cc->na - 1);
  } else {
    if (cc->v.k != VVOID) luaK_exp2nextreg(fs, &cc->v);
    luaK_codeABx(fs, OP_SETLIST, cc->t->info, cc->na - 1);
  }
  fs->freereg = cc->t->info + 1;
}

// Parses a list item but leaves it pending in cc->v; the counters already include it.
void listfield(LexState* ls, ConsControl* cc) {
  expr(ls, &cc->v);
  luaX_checklimit(ls, cc->na, MAXARG_Bx, "items in a constructor");
  cc->na++;
  cc->tostore++;
}

// C operand of NEWTABLE for at least n hash entries.
int hashsizecode(int n) {
  // Operand 0 means no hash part, and n - 1 would wrap around in the conversion below.
  if (n == 0) return 0;
  // Rounds up to a power of two: n = 4 gives 1 + 2 = 3, meaning 4 slots, and n = 5 gives 2 + 2 =
  // 4, meaning 8.
  return luaO_log2(static_cast<unsigned>(n - 1)) + 2;
}

// Emits NEWTABLE with empty sizes, parses the items, then patches the sizes in once they are
// known. The larger of count and hint wins: {&10&4 1, 2} asks for 4 array items and 10 hash
// entries.
void constructor(LexState* ls, expdesc* t) {
  FuncState* fs = ls->fs;
  int line = ls->linenumber;
  int pc = luaK_codeABC(fs, OP_NEWTABLE, 0, 0, 0);
  ConsControl cc;
  cc.na = cc.nh = cc.tostore = 0;
  cc.t = t;
  t->init(VRELOCABLE, pc);
  cc.v.init(VVOID, 0);
  // Fixes the table's register first, because list items must pile up directly above it for
  // SETLIST.
  luaK_exp2nextreg(fs, t);
  check(ls, '{');
  int hinthash = 0, hintarray = 0;
  if (testnext(ls, '&')) {
    hinthash = readhint(ls);
    if (testnext(ls, '&')) hintarray = readhint(ls);
  }
  do {
    // Reached for an empty table and also after a trailing separator.
    if (ls->t.token == '}') break;
    closelistfield(fs, &cc);
    switch (ls->t.token) {
      case TK_NAME:
        // A name starts a record field only if = follows; otherwise it begins an expression, so
        // one more token is needed to decide.
        luaX_lookahead(ls);
        if (ls->lookahead.token != '=')
          listfield(ls, &cc);
        else
          recfield(ls, &cc);
        break;
      case '[':
        recfield(ls, &cc);
        break;
      default:
        listfield(ls, &cc);
        break;
    }
  } while (testnext(ls, ',') || testnext(ls, ';'));
  checkmatch(ls, '}', '{', line);
  lastlistfield(fs, &cc);
  // The reference is taken only now, because emitting the items can move the code array.
  Instruction& ins = fs->f->code[pc];
  SETARG_B(ins, luaO_int2fb(static_cast<unsigned>(std::max(cc.na, hintarray))));
  SETARG_C(ins, hashsizecode(std::max(cc.nh, hinthash)));
}

// Literals only describe a value in v and take no register yet. Strings and numbers are read from
// the token before next replaces it.
void simpleexp(LexState* ls, expdesc* v) {
  switch (ls->t.token) {
    case TK_NUMBER:
      v->init(VK, luaK_numberK(ls->fs, ls->t.seminfo.r));
      next(ls);
      break;
    case TK_STRING:
    case TK_WSTRING:
      codestring(ls, v, ls->t.seminfo.ts);
      next(ls);
      break;
    case TK_NIL:
      v->init(VNIL, 0);
      next(ls);
      break;
    case TK_TRUE:
      v->init(VTRUE, 0);
      next(ls);
      break;
    case TK_FALSE:
      v->init(VFALSE, 0);
      next(ls);
      break;
    case '{':
      constructor(ls, v);
      break;
    case TK_FUNCTION:
      next(ls);
      body(ls, v, false, ls->linenumber);
      break;
    default:
      primaryexp(ls, v);
      break;
  }
}

UnOpr getunopr(int op) {
  switch (op) {
    case TK_NOT: return OPR_NOT;
    case '-': return OPR_MINUS;
    default: return OPR_NOUNOPR;
  }
}

// Maps a token to its binary operator. OPR_NOBINOPR stops the loop in subexpr before kPriority is
// indexed with it.
BinOpr getbinopr(int op) {
  switch (op) {
    case '+': return OPR_ADD;
    case '-': return OPR_SUB;
    case '*': return OPR_MULT;
    case '/': return OPR_DIV;
    case '&': return OPR_BAND;
    case '|': return OPR_BOR;
    case TK_SHL: return OPR_SHL;
    case TK_SHR: return OPR_SHR;
    case '^': return OPR_POW;
    case TK_CONCAT: return OPR_CONCAT;
    case TK_NE: return OPR_NE;
    case TK_EQ: return OPR_EQ;
    case '<': return OPR_LT;
    case TK_LE: return OPR_LE;
    case '>': return OPR_GT;
    case TK_GE: return OPR_GE;
    case TK_AND: return OPR_AND;
    case TK_OR: return OPR_OR;
    default: return OPR_NOBINOPR;
  }
}

// subexpr -> (simpleexp | unop subexpr) { binop subexpr }, reading operators whose left
// priority is above limit.
BinOpr subexpr(LexState* ls, expdesc* v, int limit) {
  enterlevel(ls);
  UnOpr uop = getunopr(ls->t.token);
  if (uop != OPR_NOUNOPR) {
    next(ls);
    // The operator returned here is ignored and read again below, since the unary operator has to
    // be applied first.
    subexpr(ls, v, kUnaryPriority);
    luaK_prefix(ls->fs, uop, v);
  } else {
    simpleexp(ls, v);
  }
  BinOpr op = getbinopr(ls->t.token);
  while (op != OPR_NOBINOPR && kPriority[op].left > limit) {
    next(ls);
    // Called before the second operand is parsed, so the first can be put in place and and/or can
    // emit their jump around the second.
    luaK_infix(ls->fs, op, v);
    expdesc v2;
    // Returns the first operator too weak for that limit, still unconsumed. In a * b + c, b is
    // read with limit 7, + has 6, so the call returns + and this loop goes on with (a * b) + c.
    BinOpr nextop = subexpr(ls, &v2, kPriority[op].right);
    luaK_posfix(ls->fs, op, v, &v2);
    op = nextop;
  }
  leavelevel(ls);
  return op;
}

void expr(LexState* ls, expdesc* v) { subexpr(ls, v, 0); }

// ---------------------------------------------------------------------------------------------
// Statements.

void block(LexState* ls) {
  FuncState* fs = ls->fs;
  BlockCnt bl;
  enterblock(fs, &bl, false);
  chunk(ls);
  // upval is read only after the chunk, when all closures that may capture the block's locals have
  // been parsed.
  leaveblock(fs, bl.upval);
}

// A local about to be assigned is used as table or key by an earlier target of the same
// assignment: those use a copy made now.
void checkconflict(LexState* ls, std::vector<expdesc>& vars, const expdesc* v) {
  FuncState* fs = ls->fs;
  // The copy will go to the first free register. In a[i], i = 1, 2 the first target then takes its
  // key from the copy and not from the new i.
  int extra = fs->freereg;
  bool conflict = false;
  for (expdesc& e : vars) {
    if (e.k != VINDEXED) continue;
    if (e.info == v->info) {
      conflict = true;
      e.info = extra;
    }
    if (e.aux == v->info) {
      conflict = true;
      e.aux = extra;
    }
  }
  if (conflict) {
    // One MOVE serves all rewritten targets, because they all referred to the same local. It is
    // emitted before the right-hand sides are evaluated.
    luaK_codeABC(fs, OP_MOVE, fs->freereg, v->info, 0);
    luaK_reserveregs(fs, 1);
  }
}

// Calls, constants and parenthesised values are not places to store to.
bool assignable(const expdesc* v) { return v->k == VLOCAL || v->k == VUPVAL || v->k == VGLOBAL || v->k == VINDEXED; }

// Collects all targets first, evaluates the right side, then stores from the last target to the
// first, so all values are computed before any target changes.
void assignment(LexState* ls, expdesc* first) {
  FuncState* fs = ls->fs;
  std::vector<expdesc> vars{*first};
  checkcondition(ls, assignable(first), "syntax error");
  while (testnext(ls, ',')) {
    expdesc nv;
    primaryexp(ls, &nv);
    checkcondition(ls, assignable(&nv), "syntax error");
    if (nv.k == VLOCAL) checkconflict(ls, vars, &nv);
    vars.push_back(nv);
    luaX_checklimit(ls, static_cast<int>(vars.size()), MAXVARS, "variables in an assignment");
  }
  check(ls, '=');
  int nvars = static_cast<int>(vars.size());
  expdesc e;
  int nexps = explist1(ls, &e);
  int i = nvars - 1;
  if (nexps != nvars) {
    adjustassign(ls, nvars, nexps, &e);
  } else {
    // With equal counts the last value is stored straight from its expression, and a call there is
    // cut to one result. In a, b = 1, 2 only the 1 waits in a register.
    luaK_setcallreturns(fs, &e, 1);
    luaK_storevar(fs, &vars[i--], &e);
  }
  for (; i >= 0; i--) {
    // The next value is in the topmost used register; each store releases it, so the one below
    // becomes the top.
    e.init(VNONRELOC, fs->freereg - 1);
    luaK_storevar(fs, &vars[i], &e);
  }
}

// Emits a condition that falls through when true, and returns the list of jumps taken when false,
// which the caller must patch.
int cond(LexState* ls) {
  expdesc v;
  expr(ls, &v);
  // nil and false fail a condition alike, so only one of them has to be handled.
  if (v.k == VNIL) v.k = VFALSE;
  luaK_goiftrue(ls->fs, &v);
  return v.f;
}

// Lays out condition, body and a jump back to the condition. The body block is left in each round;
// the outer block takes the breaks and is left once.
void whilestat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  next(ls);
  int whileinit = luaK_getlabel(fs);
  int condexit = cond(ls);
  check(ls, TK_DO);
  BlockCnt outer, body;
  enterblock(fs, &outer, false);
  enterblock(fs, &body, true);
  chunk(ls);
  leaveloopbody(fs, &body);
  luaK_patchlist(fs, luaK_jump(fs), whileinit);
  checkmatch(ls, TK_END, TK_WHILE, line);
  // The failed condition lands after the jump back, together with the breaks patched by leaveloop.
  luaK_patchtohere(fs, condexit);
  leaveloop(fs, &outer, &body);
}

// The condition follows the body block, so a continue still evaluates it. Its false jumps go back
// to the start of the body.
void repeatstat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  int repeatinit = luaK_getlabel(fs);
  BlockCnt outer, body;
  enterblock(fs, &outer, false);
  enterblock(fs, &body, true);
  next(ls);
  chunk(ls);
  leaveloopbody(fs, &body);  // the condition does not see the body's locals
  checkmatch(ls, TK_UNTIL, TK_REPEAT, line);
  luaK_patchlist(fs, cond(ls), repeatinit);
  leaveloop(fs, &outer, &body);
}

void exp1(LexState* ls) {
  expdesc e;
  expr(ls, &e);
  luaK_exp2nextreg(ls->fs, &e);
}

// The body of a for loop; prep is the jump (numeric) or TFORPREP (generic) to the loop test.
void forbody(LexState* ls, BlockCnt* body, int base, int line, int nvars, bool isnum, int prep) {
  FuncState* fs = ls->fs;
  check(ls, TK_DO);
  enterblock(fs, body, true);
  int bodystart = luaK_getlabel(fs);
  chunk(ls);
  leaveloopbody(fs, body);
  // The first entry goes straight to the loop test, which therefore also guards the first round,
  // and skips any CLOSE at the end of the body.
  luaK_fixjump(fs, prep, fs->pc);
  if (isnum) {
    int endfor = luaK_codeABx(fs, OP_FORLOOP, base, 0);
    luaK_fixjump(fs, endfor, bodystart);
  } else {
    // C is the number of variables minus one: for k, v it is 1, filling R(base+2) and R(base+3).
    luaK_codeABC(fs, OP_TFORLOOP, base, 0, nvars - 1);
    luaK_fixline(fs, line);
    // TFORLOOP skips the next instruction when the first variable becomes nil, so this jump back
    // must follow it directly.
    luaK_patchlist(fs, luaK_jump(fs), bodystart);
  }
  luaK_fixline(fs, line);
}

// Uses three registers in a row: index, limit and step, the layout FORLOOP expects. The two hidden
// names contain spaces and parentheses, so no script variable can match them.
void fornum(LexState* ls, LString* varname, BlockCnt* body, int line) {
  FuncState* fs = ls->fs;
  int base = fs->freereg;
  newlocalvar(ls, varname, 0);
  newlocalvarliteral(ls, "(for limit)", 1);
  newlocalvarliteral(ls, "(for step)", 2);
  check(ls, '=');
  exp1(ls);
  check(ls, ',');
  exp1(ls);
  if (testnext(ls, ',')) {
    exp1(ls);
  } else {
    luaK_codeABx(fs, OP_LOADK, fs->freereg, luaK_numberK(fs, 1));
    luaK_reserveregs(fs, 1);
  }
  // FORLOOP adds the step before it tests, so the start is lowered by one step: for i = 1, 3
  // starts at 0 and the first test sees 1.
  luaK_codeABC(fs, OP_SUB, base, base, base + 2);
  int prep = luaK_jump(fs);
  // Activated after the three expressions, so for i = i, 10 reads an outer i.
  adjustlocalvars(ls, 3);
  forbody(ls, body, base, line, 1, true, prep);
}

// Lays out generator, state and loop variables from base on. The expression list is brought to
// three values, the third being the initial value of the first loop variable.
void forlist(LexState* ls, LString* indexname, BlockCnt* body) {
  FuncState* fs = ls->fs;
  int base = fs->freereg;
  newlocalvarliteral(ls, "(for generator)", 0);
  newlocalvarliteral(ls, "(for state)", 1);
  newlocalvar(ls, indexname, 2);
  int nvars = 1;
  while (testnext(ls, ',')) {
    // Offsets 0 to 2 are taken by the generator, the state and the first variable, so the second
    // variable gets 3.
    newlocalvar(ls, checkname(ls), nvars + 2);
    nvars++;
  }
  check(ls, TK_IN);
  int line = ls->linenumber;
  expdesc e;
  int nexps = explist1(ls, &e);
  adjustassign(ls, 3, nexps, &e);
  luaK_reserveregs(fs, nvars - 1);  // the other loop variables
  int prep = luaK_codeABx(fs, OP_TFORPREP, base, 0);
  adjustlocalvars(ls, nvars + 2);
  forbody(ls, body, base, line, nvars, false, prep);
}

// The loop variables belong to the outer block and the body's locals to the inner one. The token
// after the first name decides between the numeric and the generic form.
void forstat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  BlockCnt outer, body;
  enterblock(fs, &outer, false);
  next(ls);
  LString* varname = checkname(ls);
  switch (ls->t.token) {
    case '=':
      fornum(ls, varname, &body, line);
      break;
    case ',':
    case TK_IN:
      forlist(ls, varname, &body);
      break;
    default:
      luaX_syntaxerror(ls, "`=' or `in' expected");
  }
  checkmatch(ls, TK_END, TK_FOR, line);
  leaveloop(fs, &outer, &body);
}

int testthenblock(LexState* ls) {
  next(ls);  // skip if or elseif
  int flist = cond(ls);
  check(ls, TK_THEN);
  block(ls);
  return flist;
}

// escapelist gathers the jumps that leave after an arm has run; flist holds the false jumps of the
// latest condition.
void ifstat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  int escapelist = NO_JUMP;
  int flist = testthenblock(ls);
  while (ls->t.token == TK_ELSEIF) {
    // The jump out is emitted before flist is patched, so a finished arm skips the next test while
    // a failed condition lands on it.
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    flist = testthenblock(ls);
  }
  if (ls->t.token == TK_ELSE) {
    luaK_concat(fs, &escapelist, luaK_jump(fs));
    luaK_patchtohere(fs, flist);
    next(ls);
    block(ls);
  } else {
    // Without an else, a failed last condition leaves the statement like a finished arm.
    luaK_concat(fs, &escapelist, flist);
  }
  luaK_patchtohere(fs, escapelist);
  checkmatch(ls, TK_END, TK_IF, line);
}

// Unlike localstat, activates the name before parsing the body, so the function can refer to
// itself.
void localfunc(LexState* ls) {
  FuncState* fs = ls->fs;
  newlocalvar(ls, checkname(ls), 0);
  expdesc v, b;
  v.init(VLOCAL, fs->freereg);
  luaK_reserveregs(fs, 1);
  adjustlocalvars(ls, 1);
  body(ls, &b, false, ls->linenumber);
  luaK_storevar(fs, &v, &b);
  getlocvar(fs, fs->nactvar - 1).startpc = fs->pc;  // debug information only sees it now
}

void localstat(LexState* ls) {
  int nvars = 0;
  do {
    newlocalvar(ls, checkname(ls), nvars++);
  } while (testnext(ls, ','));
  expdesc e;
  int nexps;
  if (testnext(ls, '=')) {
    nexps = explist1(ls, &e);
  } else {
    e.init(VVOID, 0);
    nexps = 0;
  }
  // The names become visible only after their values are in the registers, with missing ones set
  // to nil.
  adjustassign(ls, nvars, nexps, &e);
  adjustlocalvars(ls, nvars);
}

// Parses a.b.c or a.b:c and returns true for the colon form, which needs a self parameter. The
// colon can only come before the last name.
bool funcname(LexState* ls, expdesc* v) {
  singlevar(ls, v);
  while (ls->t.token == '.') field(ls, v);
  if (ls->t.token == ':') {
    field(ls, v);
    return true;
  }
  return false;
}

void funcstat(LexState* ls, int line) {
  FuncState* fs = ls->fs;
  next(ls);
  expdesc v, b;
  bool needself = funcname(ls, &v);
  body(ls, &b, needself, line);
  luaK_storevar(fs, &v, &b);
  // Puts the store on the line of the function keyword, not on that of its end.
  luaK_fixline(fs, line);
}

void exprstat(LexState* ls) {
  FuncState* fs = ls->fs;
  expdesc v;
  primaryexp(ls, &v);
  if (v.k == VCALL)
    luaK_setcallreturns(fs, &v, 0);  // a call statement keeps no result
  else
    assignment(ls, &v);
}

// Emits RETURN with B as the count plus one, 0 standing for an open count. It relies on chunk
// having set freereg to nactvar, so a list of values starts at register nactvar.
void retstat(LexState* ls) {
  FuncState* fs = ls->fs;
  next(ls);
  int first, nret;
  if (blockfollow(ls->t.token) || ls->t.token == ';') {
    first = nret = 0;
  } else {
    expdesc e;
    nret = explist1(ls, &e);
    if (e.k == VCALL) {
      luaK_setmultret(fs, &e);
      // Only a call that is the whole list can be a tail call; in return a, f() it merely supplies
      // the last values.
      if (nret == 1) SET_OPCODE(getcode(fs, &e), OP_TAILCALL);
      first = fs->nactvar;
      nret = LUA_MULTRET;
    } else if (nret == 1) {
      // A single local is returned from its own register without a copy.
      first = luaK_exp2anyreg(fs, &e);
    } else {
      luaK_exp2nextreg(fs, &e);
      first = fs->nactvar;
    }
  }
  luaK_codeABC(fs, OP_RETURN, first, nret + 1, 0);
}

// break [N] and continue [N]: a jump collected by the N-th enclosing loop.
void loopjumpstat(LexState* ls, bool isbreak) {
  FuncState* fs = ls->fs;
  next(ls);
  int n = 1;
  if (ls->t.token == TK_NUMBER) {
    lua_Number r = ls->t.seminfo.r;
    // Both tests precede the conversion to int; a fraction such as 1.5 stops here.
    if (r != std::floor(r)) luaX_syntaxerror(ls, "loop block number must be integer");
    if (r < 1 || r > kMaxLoopLevel) luaX_syntaxerror(ls, "loop block number out of range");
    n = static_cast<int>(r);
    next(ls);
  }
  // The list covers only the current function, so a jump cannot leave it for a loop in an
  // enclosing one. In break 2, if and do blocks are passed without counting.
  BlockCnt* bl = fs->bl;
  for (int found = 0; bl; bl = bl->previous) {
    if (bl->isloop && ++found == n) break;
  }
  if (bl == nullptr) luaX_syntaxerror(ls, isbreak ? "no loop to break" : "no loop to continue");
  // The target is not known yet: leaveloopbody patches the continues and leaveloop the breaks of
  // that loop.
  luaK_concat(fs, isbreak ? &bl->breaklist : &bl->continuelist, luaK_jump(fs));
}

// Returns true for the statements that must end their block.
bool statement(LexState* ls) {
  int line = ls->linenumber;
  switch (ls->t.token) {
    case TK_IF:
      ifstat(ls, line);
      return false;
    case TK_WHILE:
      whilestat(ls, line);
      return false;
    case TK_DO:
      next(ls);
      block(ls);
      checkmatch(ls, TK_END, TK_DO, line);
      return false;
    case TK_FOR:
      forstat(ls, line);
      return false;
    case TK_REPEAT:
      repeatstat(ls, line);
      return false;
    case TK_FUNCTION:
      funcstat(ls, line);
      return false;
    case TK_LOCAL:
      next(ls);
      if (testnext(ls, TK_FUNCTION))
        localfunc(ls);
      else
        localstat(ls);
      return false;
    case TK_RETURN:
      retstat(ls);
      return true;
    case TK_BREAK:
      loopjumpstat(ls, true);
      return true;
    case TK_CONTINUE:
      loopjumpstat(ls, false);
      return true;
    default:
      exprstat(ls);
      return false;
  }
}

// Parses statements up to a block-ending token or past a return, break or continue. It opens no
// scope of its own; callers do that with enterblock or openfunc.
void chunk(LexState* ls) {
  bool islast = false;
  enterlevel(ls);
  while (!islast && !blockfollow(ls->t.token)) {
    islast = statement(ls);
    testnext(ls, ';');
    ls->fs->freereg = ls->fs->nactvar;  // free the statement's temporaries
  }
  leavelevel(ls);
}

}  // namespace

// Compiles a whole source into the prototype of its main function. The input must be set before
// openfunc, which copies the source name, and the first next loads the token that chunk looks at.
Proto* luaY_parser(lua_State* L, ZIO* z, LString* source) {
  LexState ls;
  FuncState fs;
  luaX_setinput(L, &ls, z, source);
  openfunc(&ls, &fs);
  next(&ls);
  chunk(&ls);
  // chunk also stops at a stray end, else or until, and after a final return, so the end of input
  // has to be checked.
  checkcondition(&ls, ls.t.token == TK_EOS, "`<eof>' expected");
  closefunc(&ls);
  return fs.f;
}
