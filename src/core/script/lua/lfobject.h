// Object model of the interpreter: tagged values and the layouts of every collectable object.
// The design note in README.md beside this file describes how the pieces fit.
#pragma once

#include <cmath>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/script/lua/lfapi.h"

typedef uint8_t lu_byte;
typedef uint32_t lu_hash;
typedef uint32_t Instruction;

// Internal tags after the script-visible ones.
#define LUA_TPROTO 10
#define LUA_TUPVAL 11
// Per-type table slots cover tags 0..10.
#define LUA_NUMTYPETABLES 11

// ---------------------------------------------------------------------------------------------
// Collectable header. Every collectable object starts with it and is linked on the global
// all-objects list (global_State::rootgc) from its creation until it is freed.

// Bits of GCObject::marked.
constexpr lu_byte kGcMarked = 0x01;     // reached in the current mark phase
constexpr lu_byte kGcFixed = 0x02;      // never collected (reserved words, metamethod names)
constexpr lu_byte kGcFinalized = 0x04;  // userdata whose __gc already ran

struct GCObject {
  GCObject* next;  // all-objects list
  lu_byte tt;      // type tag
  lu_byte marked;
};

// ---------------------------------------------------------------------------------------------
// Tagged values.

union Value {
  GCObject* gc;
  void* p;
  lua_Number n;
  int b;
};

struct TValue {
  Value value;
  int tt;

  TValue() = default;
  constexpr TValue(Value v, int tag) : value(v), tt(tag) {}
  // Copies go field by field: a value is usually written just before by two separate stores
  // (payload and tag), and one 16-byte load of it would stall waiting for both.
  TValue(const TValue& o) noexcept : value(o.value), tt(o.tt) {}
  TValue& operator=(const TValue& o) noexcept {
    value = o.value;
    tt = o.tt;
    return *this;
  }
};

struct LString;
struct Udata;
struct Table;
struct Proto;
struct UpVal;
struct Closure;
struct CClosure;
struct LClosure;

inline bool iscollectable(const TValue* o) { return o->tt >= LUA_TSTRING; }
inline bool ttisnil(const TValue* o) { return o->tt == LUA_TNIL; }
inline bool ttisnumber(const TValue* o) { return o->tt == LUA_TNUMBER; }
inline bool ttisstring(const TValue* o) { return o->tt == LUA_TSTRING; }
inline bool ttiswstring(const TValue* o) { return o->tt == LUA_TWSTRING; }
inline bool ttistable(const TValue* o) { return o->tt == LUA_TTABLE; }
inline bool ttisfunction(const TValue* o) { return o->tt == LUA_TFUNCTION; }
inline bool ttisboolean(const TValue* o) { return o->tt == LUA_TBOOLEAN; }
inline bool ttisuserdata(const TValue* o) { return o->tt == LUA_TUSERDATA; }
inline bool ttisthread(const TValue* o) { return o->tt == LUA_TTHREAD; }
inline bool ttislightuserdata(const TValue* o) { return o->tt == LUA_TLIGHTUSERDATA; }

inline GCObject* gcvalue(const TValue* o) { return o->value.gc; }
inline lua_Number nvalue(const TValue* o) { return o->value.n; }
inline void* pvalue(const TValue* o) { return o->value.p; }
inline int bvalue(const TValue* o) { return o->value.b; }
inline LString* tsvalue(const TValue* o);
inline Table* hvalue(const TValue* o);
inline Udata* uvalue(const TValue* o);
inline Closure* clvalue(const TValue* o);
inline lua_State* thvalue(const TValue* o);

inline bool l_isfalse(const TValue* o) { return o->tt == LUA_TNIL || (o->tt == LUA_TBOOLEAN && o->value.b == 0); }

inline void setnilvalue(TValue* o) { o->tt = LUA_TNIL; }
inline void setnvalue(TValue* o, lua_Number n) { o->value.n = n; o->tt = LUA_TNUMBER; }
inline void setbvalue(TValue* o, int b) { o->value.b = b != 0; o->tt = LUA_TBOOLEAN; }
inline void setpvalue(TValue* o, void* p) { o->value.p = p; o->tt = LUA_TLIGHTUSERDATA; }
// Any collectable object; its own header tag gives the value tag (prototypes and upvalues never
// appear as script values).
inline void setgcvalue(TValue* o, GCObject* gc) { o->value.gc = gc; o->tt = gc->tt; }
inline void setobj(TValue* dst, const TValue* src) { *dst = *src; }

// The value stored for a nil result of a lookup.
extern const TValue luaO_nilobject;

// ---------------------------------------------------------------------------------------------
// Strings. Narrow (tag 4) and wide (tag 9) strings share one layout and one string table; the
// characters follow the header with a terminating zero character.

struct LString : GCObject {
  lu_byte reserved;  // 1 + index of the reserved word this string spells, else 0
  lu_hash hash;
  size_t len;        // bytes for a narrow string, 16-bit units for a wide one
  LString* hnext;    // chain of the string-table bucket

  char* data() { return reinterpret_cast<char*>(this + 1); }
  const char* data() const { return reinterpret_cast<const char*>(this + 1); }
  lua_WChar* wdata() { return reinterpret_cast<lua_WChar*>(this + 1); }
  const lua_WChar* wdata() const { return reinterpret_cast<const lua_WChar*>(this + 1); }
  bool iswide() const { return tt == LUA_TWSTRING; }
};
static_assert(sizeof(LString) % alignof(lua_WChar) == 0);

inline const char* getstr(const LString* s) { return s->data(); }

// ---------------------------------------------------------------------------------------------
// Full userdata. The block follows the header, aligned for any type. A boxed pointer records
// length 1 and its block holds one pointer; every other userdata records an even length.

struct Udata : GCObject {
  Table* metatable;
  size_t len;

  void* block();
  bool isboxedpointer() const { return len == 1; }
};

constexpr size_t kUdataHeader =
    (sizeof(Udata) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
inline void* Udata::block() { return reinterpret_cast<char*>(this) + kUdataHeader; }

// ---------------------------------------------------------------------------------------------
// Tables: an array part for the keys 1..sizearray and a hash part whose entries are kept in
// insertion order (node[0..nnode)) and found through buckets (chains of node indices). Rehashing
// keeps that order, so `next` walks every key once even when the table grows during the walk.

struct Node {
  TValue key;
  TValue val;
  int32_t chain;  // next node index in the same bucket, -1 at the end
};

struct Table : GCObject {
  // (fields ordered to keep the struct within 80 bytes)
  lu_byte flags;  // bit (1 << e) set: metamethod e known to be absent
  int nshadow;    // hash entries whose integer key lies in 1..sizearray
  Table* metatable;
  TValue* array;
  Node* node;
  int sizearray;
  int sizenode;      // capacity of node and number of buckets: 0 or a power of two
  int32_t* bucket;   // first node index of each bucket, -1 when empty (after node's entries)
  int nnode;         // used entries of node, dead ones (nil value) included
  GCObject* gclist;  // for the collector
};

// ---------------------------------------------------------------------------------------------
// Functions.

struct LocVar {
  LString* varname;
  int startpc;  // first point where the variable is active
  int endpc;    // first point where the variable is dead
};

struct Proto : GCObject {
  TValue* k;  // constants (nil, number, string, wide string)
  Instruction* code;
  Proto** p;  // nested prototypes
  int* lineinfo;
  LocVar* locvars;
  LString** upvalues;  // upvalue names
  LString* source;
  int sizeupvalues;
  int sizek;
  int sizecode;
  int sizelineinfo;
  int sizep;
  int sizelocvars;
  int lineDefined;
  GCObject* gclist;
  lu_byte nups;
  lu_byte numparams;
  lu_byte is_vararg;
  lu_byte maxstacksize;
};

// An upvalue points into a stack while open and to its own value once closed.
struct UpVal : GCObject {
  TValue* v;
  TValue value;
  UpVal* opennext;  // open upvalues of a thread, sorted by stack level, highest first
};

struct Closure : GCObject {
  lu_byte isC;
  lu_byte nupvalues;
  GCObject* gclist;
  TValue g;  // environment table
};

struct CClosure : Closure {
  lua_CFunction f;
  TValue* upvalue() { return reinterpret_cast<TValue*>(this + 1); }
};

struct LClosure : Closure {
  Proto* p;
  UpVal** upvals() { return reinterpret_cast<UpVal**>(this + 1); }
};

inline LString* tsvalue(const TValue* o) { return static_cast<LString*>(o->value.gc); }
inline Table* hvalue(const TValue* o) { return static_cast<Table*>(o->value.gc); }
inline Udata* uvalue(const TValue* o) { return static_cast<Udata*>(o->value.gc); }
inline Closure* clvalue(const TValue* o) { return static_cast<Closure*>(o->value.gc); }
// thvalue is defined with lua_State in lfstate.h.

inline bool iscfunction(const TValue* o) { return o->tt == LUA_TFUNCTION && clvalue(o)->isC; }

// ---------------------------------------------------------------------------------------------
// Conversions shared by the whole interpreter.

// Truncation toward zero; NaN and infinities give 0.
inline double luaO_trunc(double d) { return std::isfinite(d) ? std::trunc(d) : 0.0; }

// 32-bit results: the truncated value reduced modulo 2^32.
inline uint32_t luaO_touint32(double d) {
  double t = std::fmod(luaO_trunc(d), 4294967296.0);
  if (t < 0) t += 4294967296.0;
  return static_cast<uint32_t>(t);
}
inline int32_t luaO_toint32(double d) { return static_cast<int32_t>(luaO_touint32(d)); }

// Counts, sizes and indices: the truncated value clamped to the int range.
inline int luaO_toint(double d) {
  double t = luaO_trunc(d);
  if (t != t) return 0;  // NaN
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  return static_cast<int>(t);
}

// The table-size byte of the table constructor: value = (x & 7) << (x >> 3), encoded rounding up.
int luaO_int2fb(unsigned int x);
inline int luaO_fb2int(int x) { return (x & 7) << (x >> 3); }
// floor(log2(x)) for x >= 1, -1 for 0.
int luaO_log2(unsigned int x);

bool luaO_rawequalObj(const TValue* t1, const TValue* t2);

// Narrow text to number: decimal notation through the C library's conversion, leading and
// trailing blanks allowed.
bool luaO_str2d(const char* s, lua_Number* result);
// Wide text to number (hexadecimal with fraction and binary exponent accepted).
bool luaO_wstr2d(const lua_WChar* s, lua_Number* result);

// The number of a number, or of a narrow or wide string that converts.
bool luaO_tonumber(const TValue* o, lua_Number* n);
// Makes a number a narrow string in place; true when the value is (now) a narrow string.
bool luaO_tostring(lua_State* L, TValue* o);
// Makes a number a wide string in place; true when the value is (now) a wide string.
bool luaO_towstring(lua_State* L, TValue* o);

// "%.14g" form of a number.
std::string luaO_num2str(lua_Number n);
// The same into buf (kNumBufSize bytes, zero-terminated); returns its length.
constexpr size_t kNumBufSize = 32;
size_t luaO_num2buf(lua_Number n, char* buf);

// Printable chunk name of a source ("=name", "@file" or the text itself).
std::string luaO_chunkid(const char* source, size_t bufflen);

// Pushes a formatted string: %s (char*), %d (int), %f (lua_Number), %c (int), %p, %%.
const char* luaO_pushvfstring(lua_State* L, const char* fmt, va_list argp);
const char* luaO_pushfstring(lua_State* L, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Character classes of the interpreter: ASCII only, never the C locale's.
inline bool lisdigit(int c) { return c >= '0' && c <= '9'; }
inline bool lisalpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
inline bool lisalnum(int c) { return lisalpha(c) || lisdigit(c); }
inline bool lisxdigit(int c) { return lisdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool lisspace(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool lisprint(int c) { return c >= 32 && c < 127; }
inline int lhexvalue(int c) { return lisdigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
