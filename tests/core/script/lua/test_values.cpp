// ctest-labels: unit lua
// Values of the interpreter: strings (narrow and wide), tables, userdata, type tables and the
// stack API.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfstate.h"
#include "core/script/lua/lfstring.h"
#include "core/script/lua/lftable.h"
#include "core/script/lua/lftm.h"
#include "lua_test_util.h"

namespace {

// Tests the interpreter's values below the language level, through the stack API and the internal
// string, table and object functions. The tests build a fresh ScriptState, or one per case, and
// inspect results on its stack; the conversion and chunk name tests need no state. Strings are
// compared by address, since equal text of one kind must be one object. The table helpers work on
// the table at stack index 1, so a test has to create that table first and keep it at the bottom.
// Tables of cases carry fill and grow functions that drive those helpers.
LString* wide(lua_State* L, const std::u16string& s) { return luaS_newlwstr(L, s.data(), s.size()); }
// The length is passed along, so text with embedded zeros arrives whole.
LString* narrow(lua_State* L, const std::string& s) { return luaS_newlstr(L, s.data(), s.size()); }

// Building the second copy from two pieces rules out a match that comes merely from passing the
// same buffer twice.
TEST(LuaStrings, EqualTextIsOneObjectPerKind) {
  ScriptState s;
  LString* a = narrow(s.L, "hello");
  LString* w = wide(s.L, u"hello");
  EXPECT_EQ(a, narrow(s.L, std::string("hel") + "lo"));
  EXPECT_EQ(w, wide(s.L, std::u16string(u"hel") + u"lo"));
  EXPECT_NE(static_cast<void*>(a), static_cast<void*>(w));
  EXPECT_EQ(a->tt, LUA_TSTRING);
  EXPECT_EQ(w->tt, LUA_TWSTRING);
  EXPECT_EQ(w->len, 5u);
  // The units are followed by a zero unit that len does not count.
  EXPECT_EQ(w->wdata()[5], 0);
  // Embedded zeros and the empty text are ordinary strings.
  EXPECT_EQ(narrow(s.L, std::string("a\0b", 3)), narrow(s.L, std::string("a\0b", 3)));
  // These differ only after the zero byte, so a comparison that stopped there would merge them.
  EXPECT_NE(narrow(s.L, std::string("a\0b", 3)), narrow(s.L, std::string("a\0c", 3)));
  EXPECT_EQ(wide(s.L, u""), wide(s.L, u""));
  EXPECT_NE(static_cast<void*>(wide(s.L, u"")), static_cast<void*>(narrow(s.L, "")));
  // Two units whose bytes spell a narrow text still make a distinct wide string.
  EXPECT_NE(static_cast<void*>(wide(s.L, u"\u6261")), static_cast<void*>(narrow(s.L, "ab")));
}

// Odd numbers make narrow strings and even ones wide strings. A string lost or duplicated while
// the string table is resized would come back from the second loop at another address.
TEST(LuaStrings, IdentitySurvivesTableGrowth) {
  ScriptState s;
  std::vector<LString*> first;
  for (int i = 0; i < 2000; i++) {
    std::string t = "key" + std::to_string(i);
    first.push_back(i % 2 ? narrow(s.L, t) : wide(s.L, std::u16string(t.begin(), t.end())));
  }
  // Proves that the table really grew while the strings were added; otherwise the second loop
  // would test nothing about growth.
  EXPECT_GE(G(s.L)->strt.size, 1024);
  for (int i = 0; i < 2000; i++) {
    std::string t = "key" + std::to_string(i);
    LString* again = i % 2 ? narrow(s.L, t) : wide(s.L, std::u16string(t.begin(), t.end()));
    ASSERT_EQ(first[static_cast<size_t>(i)], again) << i;
  }
}

// The hash starts from the length and folds in units with h ^= (h << 5) + (h >> 2) + unit. For
// u"a" that is 1 ^ (32 + 0 + 97) = 0x80. The exact values are fixed here, so a change to the seed,
// the step or the direction shows up.
TEST(LuaStrings, WideHashVectors) {
  struct Case {
    std::u16string text;
    lu_hash hash;
  };
  // Forty different units, so the hash depends on which of them are sampled. In a run of equal
  // units such as the hundred 'x', only the number of samples would show.
  std::u16string forty;
  for (char16_t c = 1; c <= 40; c++) forty += c;
  const Case cases[] = {
      {u"", 0x0},
      {u"a", 0x80},
      {u"hello", 0x112a1ce8},
      {u"L\u263A", 0x4fe92},
      {std::u16string(100, u'x'), 0x6fd63999},  // step 4: samples every fourth unit
      {forty, 0xfaacdd15},                      // step 2
  };
  ScriptState s;
  for (const Case& c : cases) {
    EXPECT_EQ(luaS_whash(c.text.data(), c.text.size()), c.hash);
    // The hash stored in the string object has to agree with the one computed directly.
    EXPECT_EQ(wide(s.L, c.text)->hash, c.hash);
  }
  // Narrow text hashes its bytes by the same rule.
  EXPECT_EQ(luaS_hash("hello", 5), 0x112a1ce8u);
}

// Trailing ASCII white space is accepted and leading space is not; U+3000 does not count as space.
// A hex number takes an exponent only after a point: 0x1.8p1 is 1.5 * 2 = 3, but 0x1p1 is refused.
// A sign before 0x is refused too. Texts without digits, such as "-", "." and "0x", convert to 0,
// while the empty text fails.
TEST(LuaStrings, WideTextToNumber) {
  struct Case {
    std::u16string text;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {u"12", true, 12},         {u" 12", false, 0},       {u"12 ", true, 12},
      {u"12\t\n", true, 12},     {u"0x1.8p1", true, 3},    {u"0x1p1", false, 0},
      {u"0x10", true, 16},       {u"0XfF", true, 255},     {u"0xA.8", true, 10.5},
      {u"0x1.0p-1", true, 0.5},  {u"-0x10", false, 0},     {u"-2.5", true, -2.5},
      {u"+5", true, 5},          {u"1e2", true, 100},      {u"1E-2", true, 0.01},
      {u"0.1", true, 0.1},       {u"", false, 0},          {u"-", true, 0},
      {u".", true, 0},           {u"0x", true, 0},         {u"e5", true, 0},
      {u"1 2", false, 0},        {u"12\u263A", false, 0},  {u"abc", false, 0},
      {u"12\u3000", false, 0},   {u"1e400", true, HUGE_VAL},
  };
  for (const Case& c : cases) {
    // Starts at a value no case expects, so a conversion that reports success without storing a
    // result is noticed.
    lua_Number n = -1;
    bool ok = luaO_wstr2d(c.text.c_str(), &n);
    EXPECT_EQ(ok, c.ok) << std::string(c.text.begin(), c.text.end());
    // The number matters only after a success; for refused text the test makes no claim about it.
    if (ok && c.ok) {
      EXPECT_EQ(n, c.value) << std::string(c.text.begin(), c.text.end());
    }
  }
}

TEST(LuaStrings, WideStringsThroughTheApi) {
  ScriptState s;
  lua_State* L = s.L;
  LuaPushWideString(L, u"abc");
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  EXPECT_STREQ(lua_typename(L, LUA_TWSTRING), "wstring");
  EXPECT_EQ(lua_strlen(L, -1), 3u);
  // A wide string counts as a string for lua_isstring and still has no narrow text, so a caller
  // must not take lua_isstring as a promise that lua_tostring returns a pointer.
  EXPECT_EQ(lua_tostring(L, -1), nullptr);
  EXPECT_TRUE(lua_isstring(L, -1));
  EXPECT_EQ(std::u16string(LuaToWideString(L, -1)), u"abc");
  // A null pointer pushes nil, so exactly one value is pushed in either case.
  LuaPushWideString(L, nullptr);
  EXPECT_TRUE(lua_isnil(L, -1));
  LuaPushWideString(L, u"12");
  EXPECT_TRUE(lua_isnumber(L, -1));
  EXPECT_EQ(lua_tonumber(L, -1), 12);

  // Numbers become wide strings in place; other values give nothing.
  lua_pushnumber(L, 12);
  EXPECT_EQ(std::u16string(LuaToWideString(L, -1)), u"12");
  EXPECT_EQ(lua_type(L, -1), LUA_TWSTRING);
  lua_pushnumber(L, 0.1);
  // Returns 1 when the slot holds a wide string afterwards and 0 when the value cannot become one,
  // as with the boolean below, which keeps its type.
  EXPECT_EQ(LuaNumberToWideString(L, -1), 1);
  EXPECT_EQ(std::u16string(LuaToWideString(L, -1)), u"0.1");
  lua_pushboolean(L, 1);
  EXPECT_EQ(LuaNumberToWideString(L, -1), 0);
  EXPECT_EQ(LuaToWideString(L, -1), nullptr);
  EXPECT_EQ(lua_type(L, -1), LUA_TBOOLEAN);
  // An index above the top of the stack also gives null.
  EXPECT_EQ(LuaToWideString(L, 100), nullptr);
}

// Both keys spell the same text, so a lookup that ignored the kind of string would make the second
// store overwrite the first. The walk at the end confirms that there are two entries.
TEST(LuaTables, WideAndNarrowKeysAreDistinct) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newtable(L);
  lua_pushstring(L, "key");
  lua_pushnumber(L, 1);
  lua_rawset(L, -3);
  LuaPushWideString(L, u"key");
  lua_pushnumber(L, 2);
  lua_rawset(L, -3);

  lua_pushstring(L, "key");
  lua_rawget(L, -2);
  EXPECT_EQ(lua_tonumber(L, -1), 1);
  lua_pop(L, 1);
  LuaPushWideString(L, u"key");
  lua_rawget(L, -2);
  EXPECT_EQ(lua_tonumber(L, -1), 2);
  lua_pop(L, 1);

  int count = 0;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    count++;
    lua_pop(L, 1);
  }
  EXPECT_EQ(count, 2);
}

// The functions run protected and reach the table as index 1, so it must stay the only value below
// what they push. The third one gives lua_next a key the table does not hold, which is an error
// and not the end of the walk.
TEST(LuaTables, NilAndNaNKeysAreErrors) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newtable(L);
  std::string msg;
  EXPECT_EQ(runProtected(
                L,
                [](lua_State* S) {
                  lua_pushnil(S);
                  lua_pushnumber(S, 1);
                  lua_rawset(S, 1);
                },
                &msg),
            LUA_ERRRUN);
  EXPECT_EQ(msg, "table index is nil");
  EXPECT_EQ(runProtected(
                L,
                [](lua_State* S) {
                  lua_pushnumber(S, std::nan(""));
                  lua_pushnumber(S, 1);
                  lua_rawset(S, 1);
                },
                &msg),
            LUA_ERRRUN);
  EXPECT_EQ(msg, "table index is NaN");
  EXPECT_EQ(runProtected(
                L,
                [](lua_State* S) {
                  lua_pushstring(S, "absent");
                  lua_next(S, 1);
                },
                &msg),
            LUA_ERRRUN);
  EXPECT_EQ(msg, "invalid key to `next'");
  // Reading with such keys is fine and gives nil; the table is unchanged.
  lua_pushnumber(L, std::nan(""));
  lua_rawget(L, 1);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  lua_pushnil(L);
  // No next key means that the two failed stores left no entry behind.
  EXPECT_EQ(lua_next(L, 1), 0);
  EXPECT_EQ(lua_gettop(L), 1);
}

// The two zeros compare equal but differ in their sign bit, so a hash taken from the raw bytes
// would have to treat them alike for this lookup to succeed.
TEST(LuaTables, ZeroAndNegativeZeroAreOneKey) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newtable(L);
  lua_pushnumber(L, 0.0);
  lua_pushstring(L, "zero");
  lua_rawset(L, -3);
  lua_pushnumber(L, -0.0);
  lua_rawget(L, -2);
  EXPECT_STREQ(lua_tostring(L, -1), "zero");
}

// Walks table 1 with lua_next, calling grow(step) after each key; returns how often each
// printable key was seen.
template <class Grow>
std::map<std::string, int> walk(lua_State* L, Grow grow) {
  // Counts rather than a set, so that a key delivered twice can be told from one delivered once.
  std::map<std::string, int> seen;
  int step = 0;
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pop(L, 1);
    // The key is read from a copy. The original stays untouched on the stack, because lua_next
    // uses it to find its place.
    lua_pushvalue(L, -1);
    // The '#' keeps the number 1 apart from the string "1". Numbers print with six decimals, so
    // 0.5 becomes "#0.500000".
    std::string key = lua_type(L, -1) == LUA_TNUMBER ? "#" + std::to_string(lua_tonumber(L, -1)) : lua_tostring(L, -1);
    lua_pop(L, 1);
    seen[key]++;
    // Only the table and the current key are on the stack here. A grow function must leave it that
    // way, since the next lua_next takes whatever is on top as its key. The first step is 0.
    grow(step++);
  }
  return seen;
}

// Uses the absolute index 1, which stays right after the two pushes; lua_rawset then removes both,
// so the stack ends as it began.
void setNumber(lua_State* L, double key, double value) {
  lua_pushnumber(L, key);
  lua_pushnumber(L, value);
  lua_rawset(L, 1);
}

void setString(lua_State* L, const std::string& key, double value) {
  lua_pushstring(L, key.c_str());
  lua_pushnumber(L, value);
  lua_rawset(L, 1);
}

// Adding keys may move entries between the array and hash parts in the middle of a walk. The
// position therefore has to be found again from the key alone, without skipping or repeating
// entries.
TEST(LuaTables, NextVisitsEveryKeyOnceWhileTheTableGrows) {
  struct Case {
    const char* name;
    void (*fill)(lua_State* L);
    void (*grow)(lua_State* L, int step);
  };
  const Case cases[] = {
      {"array keys, string keys added",
       [](lua_State* L) {
         for (int i = 1; i <= 40; i++) setNumber(L, i, i);
       },
       [](lua_State* L, int step) {
         // The names do not repeat between steps: step 0 adds new0 to new2, step 1 new3 to new5.
         for (int j = 0; j < 3; j++) setString(L, "new" + std::to_string(step * 3 + j), 0);
       }},
      {"hash keys, integer keys added (array part appears under the walk)",
       [](lua_State* L) {
         for (int i = 0; i < 40; i++) setString(L, "k" + std::to_string(i), i);
         for (int i = 3; i <= 40; i += 3) setNumber(L, i, i);
       },
       [](lua_State* L, int step) {
         // Step 0 sets 1 to 4, step 1 sets 5 to 8, and so on up to 160. Some of these keys exist
         // already; they get the value 0, which is not nil, so they remain entries.
         for (int j = 1; j <= 4; j++) setNumber(L, step * 4 + j, 0);
       }},
      {"keys filled backwards, more added",
       [](lua_State* L) {
         for (int i = 64; i >= 1; i--) setNumber(L, i, i);
       },
       [](lua_State* L, int step) {
         setNumber(L, 100 + step, 0);
         setString(L, "s" + std::to_string(step), 0);
       }},
      {"sparse array shrinks under the walk",
       [](lua_State* L) {
         for (int i = 1; i <= 64; i++) setNumber(L, i, i);
         for (int i = 1; i <= 64; i++) {
           // Only the eight multiples of 8 keep a value, which leaves an array part of 64 mostly
           // empty before the string keys force a resize.
           if (i % 8 != 0) {
             lua_pushnumber(L, i);
             lua_pushnil(L);
             lua_rawset(L, 1);
           }
         }
       },
       [](lua_State* L, int step) {
         for (int j = 0; j < 5; j++) setString(L, "g" + std::to_string(step * 5 + j), 0);
       }},
      {"values cleared while walking and keys added",
       [](lua_State* L) {
         for (int i = 1; i <= 30; i++) setNumber(L, i, i);
         for (int i = 0; i < 30; i++) setString(L, "h" + std::to_string(i), i);
       },
       [](lua_State* L, int step) {
         setNumber(L, 1000 + step, 0);
         // A fractional key cannot live in the array part, so this one adds to the hash part at
         // each step.
         setNumber(L, 0.5 + step, 0);
       }},
  };
  for (const Case& c : cases) {
    ScriptState s;
    lua_State* L = s.L;
    lua_newtable(L);
    c.fill(L);
    std::set<std::string> before;
    // A walk without growth collects the keys that the second walk must not miss.
    for (const auto& [key, n] : walk(L, [](int) {})) before.insert(key);
    // Growth stops after a while, or the walk would chase its own new keys forever.
    auto seen = walk(L, [&](int step) {
      if (step < 40) c.grow(L, step);
    });
    // A missed key is absent from the map; reading it through [] creates it with count 0, so the
    // check fails as intended.
    for (const std::string& key : before) EXPECT_EQ(seen[key], 1) << c.name << ": " << key;
    // Covers the keys added during the walk as well. They may or may not be visited, but none of
    // them twice.
    for (const auto& [key, n] : seen) EXPECT_EQ(n, 1) << c.name << ": " << key;
    // Every key is still reachable afterwards.
    for (const auto& [key, n] : walk(L, [](int) {})) EXPECT_EQ(n, 1) << c.name << ": " << key;
  }
}

// Assigning nil to the key just visited must not lose the walk's place, although the entry no
// longer has a value.
TEST(LuaTables, ValuesClearedDuringAWalkKeepTheWalkGoing) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newtable(L);
  for (int i = 1; i <= 20; i++) setNumber(L, i, i);
  for (int i = 0; i < 20; i++) setString(L, "k" + std::to_string(i), i);
  int visited = 0;
  lua_pushnil(L);
  while (lua_next(L, 1)) {
    lua_pop(L, 1);
    // lua_rawset consumes this copy together with the nil; the original key stays for lua_next.
    lua_pushvalue(L, -1);
    lua_pushnil(L);
    lua_rawset(L, 1);
    visited++;
  }
  // 20 number keys and 20 string keys, each cleared on its own visit.
  EXPECT_EQ(visited, 40);
  lua_pushnil(L);
  EXPECT_EQ(lua_next(L, 1), 0);
}

TEST(LuaTables, LookupsAfterManyInsertions) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newtable(L);
  // Mixed insertion orders exercise array growth, shadows and hash growth together.
  for (int i = 500; i >= 1; i -= 2) setNumber(L, i, i * 10);
  // The even keys went in from the top down and the odd ones now from the bottom up, so the keys
  // become dense only as this loop fills the gaps.
  for (int i = 1; i <= 500; i += 2) setNumber(L, i, i * 10);
  for (int i = 0; i < 200; i++) setString(L, "s" + std::to_string(i), -i);
  for (int i = 1; i <= 500; i++) {
    lua_rawgeti(L, 1, i);
    // A lost entry would read as nil and convert to 0, which differs from i * 10 because i starts
    // at 1.
    ASSERT_EQ(lua_tonumber(L, -1), i * 10) << i;
    lua_pop(L, 1);
  }
  for (int i = 0; i < 200; i++) {
    lua_pushstring(L, ("s" + std::to_string(i)).c_str());
    lua_rawget(L, 1);
    ASSERT_EQ(lua_tonumber(L, -1), -i);
    lua_pop(L, 1);
  }
  lua_rawgeti(L, 1, 501);
  EXPECT_TRUE(lua_isnil(L, -1));
}

TEST(LuaTables, PresizedParts) {
  ScriptState s;
  Table* t = luaH_new(s.L, 16, 4);
  EXPECT_EQ(t->sizearray, 16);
  EXPECT_EQ(t->sizenode, 4);
  // The hash part has a power of two as its size, so a request for 5 entries gets 8 nodes.
  Table* odd = luaH_new(s.L, 0, 5);
  EXPECT_EQ(odd->sizenode, 8);
  // Filling the presized parts needs no rehash.
  for (int i = 1; i <= 16; i++) setnvalue(luaH_setnum(s.L, t, i), i);
  for (int i = 0; i < 4; i++) setnvalue(luaH_setstr(s.L, t, narrow(s.L, std::to_string(i))), i);
  // The 16 integer keys and 4 string keys use up the reserved room exactly. Unchanged sizes show
  // that neither part was resized.
  EXPECT_EQ(t->sizearray, 16);
  EXPECT_EQ(t->sizenode, 4);
}

// A number in field n decides, with its fraction dropped. Otherwise the result is the largest
// positive number key that has a value, also without its fraction and limited to the int range.
// Holes do not stop it: {1, nil, 3} gives 3. A non-number n is ignored, so the case with n = "x"
// falls back to key 4.
TEST(LuaTables, FastGetN) {
  struct Case {
    const char* name;
    void (*fill)(lua_State* L);
    int n;
  };
  const Case cases[] = {
      {"{1, 2, 3}", [](lua_State* L) { for (int i = 1; i <= 3; i++) setNumber(L, i, i); }, 3},
      {"{1, 2, n = 10}",
       [](lua_State* L) {
         setNumber(L, 1, 1);
         setNumber(L, 2, 2);
         setString(L, "n", 10);
       },
       10},
      {"only key 7", [](lua_State* L) { setNumber(L, 7, 1); }, 7},
      {"{1, nil, 3}",
       [](lua_State* L) {
         setNumber(L, 1, 1);
         setNumber(L, 3, 3);
       },
       3},
      {"empty", [](lua_State*) {}, 0},
      {"n truncated", [](lua_State* L) { setString(L, "n", 2.7); }, 2},
      {"n not a number",
       [](lua_State* L) {
         lua_pushstring(L, "n");
         lua_pushstring(L, "x");
         lua_rawset(L, 1);
         setNumber(L, 4, 1);
       },
       4},
      {"fractional key", [](lua_State* L) { setNumber(L, 7.9, 1); }, 7},
      {"negative key only", [](lua_State* L) { setNumber(L, -3, 1); }, 0},
      {"huge key clamps", [](lua_State* L) { setNumber(L, 1e12, 1); }, std::numeric_limits<int>::max()},
      {"cleared tail",
       [](lua_State* L) {
         // Key 8 is cleared below, so a slot without a value must not count and the answer drops
         // to 7.
         for (int i = 1; i <= 8; i++) setNumber(L, i, i);
         lua_pushnumber(L, 8);
         lua_pushnil(L);
         lua_rawset(L, 1);
       },
       7},
  };
  for (const Case& c : cases) {
    ScriptState s;
    lua_newtable(s.L);
    c.fill(s.L);
    EXPECT_EQ(LuaFastGetN(s.L, 1), c.n) << c.name;
  }
}

// An odd request gains one byte: 1 becomes 2, 5 becomes 6 and 7 becomes 8, while 0 stays 0.
// Ordinary blocks thus have an even length, which leaves odd lengths free for another use.
TEST(LuaUserdata, SizesRoundUpToEvenAndBoxedPointers) {
  ScriptState s;
  lua_State* L = s.L;
  for (size_t request : {0, 1, 5, 6, 7, 100}) {
    void* block = lua_newuserdata(L, request);
    // L->top is the first free slot, so the userdata just pushed is one below it.
    Udata* u = uvalue(L->top - 1);
    EXPECT_EQ(u->len, request + (request & 1)) << request;
    EXPECT_EQ(lua_touserdata(L, -1), block);
    std::memset(block, 0xAB, u->len);  // the whole recorded length is usable
  }
  // The blocks stay on the stack in the order of the requests: top - 1 is the one for 100, top - 2
  // for 7, top - 3 for 6.
  EXPECT_EQ(uvalue(L->top - 4)->len, 6u);  // the 5-byte request

  int target = 0;
  LuaPushBoxedPointer(L, &target);
  // Length 1 cannot come from lua_newuserdata, which rounds up to even. It tells a boxed pointer
  // from a plain block, and lua_touserdata answers with the stored pointer instead of the block's
  // own address.
  EXPECT_EQ(uvalue(L->top - 1)->len, 1u);
  EXPECT_EQ(lua_touserdata(L, -1), &target);
  EXPECT_EQ(lua_type(L, -1), LUA_TUSERDATA);
  lua_pushlightuserdata(L, &target);
  EXPECT_EQ(lua_touserdata(L, -1), &target);
  lua_pushnumber(L, 1);
  EXPECT_EQ(lua_touserdata(L, -1), nullptr);
}

// Type tags 1 to 10 have a table each; a tag on either side of that range pushes nil and raises no
// error.
TEST(LuaTypeTables, SlotsAndMetatables) {
  ScriptState s;
  lua_State* L = s.L;
  LuaPushTypeTable(L, 0);
  EXPECT_TRUE(lua_isnil(L, -1));
  LuaPushTypeTable(L, 11);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_settop(L, 0);

  std::set<const void*> tables;
  for (int tag = 1; tag <= 10; tag++) {
    LuaPushTypeTable(L, tag);
    ASSERT_TRUE(lua_istable(L, -1)) << tag;
    tables.insert(lua_topointer(L, -1));
    // Each slot's metatable is the default metatable, which is its own metatable.
    ASSERT_EQ(lua_getmetatable(L, -1), 1);
    // Asks the metatable for its own metatable. Getting the same table again means the chain ends
    // in a loop on the default metatable.
    ASSERT_EQ(lua_getmetatable(L, -1), 1);
    EXPECT_TRUE(lua_rawequal(L, -1, -2));
    EXPECT_EQ(lua_topointer(L, -1), static_cast<const void*>(hvalue(&G(L)->defaultmeta)));
    lua_settop(L, 0);
  }
  // Addresses go into a set, so two tags sharing a table would make it smaller than 10.
  EXPECT_EQ(tables.size(), 10u);

  // Values that are not tables or userdata answer their type table.
  struct Probe {
    void (*push)(lua_State*);
    int tag;
  };
  const Probe probes[] = {
      {[](lua_State* S) { lua_pushnumber(S, 1); }, LUA_TNUMBER},
      {[](lua_State* S) { lua_pushstring(S, "abc"); }, LUA_TSTRING},
      {[](lua_State* S) { lua_pushboolean(S, 0); }, LUA_TBOOLEAN},
      {[](lua_State* S) { lua_pushlightuserdata(S, nullptr); }, LUA_TLIGHTUSERDATA},
      {[](lua_State* S) { LuaPushWideString(S, u"w"); }, LUA_TWSTRING},
      {[](lua_State* S) { lua_newtable(S); }, LUA_TTABLE},
      {[](lua_State* S) { lua_newuserdata(S, 4); }, LUA_TUSERDATA},
  };
  for (const Probe& p : probes) {
    p.push(L);
    // Leaves the value, its metatable and then the type table on the stack. New tables and
    // userdata pass as well, because they start out with their type table as metatable.
    ASSERT_EQ(lua_getmetatable(L, -1), 1) << p.tag;
    LuaPushTypeTable(L, p.tag);
    EXPECT_TRUE(lua_rawequal(L, -1, -2)) << p.tag;
    // The metamethod of any event is the type table itself for non-table values.
    if (p.tag != LUA_TTABLE && p.tag != LUA_TUSERDATA) {
      // The value is at top - 3 and its type table at top - 1. Whatever the event, the lookup
      // yields the table itself and not a field such as __add inside it.
      const TValue* tm = luaT_gettmbyobj(L, L->top - 3, TM_ADD);
      EXPECT_TRUE(ttistable(tm) && hvalue(tm) == hvalue(L->top - 1)) << p.tag;
    }
    lua_settop(L, 0);
  }
  lua_pushnil(L);
  // nil has no metatable: the call returns 0 and pushes nothing, so the nil is still at top - 1
  // for the next check.
  EXPECT_EQ(lua_getmetatable(L, -1), 0);
  EXPECT_TRUE(ttisnil(luaT_gettmbyobj(L, L->top - 1, TM_INDEX)));
  lua_settop(L, 0);
}

TEST(LuaTypeTables, ReplacingSlotsAndMetatables) {
  ScriptState s;
  lua_State* L = s.L;
  lua_newtable(L);  // 1: the new string type table
  // LuaSetTypeTable pops its argument, so it gets a copy and the original stays at index 1 for
  // comparison.
  lua_pushvalue(L, 1);
  LuaSetTypeTable(L, LUA_TSTRING);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_pushstring(L, "x");
  lua_getmetatable(L, -1);
  EXPECT_TRUE(lua_rawequal(L, -1, 1));
  lua_settop(L, 1);
  // Non-tables and bad tags are popped and change nothing.
  lua_pushnumber(L, 5);
  LuaSetTypeTable(L, LUA_TSTRING);
  lua_pushvalue(L, 1);
  LuaSetTypeTable(L, 0);
  EXPECT_EQ(lua_gettop(L), 1);
  LuaPushTypeTable(L, LUA_TSTRING);
  EXPECT_TRUE(lua_rawequal(L, -1, 1));
  lua_settop(L, 0);

  // A new table takes the current table type table; setmetatable(nil) installs the default.
  lua_newtable(L);
  // Index 2 becomes the type table for tables. The table at index 1 was made before the change.
  lua_newtable(L);
  lua_pushvalue(L, -1);
  LuaSetTypeTable(L, LUA_TTABLE);
  lua_newtable(L);  // 3: made after the change
  lua_getmetatable(L, 3);
  EXPECT_TRUE(lua_rawequal(L, -1, 2));
  lua_pop(L, 1);
  // With nil, lua_setmetatable does not leave the table bare: it reports success and the default
  // metatable takes the place of the type table.
  lua_pushnil(L);
  EXPECT_EQ(lua_setmetatable(L, 3), 1);
  lua_getmetatable(L, 3);
  EXPECT_EQ(lua_topointer(L, -1), static_cast<const void*>(hvalue(&G(L)->defaultmeta)));
  lua_settop(L, 0);
  lua_pushnumber(L, 1);
  lua_newtable(L);
  // A number cannot have its own metatable, so the call returns 0, yet it still pops the table.
  // Only the number remains.
  EXPECT_EQ(lua_setmetatable(L, 1), 0);
  EXPECT_EQ(lua_gettop(L), 1);
}

// Pushes far more values than it reserves room for; each push has to extend the stack itself when
// it is full.
int pushThousand(lua_State* L) {
  for (int i = 0; i < 1000; i++) lua_pushnumber(L, i);
  return 1000;
}

TEST(LuaStack, PushesGrowTheStackWithoutCheckstack) {
  ScriptState s;
  lua_State* L = s.L;
  EXPECT_EQ(pushThousand(L), 1000);
  ASSERT_EQ(lua_gettop(L), 1000);
  // Slot i holds i - 1, so a value lost or moved while the stack was reallocated shows up at its
  // index.
  for (int i = 1; i <= 1000; i++) ASSERT_EQ(lua_tonumber(L, i), i - 1);
  for (int i = 0; i < 500; i++) LuaPushWideString(L, u"w");
  // Here the source is itself a stack slot, so the copy must still be right when the push makes
  // the stack move.
  for (int i = 0; i < 500; i++) lua_pushvalue(L, 1);
  EXPECT_EQ(lua_gettop(L), 2000);
  EXPECT_EQ(lua_tonumber(L, 2000), 0);
}

TEST(LuaStack, IndicesAndRegistryIntegerKeys) {
  ScriptState s;
  lua_State* L = s.L;
  lua_pushstring(L, "stored");
  lua_rawseti(L, LUA_REGISTRYINDEX, 3);
  // Indices below LUA_REGISTRYINTINDEX address integer keys of the registry: minus 3 reads
  // registry[3], stored just above. An unset key such as 4 gives nil, not an invalid index.
  lua_pushvalue(L, LUA_REGISTRYINTINDEX - 3);
  EXPECT_STREQ(lua_tostring(L, -1), "stored");
  lua_pushvalue(L, LUA_REGISTRYINTINDEX - 4);
  EXPECT_TRUE(lua_isnil(L, -1));
  EXPECT_EQ(lua_type(L, LUA_GLOBALSINDEX), LUA_TTABLE);
  EXPECT_EQ(lua_type(L, LUA_REGISTRYINDEX), LUA_TTABLE);
  // An index above the top has type LUA_TNONE, which differs from a slot holding nil. Upvalue
  // indices outside a C function answer the same way.
  EXPECT_EQ(lua_type(L, 50), LUA_TNONE);
  EXPECT_EQ(lua_type(L, lua_upvalueindex(1)), LUA_TNONE);
  lua_settop(L, 0);

  lua_pushnumber(L, 1);
  lua_pushnumber(L, 2);
  lua_pushnumber(L, 3);
  lua_insert(L, 1);  // 3 1 2
  lua_remove(L, 2);  // 3 2
  lua_pushnumber(L, 9);
  lua_replace(L, 1);  // 9 2
  ASSERT_EQ(lua_gettop(L), 2);
  EXPECT_EQ(lua_tonumber(L, 1), 9);
  EXPECT_EQ(lua_tonumber(L, 2), 2);
  // Raising the top from 2 to 4 fills the new slots with nil.
  lua_settop(L, 4);
  EXPECT_TRUE(lua_isnil(L, 4));
  // Numbers read as text are converted in place, as the classic API does.
  lua_pushnumber(L, 0.25);
  EXPECT_STREQ(lua_tostring(L, -1), "0.25");
  EXPECT_EQ(lua_type(L, -1), LUA_TSTRING);
  EXPECT_EQ(lua_strlen(L, -1), 4u);
}

// The 32-bit conversions drop the fraction and wrap: -3.9 becomes -3, and 4294967296 - 3 =
// 4294967293. luaO_toint clamps to the int range instead, so 4294967296 + 5 gives 5 with the first
// two and the largest int with the last. NaN and both infinities give 0 everywhere, even where a
// large finite number would clamp.
TEST(LuaConversions, DoubleToInteger) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double in;
    uint32_t u32;
    int clamped;
  };
  const Case cases[] = {
      {3.9, 3, 3},
      {-3.9, 4294967293u, -3},
      {-1, 4294967295u, -1},
      {4294967296.0 + 5, 5, std::numeric_limits<int>::max()},
      {2147483648.0, 2147483648u, std::numeric_limits<int>::max()},
      {-1e20, static_cast<uint32_t>(std::fmod(-1e20, 4294967296.0) + 4294967296.0), std::numeric_limits<int>::min()},
      {std::nan(""), 0, 0},
      {inf, 0, 0},
      {-inf, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(luaO_touint32(c.in), c.u32) << c.in;
    // The signed result has the same 32 bits as the unsigned one, so 2147483648 comes out as the
    // smallest int.
    EXPECT_EQ(luaO_toint32(c.in), static_cast<int32_t>(c.u32)) << c.in;
    EXPECT_EQ(luaO_toint(c.in), c.clamped) << c.in;
  }
}

// Packs a table size into one byte, giving up precision for range. The size read back may be
// larger than the request but not smaller, and it stays within twice the request plus 8.
TEST(LuaConversions, TableSizeByte) {
  for (unsigned int x = 0; x < 5000; x++) {
    int b = luaO_int2fb(x);
    ASSERT_LT(b, 256);
    int back = luaO_fb2int(b);
    ASSERT_GE(back, static_cast<int>(x)) << x;
    if (x > 0) {
      ASSERT_LE(back, 2 * static_cast<int>(x) + 8) << x;
    }
  }
  // Some sizes survive exactly; 16 is one of them.
  EXPECT_EQ(luaO_fb2int(luaO_int2fb(16)), 16);
}

// A leading '=' or '@' is removed and the rest is shown as a name. Other text is source code: its
// first line is quoted, and "..." marks that more lines follow.
TEST(LuaStrings, ChunkNames) {
  EXPECT_EQ(luaO_chunkid("=stdin", 60), "stdin");
  EXPECT_EQ(luaO_chunkid("@scripts/a.lua", 60), "scripts/a.lua");
  EXPECT_EQ(luaO_chunkid("x = 1", 60), "[string \"x = 1\"]");
  EXPECT_EQ(luaO_chunkid("x = 1\ny = 2", 60), "[string \"x = 1...\"]");
  std::string longName = "@" + std::string(100, 'd') + "/file.lua";
  std::string shown = luaO_chunkid(longName.c_str(), 60);
  // The limit of 60 includes the terminating zero, which leaves 59 characters. A long file name
  // loses its beginning: "..." plus the last 56 characters, so the file's own name stays readable.
  EXPECT_EQ(shown.size(), 59u);
  EXPECT_EQ(shown.substr(0, 3), "...");
  EXPECT_EQ(shown.substr(shown.size() - 8), "file.lua");
}

}  // namespace
