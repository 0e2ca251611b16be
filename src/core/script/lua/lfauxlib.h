// The auxiliary library: argument checks with the standard error texts, references, named
// metatables, library registration, string buffers (narrow and wide) and chunk loading.
#pragma once

#include <cstddef>

#include "core/script/lua/lfapi.h"

// References: luaL_ref of nil gives LUA_REFNIL; LUA_NOREF is never a valid reference.
#define LUA_NOREF (-2)
#define LUA_REFNIL (-1)

struct luaL_reg {
  const char* name;
  lua_CFunction func;
};

// Registers the functions of l (ended by a null name) as closures sharing the nup values on the
// top, which are popped: into the global table libname (made when absent, and left on the
// stack) or, with a null libname, into the table just below the upvalues.
void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup);

// Pushes field e of the metatable of the value at obj and returns 1; returns 0 (pushing nothing)
// when there is no such field.
int luaL_getmetafield(lua_State* L, int obj, const char* e);
// Calls field e of the value's metatable with the value; pushes its one result and returns 1,
// or returns 0 when there is no such field.
int luaL_callmeta(lua_State* L, int obj, const char* e);

// "bad argument #%d to `%s' (%s)"; for a method's self "calling `%s' on bad self (%s)".
int luaL_argerror(lua_State* L, int numarg, const char* extramsg);
// The argument error with "%s expected, got %s".
int luaL_typerror(lua_State* L, int narg, const char* tname);

const char* luaL_checklstring(lua_State* L, int numArg, size_t* l);
const char* luaL_optlstring(lua_State* L, int numArg, const char* def, size_t* l);
lua_Number luaL_checknumber(lua_State* L, int numArg);
lua_Number luaL_optnumber(lua_State* L, int nArg, lua_Number def);
// The units of a wide string argument (numbers convert in place); the type error names "wstring".
const lua_WChar* luaL_checklwstring(lua_State* L, int numArg, size_t* l);

void luaL_checkstack(lua_State* L, int sz, const char* msg);
void luaL_checktype(lua_State* L, int narg, int t);
void luaL_checkany(lua_State* L, int narg);

// A metatable registered under tname: luaL_newmetatable pushes it (returning 0 when it already
// existed, 1 when made now); luaL_getmetatable pushes it (nil when absent).
int luaL_newmetatable(lua_State* L, const char* tname);
void luaL_getmetatable(lua_State* L, const char* tname);
// The block of the userdata at ud when its metatable is the one registered under tname, else
// nullptr.
void* luaL_checkudata(lua_State* L, int ud, const char* tname);

// Pushes "chunk:line: " of the function at the given call level (1: the caller of the running C
// function), or "" when unknown.
void luaL_where(lua_State* L, int lvl);
// Raises an error: the position of level 1 followed by the formatted message.
int luaL_error(lua_State* L, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Stores the value on the top in table t (popped) under a new integer key and returns the key;
// freed keys are reused.
int luaL_ref(lua_State* L, int t);
void luaL_unref(lua_State* L, int t, int ref);

// Table sizes: the numeric field "n" when present, else a size set by luaL_setn, else the count
// of non-nil elements from 1 up to the first nil.
int luaL_getn(lua_State* L, int t);
void luaL_setn(lua_State* L, int t, int n);

// Reads a script file through the engine's file layer: text, UTF-16LE text or a binary chunk.
int luaL_loadfile(lua_State* L, const char* filename);
int luaL_loadbuffer(lua_State* L, const char* buff, size_t sz, const char* name);

// Loads and runs a chunk with all results kept; an error goes to the global _ALERT (or standard
// error when it is not a function) and its status is returned.
int lua_dobuffer(lua_State* L, const char* buff, size_t sz, const char* name);
int lua_dostring(lua_State* L, const char* str);

#define luaL_argcheck(L, cond, numarg, extramsg) \
  if (!(cond)) luaL_argerror(L, numarg, extramsg)
#define luaL_checkstring(L, n) (luaL_checklstring(L, (n), nullptr))
#define luaL_optstring(L, n, d) (luaL_optlstring(L, (n), (d), nullptr))
// A number as an int: truncated toward zero, clamped to the int range, NaN giving 0.
int luaL_numbertoint(lua_Number n);
#define luaL_checkint(L, n) (luaL_numbertoint(luaL_checknumber(L, n)))
#define luaL_checklong(L, n) (static_cast<long>(luaL_numbertoint(luaL_checknumber(L, n))))
#define luaL_optint(L, n, d) (luaL_numbertoint(luaL_optnumber(L, n, static_cast<lua_Number>(d))))
#define luaL_optlong(L, n, d) \
  (static_cast<long>(luaL_numbertoint(luaL_optnumber(L, n, static_cast<lua_Number>(d)))))

// ---------------------------------------------------------------------------------------------
// Buffers. Text collects in the area; full areas go to the stack as pieces that are joined as
// they pile up. A wide buffer collects UTF-16 units (two bytes each) and yields wide strings.

#define LUAL_BUFFERSIZE 512

struct luaL_Buffer {
  char* p;   // next free byte of the area
  int lvl;   // pieces on the stack
  int wide;  // collects wide units
  lua_State* L;
  char buffer[LUAL_BUFFERSIZE];
};

void luaL_buffinit(lua_State* L, luaL_Buffer* B);
void luaL_wbuffinit(lua_State* L, luaL_Buffer* B);
// Flushes the area and returns it (LUAL_BUFFERSIZE bytes free).
char* luaL_prepbuffer(luaL_Buffer* B);
void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l);
void luaL_addstring(luaL_Buffer* B, const char* s);
void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t n);
// Adds the string (or number) on the top of the stack and pops it.
void luaL_addvalue(luaL_Buffer* B);
// Pushes the collected text as one string.
void luaL_pushresult(luaL_Buffer* B);

#define luaL_putchar(B, c) \
  ((void)((B)->p < ((B)->buffer + LUAL_BUFFERSIZE) || luaL_prepbuffer(B)), (*(B)->p++ = static_cast<char>(c)))
#define luaL_addsize(B, n) ((B)->p += (n))
