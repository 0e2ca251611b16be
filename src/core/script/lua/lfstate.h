// Global state, threads (lua_State), call-info records and the error exception.
#pragma once

#include <cstddef>

#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfobject.h"
#include "core/script/lua/lftm.h"

// Slots above a frame's top that every function may use without checking.
#define EXTRA_STACK 5
#define BASIC_CI_SIZE 8
#define BASIC_STACK_SIZE (2 * LUA_MINSTACK)
// Nested C calls (and parser recursion) allowed on the C++ stack.
#define LUA_MAXCCALLS 200
// Largest number of call-info records of one thread.
#define LUA_MAXCALLS 4096

// ---------------------------------------------------------------------------------------------
// Script errors travel as this exception inside the interpreter. The error value is on the top
// of the thread's stack when it is thrown (a memory error carries no value: the catcher uses the
// global memory-error message). Only the interpreter's entry points catch it.

struct LuaException {
  int status;  // LUA_ERRRUN, LUA_ERRSYNTAX, LUA_ERRMEM, LUA_ERRERR
};

// ---------------------------------------------------------------------------------------------
// Call information: one record per active function of a thread, kept in a growable array
// (base_ci .. end_ci). Calls from Lua to Lua push a record and stay in the same run of the
// virtual machine; only calls into C functions use the C++ stack.

// Bits of CallInfo::state.
#define CI_C (1 << 0)          // a C function
#define CI_SAVEDPC (1 << 3)    // savedpc is valid
#define CI_YIELD (1 << 4)      // a C function that yielded
#define CI_REENTRY (1 << 5)    // the virtual machine must return when this frame ends

struct CallInfo {
  TValue* func;   // the called function's slot
  TValue* base;   // first argument / register 0
  TValue* top;    // reserved top of the frame
  int state;
  const Instruction* savedpc;  // Lua functions: next instruction
  int nresults;                // wanted results, LUA_MULTRET for all
  int tailcalls;               // tail calls lost below this record
};

// ---------------------------------------------------------------------------------------------
// The string table interns narrow and wide strings.

struct stringtable {
  LString** hash;
  lu_hash nuse;  // number of strings
  int size;      // number of buckets, a power of two
};

// Allocation hook: returns the new block, nullptr on failure (size 0 frees and returns nullptr).
typedef void* (*lua_Alloc)(void* block, size_t oldsize, size_t size);

struct global_State {
  stringtable strt;
  GCObject* rootgc;      // every collectable object
  size_t nblocks;        // bytes in use
  size_t GCthreshold;    // a collection is due when nblocks reaches it
  GCObject* tmudata;     // unreachable userdata whose __gc is still to run
  bool gcstress;         // collect at every safe point (tests)
  int nogc;              // loads in progress: what the loader built is not anchored, so safe
                         // points collect nothing meanwhile
  int nresumes;          // lua_resume runs nested on the C++ stack
  lua_Alloc frealloc;
  size_t memlimit;       // bytes in use beyond which allocations fail (0: no limit)
  SmallBlocks small;
  lua_CFunction panic;   // called on an error outside any protected call
  TValue registry;
  TValue defaultmeta;    // the default metatable: an empty table that is its own metatable
  TValue typetable[LUA_NUMTYPETABLES];  // per-type method tables, tags 0..10
  lua_State* mainthread;
  LString* tmname[TM_N];  // metamethod names
  LString* memerrmsg;     // the memory-error message
  LString* nname;         // "n", the count field of lists
  LString* sizesname;     // LUA_SIZESKEY
};

// ---------------------------------------------------------------------------------------------
// A thread: its value stack, its call-info records and its open upvalues. The value stack is
// one array; pointers into it are fixed when it moves (luaD_reallocstack).

struct lua_State : GCObject {
  lu_byte status;      // 1 while the thread runs inside lua_resume (a collector root), else 0
  TValue* top;         // first free slot
  TValue* base;        // base of the current function
  global_State* l_G;
  CallInfo* ci;        // current call
  TValue* stack_last;  // last usable slot (EXTRA_STACK slots follow)
  TValue* stack;
  int stacksize;
  CallInfo* end_ci;    // last usable record
  CallInfo* base_ci;   // array of records
  int size_ci;
  unsigned short nCcalls;  // nested C calls
  unsigned short baseCcalls;  // nCcalls of a running coroutine's own level (yields allowed there)
  int nprotected;          // active protected runs on this thread
  TValue _gt;           // table of globals
  UpVal* openupval;     // open upvalues of this stack
  GCObject* gclist;
  ptrdiff_t errfunc;    // stack offset of the current error handler, 0 for none
  // Count hook: the machine counts hookcount down once per instruction and calls
  // luaD_counthook at zero; without a count hook it starts again from a large value.
  int hookcount;
  int basehookcount;
  int hookmask;
  bool allowhook;       // false while a hook runs
  lua_Hook hook;
};

// Starting value of the instruction countdown when no count hook is set.
constexpr int kNoHookCount = 1 << 30;
inline void luaD_resethookcount(lua_State* L) {
  L->hookcount = (L->hookmask & LUA_MASKCOUNT) && L->basehookcount > 0 ? L->basehookcount : kNoHookCount;
}
// The countdown reached zero: restarts it and calls the count hook if one is set.
void luaD_counthook(lua_State* L);

inline lua_State* thvalue(const TValue* o) { return static_cast<lua_State*>(o->value.gc); }
inline global_State* G(lua_State* L) { return L->l_G; }
inline TValue* gt(lua_State* L) { return &L->_gt; }
inline TValue* registry(lua_State* L) { return &G(L)->registry; }

lua_State* luaE_newthread(lua_State* L);
void luaE_freethread(lua_State* L, lua_State* L1);

// ---------------------------------------------------------------------------------------------
// Stack and error handling (lfdo.cpp).

[[noreturn]] void luaD_throw(lua_State* L, int status);
// Runs f(L, ud); returns 0, or the status of the error it raised (the thread's stack is left as
// the error left it).
typedef void (*Pfunc)(lua_State* L, void* ud);
int luaD_rawrunprotected(lua_State* L, Pfunc f, void* ud);
// Puts the error value of status at oldtop and sets the top after it.
void luaD_seterrorobj(lua_State* L, int status, TValue* oldtop);

void luaD_reallocstack(lua_State* L, int newsize);
void luaD_growstack(lua_State* L, int n);
inline void luaD_checkstack(lua_State* L, int n) {
  if (L->stack_last - L->top <= n) luaD_growstack(L, n);
}
void luaD_reallocCI(lua_State* L, int newsize);
CallInfo* luaD_growCI(lua_State* L);
// Gives back the room granted for reporting an overflow once the stack is small again (after an
// error has cut the stack and the call records back).
void luaD_restorelimits(lua_State* L);

inline ptrdiff_t savestack(lua_State* L, const TValue* p) { return p - L->stack; }
inline TValue* restorestack(lua_State* L, ptrdiff_t n) { return L->stack + n; }

// Pushes a value for the C API: stores it at the top and advances the top, growing the stack
// first when the top has reached the frame's reserved top and at most one slot is left.
inline void api_incr_top(lua_State* L) {
  if (L->top >= L->ci->top && L->stack_last - L->top <= 1) luaD_growstack(L, 1);
  L->top++;
}

// Raises a run-time error with a formatted message (see luaO_pushfstring), adding the position
// of the current Lua function when there is one.
[[noreturn]] void luaG_runerror(lua_State* L, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
// "attempt to %s a %s value"
[[noreturn]] void luaG_typeerror(lua_State* L, const TValue* o, const char* op);

// Type names by tag ("no value" for LUA_TNONE).
extern const char* const luaT_typenames[];
