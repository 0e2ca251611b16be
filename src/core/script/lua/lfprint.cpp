// Listing of compiled functions.
#include "core/script/lua/lfprint.h"

#include <cstdio>

#include "core/script/lua/lfopcodes.h"

namespace {

// Turns a compiled function into text: a header line, one line per instruction, then the nested
// functions in the same form. luaU_listing makes one Lister for each prototype and recurses into
// its children. The operand helpers collect text in two buffers, operands and notes, which are
// cleared at the start of each instruction and joined after the opcode name at its end, so the
// helpers make sense only between those two points. String constants are escaped on the way, so
// that one instruction stays on one line.
std::string quoted(const LString* ts) {
  std::string out = ts->iswide() ? "L\"" : "\"";
  char buf[16];
  // Runs by the stored length, so a zero byte inside the string is listed as \0 and does not end
  // the text.
  for (size_t i = 0; i < ts->len; i++) {
    unsigned c = ts->iswide() ? ts->wdata()[i] : static_cast<unsigned char>(getstr(ts)[i]);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c >= 32 && c < 127) {
      out += static_cast<char>(c);
    } else {
      // Values above 255 occur only in wide strings and get four hex digits; the rest are decimal.
      // Unit 0x20AC gives \x20AC, a newline gives \10.
      std::snprintf(buf, sizeof buf, c > 255 ? "\\x%04X" : "\\%u", c);
      out += buf;
    }
  }
  return out + "\"";
}

std::string constant(const Proto* f, int i) {
  const TValue* o = &f->k[i];
  switch (o->tt) {
    case LUA_TNIL:
      return "nil";
    case LUA_TNUMBER:
      return luaO_num2str(nvalue(o));
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return quoted(tsvalue(o));
    default:
      return "?";
  }
}

class Lister {
 public:
  Lister(const Proto* f, bool lines) : f_(f), lines_(lines) {}

  std::string run() {
    header();
    for (int pc = 0; pc < f_->sizecode; pc++) instruction(pc);
    return out_;
  }

 private:
  void header() {
    char buf[160];
    std::snprintf(buf, sizeof buf, "function <%s:%d> params %d%s, slots %d, upvalues %d, locals %d, constants %d, functions %d\n",
                  f_->source ? luaO_chunkid(getstr(f_->source), LUA_IDSIZE).c_str() : "?", f_->lineDefined, f_->numparams,
                  f_->is_vararg ? "+" : "", f_->maxstacksize, f_->nups, f_->sizelocvars, f_->sizek, f_->sizep);
    out_ += buf;
  }

  void reg(int r) { ops_ += " " + std::to_string(r); }
  void k(int i) {
    ops_ += " k" + std::to_string(i);
    note(i < f_->sizek ? constant(f_, i) : "?");
  }
  void rk(int x) {
    // One operand field holds either a register or a marked constant index; INDEXK takes the mark
    // off.
    if (ISK(x))
      k(INDEXK(x));
    else
      reg(x);
  }
  // Offsets count from the following instruction and listed numbers start at 1, hence the 2. At pc
  // 4, listed as 5, an offset of 3 shows ->9.
  void target(int pc, int offset) { ops_ += " ->" + std::to_string(pc + 2 + offset); }
  void note(const std::string& s) { notes_ += (notes_.empty() ? " ; " : " ") + s; }
  // Names may be absent or fewer than the upvalues, in which case a question mark stands in.
  void upvalname(int i) { note(i < f_->sizeupvalues && f_->upvalues[i] ? getstr(f_->upvalues[i]) : "?"); }

  void instruction(int pc) {
    Instruction i = f_->code[pc];
    OpCode o = GET_OPCODE(i);
    int a = GETARG_A(i), b = GETARG_B(i), c = GETARG_C(i), bx = GETARG_Bx(i), sbx = GETARG_sBx(i);
    ops_.clear();
    notes_.clear();
    switch (o) {
      case OP_LOADK:
      case OP_GETGLOBAL:
      case OP_SETGLOBAL:
        reg(a);
        k(bx);
        break;
      case OP_GETUPVAL:
      case OP_SETUPVAL:
        reg(a);
        reg(b);
        upvalname(b);
        break;
      case OP_GETTABLE:
      case OP_SELF:
        reg(a);
        reg(b);
        rk(c);
        break;
      case OP_SETTABLE:
      case OP_ADD: case OP_SUB: case OP_MUL: case OP_DIV:
      case OP_BAND: case OP_BOR: case OP_SHL: case OP_SHR: case OP_POW:
      case OP_EQ: case OP_LT: case OP_LE:
        reg(a);
        rk(b);
        rk(c);
        break;
      case OP_NEWTABLE:
        reg(a);
        reg(b);
        reg(c);
        // The hash operand is a logarithm plus one, with 0 for no hash part: 1 gives 1 slot, 4
        // gives 8.
        note("array " + std::to_string(luaO_fb2int(b)) + ", hash " + std::to_string(c ? 1 << (c - 1) : 0));
        break;
      case OP_MOVE: case OP_LOADNIL: case OP_UNM: case OP_NOT: case OP_RETURN:
        reg(a);
        reg(b);
        break;
      case OP_JMP:
        target(pc, sbx);
        break;
      case OP_FORLOOP:
      case OP_TFORPREP:
        reg(a);
        target(pc, sbx);
        break;
      case OP_TFORLOOP:
        reg(a);
        reg(c);
        break;
      case OP_SETLIST:
      case OP_SETLISTO:
      case OP_CLOSURE:
        reg(a);
        reg(bx);
        break;
      case OP_CLOSE:
        reg(a);
        break;
      default:  // LOADBOOL, CONCAT, TEST, CALL, TAILCALL
        reg(a);
        reg(b);
        reg(c);
        break;
    }
    out_ += std::to_string(pc + 1);
    // Without line information for this pc the listing shows [0].
    if (lines_) out_ += " [" + std::to_string(pc < f_->sizelineinfo ? f_->lineinfo[pc] : 0) + "]";
    out_ += std::string(" ") + luaP_opnames[o] + ops_ + notes_ + "\n";
  }

  const Proto* f_;
  bool lines_;
  std::string out_, ops_, notes_;
};

}  // namespace

std::string luaU_listing(const Proto* f, bool lines) {
  std::string out = Lister(f, lines).run();
  for (int i = 0; i < f->sizep; i++) out += luaU_listing(f->p[i], lines);
  return out;
}
