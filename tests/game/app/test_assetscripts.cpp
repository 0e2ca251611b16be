// ctest-labels: unit content
// Every Lua file of the game's content compiles with the engine's own compiler, so a syntax error
// fails here rather than on a player's screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"

namespace {

// Compiles the file; the compiler's message (file and line) when it fails, else empty.
std::string CompileError(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  lua_State* L = lua_open();
  std::string name = "@" + path.string();
  std::string error;
  if (luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str()) != 0) {
    const char* message = lua_tostring(L, -1);
    error = message ? message : "(no message)";
  }
  lua_close(L);
  return error;
}

TEST(AssetScripts, EveryLuaFileUnderAssetsCompiles) {
  const char* source = std::getenv("LF_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  std::filesystem::path assets = std::filesystem::path(source) / "assets";
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(assets)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
    ++files;
    EXPECT_EQ(CompileError(entry.path()), "") << entry.path();
  }
  // The screens, the particle effects and the scene interface at least.
  EXPECT_GE(files, 20);
}

TEST(AssetScripts, ASyntaxErrorIsReportedWithItsFileAndLine) {
  std::filesystem::path broken = std::filesystem::temp_directory_path() / "lf-assetscripts-broken.lua";
  std::ofstream(broken) << "-- fine\nlocal x = {\nMakeDialog { name = 'a' \n  Window {}\n}\n";
  std::string error = CompileError(broken);
  std::filesystem::remove(broken);
  EXPECT_NE(error.find("lf-assetscripts-broken.lua:4:"), std::string::npos) << error;
}

}  // namespace
