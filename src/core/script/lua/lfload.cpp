// Loading text and binary chunks, and dumping functions.
#include <new>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfparser.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lfundump.h"

namespace {

struct LoadJob {
  ZIO* z;
  const char* name;
};

// A closed upvalue holding nil.
UpVal* newclosedupval(lua_State* L) {
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(UpVal));
  UpVal* uv = new (mem) UpVal();
  setnilvalue(&uv->value);
  uv->v = &uv->value;
  uv->opennext = nullptr;
  luaC_link(L, uv, LUA_TUPVAL);
  return uv;
}

void loadchunk(lua_State* L, void* ud) {
  auto* job = static_cast<LoadJob*>(ud);
  Proto* f;
  if (luaZ_lookahead(job->z) == 0x1B)
    f = luaU_undump(L, job->z, job->name);
  else
    f = luaY_parser(L, job->z, luaS_new(L, job->name));
  // A dumped function that had upvalues gets fresh ones (nil), so its code never reaches past
  // the closure.
  LClosure* cl = luaF_newLclosure(L, f->nups, gt(L));
  cl->p = f;
  for (int i = 0; i < f->nups; i++) cl->upvals()[i] = newclosedupval(L);
  setgcvalue(L->top, cl);
  api_incr_top(L);
}

}  // namespace

int lua_load(lua_State* L, lua_Chunkreader reader, void* data, const char* chunkname) {
  if (chunkname == nullptr) chunkname = "?";
  ZIO z;
  luaZ_init(&z, reader, data, chunkname, L);
  LoadJob job{&z, chunkname};
  ptrdiff_t oldtop = savestack(L, L->top);
  // The reader may pass safe points; the parser's and undumper's objects are anchored only
  // once the closure is on the stack.
  G(L)->nogc++;
  int status = luaD_rawrunprotected(L, loadchunk, &job);
  G(L)->nogc--;
  if (status != 0) luaD_seterrorobj(L, status, restorestack(L, oldtop));
  luaC_checkGC(L);
  return status;
}

int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data) {
  const TValue* o = L->top - 1;
  if (L->top <= L->base || !ttisfunction(o) || clvalue(o)->isC) return 0;
  luaU_dump(L, static_cast<LClosure*>(clvalue(o))->p, writer, data);
  return 1;
}
