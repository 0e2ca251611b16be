// The string table (narrow and wide strings interned together) and userdata creation.
#include "core/script/lua/lfstring.h"

#include <cstring>
#include <limits>
#include <new>

#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstate.h"

namespace {

// The hash walks the text backwards, sampling at most about 32 characters.
template <class Unit>
lu_hash hashUnits(const Unit* str, size_t len) {
  // Starting from the length separates texts whose sampled characters agree. Up to 31 characters
  // the step is 1 and each one counts; for 100 the step is 4 and 25 are read.
  lu_hash h = static_cast<lu_hash>(len);
  size_t step = (len >> 5) + 1;
  for (size_t l = len; l >= step; l -= step) h ^= (h << 5) + (h >> 2) + static_cast<lu_hash>(str[l - 1]);
  return h;
}

void growIfFull(lua_State* L) {
  stringtable& tb = G(L)->strt;
  // Doubling keeps the size a power of two, as the bucket masks require. The limit lies just under
  // 2^30, so a table of 2^30 buckets stays as it is and the int doubling can't overflow.
  if (tb.nuse > static_cast<lu_hash>(tb.size) && tb.size <= MAX_STRTAB_SIZE) luaS_resize(L, tb.size * 2);
}

// Looks the text up among strings of tag tt; creates and links it when absent.
LString* intern(lua_State* L, const void* str, size_t len, size_t unit, lu_byte tt, lu_hash h) {
  stringtable& tb = G(L)->strt;
  size_t bytes = len * unit;
  for (LString* ts = tb.hash[h & (tb.size - 1)]; ts; ts = ts->hnext) {
    // The tag is compared too: a narrow and a wide string may share a bucket but are different
    // strings.
    if (ts->tt == tt && ts->len == len && std::memcmp(str, ts->data(), bytes) == 0) return ts;
  }
  // Keeps header, text and terminator together from overflowing size_t.
  if (len >= (std::numeric_limits<size_t>::max() - sizeof(LString)) / unit - 1) luaM_toobig(L);
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(LString) + bytes + unit);
  LString* ts = new (mem) LString();
  ts->reserved = 0;
  ts->hash = h;
  ts->len = len;
  if (bytes) std::memcpy(ts->data(), str, bytes);
  // One zero unit ends the text, two bytes for wide strings; len does not count it.
  std::memset(ts->data() + bytes, 0, unit);
  luaC_link(L, ts, tt);
  LString*& bucket = tb.hash[h & (tb.size - 1)];
  ts->hnext = bucket;
  bucket = ts;
  tb.nuse++;
  // Comes last, when the string is linked and counted, so a resize moves it along with the others.
  // The bucket reference above is stale afterwards.
  growIfFull(L);
  return ts;
}

}  // namespace

lu_hash luaS_hash(const char* str, size_t len) {
  // Hashed as unsigned bytes, so that those above 127 are not sign-extended.
  return hashUnits(reinterpret_cast<const unsigned char*>(str), len);
}

lu_hash luaS_whash(const lua_WChar* str, size_t len) { return hashUnits(str, len); }

LString* luaS_newlstr(lua_State* L, const char* str, size_t len) {
  return intern(L, str, len, 1, LUA_TSTRING, luaS_hash(str, len));
}

LString* luaS_newlwstr(lua_State* L, const lua_WChar* str, size_t len) {
  return intern(L, str, len, sizeof(lua_WChar), LUA_TWSTRING, luaS_whash(str, len));
}

void luaS_resize(lua_State* L, int newsize) {
  stringtable& tb = G(L)->strt;
  // Allocated before the old table is touched: if this raises an error, the table is still whole.
  LString** newhash = luaM_newvector<LString*>(L, static_cast<size_t>(newsize));
  for (int i = 0; i < newsize; i++) newhash[i] = nullptr;
  for (int i = 0; i < tb.size; i++) {
    LString* ts = tb.hash[i];
    while (ts) {
      LString* next = ts->hnext;
      // The stored hash is reused without reading the text. Hash 37 sits in bucket 5 of 32 and
      // moves to bucket 37 of 64.
      LString*& bucket = newhash[ts->hash & static_cast<lu_hash>(newsize - 1)];
      ts->hnext = bucket;
      bucket = ts;
      ts = next;
    }
  }
  luaM_freearray(L, tb.hash, static_cast<size_t>(tb.size));
  tb.hash = newhash;
  tb.size = newsize;
}

void luaS_unlink(lua_State* L, LString* ts) {
  stringtable& tb = G(L)->strt;
  // p points at the link and not at the string, so the head of a bucket and a later entry are
  // removed in the same way.
  for (LString** p = &tb.hash[ts->hash & (tb.size - 1)]; *p; p = &(*p)->hnext) {
    if (*p == ts) {
      *p = ts->hnext;
      tb.nuse--;
      return;
    }
  }
}

void luaS_freestr(lua_State* L, LString* ts) { luaM_freemem(L, ts, sizestring(ts)); }

namespace {

Udata* newUdata(lua_State* L, size_t len, size_t blocksize) {
  if (blocksize > std::numeric_limits<size_t>::max() - kUdataHeader) luaM_toobig(L);
  void* mem = luaM_realloc(L, nullptr, 0, kUdataHeader + blocksize);
  Udata* u = new (mem) Udata();
  u->len = len;
  const TValue* mt = &G(L)->typetable[LUA_TUSERDATA];
  // Falls back to the default metatable while the userdata type table is not set up.
  u->metatable = ttistable(mt) ? hvalue(mt) : hvalue(&G(L)->defaultmeta);
  luaC_link(L, u, LUA_TUSERDATA);
  return u;
}

}  // namespace

Udata* luaS_newudata(lua_State* L, size_t s) {
  if (s > std::numeric_limits<size_t>::max() - 1) luaM_toobig(L);
  // Rounds 5 up to 6. Even lengths leave the odd length 1 to mark boxed pointers.
  s += s & 1;
  return newUdata(L, s, s);
}

Udata* luaS_newboxedpointer(lua_State* L, void* p) {
  Udata* u = newUdata(L, 1, sizeof(void*));
  std::memcpy(u->block(), &p, sizeof p);
  return u;
}

void luaS_freeudata(lua_State* L, Udata* u) {
  // A boxed pointer records length 1, which is not the size of its block, so the true size is
  // worked out here.
  size_t blocksize = u->isboxedpointer() ? sizeof(void*) : u->len;
  luaM_freemem(L, u, kUdataHeader + blocksize);
}
