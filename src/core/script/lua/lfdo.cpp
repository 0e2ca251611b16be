// Errors as exceptions, protected runs, growth of the value stack and call-info array, and the
// call protocol: entering functions, returning results, protected calls.
#include "core/script/lua/lfdo.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lfdebug.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"
#include "core/script/lua/lfvm.h"

// Largest value stack of one thread, in slots.
#define LUAI_MAXSTACK 1000000
// Slots and call records granted past the limits so that a stack overflow can still be reported
// and handled.
#define LUAI_OVERFLOWSTACK 200
#define LUAI_OVERFLOWCALLS 64

void luaD_throw(lua_State* L, int status) {
  // nprotected counts the luaD_rawrunprotected calls still active on this thread, so a nonzero
  // count means a catch is waiting for the exception.
  if (L->nprotected > 0) throw LuaException{status};
  // No protected run to return to: the host's panic function has the last word.
  if (G(L)->panic) G(L)->panic(L);
  // Reached even when the panic function returns: callers such as luaG_errormsg are declared
  // noreturn and have no code to continue with.
  std::abort();
}

int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud) {
  unsigned short oldnCcalls = L->nCcalls;
  int status = 0;
  L->nprotected++;
  try {
    f(L, ud);
  } catch (const LuaException& e) {
    status = e.status;
  } catch (const std::bad_alloc&) {
    status = LUA_ERRMEM;
  }
  L->nprotected--;
  // luaD_call raises nCcalls on entry and lowers it only on a normal return, so the levels an
  // exception skipped are taken back here.
  if (status != 0) L->nCcalls = oldnCcalls;
  return status;
}

void luaD_seterrorobj(lua_State* L, int status, TValue* oldtop) {
  switch (status) {
    case LUA_ERRMEM:
      // The message already exists in the global state; building a string now could run out of
      // memory again.
      setgcvalue(oldtop, G(L)->memerrmsg);
      break;
    case LUA_ERRERR:
      setgcvalue(oldtop, luaS_newliteral(L, "error in error handling"));
      break;
    // The error value was left on the top of the stack, so L->top must still be the top from the
    // moment of the error when this runs.
    default:
      *oldtop = *(L->top - 1);
      break;
  }
  L->top = oldtop + 1;
}

void luaD_reallocstack(lua_State* L, int newsize) {
  int realsize = newsize + 1 + EXTRA_STACK;
  TValue* oldstack = L->stack;
  // Allocated before any field of L changes, so a failed allocation leaves the old stack in use.
  TValue* newstack = luaM_newvector<TValue>(L, static_cast<size_t>(realsize));
  int oldreal = L->stacksize;
  for (int i = 0; i < realsize; i++) {
    if (i < oldreal)
      newstack[i] = oldstack[i];
    else
      setnilvalue(&newstack[i]);
  }
  // Keeps the slot index and swaps the array under it. The top, base, open upvalues and call
  // records are rebased this way; any other TValue* into the stack goes stale, which is why
  // callers hold savestack offsets across a call that may grow it.
  auto moved = [&](TValue* p) { return newstack + (p - oldstack); };
  L->top = moved(L->top);
  L->base = moved(L->base);
  for (UpVal* uv = L->openupval; uv; uv = uv->opennext) uv->v = moved(uv->v);
  for (CallInfo* ci = L->base_ci; ci <= L->ci; ci++) {
    ci->func = moved(ci->func);
    ci->base = moved(ci->base);
    ci->top = moved(ci->top);
  }
  luaM_freearray(L, oldstack, static_cast<size_t>(oldreal));
  L->stack = newstack;
  L->stacksize = realsize;
  L->stack_last = newstack + newsize;
}

void luaD_growstack(lua_State* L, int n) {
  int current = L->stacksize - 1 - EXTRA_STACK;
  // Past the limit the overflow is being handled and overflowed again.
  if (current > LUAI_MAXSTACK) luaD_throw(L, LUA_ERRERR);
  // Testing n alone first keeps current + n from overflowing an int. The extra slots are granted
  // before the error is raised, so that the message and the handler have room to run.
  if (n > LUAI_MAXSTACK || current + n > LUAI_MAXSTACK) {
    luaD_reallocstack(L, LUAI_MAXSTACK + LUAI_OVERFLOWSTACK);
    luaG_runerror(L, "stack overflow");
  }
  // Doubles, or grows by exactly n when doubling might not do: from 100 slots, n = 20 gives 200
  // and n = 150 gives 250. The cap still leaves room for n because current + n was checked above.
  luaD_reallocstack(L, std::min(n <= current ? 2 * current : current + n, LUAI_MAXSTACK));
}

// newsize must cover the records in use, since L->ci is set to the last used index whatever the
// size. CallInfo pointers taken earlier are invalid afterwards.
void luaD_reallocCI(lua_State* L, int newsize) {
  CallInfo* oldci = L->base_ci;
  CallInfo* newci = luaM_newvector<CallInfo>(L, static_cast<size_t>(newsize));
  int used = static_cast<int>(L->ci - oldci) + 1;
  for (int i = 0; i < used && i < newsize; i++) newci[i] = oldci[i];
  luaM_freearray(L, oldci, static_cast<size_t>(L->size_ci));
  L->base_ci = newci;
  L->ci = newci + (used - 1);
  L->size_ci = newsize;
  L->end_ci = newci + newsize - 1;
}

// Returns the next record with its fields not yet set; the caller fills them. An overflow is
// raised before L->ci advances, so the error position comes from the frame that made the call.
CallInfo* luaD_growCI(lua_State* L) {
  if (L->ci == L->end_ci) {
    if (L->size_ci > LUA_MAXCALLS) luaD_throw(L, LUA_ERRERR);
    if (L->size_ci == LUA_MAXCALLS) {
      luaD_reallocCI(L, LUA_MAXCALLS + LUAI_OVERFLOWCALLS);
      luaG_runerror(L, "stack overflow");
    }
    // The cap makes the size land exactly on LUA_MAXCALLS, which the equality test above relies on
    // to report the first overflow.
    luaD_reallocCI(L, std::min(2 * L->size_ci, LUA_MAXCALLS));
  }
  return ++L->ci;
}

// Takes back the overflow reserve once the error has unwound. Without this, the next overflow
// would count as one inside error handling and give LUA_ERRERR instead of "stack overflow".
void luaD_restorelimits(lua_State* L) {
  int inuse = static_cast<int>(L->ci - L->base_ci) + 1;
  if (L->size_ci > LUA_MAXCALLS && inuse < LUA_MAXCALLS) luaD_reallocCI(L, LUA_MAXCALLS);
  int current = L->stacksize - 1 - EXTRA_STACK;
  if (current > LUAI_MAXSTACK && L->top - L->stack < LUAI_MAXSTACK - LUA_MINSTACK) luaD_reallocstack(L, LUAI_MAXSTACK);
}

// ---------------------------------------------------------------------------------------------
// Calls.

namespace {

// Calling a value that is not a function: its `__call' metamethod becomes the function and the
// value its first argument.
TValue* tryfuncTM(lua_State* L, TValue* func) {
  const TValue* tm = luaT_gettmbyobj(L, func, TM_CALL);
  if (!ttisfunction(tm)) luaG_typeerror(L, func, "call");
  ptrdiff_t funcr = savestack(L, func);
  luaD_checkstack(L, 1);
  func = restorestack(L, funcr);
  // Looked up again from the restored slot, as the stack may have moved since the first lookup.
  tm = luaT_gettmbyobj(L, func, TM_CALL);
  // Shifts from the top down so no slot is overwritten before it is copied: f, a, b becomes tm, f,
  // a, b.
  for (TValue* p = L->top; p > func; p--) *p = p[-1];
  L->top++;
  *func = *tm;
  return func;
}

// Collects the arguments past the fixed parameters into the table `arg' (with the field "n"),
// which takes the place after the fixed parameters.
void adjustvarargs(lua_State* L, int nfixargs, TValue* base) {
  // With 2 fixed parameters, 5 arguments give nextra = 3 and `arg' holds the last three with n =
  // 3; 1 argument is padded with one nil and `arg' is empty with n = 0.
  int actual = static_cast<int>(L->top - base);
  for (; actual < nfixargs; actual++) setnilvalue(L->top++);
  int nextra = actual - nfixargs;
  Table* htab = luaH_new(L, nextra, 1);
  TValue* extras = L->top - nextra;
  for (int i = 0; i < nextra; i++) *luaH_setnum(L, htab, i + 1) = extras[i];
  setnvalue(luaH_setstr(L, htab, luaS_newliteral(L, "n")), nextra);
  L->top = extras;
  setgcvalue(L->top, htab);
  L->top++;
}

}  // namespace

PrecallResult luaD_precall(lua_State* L, TValue* func, int nresults) {
  if (!ttisfunction(func)) func = tryfuncTM(L, func);
  ptrdiff_t funcr = savestack(L, func);
  Closure* cl = clvalue(func);
  if (!cl->isC) {
    Proto* p = static_cast<LClosure*>(cl)->p;
    // One slot beyond the registers leaves room for the `arg' table pushed by adjustvarargs.
    luaD_checkstack(L, p->maxstacksize + 1);
    func = restorestack(L, funcr);
    if (p->is_vararg) {
      adjustvarargs(L, p->numparams, func + 1);
      func = restorestack(L, funcr);
    }
    luaD_enterlua(L, luaD_growCI(L), func, p, nresults);
    return PCRLUA;
  }
  return luaD_callC(L, func, nresults);
}

void luaD_call(lua_State* L, TValue* func, int nresults) {
  if (++L->nCcalls >= LUA_MAXCCALLS) {
    // The error is raised only on reaching the limit exactly; the next eighth of the limit is left
    // for handling it. With a limit of 200, level 200 raises, 201 to 224 run and 225 gives
    // LUA_ERRERR.
    if (L->nCcalls == LUA_MAXCCALLS)
      luaG_runerror(L, "C stack overflow");
    else if (L->nCcalls >= LUA_MAXCCALLS + (LUA_MAXCCALLS >> 3))
      luaD_throw(L, LUA_ERRERR);
  }
  if (luaD_precall(L, func, nresults) == PCRLUA) {
    L->ci->state |= CI_REENTRY;
    luaV_execute(L);
  }
  L->nCcalls--;
  // The results lie below the top by now, so a collection here marks them as live.
  luaC_checkGC(L);
}

int luaD_pcall(lua_State* L, Pfunc f, void* ud, ptrdiff_t oldtop, ptrdiff_t errfunc) {
  // Kept as an index because the call-info array may be reallocated while f runs.
  ptrdiff_t oldci = L->ci - L->base_ci;
  ptrdiff_t olderrfunc = L->errfunc;
  L->errfunc = errfunc;
  int status = luaD_rawrunprotected(L, f, ud);
  if (status != 0) {
    TValue* top = restorestack(L, oldtop);
    // Upvalues must copy their values before the error value overwrites the slot at oldtop.
    luaF_close(L, top);
    luaD_seterrorobj(L, status, top);
    L->ci = L->base_ci + oldci;
    L->base = L->ci->base;
    // Comes last because it measures the call records and stack still in use, which the lines
    // above have just cut back.
    luaD_restorelimits(L);
  }
  L->errfunc = olderrfunc;
  return status;
}

namespace {

// The raw pointer is still good here: nothing between luaD_dostring and this call can move the
// stack.
void runChunk(lua_State* L, void* ud) { luaD_call(L, static_cast<TValue*>(ud), 0); }

}  // namespace

int luaD_dostring(lua_State* L, const char* text, size_t len, const char* chunkname) {
  int status = luaL_loadbuffer(L, text, len, chunkname);
  if (status != 0) return status;
  TValue* func = L->top - 1;
  // The function's own slot serves as oldtop, so on error the message replaces the function.
  return luaD_pcall(L, runChunk, func, savestack(L, func), 0);
}

// ---------------------------------------------------------------------------------------------
// Hooks.

void luaD_counthook(lua_State* L) {
  luaD_resethookcount(L);
  if (!(L->hookmask & LUA_MASKCOUNT) || L->hook == nullptr || !L->allowhook) return;
  // Saved as an offset before the stack can grow; restoring it drops whatever the hook leaves
  // behind.
  ptrdiff_t top = savestack(L, L->top);
  luaD_checkstack(L, LUA_MINSTACK);
  lua_Debug ar;
  ar.event = LUA_HOOKCOUNT;
  ar.i_ci = static_cast<int>(L->ci - L->base_ci);
  L->allowhook = false;
  // A destructor turns hooks back on even when the hook raises an error, which leaves this
  // function as an exception.
  struct Allow {
    lua_State* L;
    ~Allow() { L->allowhook = true; }
  } allow{L};
  L->hook(L, &ar);
  L->top = restorestack(L, top);
}

int lua_sethook(lua_State* L, lua_Hook func, int mask, int count) {
  // A null function or an empty mask switches hooks off, and both fields are cleared together so
  // that they agree.
  if (func == nullptr || mask == 0) {
    func = nullptr;
    mask = 0;
  }
  L->hook = func;
  L->hookmask = mask;
  L->basehookcount = count;
  luaD_resethookcount(L);
  return 1;
}

lua_Hook lua_gethook(lua_State* L) { return L->hook; }

int lua_gethookmask(lua_State* L) { return L->hookmask; }

int lua_gethookcount(lua_State* L) { return L->basehookcount; }

void LuaSetMemoryLimit(lua_State* L, size_t bytes) { G(L)->memlimit = bytes; }
