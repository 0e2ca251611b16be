// A small assembler for the interpreter tests: builds prototypes from instructions by hand.
#pragma once

#include <string>
#include <vector>

#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfopcodes.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"

// Collects instructions, constants, nested prototypes and upvalue names in plain vectors and
// copies them into a Proto allocated by the Lua state. The constant helpers return indices to
// place in operands, and abc, abx and asbx return the assembler so that calls chain. build leaves
// the vectors untouched, so calling it again gives a separate Proto. The caller keeps numparams,
// maxstack and nups in step with the code, as nothing here checks them.
struct Asm {
  lua_State* L;
  std::vector<Instruction> code;
  std::vector<TValue> k;
  std::vector<Proto*> protos;
  std::vector<std::string> upnames;
  int numparams = 0;
  bool vararg = false;
  int maxstack = 16;
  int nups = 0;

  explicit Asm(lua_State* state) : L(state) {}

  // Constant indices (for Bx operands) and their RK forms.
  int kidx(const TValue& v) {
    for (size_t i = 0; i < k.size(); i++) {
      // Numbers match by value, other constants by object pointer. After num(1), num(2), num(1)
      // the indices are 0, 1, 0; a NaN equals nothing and takes a new slot each time.
      if (k[i].tt == v.tt && (v.tt == LUA_TNUMBER ? k[i].value.n == v.value.n : k[i].value.gc == v.value.gc))
        return static_cast<int>(i);
    }
    k.push_back(v);
    return static_cast<int>(k.size() - 1);
  }
  int num(lua_Number n) {
    TValue v;
    setnvalue(&v, n);
    return kidx(v);
  }
  int str(const char* s) {
    TValue v;
    setgcvalue(&v, luaS_new(L, s));
    return kidx(v);
  }
  int wstr(const std::u16string& s) {
    TValue v;
    setgcvalue(&v, luaS_newlwstr(L, s.data(), s.size()));
    return kidx(v);
  }
  int kn(lua_Number n) { return RKASK(num(n)); }
  int ks(const char* s) { return RKASK(str(s)); }

  Asm& abc(OpCode o, int a, int b = 0, int c = 0) {
    code.push_back(CREATE_ABC(o, a, b, c));
    return *this;
  }
  Asm& abx(OpCode o, int a, int bx) {
    code.push_back(CREATE_ABx(o, a, bx));
    return *this;
  }
  Asm& asbx(OpCode o, int a, int sbx) {
    // Bx holds no sign, so the offset is stored with MAXARG_sBx added: -1 becomes MAXARG_sBx - 1.
    code.push_back(CREATE_ABx(o, a, sbx + MAXARG_sBx));
    return *this;
  }
  // Index the next instruction will get, for working out jumps: from 3 to 7 the offset is 7 - 3 -
  // 1 = 3.
  int pc() const { return static_cast<int>(code.size()); }

  Proto* build() {
    Proto* p = luaF_newproto(L);
    p->sizecode = static_cast<int>(code.size());
    p->code = luaM_newvector<Instruction>(L, code.size());
    for (size_t i = 0; i < code.size(); i++) p->code[i] = code[i];
    p->sizelineinfo = p->sizecode;
    p->lineinfo = luaM_newvector<int>(L, code.size());
    for (int i = 0; i < p->sizecode; i++) p->lineinfo[i] = i + 1;
    p->sizek = static_cast<int>(k.size());
    p->k = luaM_newvector<TValue>(L, k.size());
    for (size_t i = 0; i < k.size(); i++) p->k[i] = k[i];
    p->sizep = static_cast<int>(protos.size());
    p->p = luaM_newvector<Proto*>(L, protos.size());
    for (size_t i = 0; i < protos.size(); i++) p->p[i] = protos[i];
    p->sizeupvalues = static_cast<int>(upnames.size());
    p->upvalues = luaM_newvector<LString*>(L, upnames.size());
    for (size_t i = 0; i < upnames.size(); i++) p->upvalues[i] = luaS_new(L, upnames[i].c_str());
    p->source = luaS_new(L, "=asm");
    p->numparams = static_cast<lu_byte>(numparams);
    p->is_vararg = vararg;
    p->maxstacksize = static_cast<lu_byte>(maxstack);
    p->nups = static_cast<lu_byte>(nups);
    return p;
  }

  // Pushes a closure of the built prototype (no upvalues) with the globals as environment.
  void push() {
    Proto* p = build();
    LClosure* cl = luaF_newLclosure(L, 0, gt(L));
    cl->p = p;
    setgcvalue(L->top, cl);
    api_incr_top(L);
  }
};
