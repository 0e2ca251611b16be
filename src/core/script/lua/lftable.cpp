// Tables. The array part holds the keys 1..sizearray; the hash part keeps its entries in
// insertion order in node[] and finds them through buckets of index chains.
//
// Walks with `next` go through the array part, then the hash entries in order. A rehash keeps
// that order stable:
// - hash entries keep their relative order and stay in the hash part, even when the new array
//   range covers their integer key (such entries are "shadows": an integer lookup in the array
//   range whose array slot is nil also looks in the hash while any shadow exists);
// - array keys beyond a shrunk array part go to the front of the hash part, in ascending order.
// So a walk that continues after the table grew visits every key it had not reached yet once,
// and never a key it had already visited.
#include "core/script/lua/lftable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfmem.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"

namespace {

// Largest array part: 2^kMaxABits entries.
constexpr int kMaxABits = 30;

// The array index of a key (1..2^kMaxABits), or 0 when it has none.
int arrayindex(const TValue* key) {
  if (!ttisnumber(key)) return 0;
  lua_Number n = nvalue(key);
  if (n >= 1 && n <= static_cast<lua_Number>(1 << kMaxABits) && n == std::floor(n)) return static_cast<int>(n);
  return 0;
}

lu_hash hashpointer(const void* p) {
  uintptr_t u = reinterpret_cast<uintptr_t>(p);
  return static_cast<lu_hash>(u >> 3) ^ static_cast<lu_hash>(static_cast<uint64_t>(u) >> 32);
}

lu_hash hashkey(const TValue* key) {
  switch (key->tt) {
    case LUA_TNUMBER: {
      lua_Number n = nvalue(key);
      if (n == 0) n = 0;  // -0 and 0 are one key
      uint64_t bits;
      std::memcpy(&bits, &n, sizeof bits);
      lu_hash h = static_cast<lu_hash>(bits) + static_cast<lu_hash>(bits >> 32) * 0x9E3779B1u;
      return h ^ (h >> 15);
    }
    case LUA_TSTRING:
    case LUA_TWSTRING:
      return tsvalue(key)->hash;
    case LUA_TBOOLEAN:
      return static_cast<lu_hash>(bvalue(key));
    case LUA_TLIGHTUSERDATA:
      return hashpointer(pvalue(key));
    default:
      return hashpointer(gcvalue(key));
  }
}

// Index of the node holding key, -1 when absent.
int findnode(const Table* t, const TValue* key) {
  if (t->sizenode == 0) return -1;
  int32_t i = t->bucket[luaH_mainposition(t, key)];
  if (ttisnumber(key)) {
    // (NaN is never a key: no node matches it)
    lua_Number n = nvalue(key);
    for (; i >= 0; i = t->node[i].chain) {
      const TValue& k = t->node[i].key;
      if (ttisnumber(&k) && nvalue(&k) == n) return i;
    }
    return -1;
  }
  for (; i >= 0; i = t->node[i].chain) {
    if (luaO_rawequalObj(&t->node[i].key, key)) return i;
  }
  return -1;
}

// Same for a string of a given tag (interned, so compared by identity).
const TValue* findstring(const Table* t, LString* key, int tag) {
  if (t->sizenode == 0) return &luaO_nilobject;
  for (int32_t i = t->bucket[key->hash & static_cast<lu_hash>(t->sizenode - 1)]; i >= 0; i = t->node[i].chain) {
    const Node& n = t->node[i];
    if (n.key.tt == tag && gcvalue(&n.key) == key) return &n.val;
  }
  return &luaO_nilobject;
}

// A hash part of cap entries is one block: the nodes, then the bucket heads.
size_t hashbytes(int cap) { return static_cast<size_t>(cap) * (sizeof(Node) + sizeof(int32_t)); }
static_assert(sizeof(Node) % alignof(int32_t) == 0);
int32_t* bucketsof(Node* node, int cap) { return reinterpret_cast<int32_t*>(node + cap); }

int ceillog2(unsigned int x) { return x <= 1 ? 0 : luaO_log2(x - 1) + 1; }

int roundpow2(int n) { return n <= 0 ? 0 : 1 << ceillog2(static_cast<unsigned int>(n)); }

// Appends a node (no capacity check) and links it into its bucket.
TValue* appendnode(Table* t, const TValue* key) {
  int32_t idx = t->nnode++;
  Node& n = t->node[idx];
  n.key = *key;
  setnilvalue(&n.val);
  int32_t& head = t->bucket[luaH_mainposition(t, key)];
  n.chain = head;
  head = idx;
  int k = arrayindex(key);
  if (k >= 1 && k <= t->sizearray) t->nshadow++;
  return &n.val;
}

// Rebuilds the table with an array part of newasize and a hash part of newcap entries
// (a power of two large enough for every live hash entry and every array key moving out).
void reshape(lua_State* L, Table* t, int newasize, int newcap) {
  TValue* newarray = newasize > 0 ? luaM_newvector<TValue>(L, static_cast<size_t>(newasize)) : nullptr;
  Node* newnode = nullptr;
  int32_t* newbucket = nullptr;
  if (newcap > 0) {
    try {
      newnode = static_cast<Node*>(luaM_realloc(L, nullptr, 0, hashbytes(newcap)));
    } catch (const LuaException&) {
      luaM_freearray(L, newarray, static_cast<size_t>(newasize));
      throw;
    }
    newbucket = bucketsof(newnode, newcap);
  }
  TValue* oldarray = t->array;
  int oldasize = t->sizearray;
  Node* oldnode = t->node;
  int oldnnode = t->nnode;
  int oldcap = t->sizenode;

  for (int i = 0; i < newasize; i++) {
    if (i < oldasize)
      newarray[i] = oldarray[i];
    else
      setnilvalue(&newarray[i]);
  }
  for (int i = 0; i < newcap; i++) newbucket[i] = -1;
  t->array = newarray;
  t->sizearray = newasize;
  t->node = newnode;
  t->sizenode = newcap;
  t->nnode = 0;
  t->bucket = newbucket;
  t->nshadow = 0;
  for (int i = newasize; i < oldasize; i++) {
    if (ttisnil(&oldarray[i])) continue;
    TValue key;
    setnvalue(&key, i + 1);
    *appendnode(t, &key) = oldarray[i];
  }
  for (int i = 0; i < oldnnode; i++) {
    if (ttisnil(&oldnode[i].val)) continue;
    *appendnode(t, &oldnode[i].key) = oldnode[i].val;
  }
  luaM_freearray(L, oldarray, static_cast<size_t>(oldasize));
  if (oldnode != nullptr) luaM_freemem(L, oldnode, hashbytes(oldcap));
}

// Makes room for one more key: picks the largest array size n (a power of two) of which more
// than half the slots 1..n would hold integer keys, and a hash part for everything else.
void rehash(lua_State* L, Table* t, const TValue* extra) {
  int nums[kMaxABits + 1] = {};
  int nints = 0;
  auto countint = [&](int k) {
    if (k > 0) {
      nums[ceillog2(static_cast<unsigned int>(k))]++;
      nints++;
    }
  };
  // The array part slice by slice: keys 2^(b-1)+1 .. 2^b share nums[b].
  for (int b = 0, lo = 1; lo <= t->sizearray; b++) {
    int hi = std::min(1 << b, t->sizearray);
    int n = 0;
    for (int key = lo; key <= hi; key++) n += !ttisnil(&t->array[key - 1]);
    nums[b] += n;
    nints += n;
    lo = hi + 1;
  }
  int nlivehash = 0;
  for (int i = 0; i < t->nnode; i++) {
    if (ttisnil(&t->node[i].val)) continue;
    nlivehash++;
    countint(arrayindex(&t->node[i].key));
  }
  countint(arrayindex(extra));

  int newasize = 0;
  int acc = 0;
  for (int i = 0, twotoi = 1; i <= kMaxABits && twotoi / 2 < nints; i++, twotoi *= 2) {
    acc += nums[i];
    if (acc > twotoi / 2) newasize = twotoi;
  }
  int nh = nlivehash;
  for (int i = newasize; i < t->sizearray; i++) {
    if (!ttisnil(&t->array[i])) nh++;
  }
  int k = arrayindex(extra);
  if (k == 0 || k > newasize) nh++;
  reshape(L, t, newasize, roundpow2(nh));
}

TValue* newkey(lua_State* L, Table* t, const TValue* key) {
  if (t->nnode == t->sizenode) {
    rehash(L, t, key);
    return luaH_set(L, t, key);
  }
  return appendnode(t, key);
}

}  // namespace

int luaH_mainposition(const Table* t, const TValue* key) {
  return static_cast<int>(hashkey(key) & static_cast<lu_hash>(t->sizenode - 1));
}

Table* luaH_new(lua_State* L, int narray, int nhash) {
  void* mem = luaM_realloc(L, nullptr, 0, sizeof(Table));
  Table* t = new (mem) Table();
  t->flags = 0xFF;
  const TValue* mt = &G(L)->typetable[LUA_TTABLE];
  if (ttistable(mt))
    t->metatable = hvalue(mt);
  else if (ttistable(&G(L)->defaultmeta))
    t->metatable = hvalue(&G(L)->defaultmeta);
  t->array = nullptr;
  t->sizearray = 0;
  t->node = nullptr;
  t->sizenode = 0;
  t->nnode = 0;
  t->bucket = nullptr;
  t->nshadow = 0;
  t->gclist = nullptr;
  luaC_link(L, t, LUA_TTABLE);
  if (narray > 0 || nhash > 0) luaH_resize(L, t, narray, nhash);
  return t;
}

void luaH_free(lua_State* L, Table* t) {
  luaM_freearray(L, t->array, static_cast<size_t>(t->sizearray));
  if (t->node != nullptr) luaM_freemem(L, t->node, hashbytes(t->sizenode));
  luaM_freemem(L, t, sizeof(Table));
}

void luaH_resize(lua_State* L, Table* t, int nasize, int nhsize) {
  if (nasize < 0) nasize = 0;
  if (nasize > (1 << kMaxABits)) nasize = 1 << kMaxABits;
  if (nhsize > (1 << kMaxABits)) nhsize = 1 << kMaxABits;
  int needed = 0;
  for (int i = 0; i < t->nnode; i++) needed += !ttisnil(&t->node[i].val);
  for (int i = nasize; i < t->sizearray; i++) needed += !ttisnil(&t->array[i]);
  reshape(L, t, nasize, roundpow2(std::max(needed, nhsize)));
}

const TValue* luaH_getnum(Table* t, int key) {
  if (key >= 1 && key <= t->sizearray) {
    const TValue* v = &t->array[key - 1];
    if (!ttisnil(v) || t->nshadow == 0) return v;
  }
  TValue k;
  setnvalue(&k, key);
  int i = findnode(t, &k);
  if (i >= 0) return &t->node[i].val;
  if (key >= 1 && key <= t->sizearray) return &t->array[key - 1];
  return &luaO_nilobject;
}

const TValue* luaH_getwstr(Table* t, LString* key) { return findstring(t, key, LUA_TWSTRING); }

const TValue* luaH_get(Table* t, const TValue* key) {
  switch (key->tt) {
    case LUA_TNIL:
      return &luaO_nilobject;
    case LUA_TSTRING:
      return luaH_getstr(t, tsvalue(key));
    case LUA_TWSTRING:
      return luaH_getwstr(t, tsvalue(key));
    case LUA_TNUMBER: {
      int k = arrayindex(key);
      if (k > 0) return luaH_getnum(t, k);
      if (std::isnan(nvalue(key))) return &luaO_nilobject;
      break;
    }
    default:
      break;
  }
  int i = findnode(t, key);
  return i >= 0 ? &t->node[i].val : &luaO_nilobject;
}

TValue* luaH_set(lua_State* L, Table* t, const TValue* key) {
  t->flags = 0;
  const TValue* p = luaH_get(t, key);
  if (p != &luaO_nilobject) return const_cast<TValue*>(p);
  if (ttisnil(key)) luaG_runerror(L, "table index is nil");
  if (ttisnumber(key) && std::isnan(nvalue(key))) luaG_runerror(L, "table index is NaN");
  return newkey(L, t, key);
}

TValue* luaH_setnum(lua_State* L, Table* t, int key) {
  TValue k;
  setnvalue(&k, key);
  return luaH_set(L, t, &k);
}

TValue* luaH_setstr(lua_State* L, Table* t, LString* key) {
  TValue k;
  setgcvalue(&k, key);
  return luaH_set(L, t, &k);
}

int luaH_next(lua_State* L, Table* t, TValue* key) {
  // Position of the previous key: array slots 0..sizearray-1, then sizearray + node index.
  int pos = -1;
  if (!ttisnil(key)) {
    int k = arrayindex(key);
    int node = -1;
    if (k >= 1 && k <= t->sizearray) {
      if (ttisnil(&t->array[k - 1]) && t->nshadow > 0) node = findnode(t, key);
      pos = node >= 0 ? t->sizearray + node : k - 1;
    } else {
      node = findnode(t, key);
      if (node < 0) luaG_runerror(L, "invalid key to `next'");
      pos = t->sizearray + node;
    }
  }
  for (int i = pos + 1; i < t->sizearray; i++) {
    if (!ttisnil(&t->array[i])) {
      setnvalue(key, i + 1);
      key[1] = t->array[i];
      return 1;
    }
  }
  for (int i = std::max(pos + 1 - t->sizearray, 0); i < t->nnode; i++) {
    if (!ttisnil(&t->node[i].val)) {
      key[0] = t->node[i].key;
      key[1] = t->node[i].val;
      return 1;
    }
  }
  return 0;
}

int luaH_firstborder(Table* t) {
  // A value in the array part answers for its key; a nil one may be shadowed by the hash part.
  int n = 0;
  while (n < t->sizearray && !ttisnil(&t->array[n])) n++;
  if (n < t->sizearray && t->nshadow == 0) return n;
  while (n < std::numeric_limits<int>::max() && !ttisnil(luaH_getnum(t, n + 1))) n++;
  return n;
}

int luaH_fastgetn(lua_State* L, Table* t) {
  const TValue* n = luaH_getstr(t, luaS_newliteral(L, "n"));
  if (ttisnumber(n)) return luaO_toint(nvalue(n));
  lua_Number best = 0;
  for (int i = t->sizearray; i > 0; i--) {
    if (!ttisnil(&t->array[i - 1])) {
      best = i;
      break;
    }
  }
  for (int i = 0; i < t->nnode; i++) {
    const Node& node = t->node[i];
    if (ttisnumber(&node.key) && !ttisnil(&node.val) && nvalue(&node.key) > best) best = nvalue(&node.key);
  }
  return luaO_toint(best);
}
