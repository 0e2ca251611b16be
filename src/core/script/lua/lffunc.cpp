// Prototypes, closures and upvalues.
#include "core/script/lua/lffunc.h"

#include <new>

#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstate.h"

Proto* luaF_newproto(lua_State* L) {
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(Proto));
  Proto* f = new (mem) Proto();
  // Linked only after construction, so the all-objects list never holds a half-built object.
  luaC_link(L, f, LUA_TPROTO);
  return f;
}

// Only the arrays are released. Nested prototypes and strings are collectable objects with their
// own place in the sweep.
void luaF_freeproto(lua_State* L, Proto* f) {
  luaM_freearray(L, f->code, static_cast<size_t>(f->sizecode));
  luaM_freearray(L, f->p, static_cast<size_t>(f->sizep));
  luaM_freearray(L, f->k, static_cast<size_t>(f->sizek));
  luaM_freearray(L, f->lineinfo, static_cast<size_t>(f->sizelineinfo));
  luaM_freearray(L, f->locvars, static_cast<size_t>(f->sizelocvars));
  luaM_freearray(L, f->upvalues, static_cast<size_t>(f->sizeupvalues));
  luaM_freemem(L, f, sizeof(Proto));
}

// Must match the sizes allocated in luaF_newCclosure and luaF_newLclosure: C closures store values
// after the header, Lua closures store pointers to upvalues.
size_t luaF_closuresize(const Closure* c) {
  return c->isC ? sizeof(CClosure) + sizeof(TValue) * c->nupvalues : sizeof(LClosure) + sizeof(UpVal*) * c->nupvalues;
}

CClosure* luaF_newCclosure(lua_State* L, int nelems, const TValue* e) {
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(CClosure) + sizeof(TValue) * static_cast<size_t>(nelems));
  CClosure* c = new (mem) CClosure();
  c->isC = 1;
  // nelems must fit in a lu_byte, or the size computed on freeing would differ from the one
  // allocated.
  c->nupvalues = static_cast<lu_byte>(nelems);
  c->g = *e;
  for (int i = 0; i < nelems; i++) setnilvalue(&c->upvalue()[i]);
  luaC_link(L, c, LUA_TFUNCTION);
  return c;
}

LClosure* luaF_newLclosure(lua_State* L, int nelems, const TValue* e) {
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(LClosure) + sizeof(UpVal*) * static_cast<size_t>(nelems));
  LClosure* c = new (mem) LClosure();
  c->isC = 0;
  c->nupvalues = static_cast<lu_byte>(nelems);
  c->g = *e;
  // The collector skips null upvalues, so the closure may be marked before they are filled in.
  for (int i = 0; i < nelems; i++) c->upvals()[i] = nullptr;
  luaC_link(L, c, LUA_TFUNCTION);
  return c;
}

void luaF_freeclosure(lua_State* L, Closure* c) { luaM_freemem(L, c, luaF_closuresize(c)); }

// The open list is sorted from the highest slot down. With slots 9, 5 and 2 open, level 5 returns
// the existing upvalue, shared by the closures that capture it, and level 7 is inserted between 9
// and 5.
UpVal* luaF_findupval(lua_State* L, TValue* level) {
  UpVal** pp = &L->openupval;
  while (*pp && (*pp)->v >= level) {
    if ((*pp)->v == level) return *pp;
    pp = &(*pp)->opennext;
  }
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(UpVal));
  UpVal* uv = new (mem) UpVal();
  uv->v = level;
  setnilvalue(&uv->value);
  uv->opennext = *pp;
  *pp = uv;
  luaC_link(L, uv, LUA_TUPVAL);
  return uv;
}

void luaF_close(lua_State* L, TValue* level) {
  while (L->openupval && L->openupval->v >= level) {
    UpVal* uv = L->openupval;
    uv->value = *uv->v;
    // Readers go through v, so pointing it at the upvalue's own copy closes it without touching
    // any closure. The sorted list lets the loop stop at the first slot below level.
    uv->v = &uv->value;
    L->openupval = uv->opennext;
    uv->opennext = nullptr;
  }
}

void luaF_freeupval(lua_State* L, UpVal* uv) { luaM_freemem(L, uv, sizeof(UpVal)); }

// Relies on locvars being ordered by startpc; a variable is active from startpc up to but not
// including endpc. With a in [0,10), b in [2,5) and c in [6,10), number 2 at pc 7 skips b and
// yields c.
const char* luaF_getlocalname(const Proto* f, int local_number, int pc) {
  for (int i = 0; i < f->sizelocvars && f->locvars[i].startpc <= pc; i++) {
    if (pc < f->locvars[i].endpc && --local_number == 0) return getstr(f->locvars[i].varname);
  }
  return nullptr;
}
