// Calls and returns: entering Lua and C functions, protected calls and the error handler.
#pragma once

#include "core/script/lua/lfstate.h"

// Results of luaD_precall.
enum PrecallResult {
  PCRLUA,  // a Lua function: its frame is pushed, the virtual machine runs it
  PCRC,    // a C function: it ran and its results are in place
  PCRYIELD // a C function that yielded: the run of the machine ends (lua_resume returns)
};

// Starts a call of the value at func with the arguments above it up to the top. A value that is
// not a function is called through its `__call' metamethod. nresults is the number of results
// wanted (LUA_MULTRET for all). func may move: don't use the pointer afterwards.
PrecallResult luaD_precall(lua_State* L, TValue* func, int nresults);
// Fills record ci for a call of a Lua function of prototype p at func (its arguments, fixed
// ones only, above it up to the top) and makes it the running frame: registers past the
// arguments are nil, the top is the frame's top.
inline void luaD_enterlua(lua_State* L, CallInfo* ci, TValue* func, const Proto* p, int nresults) {
  TValue* base = func + 1;
  ci->func = func;
  ci->base = base;
  ci->top = base + p->maxstacksize;
  ci->state = CI_SAVEDPC;
  ci->savedpc = p->code;
  ci->nresults = nresults;
  ci->tailcalls = 0;
  L->base = base;
  for (TValue* st = L->top; st < ci->top; st++) setnilvalue(st);
  L->top = ci->top;
}
// Moves the results [first, end) to res, padded with nil or cut to wanted (LUA_MULTRET: all);
// returns the slot after the last result.
inline TValue* luaD_moveresults(TValue* res, TValue* first, TValue* end, int wanted) {
  if (wanted == LUA_MULTRET) {
    while (first < end) *res++ = *first++;
    return res;
  }
  for (int i = 0; i < wanted; i++) {
    if (first < end)
      *res++ = *first++;
    else
      setnilvalue(res++);
  }
  return res;
}
// Ends the current call: moves its results (from firstResult up to the top) to the called
// function's slot, pads or cuts them to the wanted number, pops the record and sets the top
// after the results.
inline void luaD_poscall(lua_State* L, int wanted, TValue* firstResult) {
  TValue* res = L->ci->func;
  L->ci--;
  L->base = L->ci->base;
  L->top = luaD_moveresults(res, firstResult, L->top, wanted);
}
// Runs a call of the C function at func (its arguments above it up to the top): PCRC with the
// results in place, or PCRYIELD. func may move.
inline PrecallResult luaD_callC(lua_State* L, TValue* func, int nresults) {
  if (L->stack_last - L->top <= LUA_MINSTACK) [[unlikely]] {
    ptrdiff_t funcr = savestack(L, func);
    luaD_growstack(L, LUA_MINSTACK);
    func = restorestack(L, funcr);
  }
  CallInfo* ci = L->ci != L->end_ci ? ++L->ci : luaD_growCI(L);
  ci->func = func;
  ci->base = func + 1;
  ci->top = L->top + LUA_MINSTACK;
  ci->state = CI_C;
  ci->savedpc = nullptr;
  ci->nresults = nresults;
  ci->tailcalls = 0;
  L->base = func + 1;
  int n = static_cast<CClosure*>(clvalue(func))->f(L);
  if (n < 0 && (L->ci->state & CI_YIELD)) return PCRYIELD;
  luaD_poscall(L, nresults, L->top - n);
  return PCRC;
}
// Calls the value at func (arguments above it) from C++ code, running a Lua function to its
// end; the results are left from func on, the top after them.
void luaD_call(lua_State* L, TValue* func, int nresults);
// Runs f under protection with errfunc (a stack offset, 0 for none) as the error handler. On
// error the stack is cut back to oldtop (an offset) with the error value there, the call records
// and open upvalues above it are dropped, and the status is returned.
int luaD_pcall(lua_State* L, Pfunc f, void* ud, ptrdiff_t oldtop, ptrdiff_t errfunc);

// Compiles and runs a chunk of text in a protected call, with no results kept. Returns 0, or the
// error status with the message on the top of the stack.
int luaD_dostring(lua_State* L, const char* text, size_t len, const char* chunkname);
