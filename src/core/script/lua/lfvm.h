// The virtual machine: the instruction loop and the operations it shares with the C API
// (indexing with metamethods, arithmetic, comparisons, concatenation).
#pragma once

#include "core/script/lua/lfobject.h"
#include "core/script/lua/lftm.h"

// Longest chain of `__index' / `__newindex' tables followed before "loop in gettable".
#define MAXTAGLOOP 100

// val := t[key], with metamethods. val must not point into the stack.
void luaV_gettable(lua_State* L, const TValue* t, const TValue* key, TValue* val);
// t[key] := val, with metamethods.
void luaV_settable(lua_State* L, const TValue* t, const TValue* key, const TValue* val);

// Arithmetic event op (TM_ADD .. TM_UNM) on b and c with string coercion and metamethods;
// the result goes to *res, which must not point into the stack.
void luaV_arith(lua_State* L, TValue* res, const TValue* b, const TValue* c, TMS op);

bool luaV_equalval(lua_State* L, const TValue* t1, const TValue* t2);
inline bool luaV_equalobj(lua_State* L, const TValue* t1, const TValue* t2) {
  return t1->tt == t2->tt && luaV_equalval(L, t1, t2);
}
bool luaV_lessthan(lua_State* L, const TValue* l, const TValue* r);
bool luaV_lessequal(lua_State* L, const TValue* l, const TValue* r);

// Concatenates the total values ending at register last of the current function (relative to
// L->base) into the first of them.
void luaV_concat(lua_State* L, int total, int last);

// Back in the current Lua function after a call it made returned (wanted results): finishes a
// generic-for step or resets the top to the frame's.
void luaV_finishcall(lua_State* L, int wanted);

// Runs Lua functions from the current call record until the record that entered the machine
// (CI_REENTRY) returns.
void luaV_execute(lua_State* L);
