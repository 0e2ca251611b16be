// Coroutines: lua_resume runs a thread on the C++ stack of its resumer; lua_yield, allowed only
// in a C function that the thread's own run of the virtual machine called, marks that function's
// record (CI_YIELD) and returns -1, on which the machine's run returns to lua_resume. The next
// resume returns the resume arguments as the function's results and continues its Lua caller.
#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfdebug.h"
#include "core/script/lua/lfdo.h"
#include "core/script/lua/lffunc.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfvm.h"

namespace {

// lua_State::status while inside lua_resume (else 0).
constexpr lu_byte kThreadRunning = 1;

int resumeerror(lua_State* L, int narg, const char* msg) {
  L->top = L->top - narg < L->base ? L->base : L->top - narg;
  lua_pushstring(L, msg);
  return LUA_ERRRUN;
}

void runcoroutine(lua_State* L, void* ud) {
  int narg = *static_cast<int*>(ud);
  if (L->ci == L->base_ci) {
    // First resume: call the function below the arguments.
    // (a C function that yields returns PCRYIELD: nothing more to do)
    if (luaD_precall(L, L->top - (narg + 1), LUA_MULTRET) == PCRLUA) {
      L->ci->state |= CI_REENTRY;
      luaV_execute(L);
    }
    return;
  }
  // The yielded C function returns the arguments; its Lua caller (if any) carries on.
  CallInfo* ci = L->ci;
  ci->state &= ~CI_YIELD;
  int wanted = ci->nresults;
  luaD_poscall(L, wanted, L->top - narg);
  if (L->ci != L->base_ci) {
    luaV_finishcall(L, wanted);
    luaV_execute(L);
  }
}

}  // namespace

int lua_resume(lua_State* L, int narg) {
  if (L->status == kThreadRunning) return resumeerror(L, narg, "cannot resume non-suspended coroutine");
  if (L->ci == L->base_ci) {
    if (L->top - L->base <= narg) return resumeerror(L, narg, "cannot resume dead coroutine");
  } else if (!(L->ci->state & CI_YIELD)) {
    return resumeerror(L, narg, "cannot resume non-suspended coroutine");
  }
  // Each nested resume runs deeper on the C++ stack.
  if (G(L)->nresumes >= LUA_MAXCCALLS) return resumeerror(L, narg, "C stack overflow");
  // The slot of the coroutine's function: values below it are the host's and stay.
  ptrdiff_t body = savestack(L, L->ci == L->base_ci ? L->top - (narg + 1) : L->base_ci[1].func);
  L->status = kThreadRunning;
  ptrdiff_t olderrfunc = L->errfunc;
  L->errfunc = 0;
  L->baseCcalls = L->nCcalls;
  G(L)->nresumes++;
  int status = luaD_rawrunprotected(L, runcoroutine, &narg);
  G(L)->nresumes--;
  L->errfunc = olderrfunc;
  L->status = 0;
  if (status == 0) return 0;  // yielded or finished
  // The coroutine's frames go and the error value takes the place of its function, so once it is
  // taken the thread is dead (or takes a new function, as a fresh thread would).
  luaF_close(L, restorestack(L, body));
  L->ci = L->base_ci;
  L->base = L->ci->base;
  L->nCcalls = L->baseCcalls;
  luaD_seterrorobj(L, status, restorestack(L, body));
  luaD_restorelimits(L);
  return status;
}

int lua_yield(lua_State* L, int nresults) {
  if (!LuaCanYield(L)) luaG_runerror(L, "attempt to yield across metamethod/C-call boundary");
  // The yielded values are the thread's whole visible stack until it is resumed, also across
  // calls made on the suspended thread (which return to this record's base).
  L->base = L->ci->base = L->top - nresults;
  L->ci->state |= CI_YIELD;
  return -1;
}

int LuaIsYielded(lua_State* L) { return L->ci != L->base_ci && (L->ci->state & CI_YIELD) != 0; }

int LuaCanYield(lua_State* L) {
  return L->status == kThreadRunning && L->nCcalls == L->baseCcalls && L->ci != L->base_ci &&
         (L->ci->state & CI_C) != 0;
}
