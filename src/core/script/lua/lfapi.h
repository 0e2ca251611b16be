// Public interface of the script interpreter: the stack-based C API used by host code.
// Named so it never meets a system header of another interpreter.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

#define LUA_VERSION "Lua 5.0.2"

// Pseudo-indices.
#define LUA_REGISTRYINDEX (-10000)
#define LUA_GLOBALSINDEX (-10001)
#define lua_upvalueindex(i) (LUA_GLOBALSINDEX - (i))
// Below this index: registry entries with integer keys (-40001 is registry[1]).
#define LUA_REGISTRYINTINDEX (-40000)

// Status codes.
#define LUA_ERRRUN 1
#define LUA_ERRFILE 2
#define LUA_ERRSYNTAX 3
#define LUA_ERRMEM 4
#define LUA_ERRERR 5

#define LUA_MULTRET (-1)
#define LUA_MINSTACK 20

// Value types.
#define LUA_TNONE (-1)
#define LUA_TNIL 0
#define LUA_TBOOLEAN 1
#define LUA_TLIGHTUSERDATA 2
#define LUA_TNUMBER 3
#define LUA_TSTRING 4
#define LUA_TTABLE 5
#define LUA_TFUNCTION 6
#define LUA_TUSERDATA 7
#define LUA_TTHREAD 8
#define LUA_TWSTRING 9

typedef double lua_Number;
typedef char16_t lua_WChar;

struct lua_State;
struct lua_Debug;
typedef void (*lua_Hook)(lua_State* L, lua_Debug* ar);
typedef int (*lua_CFunction)(lua_State* L);
typedef const char* (*lua_Chunkreader)(lua_State* L, void* ud, size_t* size);
typedef int (*lua_Chunkwriter)(lua_State* L, const void* p, size_t sz, void* ud);

// State manipulation.
lua_State* lua_open();
void lua_close(lua_State* L);
lua_CFunction lua_atpanic(lua_State* L, lua_CFunction panicf);
// Pushes a new thread sharing L's globals and returns it.
lua_State* lua_newthread(lua_State* L);
// Moves n values from the top of from to the top of to (threads of one state).
void lua_xmove(lua_State* from, lua_State* to, int n);

// Basic stack manipulation.
int lua_gettop(lua_State* L);
void lua_settop(lua_State* L, int idx);
void lua_pushvalue(lua_State* L, int idx);
void lua_remove(lua_State* L, int idx);
void lua_insert(lua_State* L, int idx);
void lua_replace(lua_State* L, int idx);
int lua_checkstack(lua_State* L, int sz);

// Access functions (stack -> C).
int lua_isnumber(lua_State* L, int idx);
int lua_isstring(lua_State* L, int idx);
int lua_iscfunction(lua_State* L, int idx);
int lua_isuserdata(lua_State* L, int idx);
int lua_type(lua_State* L, int idx);
const char* lua_typename(lua_State* L, int tp);
int lua_rawequal(lua_State* L, int idx1, int idx2);
lua_Number lua_tonumber(lua_State* L, int idx);
int lua_toboolean(lua_State* L, int idx);
const char* lua_tostring(lua_State* L, int idx);
size_t lua_strlen(lua_State* L, int idx);
lua_CFunction lua_tocfunction(lua_State* L, int idx);
void* lua_touserdata(lua_State* L, int idx);
lua_State* lua_tothread(lua_State* L, int idx);
const void* lua_topointer(lua_State* L, int idx);

// Push functions (C -> stack).
void lua_pushnil(lua_State* L);
void lua_pushnumber(lua_State* L, lua_Number n);
void lua_pushlstring(lua_State* L, const char* s, size_t l);
void lua_pushstring(lua_State* L, const char* s);
const char* lua_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* lua_pushfstring(lua_State* L, const char* fmt, ...);
void lua_pushboolean(lua_State* L, int b);
void lua_pushlightuserdata(lua_State* L, void* p);
// A C closure over the n values on the top (popped), its environment the thread's globals.
void lua_pushcclosure(lua_State* L, lua_CFunction fn, int n);
#define lua_pushcfunction(L, f) lua_pushcclosure(L, (f), 0)

// Get functions (raw access only here; metamethod access comes with the virtual machine).
void lua_rawget(lua_State* L, int idx);
void lua_rawgeti(lua_State* L, int idx, int n);
void lua_newtable(lua_State* L);
void* lua_newuserdata(lua_State* L, size_t sz);
int lua_getmetatable(lua_State* L, int objindex);

// Set functions.
void lua_rawset(lua_State* L, int idx);
void lua_rawseti(lua_State* L, int idx, int n);
int lua_setmetatable(lua_State* L, int objindex);

// Garbage collection (sizes in kilobytes). Setting the threshold passes a safe point, so a
// threshold below the memory in use collects at once.
int lua_getgcthreshold(lua_State* L);
int lua_getgccount(lua_State* L);
void lua_setgcthreshold(lua_State* L, int newthreshold);

// Tables with metamethods, and comparisons.
void lua_gettable(lua_State* L, int idx);
void lua_settable(lua_State* L, int idx);
int lua_equal(lua_State* L, int idx1, int idx2);
int lua_lessthan(lua_State* L, int idx1, int idx2);
// The environment table of a function (the thread's globals for other values).
void lua_getfenv(lua_State* L, int idx);
// Sets the environment of the function at idx to the table on the top (popped); 0 when the
// value is not a Lua or C function or the top is not a table.
int lua_setfenv(lua_State* L, int idx);

// Calls, errors and loading.
void lua_call(lua_State* L, int nargs, int nresults);
int lua_pcall(lua_State* L, int nargs, int nresults, int errfunc);
// Calls func with ud as a light userdata under protection; no results.
int lua_cpcall(lua_State* L, lua_CFunction func, void* ud);
// Raises the value on the top as an error (the current error handler runs first).
int lua_error(lua_State* L);
// lua_load pushes the compiled function, or the error message and returns its status;
// lua_dump writes the Lua function on the top as a binary chunk and returns 1 (0 when the top is
// not a Lua function).
int lua_load(lua_State* L, lua_Chunkreader reader, void* data, const char* chunkname);
int lua_dump(lua_State* L, lua_Chunkwriter writer, void* data);

// Coroutines. lua_yield is used as `return lua_yield(L, n);` by a C function called from Lua.
int lua_yield(lua_State* L, int nresults);
int lua_resume(lua_State* L, int narg);
// True while L is suspended in a yield.
int LuaIsYielded(lua_State* L);
// True when the running C function of L may yield: it was called from Lua inside a coroutine,
// with no C call or protected call in between.
int LuaCanYield(lua_State* L);

// Miscellaneous.
int lua_next(lua_State* L, int idx);
// Concatenates the n values on the top (popped) with the language's rules; n == 0 pushes "".
void lua_concat(lua_State* L, int n);

#define lua_pop(L, n) lua_settop(L, -(n)-1)
#define lua_register(L, n, f) (lua_pushstring(L, n), lua_pushcfunction(L, f), lua_settable(L, LUA_GLOBALSINDEX))
#define lua_pushliteral(L, s) lua_pushlstring(L, "" s, sizeof(s) - 1)
#define lua_getregistry(L) lua_pushvalue(L, LUA_REGISTRYINDEX)
#define lua_isfunction(L, n) (lua_type(L, (n)) == LUA_TFUNCTION)
#define lua_istable(L, n) (lua_type(L, (n)) == LUA_TTABLE)
#define lua_islightuserdata(L, n) (lua_type(L, (n)) == LUA_TLIGHTUSERDATA)
#define lua_isnil(L, n) (lua_type(L, (n)) == LUA_TNIL)
#define lua_isboolean(L, n) (lua_type(L, (n)) == LUA_TBOOLEAN)
#define lua_isnone(L, n) (lua_type(L, (n)) == LUA_TNONE)
#define lua_isnoneornil(L, n) (lua_type(L, (n)) <= 0)

// Dialect additions.
void LuaPushWideStringLen(lua_State* L, const lua_WChar* units, size_t n);
void LuaPushWideString(lua_State* L, const lua_WChar* units);
const lua_WChar* LuaToWideString(lua_State* L, int idx);
int LuaNumberToWideString(lua_State* L, int idx);
int LuaFastGetN(lua_State* L, int idx);
// The registry key of the auxiliary library's table of list sizes (weak keys).
#define LUA_SIZESKEY "_TABLESIZES"
// The size of the list at idx as luaL_getn counts it, read without touching the stack: the raw
// field "n" when it is a number of at least 0, else the table's number in the table of sizes,
// else the first n >= 0 whose t[n + 1] is nil (raw). 0 for other values.
int LuaGetN(lua_State* L, int idx);
// Stores n as the size of the list at idx as luaL_setn does: in its raw field "n" when that is a
// number of at least 0, else in the table of sizes. Returns false, storing nothing, when a table
// of sizes is needed and there is none yet.
bool LuaSetN(lua_State* L, int idx, int n);
void LuaPushBoxedPointer(lua_State* L, void* p);
void LuaPushTypeTable(lua_State* L, int tag);
void LuaSetTypeTable(lua_State* L, int tag);

// The most bytes the state may hold (0, the default: no limit). An allocation that would pass
// it fails with a memory error (LUA_ERRMEM, "not enough memory").
void LuaSetMemoryLimit(lua_State* L, size_t bytes);

// ---------------------------------------------------------------------------------------------
// Call-stack inspection (used by the auxiliary library's messages).

#define LUA_IDSIZE 60

struct lua_Debug {
  int event;
  const char* name;      // (n)
  const char* namewhat;  // (n) "global", "local", "field", "method", "upvalue" or ""
  const char* what;      // (S) "Lua", "C" or "main"
  const char* source;    // (S)
  int currentline;       // (l)
  int nups;              // (u)
  int linedefined;       // (S)
  char short_src[LUA_IDSIZE];  // (S)
  int i_ci;              // the call record (private)
};

// Hooks. Only the count event is delivered: with LUA_MASKCOUNT and a count above 0, the hook is
// called (event LUA_HOOKCOUNT) after every count instructions the thread runs; an error raised
// by the hook stops the run like any error. New threads take the hook of the thread that made
// them. No hook runs while a hook runs.
#define LUA_HOOKCALL 0
#define LUA_HOOKRET 1
#define LUA_HOOKLINE 2
#define LUA_HOOKCOUNT 3
#define LUA_HOOKTAILRET 4
#define LUA_MASKCALL (1 << LUA_HOOKCALL)
#define LUA_MASKRET (1 << LUA_HOOKRET)
#define LUA_MASKLINE (1 << LUA_HOOKLINE)
#define LUA_MASKCOUNT (1 << LUA_HOOKCOUNT)
// Sets the hook of L (a null function or a zero mask removes it); returns 1.
int lua_sethook(lua_State* L, lua_Hook func, int mask, int count);
lua_Hook lua_gethook(lua_State* L);
int lua_gethookmask(lua_State* L);
int lua_gethookcount(lua_State* L);

// Fills ar for the function at the given level (0: the running one); 0 when there is none.
int lua_getstack(lua_State* L, int level, lua_Debug* ar);
// Fills the fields of ar that what asks for ('S', 'l', 'u', 'n', 'f' pushes the function; a
// leading '>' takes the function from the top instead).
int lua_getinfo(lua_State* L, const char* what, lua_Debug* ar);
