// The collector: stop-the-world mark and sweep over the all-objects list, run only at the safe
// points (luaC_checkGC).
//
// A cycle marks from the roots (registry, default metatable, type tables, main and current
// thread, threads being resumed, userdata awaiting finalization), walking tables, closures,
// prototypes and threads through an intrusive gray list (their gclist fields), so marking
// allocates nothing. Then:
// unreachable userdata with a __gc metamethod are set apart and kept alive for this cycle; weak
// tables drop entries whose weak side died; every unmarked object is freed; the set-apart
// userdata get their __gc calls and go back on the all-objects list to be freed by a later cycle.
#include "core/script/lua/lfgc.h"

#include <cstring>
#include <limits>

#include "core/script/lua/lfdo.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"

void luaC_link(lua_State* L, GCObject* o, lu_byte tt) {
  global_State* g = G(L);
  o->tt = tt;
  o->marked = 0;
  o->next = g->rootgc;
  g->rootgc = o;
}

void luaC_freeobj(lua_State* L, GCObject* o) {
  switch (o->tt) {
    case LUA_TSTRING:
    case LUA_TWSTRING:
      luaS_freestr(L, static_cast<LString*>(o));
      break;
    case LUA_TTABLE:
      luaH_free(L, static_cast<Table*>(o));
      break;
    case LUA_TFUNCTION:
      luaF_freeclosure(L, static_cast<Closure*>(o));
      break;
    case LUA_TUSERDATA:
      luaS_freeudata(L, static_cast<Udata*>(o));
      break;
    case LUA_TTHREAD:
      luaE_freethread(L, static_cast<lua_State*>(o));
      break;
    case LUA_TPROTO:
      luaF_freeproto(L, static_cast<Proto*>(o));
      break;
    case LUA_TUPVAL:
      luaF_freeupval(L, static_cast<UpVal*>(o));
      break;
    default:
      break;
  }
}

void luaC_freeall(lua_State* L) {
  global_State* g = G(L);
  // Userdata still waiting for __gc are freed with the rest.
  while (g->tmudata) {
    GCObject* u = g->tmudata;
    g->tmudata = u->next;
    u->next = g->rootgc;
    g->rootgc = u;
  }
  GCObject* o = g->rootgc;
  g->rootgc = nullptr;
  while (o) {
    GCObject* next = o->next;
    luaC_freeobj(L, o);
    o = next;
  }
  for (int i = 0; i < g->strt.size; i++) g->strt.hash[i] = nullptr;
  g->strt.nuse = 0;
}

namespace {

// Userdata set apart for finalization in this cycle: weak tables drop them as values.
constexpr lu_byte kGcSeparated = 0x08;

bool ismarked(const GCObject* o) { return (o->marked & (kGcMarked | kGcFixed)) != 0; }

// Moves every userdata not finalized yet whose metatable has __gc, unless skip(o), from the
// all-objects list to the end of the pending list (tmudata) in list order (newest first), and
// adds bits (kGcFinalized at least) to its marks.
template <class Skip>
void movetopending(lua_State* L, lu_byte bits, Skip skip) {
  global_State* g = G(L);
  GCObject** tail = &g->tmudata;
  while (*tail) tail = &(*tail)->next;
  for (GCObject** p = &g->rootgc; GCObject* o = *p;) {
    Udata* u = o->tt == LUA_TUSERDATA ? static_cast<Udata*>(o) : nullptr;
    if (u && !(o->marked & kGcFinalized) && !skip(o) && u->metatable && fasttm(L, u->metatable, TM_GC)) {
      *p = o->next;
      o->marked |= bits;
      o->next = nullptr;
      *tail = o;
      tail = &o->next;
    } else {
      p = &o->next;
    }
  }
}

class Collector {
 public:
  explicit Collector(lua_State* L) : L(L), g(G(L)) {}

  void run() {
    markroots();
    propagate();
    separateudata();
    propagate();
    clearweak();
    sweep();
    g->GCthreshold = 2 * g->nblocks;
  }

 private:
  lua_State* L;
  global_State* g;
  GCObject* gray = nullptr;
  Table* weak = nullptr;  // weak tables found while marking, chained through gclist

  static GCObject*& gclist(GCObject* o) {
    switch (o->tt) {
      case LUA_TTABLE:
        return static_cast<Table*>(o)->gclist;
      case LUA_TFUNCTION:
        return static_cast<Closure*>(o)->gclist;
      case LUA_TPROTO:
        return static_cast<Proto*>(o)->gclist;
      default:
        return static_cast<lua_State*>(o)->gclist;
    }
  }

  void markobject(GCObject* o) {
    if (o == nullptr || (o->marked & kGcMarked)) return;
    o->marked |= kGcMarked;
    switch (o->tt) {
      case LUA_TSTRING:
      case LUA_TWSTRING:
        break;
      case LUA_TUSERDATA:
        markobject(static_cast<Udata*>(o)->metatable);
        break;
      case LUA_TUPVAL:
        // Open or closed: the value it reaches lives on (a dead thread's open upvalues are
        // closed before the sweep and take this value).
        markvalue(static_cast<UpVal*>(o)->v);
        break;
      default:
        gclist(o) = gray;
        gray = o;
        break;
    }
  }

  void markvalue(const TValue* v) {
    if (iscollectable(v)) markobject(gcvalue(v));
  }

  void markroots() {
    markvalue(&g->registry);
    markvalue(&g->defaultmeta);
    for (const TValue& slot : g->typetable) markvalue(&slot);
    markobject(g->mainthread);
    markobject(L);
    // Threads inside lua_resume run on the C++ stack whether or not anything still refers to them.
    for (GCObject* o = g->rootgc; o; o = o->next) {
      if (o->tt == LUA_TTHREAD && static_cast<lua_State*>(o)->status != 0) markobject(o);
    }
    for (GCObject* u = g->tmudata; u; u = u->next) markobject(u);
  }

  void propagate() {
    while (gray) {
      GCObject* o = gray;
      gray = gclist(o);
      switch (o->tt) {
        case LUA_TTABLE:
          traversetable(static_cast<Table*>(o));
          break;
        case LUA_TFUNCTION:
          traverseclosure(static_cast<Closure*>(o));
          break;
        case LUA_TPROTO:
          traverseproto(static_cast<Proto*>(o));
          break;
        default:
          traversethread(static_cast<lua_State*>(o));
          break;
      }
    }
  }

  // Strings are values, never weak references: they are marked wherever they stand.
  void markstrong(const TValue* v, bool weakside) {
    if (!weakside || ttisstring(v) || ttiswstring(v)) markvalue(v);
  }

  void traversetable(Table* h) {
    markobject(h->metatable);
    bool weakkeys = false, weakvalues = false;
    if (const TValue* mode = h->metatable ? fasttm(L, h->metatable, TM_MODE) : nullptr; mode && ttisstring(mode)) {
      const char* m = getstr(tsvalue(mode));
      weakkeys = std::strchr(m, 'k') != nullptr;
      weakvalues = std::strchr(m, 'v') != nullptr;
    }
    if (weakkeys || weakvalues) {
      h->gclist = weak;
      weak = h;
      h->marked = static_cast<lu_byte>((h->marked & ~(kWeakKeys | kWeakValues)) | (weakkeys ? kWeakKeys : 0) |
                                       (weakvalues ? kWeakValues : 0));
    } else {
      h->marked &= static_cast<lu_byte>(~(kWeakKeys | kWeakValues));
    }
    for (int i = 0; i < h->sizearray; i++) markstrong(&h->array[i], weakvalues);
    for (int i = 0; i < h->nnode; i++) {
      Node& n = h->node[i];
      if (ttisnil(&n.val)) continue;  // dead entry: its key may already be gone
      markstrong(&n.key, weakkeys);
      markstrong(&n.val, weakvalues);
    }
  }

  void traverseclosure(Closure* cl) {
    markvalue(&cl->g);
    if (cl->isC) {
      CClosure* c = static_cast<CClosure*>(cl);
      for (int i = 0; i < c->nupvalues; i++) markvalue(&c->upvalue()[i]);
    } else {
      LClosure* c = static_cast<LClosure*>(cl);
      markobject(c->p);
      for (int i = 0; i < c->nupvalues; i++) markobject(c->upvals()[i]);
    }
  }

  void traverseproto(Proto* f) {
    markobject(f->source);
    for (int i = 0; i < f->sizek; i++) markvalue(&f->k[i]);
    for (int i = 0; i < f->sizep; i++) markobject(f->p[i]);
    for (int i = 0; i < f->sizeupvalues; i++) markobject(f->upvalues[i]);
    for (int i = 0; i < f->sizelocvars; i++) markobject(f->locvars[i].varname);
  }

  void traversethread(lua_State* th) {
    markvalue(&th->_gt);
    if (th->stack == nullptr) return;
    // Live: everything below the top, and every Lua frame's registers. A C frame holds nothing
    // above the top (a caller's values lie below its callee's function slot).
    TValue* lim = th->top;
    for (CallInfo* ci = th->base_ci; ci && ci <= th->ci; ci++) {
      if (!(ci->state & CI_C) && ci->top > lim) lim = ci->top;
    }
    for (TValue* o = th->stack; o < lim; o++) markvalue(o);
    // Slots above every frame hold nothing live; clear them so no stale reference survives.
    for (TValue* o = lim; o < th->stack + th->stacksize; o++) setnilvalue(o);
    for (UpVal* uv = th->openupval; uv; uv = uv->opennext) markobject(uv);
  }

  // Moves unreachable userdata with a __gc metamethod (not finalized before) to the pending
  // list and marks them, so they and what they reach survive until their __gc has run.
  void separateudata() {
    movetopending(L, kGcFinalized | kGcSeparated, ismarked);
    for (GCObject* u = g->tmudata; u; u = u->next) markobject(u);
  }

  // Whether a weak reference to v has died.
  static bool cleared(const TValue* v, bool iskey) {
    if (!iscollectable(v) || ttisstring(v) || ttiswstring(v)) return false;
    const GCObject* o = gcvalue(v);
    if (!ismarked(o)) return true;
    return !iskey && ttisuserdata(v) && (o->marked & kGcSeparated);
  }

  void clearweak() {
    for (Table* h = weak; h; h = static_cast<Table*>(h->gclist)) {
      bool weakkeys = h->marked & kWeakKeys;
      bool weakvalues = h->marked & kWeakValues;
      if (weakvalues) {
        for (int i = 0; i < h->sizearray; i++) {
          if (cleared(&h->array[i], false)) setnilvalue(&h->array[i]);
        }
      }
      for (int i = 0; i < h->nnode; i++) {
        Node& n = h->node[i];
        if (ttisnil(&n.val)) continue;
        if ((weakkeys && cleared(&n.key, true)) || (weakvalues && cleared(&n.val, false))) setnilvalue(&n.val);
      }
      h->marked &= static_cast<lu_byte>(~(kWeakKeys | kWeakValues));
    }
  }

  void sweep() {
    // A dead thread's open upvalues may still be reached through closures: close them first.
    for (GCObject* o = g->rootgc; o; o = o->next) {
      if (o->tt == LUA_TTHREAD && !ismarked(o)) {
        lua_State* th = static_cast<lua_State*>(o);
        if (th->stack) luaF_close(th, th->stack);
      }
    }
    GCObject** p = &g->rootgc;
    while (GCObject* o = *p) {
      if (ismarked(o)) {
        o->marked &= static_cast<lu_byte>(~kGcMarked);
        p = &o->next;
        continue;
      }
      *p = o->next;
      if (o->tt == LUA_TSTRING || o->tt == LUA_TWSTRING) luaS_unlink(L, static_cast<LString*>(o));
      luaC_freeobj(L, o);
    }
    for (GCObject* u = g->tmudata; u; u = u->next) u->marked &= static_cast<lu_byte>(~(kGcMarked | kGcSeparated));
    g->mainthread->marked &= static_cast<lu_byte>(~kGcMarked);
  }

  // Table bits of `marked' used only between marking and clearing.
  static constexpr lu_byte kWeakKeys = 0x10;
  static constexpr lu_byte kWeakValues = 0x20;
};

}  // namespace

void luaC_collectgarbage(lua_State* L) {
  Collector(L).run();
  luaC_callGCTM(L);
}

void luaC_checkGC(lua_State* L) {
  global_State* g = G(L);
  if (g->nogc == 0 && (g->gcstress || g->nblocks >= g->GCthreshold)) luaC_collectgarbage(L);
}

void luaC_setthreshold(lua_State* L, size_t bytes) {
  G(L)->GCthreshold = bytes;
  luaC_checkGC(L);
}

namespace {

// Calls __gc(u) when u's metatable still has one.
void callgc(lua_State* L, Udata* u) {
  const TValue* tm = u->metatable ? fasttm(L, u->metatable, TM_GC) : nullptr;
  if (tm == nullptr || !ttisfunction(tm)) return;
  luaD_checkstack(L, 2);
  TValue* func = L->top;
  func[0] = *tm;
  setgcvalue(func + 1, u);
  L->top += 2;
  luaD_call(L, func, 0);
}

}  // namespace

void luaC_callGCTM(lua_State* L) {
  global_State* g = G(L);
  while (GCObject* o = g->tmudata) {
    // Back on the all-objects list first: a later cycle frees it once unreachable.
    g->tmudata = o->next;
    o->next = g->rootgc;
    g->rootgc = o;
    callgc(L, static_cast<Udata*>(o));
  }
}

void luaC_callallgcTM(lua_State* L) {
  global_State* g = G(L);
  g->gcstress = false;
  g->GCthreshold = std::numeric_limits<size_t>::max();
  for (;;) {
    // Every userdata not finalized yet whose metatable has __gc, newest first.
    movetopending(L, kGcFinalized, [](const GCObject*) { return false; });
    if (g->tmudata == nullptr) return;
    // An error in one __gc does not stop the others.
    while (g->tmudata) {
      if (luaD_pcall(L, [](lua_State* L1, void*) { luaC_callGCTM(L1); }, nullptr, savestack(L, L->top), 0) != 0) L->top--;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Public controls. Sizes are in kilobytes.

int lua_getgcthreshold(lua_State* L) { return static_cast<int>(G(L)->GCthreshold >> 10); }

int lua_getgccount(lua_State* L) { return static_cast<int>(G(L)->nblocks >> 10); }

void lua_setgcthreshold(lua_State* L, int newthreshold) {
  // A negative value reads as a huge unsigned one, as in the reference API: no collection.
  size_t kb = static_cast<size_t>(static_cast<unsigned int>(newthreshold));
  constexpr size_t kMaxKb = std::numeric_limits<size_t>::max() >> 10;
  luaC_setthreshold(L, kb >= kMaxKb ? std::numeric_limits<size_t>::max() : kb << 10);
}
