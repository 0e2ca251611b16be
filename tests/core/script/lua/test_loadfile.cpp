// ctest-labels: unit lua
// luaL_loadfile over the engine's file layer: 8-bit text, UTF-16LE text, binary chunks from
// lua_dump, disk files, missing files and syntax errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/platform/file.h"
#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "lua_test_util.h"

namespace {

// The function on the top, called: its results as text (wide strings as L"..."), or
// "error: message".
std::string callTop(lua_State* L) {
  // The index of the function itself. lua_pcall replaces the function with its results, so the
  // first result lands at base, and with no results the loop below does not run.
  int base = lua_gettop(L);
  if (lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
    std::string msg = std::string("error: ") + lua_tostring(L, -1);
    lua_settop(L, base - 1);
    return msg;
  }
  std::string out;
  for (int i = base; i <= lua_gettop(L); i++) {
    if (!out.empty()) out += ' ';
    if (lua_type(L, i) == LUA_TWSTRING) {
      out += "L\"";
      // Each 16-bit unit is cut to its low byte, so this text is faithful for plain ASCII but not
      // for a character such as U+263A.
      for (const lua_WChar* w = LuaToWideString(L, i); *w; w++) out += static_cast<char>(*w);
      out += '"';
    } else {
      // Scripts run through here must return strings or numbers, since lua_tostring gives null for
      // values such as nil or booleans.
      out += lua_tostring(L, i);
    }
  }
  lua_settop(L, base - 1);
  return out;
}

// A memory block readable through the file layer under a name while it lives.
struct MemoryFile {
  std::string name;
  std::string bytes;
  MemoryFile(std::string n, std::string b) : name(std::move(n)), bytes(std::move(b)) {
    // The file layer receives a pointer into bytes, so the object has to stay in place, unchanged,
    // while the name is registered.
    FileRegisterMemory(name.c_str(), bytes.data(), static_cast<uint32_t>(bytes.size()));
  }
  // The destructor body runs before the members are destroyed, so the name is withdrawn while
  // bytes still exists.
  ~MemoryFile() { FileRegisterMemory(name.c_str(), nullptr, 0); }
};

std::string utf16le(const std::u16string& text) {
  // The byte order mark FF FE comes first, then each unit with its low byte first: U+263A becomes
  // 3A 26.
  std::string out = "\xFF\xFE";
  for (char16_t u : text) {
    out += static_cast<char>(u & 0xFF);
    out += static_cast<char>(u >> 8);
  }
  return out;
}

int appendChunk(lua_State*, const void* p, size_t size, void* ud) {
  // lua_dump may hand over the chunk in several pieces, and the explicit size keeps zero bytes
  // inside them.
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
  return 1;
}

// Loads a file and runs it: its results, or "status N: message".
std::string loadAndRun(lua_State* L, const char* name) {
  int status = luaL_loadfile(L, name);
  if (status != 0) {
    std::string out = "status " + std::to_string(status) + ": " + lua_tostring(L, -1);
    lua_pop(L, 1);
    return out;
  }
  return callTop(L);
}

TEST(LuaLoadFile, TextUtf16AndBinaryChunks) {
  ScriptState s;
  lua_State* L = s.L;
  std::string big = "local t = {}\n";
  for (int i = 1; i <= 200; i++) big += "t[" + std::to_string(i) + "] = " + std::to_string(i) + "\n";
  // The sum 1 + 200 = 201 needs both the first and the last assignment, so text lost at either end
  // would show.
  big += "return t[1] + t[200], 'end'";
  MemoryFile text("scripts/text.lua", "\t-- a comment\r\nreturn 1 + 2, 'text'");
  MemoryFile longText("scripts/long.lua", big);
  MemoryFile wide("scripts/wide.lua", utf16le(u"return L\"h\u00e9\u263a\", 'x' .. 1"));

  // 37 is the length of the source without its terminating zero.
  ASSERT_EQ(luaL_loadbuffer(L, "local a, b = 6, 7; return a * b, L\"w\"", 37, "=t"), 0);
  std::string dumped;
  ASSERT_EQ(lua_dump(L, appendChunk, &dumped), 1);
  // lua_dump leaves the function on the stack, and the checks by index 1 and 2 below need an empty
  // one.
  lua_pop(L, 1);
  ASSERT_EQ(dumped[0], '\x1B');
  MemoryFile binary("scripts/binary.luac", dumped);

  EXPECT_EQ(loadAndRun(L, "scripts/text.lua"), "3 text");
  EXPECT_EQ(loadAndRun(L, "scripts/long.lua"), "201 end");
  EXPECT_EQ(loadAndRun(L, "scripts/binary.luac"), "42 L\"w\"");
  // Loaded by hand, because callTop would cut the wide characters to single bytes.
  ASSERT_EQ(luaL_loadfile(L, "scripts/wide.lua"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 2, 0), 0);
  ASSERT_EQ(lua_type(L, 1), LUA_TWSTRING);
  EXPECT_EQ(std::u16string(LuaToWideString(L, 1)), u"h\u00e9\u263a");
  EXPECT_EQ(std::string(lua_tostring(L, 2)), "x1");
  lua_settop(L, 0);
}

TEST(LuaLoadFile, MissingFilesAndErrorsNameTheFile) {
  ScriptState s;
  lua_State* L = s.L;
  EXPECT_EQ(loadAndRun(L, "scripts/nosuch.lua"), "status 2: cannot read scripts/nosuch.lua: No such file or directory");
  MemoryFile bad("scripts/bad.lua", "x = 1\ny = = 2");
  EXPECT_EQ(loadAndRun(L, "scripts/bad.lua"), "status 3: scripts/bad.lua:2: unexpected symbol near `='");
  MemoryFile fails("scripts/fails.lua", "\n\nlocal t = nil; return t.x");
  EXPECT_EQ(loadAndRun(L, "scripts/fails.lua"), "error: scripts/fails.lua:3: attempt to index local `t' (a nil value)");
  EXPECT_EQ(loadAndRun(L, nullptr).rfind("status 2: ", 0), 0u);
  // Failed loads, run errors and normal results must all leave the stack balanced.
  EXPECT_EQ(lua_gettop(L), 0);
}

TEST(LuaLoadFile, DiskFilesThroughRealPaths) {
  ScriptState s;
  const char* dir = std::getenv("LF_BINARY_DIR");
  std::string path = std::string(dir ? dir : ".") + "/loadfile_disk.lua";
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("return 'from disk'", f);
  std::fclose(f);
  EXPECT_EQ(loadAndRun(s.L, ("::" + path).c_str()), "from disk");
  std::remove(path.c_str());
  // The same path fails once the file is gone, so the earlier result did come from the disk.
  EXPECT_EQ(loadAndRun(s.L, ("::" + path).c_str()).rfind("status 2: cannot read ::", 0), 0u);
}

}  // namespace
