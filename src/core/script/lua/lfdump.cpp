// Binary chunk writer.
#include <cstring>
#include <limits>

#include "core/script/lua/lfopcodes.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfundump.h"

namespace {

struct DumpState {
  lua_State* L;
  lua_Chunkwriter writer;
  void* data;
};

// Every byte of the chunk passes through here; empty blocks never reach the writer.
void block(DumpState* D, const void* b, size_t n) {
  if (n > 0) D->writer(D->L, b, n, D->data);
}

void byte(DumpState* D, int b) {
  unsigned char c = static_cast<unsigned char>(b);
  block(D, &c, 1);
}

// Written in the machine's own byte order, which the header records.
void int32(DumpState* D, int32_t x) { block(D, &x, sizeof x); }

void size32(DumpState* D, size_t n) {
  if (n > std::numeric_limits<uint32_t>::max()) luaG_runerror(D->L, "string too long to dump");
  uint32_t x = static_cast<uint32_t>(n);
  block(D, &x, sizeof x);
}

void number(DumpState* D, lua_Number x) { block(D, &x, sizeof x); }

// The size includes the terminator, so 0 is free to mean no string: "abc" is written as 4 and four
// bytes, an empty string as 1 and one byte. For wide strings the size counts characters, not
// bytes.
void string(DumpState* D, const LString* s) {
  if (s == nullptr) {
    size32(D, 0);
    return;
  }
  size32(D, s->len + 1);
  if (s->iswide()) {
    block(D, s->wdata(), (s->len + 1) * sizeof(lua_WChar));
  } else {
    block(D, getstr(s), s->len + 1);
  }
}

void function(DumpState* D, const Proto* f, const LString* parentsource) {
  // A nested function with the same source pointer as its parent writes a null string, so the name
  // isn't repeated at each level.
  string(D, f->source == parentsource ? nullptr : f->source);
  int32(D, f->lineDefined);
  byte(D, f->nups);
  byte(D, f->numparams);
  byte(D, f->is_vararg);
  byte(D, f->maxstacksize);
  int32(D, f->sizelineinfo);
  block(D, f->lineinfo, sizeof(int) * static_cast<size_t>(f->sizelineinfo));
  int32(D, f->sizelocvars);
  for (int i = 0; i < f->sizelocvars; i++) {
    string(D, f->locvars[i].varname);
    int32(D, f->locvars[i].startpc);
    int32(D, f->locvars[i].endpc);
  }
  int32(D, f->sizeupvalues);
  for (int i = 0; i < f->sizeupvalues; i++) string(D, f->upvalues[i]);
  int32(D, f->sizek);
  for (int i = 0; i < f->sizek; i++) {
    const TValue* o = &f->k[i];
    // The tag comes first because it tells narrow from wide strings and is all that a nil constant
    // needs.
    byte(D, o->tt);
    switch (o->tt) {
      case LUA_TNUMBER:
        number(D, nvalue(o));
        break;
      case LUA_TSTRING:
      case LUA_TWSTRING:
        string(D, tsvalue(o));
        break;
      default:
        break;  // nil
    }
  }
  int32(D, f->sizep);
  for (int i = 0; i < f->sizep; i++) function(D, f->p[i], f->source);
  int32(D, f->sizecode);
  block(D, f->code, sizeof(Instruction) * static_cast<size_t>(f->sizecode));
}

bool littleendian() {
  const uint16_t one = 1;
  unsigned char b;
  std::memcpy(&b, &one, 1);
  return b == 1;
}

}  // namespace

void luaU_dump(lua_State* L, const Proto* f, lua_Chunkwriter w, void* data) {
  // The literal 4 and 8 in the header hold only under these sizes. String sizes need no check, as
  // size32 always writes 32 bits.
  static_assert(sizeof(int) == 4 && sizeof(Instruction) == 4 && sizeof(lua_Number) == 8);
  DumpState D{L, w, data};
  block(&D, "\x1bLua", 4);
  byte(&D, 0x50);
  byte(&D, littleendian() ? 1 : 0);
  const int sizes[] = {4, 4, 4, SIZE_OP, SIZE_A, SIZE_B, SIZE_C, 8};
  for (int s : sizes) byte(&D, s);
  number(&D, 31415926.535897933);
  // With no parent source, the main function writes its own source if it has one.
  function(&D, f, nullptr);
}
