// ctest-labels: unit lua
// The collector without scripts: roots, weak tables, thresholds and a churn that collects at
// every safe point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfgc.h"
#include "core/script/lua/lfstate.h"
#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

int countObjects(lua_State* L) {
  int n = 0;
  for (GCObject* o = G(L)->rootgc; o; o = o->next) n++;
  return n;
}

void collect(lua_State* L) { lua_setgcthreshold(L, 0); }

std::string str(lua_State* L, int idx) {
  const char* s = lua_tostring(L, idx);
  return s ? s : "<null>";
}

int upvalueOne(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// t[key] for a string key, raw; pushes the value.
void rawfield(lua_State* L, int t, const char* key) {
  lua_pushstring(L, key);
  lua_rawget(L, t < 0 && t > LUA_REGISTRYINDEX ? t - 1 : t);
}

TEST(LuaGc, UnreachableObjectsAreFreedAndMemoryComesBack) {
  ScriptState s;
  collect(s.L);
  int objects = countObjects(s.L);
  size_t bytes = G(s.L)->nblocks;
  lua_setgcthreshold(s.L, 1 << 20);
  for (int i = 0; i < 500; i++) {
    lua_newtable(s.L);
    lua_pushfstring(s.L, "garbage %d", i);
    lua_rawseti(s.L, -2, 1);
    lua_newuserdata(s.L, 40);
    lua_rawseti(s.L, -2, 2);
    lua_pushcclosure(s.L, upvalueOne, 1);
    lua_pop(s.L, 1);
  }
  EXPECT_GT(countObjects(s.L), objects + 1000);
  size_t peak = G(s.L)->nblocks;
  collect(s.L);
  EXPECT_EQ(countObjects(s.L), objects);
  // Only the grown string table stays.
  EXPECT_LT(G(s.L)->nblocks, bytes + 16 * 1024);
  EXPECT_LT(G(s.L)->nblocks, peak / 4);
  // The threshold follows the memory still in use.
  EXPECT_EQ(G(s.L)->GCthreshold, 2 * G(s.L)->nblocks);
  EXPECT_EQ(lua_getgccount(s.L), static_cast<int>(G(s.L)->nblocks >> 10));
  EXPECT_EQ(lua_getgcthreshold(s.L), static_cast<int>(G(s.L)->GCthreshold >> 10));
  // A threshold above the memory in use does not collect.
  lua_newtable(s.L);
  lua_pop(s.L, 1);
  int before = countObjects(s.L);
  lua_setgcthreshold(s.L, lua_getgccount(s.L) + 100);
  EXPECT_EQ(countObjects(s.L), before);
}

TEST(LuaGc, RootsKeepTheirValues) {
  ScriptState s;
  lua_State* L = s.L;
  // Registry, globals, stack, a closure's upvalue, a userdata's metatable, a type table.
  lua_pushstring(L, "reg");
  lua_pushstring(L, "registry value");
  lua_rawset(L, LUA_REGISTRYINDEX);
  lua_pushstring(L, "glob");
  lua_newtable(L);
  lua_pushstring(L, "inside a global");
  lua_rawseti(L, -2, 1);
  lua_rawset(L, LUA_GLOBALSINDEX);
  lua_pushstring(L, "on the stack");
  lua_pushstring(L, "upvalue text");
  lua_pushcclosure(L, upvalueOne, 1);
  lua_newuserdata(L, 8);
  lua_newtable(L);
  lua_pushstring(L, "meta");
  lua_pushstring(L, "metatable text");
  lua_rawset(L, -3);
  ASSERT_TRUE(lua_setmetatable(L, -2));
  lua_newtable(L);
  lua_pushstring(L, "typetable text");
  lua_rawseti(L, -2, 1);
  LuaSetTypeTable(L, LUA_TBOOLEAN);
  // A thread keeps what is on its stack.
  lua_State* L1 = lua_newthread(L);
  lua_pushstring(L1, "thread stack text");
  for (int i = 0; i < 3; i++) collect(L);

  rawfield(L, LUA_REGISTRYINDEX, "reg");
  EXPECT_EQ(str(L, -1), "registry value");
  lua_pop(L, 1);
  rawfield(L, LUA_GLOBALSINDEX, "glob");
  lua_rawgeti(L, -1, 1);
  EXPECT_EQ(str(L, -1), "inside a global");
  lua_pop(L, 2);
  EXPECT_EQ(str(L, 1), "on the stack");
  ASSERT_EQ(lua_type(L, 2), LUA_TFUNCTION);
  EXPECT_EQ(static_cast<CClosure*>(clvalue(L->base + 1))->upvalue()[0].tt, LUA_TSTRING);
  EXPECT_EQ(getstr(tsvalue(&static_cast<CClosure*>(clvalue(L->base + 1))->upvalue()[0])), std::string("upvalue text"));
  ASSERT_TRUE(lua_getmetatable(L, 3));
  rawfield(L, -1, "meta");
  EXPECT_EQ(str(L, -1), "metatable text");
  lua_pop(L, 2);
  LuaPushTypeTable(L, LUA_TBOOLEAN);
  lua_rawgeti(L, -1, 1);
  EXPECT_EQ(str(L, -1), "typetable text");
  lua_pop(L, 2);
  EXPECT_EQ(str(L1, -1), "thread stack text");

  // Dropping the thread frees it with its stack.
  int withThread = countObjects(L);
  lua_settop(L, 3);
  collect(L);
  EXPECT_LT(countObjects(L), withThread - 1);
}

// A table whose metatable carries __mode, left on the stack.
void newWeakTable(lua_State* L, const char* mode) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushstring(L, "__mode");
  lua_pushstring(L, mode);
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
}

int countEntries(lua_State* L, int t) {
  int n = 0;
  lua_pushnil(L);
  while (lua_next(L, t)) {
    n++;
    lua_pop(L, 1);
  }
  return n;
}

TEST(LuaGc, WeakTablesDropDeadSidesButKeepStrings) {
  struct Case {
    const char* mode;
    int survivorsAfter;  // of: dead table key, dead table value, two string entries, live pair
  };
  const Case cases[] = {{"k", 4}, {"v", 4}, {"kv", 3}, {"", 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ScriptState s;
    lua_State* L = s.L;
    newWeakTable(L, c.mode);  // 1
    lua_newtable(L);          // 2: a live table
    // dead key -> number
    lua_newtable(L);
    lua_pushnumber(L, 1);
    lua_rawset(L, 1);
    // number key -> dead value (array part)
    lua_newtable(L);
    lua_rawseti(L, 1, 1);
    // string key -> string value; wide string key -> number
    lua_pushstring(L, "skey");
    lua_pushstring(L, "svalue");
    lua_rawset(L, 1);
    LuaPushWideString(L, u"wkey");
    lua_pushnumber(L, 2);
    lua_rawset(L, 1);
    // live key -> live value
    lua_pushvalue(L, 2);
    lua_pushvalue(L, 2);
    lua_rawset(L, 1);
    ASSERT_EQ(countEntries(L, 1), 5);
    collect(L);
    EXPECT_EQ(countEntries(L, 1), c.survivorsAfter);
    rawfield(L, 1, "skey");
    EXPECT_EQ(str(L, -1), "svalue");
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, 1);
    EXPECT_TRUE(lua_rawequal(L, -1, 2));
  }
}

TEST(LuaGc, ChurnWithCollectionAtEverySafePoint) {
  ScriptState s;
  lua_State* L = s.L;
  G(L)->gcstress = true;
  constexpr int kRing = 16;
  lua_newtable(L);  // 1: ring of live values
  for (int i = 0; i < 600; i++) {
    int slot = i % kRing + 1;
    // A table holding a string, a closure with two upvalues, a userdata with a metatable, a
    // boxed pointer and a wide string.
    lua_newtable(L);
    lua_pushfstring(L, "item %d", i);
    lua_rawseti(L, -2, 1);
    lua_pushfstring(L, "up %d", i);
    lua_pushnumber(L, i);
    lua_pushcclosure(L, upvalueOne, 2);
    lua_rawseti(L, -2, 2);
    int* block = static_cast<int*>(lua_newuserdata(L, sizeof(int)));
    *block = i;
    lua_newtable(L);
    lua_pushstring(L, "tag");
    lua_pushfstring(L, "meta %d", i);
    lua_rawset(L, -3);
    lua_setmetatable(L, -2);
    lua_rawseti(L, -2, 3);
    LuaPushBoxedPointer(L, &s);
    lua_rawseti(L, -2, 4);
    LuaPushWideString(L, u"wide");
    lua_rawseti(L, -2, 5);
    lua_rawseti(L, 1, slot);
    // Garbage in between.
    lua_pushfstring(L, "temporary %d", i);
    lua_newtable(L);
    lua_pop(L, 2);
    // Every live entry is intact.
    if (i % 50 == 0 || i >= 590) {
      for (int n = i >= kRing ? i - kRing + 1 : 0; n <= i; n++) {
        lua_rawgeti(L, 1, n % kRing + 1);
        lua_rawgeti(L, -1, 1);
        ASSERT_EQ(str(L, -1), "item " + std::to_string(n));
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 2);
        CClosure* cl = static_cast<CClosure*>(clvalue(L->top - 1));
        ASSERT_EQ(std::string(getstr(tsvalue(&cl->upvalue()[0]))), "up " + std::to_string(n));
        ASSERT_EQ(nvalue(&cl->upvalue()[1]), n);
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 3);
        ASSERT_EQ(*static_cast<int*>(lua_touserdata(L, -1)), n);
        ASSERT_TRUE(lua_getmetatable(L, -1));
        rawfield(L, -1, "tag");
        ASSERT_EQ(str(L, -1), "meta " + std::to_string(n));
        lua_pop(L, 3);
        lua_rawgeti(L, -1, 4);
        ASSERT_EQ(lua_touserdata(L, -1), &s);
        lua_pop(L, 1);
        lua_rawgeti(L, -1, 5);
        ASSERT_EQ(lua_type(L, -1), LUA_TWSTRING);
        lua_pop(L, 2);
      }
    }
  }
  G(L)->gcstress = false;
  lua_settop(L, 0);
  collect(L);
}

// A chunk handed out a few bytes at a time by a reader that passes a safe point (a push) on
// every call.
struct Pieces {
  std::string text;
  size_t at = 0;
};

const char* readPieces(lua_State* L, void* ud, size_t* size) {
  auto* p = static_cast<Pieces*>(ud);
  lua_pushstring(L, "piece");
  lua_pop(L, 1);
  if (p->at == p->text.size()) return nullptr;
  *size = std::min<size_t>(3, p->text.size() - p->at);
  p->at += *size;
  return p->text.data() + p->at - *size;
}

// What the loader has built so far survives collections at the reader's safe points, for text
// and binary chunks.
TEST(LuaGc, LoadingSurvivesCollectionInTheReader) {
  ScriptState s;
  lua_State* L = s.L;
  Pieces text{"local t = {'alpha', L\"beta\", 3}\n"
              "local function f(x) return t[x] end\n"
              "return f(1) .. 'gamma', f(2), f(3)"};
  Pieces binary;
  G(L)->gcstress = true;
  ASSERT_EQ(lua_load(L, readPieces, &text, "=pieces"), 0);
  lua_dump(L, [](lua_State*, const void* b, size_t n, void* ud) {
    static_cast<std::string*>(ud)->append(static_cast<const char*>(b), n);
    return 1;
  }, &binary.text);
  lua_pop(L, 1);
  ASSERT_EQ(lua_load(L, readPieces, &binary, "=pieces"), 0);
  ASSERT_EQ(lua_pcall(L, 0, LUA_MULTRET, 0), 0);
  G(L)->gcstress = false;
  EXPECT_EQ(describeValues(L, 1), "alphagamma L\"beta\" 3");
}

std::string* gFinalOrder;

// Pushes a userdata holding v whose __gc appends v to *gFinalOrder.
void pushFinalized(lua_State* L, int v) {
  *static_cast<int*>(lua_newuserdata(L, sizeof(int))) = v;
  lua_newtable(L);
  lua_pushstring(L, "__gc");
  lua_pushcfunction(L, [](lua_State* L1) {
    *gFinalOrder += std::to_string(*static_cast<int*>(lua_touserdata(L1, 1)));
    return 0;
  });
  lua_rawset(L, -3);
  lua_setmetatable(L, -2);
}

// Finalizers run newest first, in a collection and at close.
TEST(LuaGc, FinalizersRunNewestFirst) {
  std::string order;
  gFinalOrder = &order;
  {
    ScriptState s;
    lua_State* L = s.L;
    for (int v : {1, 2, 3}) pushFinalized(L, v);
    lua_settop(L, 0);
    for (int v : {4, 5, 6}) pushFinalized(L, v);
    lua_settop(L, 1);  // keeps 4
    collect(L);
    EXPECT_EQ(order, "65321");
    pushFinalized(L, 7);
    pushFinalized(L, 8);
  }
  EXPECT_EQ(order, "65321874");
}

int yieldAll(lua_State* L) { return lua_yield(L, lua_gettop(L)); }

TEST(LuaGc, ScriptsSurviveCollectionAtEverySafePoint) {
  ScriptState s;
  lua_State* L = s.L;
  lua_pushstring(L, "yield");
  lua_pushcfunction(L, yieldAll);
  lua_settable(L, LUA_GLOBALSINDEX);
  lua_State* co = lua_newthread(L);
  const std::string body =
      "local keep, bad = {}, 0\n"
      "local function pack(...) return arg end\n"
      "for i = 1, 120 do\n"
      "  local s = 'item' .. i\n"
      "  local w = L\"w\" .. i\n"
      "  local t = {s, i, {x = s}, w}\n"
      "  local f = function() return s, t end\n"
      "  keep[i - math_floor(i / 8) * 8] = f\n"
      "  local p = pack(s, t, f)\n"
      "  local a, b = p[3]()\n"
      "  if a ~= s or b[3].x ~= s or b[4] ~= w or p.n ~= 3 then bad = bad + 1 end\n"
      "  if i == 60 then yield(i) end\n"
      "end\n"
      "return bad, keep[1]()";
  ASSERT_EQ(loadString(co, body), 0);
  lua_pushstring(co, "math_floor");
  lua_pushcfunction(co, [](lua_State* L1) {
    lua_pushnumber(L1, static_cast<int>(lua_tonumber(L1, 1)));
    return 1;
  });
  lua_settable(co, LUA_GLOBALSINDEX);
  G(L)->gcstress = true;
  ASSERT_EQ(lua_resume(co, 0), 0);
  EXPECT_EQ(describeValues(co, 1), "60");
  lua_settop(co, 0);
  ASSERT_EQ(lua_resume(co, 0), 0);
  G(L)->gcstress = false;
  EXPECT_EQ(describeValues(co, 1), "0 item113 table");
}

// Every block the allocation hook hands out after the swap comes back once, with its own size.
std::map<void*, size_t>* gLive = nullptr;
size_t gLargest = 0;
void* trackingAlloc(void* block, size_t oldsize, size_t size) {
  if (block != nullptr && gLive->count(block) != 0) {
    EXPECT_EQ((*gLive)[block], oldsize);
    gLive->erase(block);
  }
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  void* p = std::realloc(block, size);
  (*gLive)[p] = size;
  gLargest = std::max(gLargest, size);
  return p;
}

TEST(SmallBlocks, ManySmallObjectsTakeLargeChunksThatGoBackWhole) {
  std::map<void*, size_t> live;
  gLive = &live;
  gLargest = 0;
  lua_State* L = lua_open();
  G(L)->frealloc = trackingAlloc;
  // 60000 small tables with a field each: well past the point where chunks grow.
  EXPECT_EQ(runString(L, "local keep = {} for i = 1, 60000 do keep[i] = {v = i} end "
                        "local s = 0 for i = 1, 60000, 1000 do s = s + keep[i].v end return s"),
            "1770060");  // 1 + 1001 + ... + 59001
  EXPECT_GE(gLargest, size_t{8} * 1024 * 1024);
  lua_close(L);
  EXPECT_TRUE(live.empty());
  gLive = nullptr;
}

}  // namespace
