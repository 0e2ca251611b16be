// Opening and closing states, and threads.
#include "core/script/lua/lfstate.h"

#include <cstdlib>
#include <new>

#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfgc.h"
#include "core/script/lua/lflex.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"

namespace {

// Creates and tears down interpreter states and their threads. lua_open allocates the main thread
// and the global state by hand, fills in plain starting values, and only then runs openState in
// protected mode, so that an error half way ends in closeState and a null result. Main thread and
// later threads share preinitState and stackInit, in that order, because the first clears the
// pointers that the second sets. closeState goes the other way: finalizers and upvalues while
// objects still exist, then the objects, the shared arrays, and last the two state blocks.
void* defaultAlloc(void* block, size_t, size_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

void preinitState(lua_State* L, global_State* g) {
  L->l_G = g;
  L->status = 0;
  L->stack = nullptr;
  L->stacksize = 0;
  L->top = L->base = L->stack_last = nullptr;
  L->base_ci = L->ci = L->end_ci = nullptr;
  L->size_ci = 0;
  L->nCcalls = 0;
  L->baseCcalls = 0;
  L->nprotected = 0;
  setnilvalue(&L->_gt);
  L->openupval = nullptr;
  L->gclist = nullptr;
  L->errfunc = 0;
  L->hook = nullptr;
  L->hookmask = 0;
  L->basehookcount = 0;
  L->allowhook = true;
  // Must follow the hook fields above, since the countdown is computed from them.
  luaD_resethookcount(L);
}

void stackInit(lua_State* L1, lua_State* L) {
  L1->base_ci = luaM_newvector<CallInfo>(L, BASIC_CI_SIZE);
  L1->size_ci = BASIC_CI_SIZE;
  L1->ci = L1->base_ci;
  L1->end_ci = L1->base_ci + BASIC_CI_SIZE - 1;
  // The extra 1 is the slot stack_last points at; the EXTRA_STACK slots come after it.
  int realsize = BASIC_STACK_SIZE + 1 + EXTRA_STACK;
  L1->stack = luaM_newvector<TValue>(L, static_cast<size_t>(realsize));
  L1->stacksize = realsize;
  for (int i = 0; i < realsize; i++) setnilvalue(&L1->stack[i]);
  L1->stack_last = L1->stack + BASIC_STACK_SIZE;
  CallInfo* ci = L1->ci;
  // The bottom record describes no real call: slot 0 stands in for its function and values start
  // at slot 1.
  ci->func = L1->stack;
  ci->base = L1->base = L1->top = L1->stack + 1;
  ci->top = L1->top + LUA_MINSTACK;
  ci->state = CI_C;
  ci->savedpc = nullptr;
  ci->nresults = 0;
  ci->tailcalls = 0;
}

void freeStack(lua_State* L, lua_State* L1) {
  luaM_freearray(L, L1->base_ci, static_cast<size_t>(L1->size_ci));
  luaM_freearray(L, L1->stack, static_cast<size_t>(L1->stacksize));
  L1->base_ci = nullptr;
  L1->stack = nullptr;
}

Table* newTypeTable(lua_State* L) {
  Table* t = luaH_new(L, 0, 0);
  // Reads the global default metatable, so openState has to store that one first.
  t->metatable = hvalue(&G(L)->defaultmeta);
  return t;
}

void openState(lua_State* L, void*) {
  global_State* g = G(L);
  stackInit(L, L);
  // Buckets must exist before the first string is made, because interning indexes the array with
  // the hash masked by size - 1.
  luaS_resize(L, MINSTRTABSIZE);
  g->memerrmsg = luaS_newliteral(L, "not enough memory");
  // Fixed against collection: this message is needed just when no memory is left to build it.
  luaS_fix(g->memerrmsg);
  g->nname = luaS_newliteral(L, "n");
  luaS_fix(g->nname);
  g->sizesname = luaS_newliteral(L, LUA_SIZESKEY);
  luaS_fix(g->sizesname);
  luaT_init(L);
  luaX_init(L);
  Table* defaultmeta = luaH_new(L, 0, 0);
  defaultmeta->metatable = defaultmeta;
  setgcvalue(&g->defaultmeta, defaultmeta);
  // Starts at tag 1, so slot 0 keeps the nil that lua_open gave it.
  for (int tag = 1; tag < LUA_NUMTYPETABLES; tag++) setgcvalue(&g->typetable[tag], newTypeTable(L));
  setgcvalue(&g->registry, luaH_new(L, 0, 0));
  setgcvalue(&L->_gt, luaH_new(L, 0, 4));
  // Until here the threshold was 0. Now a collection falls due once memory use has reached four
  // times that of the fresh state.
  g->GCthreshold = 4 * g->nblocks;
}

void closeState(lua_State* L) {
  global_State* g = G(L);
  luaC_callallgcTM(L);
  // Close every thread's upvalues while all objects still exist.
  luaF_close(L, L->stack);
  for (GCObject* o = g->rootgc; o; o = o->next) {
    if (o->tt == LUA_TTHREAD) luaF_close(static_cast<lua_State*>(o), static_cast<lua_State*>(o)->stack);
  }
  luaC_freeall(L);
  luaM_freearray(L, g->strt.hash, static_cast<size_t>(g->strt.size));
  freeStack(L, L);
  luaM_freesmall(g);
  // Copied out first, because g itself is one of the blocks about to be freed.
  lua_Alloc frealloc = g->frealloc;
  frealloc(L, sizeof(lua_State), 0);
  frealloc(g, sizeof(global_State), 0);
}

}  // namespace

lua_State* lua_open() {
  void* lmem = defaultAlloc(nullptr, 0, sizeof(lua_State));
  void* gmem = defaultAlloc(nullptr, 0, sizeof(global_State));
  if (lmem == nullptr || gmem == nullptr) {
    // Either pointer may be null here; std::free ignores null, so both can be passed.
    defaultAlloc(lmem, sizeof(lua_State), 0);
    defaultAlloc(gmem, sizeof(global_State), 0);
    return nullptr;
  }
  lua_State* L = new (lmem) lua_State();
  global_State* g = new (gmem) global_State();
  L->next = nullptr;
  L->tt = LUA_TTHREAD;
  L->marked = kGcFixed;
  preinitState(L, g);
  g->strt = {nullptr, 0, 0};
  g->rootgc = nullptr;
  // These two blocks bypassed luaM_realloc, so their sizes are counted by hand.
  g->nblocks = sizeof(lua_State) + sizeof(global_State);
  g->GCthreshold = 0;
  g->tmudata = nullptr;
  g->gcstress = false;
  g->nogc = 0;
  g->nresumes = 0;
  g->frealloc = defaultAlloc;
  g->memlimit = 0;
  g->small = SmallBlocks{};
  g->panic = nullptr;
  setnilvalue(&g->registry);
  setnilvalue(&g->defaultmeta);
  for (TValue& slot : g->typetable) setnilvalue(&slot);
  g->mainthread = L;
  for (LString*& name : g->tmname) name = nullptr;
  g->memerrmsg = nullptr;
  g->nname = nullptr;
  g->sizesname = nullptr;
  if (luaD_rawrunprotected(L, openState, nullptr) != 0) {
    closeState(L);
    return nullptr;
  }
  return L;
}

void lua_close(lua_State* L) {
  // Accepts any thread of the state, since the main thread is the one closed.
  closeState(G(L)->mainthread);
}

lua_State* luaE_newthread(lua_State* L) {
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(lua_State));
  lua_State* L1 = new (mem) lua_State();
  preinitState(L1, G(L));
  // Linked before stackInit, so that if an allocation there raises an error the thread is already
  // on the collector's list.
  luaC_link(L, L1, LUA_TTHREAD);
  stackInit(L1, L);
  L1->_gt = L->_gt;
  // A new thread runs under the hook of the thread that made it.
  L1->hook = L->hook;
  L1->hookmask = L->hookmask;
  L1->basehookcount = L->basehookcount;
  // Needed again: preinitState computed the countdown while the hook mask was still 0.
  luaD_resethookcount(L1);
  return L1;
}

void luaE_freethread(lua_State* L, lua_State* L1) {
  // Open upvalues point into this stack, so they are closed before it is freed.
  luaF_close(L1, L1->stack);
  freeStack(L, L1);
  luaM_freemem(L, L1, sizeof(lua_State));
}
