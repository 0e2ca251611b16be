// The auxiliary library, written on the public API only.
#include "core/script/lua/lfauxlib.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// An index that stays valid while values are pushed.
int absindex(lua_State* L, int i) { return i > 0 || i <= LUA_REGISTRYINDEX ? i : lua_gettop(L) + i + 1; }

int typeerrorfor(lua_State* L, int narg, int tag) { return luaL_typerror(L, narg, lua_typename(L, tag)); }

// The registry's table of sizes set by luaL_setn (weak keys), pushed; made when absent.
const char* const kSizesKey = LUA_SIZESKEY;

// Leaves one table on the top either way. The keys are weak, so a recorded size does not keep its
// table alive.
void pushsizes(lua_State* L) {
  lua_pushstring(L, kSizesKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_newtable(L);
  // The metatable for the new sizes table; lua_setmetatable pops it, leaving the sizes table on
  // the top to be copied into the registry and returned.
  lua_newtable(L);
  lua_pushliteral(L, "__mode");
  lua_pushliteral(L, "k");
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
  lua_pushstring(L, kSizesKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Errors and argument checks.

int luaL_argerror(lua_State* L, int narg, const char* extramsg) {
  lua_Debug ar;
  if (!lua_getstack(L, 0, &ar)) return luaL_error(L, "bad argument #%d (%s)", narg, extramsg);
  lua_getinfo(L, "n", &ar);
  // In a method call the self value is argument 1 on the stack but is not written by the caller,
  // so narg drops by one: for obj:f(x) a bad x arrives as 2 and is reported as #1. When narg
  // reaches 0 the fault is in self. The && leaves narg alone for plain calls.
  if (std::strcmp(ar.namewhat, "method") == 0 && --narg == 0)
    return luaL_error(L, "calling `%s' on bad self (%s)", ar.name, extramsg);
  return luaL_error(L, "bad argument #%d to `%s' (%s)", narg, ar.name ? ar.name : "?", extramsg);
}

int luaL_typerror(lua_State* L, int narg, const char* tname) {
  // The message stays on the stack, which keeps msg alive until luaL_argerror has formatted it.
  const char* msg = lua_pushfstring(L, "%s expected, got %s", tname, lua_typename(L, lua_type(L, narg)));
  return luaL_argerror(L, narg, msg);
}

void luaL_where(lua_State* L, int level) {
  lua_Debug ar;
  if (lua_getstack(L, level, &ar)) {
    lua_getinfo(L, "Sl", &ar);
    // A C function has no current line, so it falls through to the empty string. Exactly one
    // string is pushed on either path, and luaL_error's lua_concat of 2 relies on that.
    if (ar.currentline > 0) {
      lua_pushfstring(L, "%s:%d: ", ar.short_src, ar.currentline);
      return;
    }
  }
  lua_pushliteral(L, "");
}

// The position is pushed first and the message above it, so joining the two gives "chunk:line:
// message". lua_error does not return; the int result lets C functions write `return
// luaL_error(...)`.
int luaL_error(lua_State* L, const char* fmt, ...) {
  va_list argp;
  va_start(argp, fmt);
  luaL_where(L, 1);
  lua_pushvfstring(L, fmt, argp);
  va_end(argp);
  lua_concat(L, 2);
  return lua_error(L);
}

void luaL_checkstack(lua_State* L, int space, const char* mes) {
  if (!lua_checkstack(L, space)) luaL_error(L, "stack overflow (%s)", mes);
}

void luaL_checktype(lua_State* L, int narg, int t) {
  if (lua_type(L, narg) != t) typeerrorfor(L, narg, t);
}

void luaL_checkany(lua_State* L, int narg) {
  if (lua_type(L, narg) == LUA_TNONE) luaL_argerror(L, narg, "value expected");
}

const char* luaL_checklstring(lua_State* L, int narg, size_t* len) {
  // A number in the slot is turned into a string in place, so the length must be read after this
  // call. The pointer holds as long as the string stays on the stack or is referenced elsewhere.
  const char* s = lua_tostring(L, narg);
  if (s == nullptr) typeerrorfor(L, narg, LUA_TSTRING);
  if (len) *len = lua_strlen(L, narg);
  return s;
}

const char* luaL_optlstring(lua_State* L, int narg, const char* def, size_t* len) {
  // Absent and nil both select def. A null def is allowed and reports length 0.
  if (lua_isnoneornil(L, narg)) {
    if (len) *len = def ? std::strlen(def) : 0;
    return def;
  }
  return luaL_checklstring(L, narg, len);
}

lua_Number luaL_checknumber(lua_State* L, int narg) {
  // lua_tonumber gives 0 for what is not a number: only then is the type looked at.
  lua_Number n = lua_tonumber(L, narg);
  if (n == 0 && !lua_isnumber(L, narg)) typeerrorfor(L, narg, LUA_TNUMBER);
  return n;
}

lua_Number luaL_optnumber(lua_State* L, int narg, lua_Number def) {
  return lua_isnoneornil(L, narg) ? def : luaL_checknumber(L, narg);
}

const lua_WChar* luaL_checklwstring(lua_State* L, int narg, size_t* len) {
  const lua_WChar* s = LuaToWideString(L, narg);
  if (s == nullptr) luaL_typerror(L, narg, "wstring");
  if (len) *len = lua_strlen(L, narg);
  return s;
}

// ---------------------------------------------------------------------------------------------
// Metatables and libraries.

int luaL_newmetatable(lua_State* L, const char* tname) {
  luaL_getmetatable(L, tname);
  // An existing metatable stays on the top as the result; otherwise the nil is dropped and a table
  // is made in its place.
  if (!lua_isnil(L, -1)) return 0;
  lua_pop(L, 1);
  lua_newtable(L);
  // registry[name] = mt and registry[mt] = name
  lua_pushstring(L, tname);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
  // The table is pushed again as a key, so the table itself remains on the top after lua_rawset
  // pops key and value.
  lua_pushvalue(L, -1);
  lua_pushstring(L, tname);
  lua_rawset(L, LUA_REGISTRYINDEX);
  return 1;
}

void luaL_getmetatable(lua_State* L, const char* tname) {
  lua_pushstring(L, tname);
  lua_rawget(L, LUA_REGISTRYINDEX);
}

void* luaL_checkudata(lua_State* L, int ud, const char* tname) {
  // The index is used again after two pushes, so a relative one must be fixed first.
  ud = absindex(L, ud);
  if (lua_type(L, ud) != LUA_TUSERDATA || !lua_getmetatable(L, ud)) return nullptr;
  // An unregistered tname pushes nil here, which cannot equal a metatable, so the result is
  // nullptr.
  luaL_getmetatable(L, tname);
  bool same = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return same ? lua_touserdata(L, ud) : nullptr;
}

int luaL_getmetafield(lua_State* L, int obj, const char* event) {
  if (!lua_getmetatable(L, obj)) return 0;
  lua_pushstring(L, event);
  lua_rawget(L, -2);
  // The field is read raw. When it is nil, both it and the metatable are popped, so a return of 0
  // leaves the stack as it was; otherwise only the metatable below the field is removed.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 2);
    return 0;
  }
  lua_remove(L, -2);
  return 1;
}

int luaL_callmeta(lua_State* L, int obj, const char* event) {
  // luaL_getmetafield pushes the function before the value is copied, which would shift a relative
  // index.
  obj = absindex(L, obj);
  if (!luaL_getmetafield(L, obj, event)) return 0;
  lua_pushvalue(L, obj);
  lua_call(L, 1, 1);
  return 1;
}

void luaL_openlib(lua_State* L, const char* libname, const luaL_reg* l, int nup) {
  if (libname) {
    lua_pushstring(L, libname);
    lua_gettable(L, LUA_GLOBALSINDEX);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushstring(L, libname);
      lua_pushvalue(L, -2);
      lua_settable(L, LUA_GLOBALSINDEX);
    }
    // Moves the library table below the upvalues, the layout used when libname is null. With nup 2
    // the stack goes from up1 up2 lib to lib up1 up2, and lib below is then top - 2.
    lua_insert(L, -(nup + 1));
  }
  int lib = lua_gettop(L) - nup;
  for (; l->name; l++) {
    lua_pushstring(L, l->name);
    // Each closure gets its own copies of the upvalues, taken by absolute index because the name
    // is already on top of them. The originals are popped after the loop.
    for (int i = 1; i <= nup; i++) lua_pushvalue(L, lib + i);
    lua_pushcclosure(L, l->func, nup);
    lua_settable(L, lib);
  }
  lua_pop(L, nup);
}

// ---------------------------------------------------------------------------------------------
// Sizes and references.

int luaL_getn(lua_State* L, int t) { return LuaGetN(L, t); }

void luaL_setn(lua_State* L, int t, int n) {
  t = absindex(L, t);
  // When the size cannot be stored at first, pushsizes makes sure the registry has its table and
  // the store is tried again. The table is popped because only its presence in the registry
  // matters.
  if (LuaSetN(L, t, n)) return;
  pushsizes(L);
  lua_pop(L, 1);
  LuaSetN(L, t, n);
}

// Freed references form a list through the table: slot 0 holds the first, each freed slot the
// next (0 ends it).
int luaL_ref(lua_State* L, int t) {
  t = absindex(L, t);
  // Nil gets the fixed key LUA_REFNIL and takes no slot.
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return LUA_REFNIL;
  }
  lua_rawgeti(L, t, 0);
  // An empty slot 0 reads as 0, meaning that no freed key is waiting.
  int ref = luaL_numbertoint(lua_tonumber(L, -1));
  lua_pop(L, 1);
  // Takes the first freed key off the list. After luaL_unref of 2 on a fresh list, slot 0 holds 2
  // and slot 2 is nil; this returns 2 and copies slot 2 into slot 0, which empties the list.
  if (ref > 0) {
    lua_rawgeti(L, t, ref);
    lua_rawseti(L, t, 0);
  } else {
    ref = luaL_getn(L, t) + 1;
    // The new size is recorded at once, so that freed slots holding nil do not shorten the next
    // count.
    luaL_setn(L, t, ref);
  }
  lua_rawseti(L, t, ref);
  return ref;
}

void luaL_unref(lua_State* L, int t, int ref) {
  // LUA_REFNIL and LUA_NOREF are negative and own no slot, so they are ignored.
  if (ref < 0) return;
  t = absindex(L, t);
  // The old first key goes into the freed slot before slot 0 is overwritten, or the rest of the
  // list would be lost. A key must be in use when it is released: a second release would link its
  // slot to itself.
  lua_rawgeti(L, t, 0);
  lua_rawseti(L, t, ref);
  lua_pushnumber(L, ref);
  lua_rawseti(L, t, 0);
}

// ---------------------------------------------------------------------------------------------
// Buffers. Pieces pile up on the stack; a new piece at least as long as the one below it is
// joined with it, so the pile stays logarithmic in the text's length.

namespace {

// Bounds the pile to half the stack slots a C function is given, leaving the rest to the code that
// fills the buffer.
constexpr int kMaxPieces = LUA_MINSTACK / 2;

size_t bufflen(const luaL_Buffer* B) { return static_cast<size_t>(B->p - B->buffer); }

void pushpiece(luaL_Buffer* B, const char* bytes, size_t n) {
  // n counts bytes in both modes. The units are copied out because the char area need not be
  // aligned for 16-bit access.
  if (B->wide) {
    std::u16string units(n / 2, u'\0');
    if (!units.empty()) std::memcpy(units.data(), bytes, units.size() * 2);
    LuaPushWideStringLen(B->L, units.data(), units.size());
  } else {
    lua_pushlstring(B->L, bytes, n);
  }
}

// Pushes the area as a piece; false when it was empty.
bool emptybuffer(luaL_Buffer* B) {
  size_t n = bufflen(B);
  if (n == 0) return false;
  pushpiece(B, B->buffer, n);
  B->p = B->buffer;
  B->lvl++;
  return true;
}

// With pieces of 1024, 512 and a new 512, the two 512s join to 1024, which then joins the 1024
// below to make 2048. A longer piece below stops the joining, unless there are more than
// kMaxPieces. Lengths compare fairly because a buffer holds one kind of string.
void adjuststack(luaL_Buffer* B) {
  lua_State* L = B->L;
  while (B->lvl > 1) {
    size_t top = lua_strlen(L, -1);
    size_t below = lua_strlen(L, -2);
    if (B->lvl <= kMaxPieces && below > top) break;
    lua_concat(L, 2);
    B->lvl--;
  }
}

void init(lua_State* L, luaL_Buffer* B, int wide) {
  B->L = L;
  B->p = B->buffer;
  B->lvl = 0;
  B->wide = wide;
}

}  // namespace

void luaL_buffinit(lua_State* L, luaL_Buffer* B) { init(L, B, 0); }

void luaL_wbuffinit(lua_State* L, luaL_Buffer* B) { init(L, B, 1); }

// The pieces must be the top values of the stack whenever the buffer is flushed, so a caller has
// to remove its own temporaries before adding text.
char* luaL_prepbuffer(luaL_Buffer* B) {
  if (emptybuffer(B)) adjuststack(B);
  return B->buffer;
}

// Adding 1000 bytes with 12 already used copies 500, flushes the full area, then copies the other
// 500. Zero length changes nothing.
void luaL_addlstring(luaL_Buffer* B, const char* s, size_t l) {
  while (l > 0) {
    size_t room = static_cast<size_t>(B->buffer + LUAL_BUFFERSIZE - B->p);
    if (room == 0) {
      luaL_prepbuffer(B);
      continue;
    }
    size_t n = l < room ? l : room;
    std::memcpy(B->p, s, n);
    B->p += n;
    s += n;
    l -= n;
  }
}

void luaL_addstring(luaL_Buffer* B, const char* s) { luaL_addlstring(B, s, std::strlen(s)); }

void luaL_addlwstring(luaL_Buffer* B, const lua_WChar* s, size_t n) {
  for (size_t i = 0; i < n; i++) {
    // A unit is not split between two pieces: the area is flushed when fewer than 2 bytes are
    // free.
    if (B->buffer + LUAL_BUFFERSIZE - B->p < 2) luaL_prepbuffer(B);
    std::memcpy(B->p, &s[i], 2);
    B->p += 2;
  }
}

void luaL_addvalue(luaL_Buffer* B) {
  lua_State* L = B->L;
  // Numbers convert in place to the buffer's kind first.
  const void* data = B->wide ? static_cast<const void*>(LuaToWideString(L, -1)) : lua_tostring(L, -1);
  // Read after the conversion above, since a number has no length of its own. For wide strings
  // this counts units, hence the doubling for bytes.
  size_t len = lua_strlen(L, -1);
  size_t bytes = B->wide ? 2 * len : len;
  if (data != nullptr && bytes <= static_cast<size_t>(B->buffer + LUAL_BUFFERSIZE - B->p)) {
    // Copied before the pop, because the string may be collected once it leaves the stack.
    std::memcpy(B->p, data, bytes);
    B->p += bytes;
    lua_pop(L, 1);
    return;
  }
  // Too long for the area: it becomes a piece of its own, above the flushed area.
  if (emptybuffer(B)) lua_insert(L, -2);
  // Counts the value itself; emptybuffer has already counted the flushed area, which lies below it
  // to keep the text in order.
  B->lvl++;
  adjuststack(B);
}

void luaL_pushresult(luaL_Buffer* B) {
  emptybuffer(B);
  // With nothing collected an empty string of the buffer's kind is pushed, so the caller gets one
  // value in every case.
  if (B->lvl == 0) {
    pushpiece(B, B->buffer, 0);
  } else if (B->lvl > 1) {
    lua_concat(B->L, B->lvl);
  }
  B->lvl = 1;
}

// ---------------------------------------------------------------------------------------------
// Loading and running chunks.

namespace {

struct BufferReader {
  const char* s;
  size_t size;
};

const char* readbuffer(lua_State*, void* ud, size_t* size) {
  BufferReader* r = static_cast<BufferReader*>(ud);
  // lua_load calls the reader until it gives nullptr. The first call hands over the whole block
  // and sets size to 0, so the second ends the chunk; an empty block ends at once.
  if (r->size == 0) return nullptr;
  *size = r->size;
  r->size = 0;
  return r->s;
}

// Hands the error message of a failed run to _ALERT, or to standard error without one.
int alert(lua_State* L, int status) {
  if (status == 0) return 0;
  lua_pushliteral(L, "_ALERT");
  lua_rawget(L, LUA_GLOBALSINDEX);
  // On both branches the message leaves the stack: as the argument of _ALERT, or in the pop of 2
  // together with the value that was not a function.
  if (lua_isfunction(L, -1)) {
    lua_insert(L, -2);
    lua_call(L, 1, 0);
  } else {
    const char* msg = lua_tostring(L, -2);
    if (msg)
      std::fprintf(stderr, "%s\n", msg);
    else
      std::fprintf(stderr, "(error object is a %s value)\n", lua_typename(L, lua_type(L, -2)));
    lua_pop(L, 2);
  }
  return status;
}

}  // namespace

int luaL_loadbuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  BufferReader r{buff, size};
  return lua_load(L, readbuffer, &r, name);
}

// A load error skips the call and goes to alert like a run error. On success the results stay on
// the stack and alert only passes the 0 through.
int lua_dobuffer(lua_State* L, const char* buff, size_t size, const char* name) {
  int status = luaL_loadbuffer(L, buff, size, name);
  if (status == 0) status = lua_pcall(L, 0, LUA_MULTRET, 0);
  return alert(L, status);
}

// The text serves as its own chunk name and ends at the first zero byte.
int lua_dostring(lua_State* L, const char* str) { return lua_dobuffer(L, str, std::strlen(str), str); }
