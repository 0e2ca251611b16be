// ctest-labels: unit script
// A script compiled at build time by tools/luachunk loads as a binary chunk and runs.
#include <gtest/gtest.h>

#include <cstring>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "gEmbeddedFixture.h"

namespace {

void getGlobal(lua_State* L, const char* name) {
  lua_pushstring(L, name);
  lua_gettable(L, LUA_GLOBALSINDEX);
}

}  // namespace

TEST(EmbeddedChunk, IsABinaryChunkThatRuns) {
  ASSERT_GT(gEmbeddedFixture_size, 4u);
  EXPECT_EQ(0, std::memcmp(gEmbeddedFixture, "\x1bLua", 4));  // binary, not source text
  lua_State* L = lua_open();
  ASSERT_EQ(0, luaL_loadbuffer(L, reinterpret_cast<const char*>(gEmbeddedFixture),
                               gEmbeddedFixture_size, "=ignored"));
  ASSERT_EQ(0, lua_pcall(L, 0, 0, 0));
  getGlobal(L, "EmbeddedSum");
  lua_pushnumber(L, 2);
  lua_pushnumber(L, 40);
  ASSERT_EQ(0, lua_pcall(L, 2, 2, 0));
  EXPECT_EQ(42, lua_tonumber(L, -2));
  EXPECT_STREQ("sum", lua_tostring(L, -1));
  lua_settop(L, 0);
  getGlobal(L, "gEmbeddedWide");
  EXPECT_EQ(LUA_TWSTRING, lua_type(L, -1));  // the dialect's wide string survives the dump
  lua_close(L);
}

TEST(EmbeddedChunk, CarriesItsChunkNameForErrors) {
  lua_State* L = lua_open();
  ASSERT_EQ(0, luaL_loadbuffer(L, reinterpret_cast<const char*>(gEmbeddedFixture),
                               gEmbeddedFixture_size, "=ignored"));
  ASSERT_EQ(0, lua_pcall(L, 0, 0, 0));
  getGlobal(L, "EmbeddedSum");
  lua_pushnil(L);
  lua_pushnumber(L, 1);
  ASSERT_NE(0, lua_pcall(L, 2, 0, 0));
  EXPECT_EQ(0, std::strncmp(lua_tostring(L, -1), "embedded:3:", 11)) << lua_tostring(L, -1);
  lua_close(L);
}
