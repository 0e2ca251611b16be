// Helpers shared by the fuzz targets: a private scratch folder, memory files and a Lua state with a
// memory limit and a step budget.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/file.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"

namespace fuzz {

// A folder of this process's own, emptied by Clear.
inline const std::filesystem::path& Scratch() {
  static const std::filesystem::path folder = [] {
    std::string pattern = std::filesystem::temp_directory_path() / "lf-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    std::atexit([] { std::filesystem::remove_all(Scratch()); });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

inline void ClearScratch() {
  for (const auto& entry : std::filesystem::directory_iterator(Scratch())) std::filesystem::remove_all(entry.path());
}

inline std::string WriteScratch(const char* name, const uint8_t* data, size_t size) {
  std::filesystem::path path = Scratch() / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  return path.string();
}

// The input as a memory file under name for as long as it lives.
class MemoryFile {
 public:
  MemoryFile(const char* name, const uint8_t* data, size_t size) : mName(name) {
    FileRegisterMemory(name, size ? data : reinterpret_cast<const uint8_t*>(""), uint32_t(size));
  }
  ~MemoryFile() { FileRegisterMemory(mName, nullptr, 0); }

 private:
  const char* mName;
};

// A state with the base, string, table and math libraries, no output, 64 MB of memory and a
// budget of instructions: the run stops with an error when the budget is spent.
class LuaSandbox {
 public:
  static constexpr int kStepsPerHook = 1000;
  static constexpr int kHooks = 500;

  LuaSandbox() {
    L = lua_open();
    luaopen_base(L);
    luaopen_string(L);
    luaopen_table(L);
    luaopen_math(L);
    for (const char* name : {"print", "dofile", "loadfile", "require"}) {
      lua_pushstring(L, name);
      lua_pushnil(L);
      lua_settable(L, LUA_GLOBALSINDEX);
    }
    LuaSetMemoryLimit(L, 64u << 20);
    gHooksLeft = kHooks;
    lua_sethook(L, Budget, LUA_MASKCOUNT, kStepsPerHook);
  }
  ~LuaSandbox() { lua_close(L); }
  LuaSandbox(const LuaSandbox&) = delete;
  LuaSandbox& operator=(const LuaSandbox&) = delete;

  // Loads a chunk and runs it under the budget; false when either fails.
  bool Run(const char* data, size_t size) {
    if (luaL_loadbuffer(L, data, size, "=fuzz") != 0) {
      lua_settop(L, 0);
      return false;
    }
    bool ok = lua_pcall(L, 0, 0, 0) == 0;
    lua_settop(L, 0);
    return ok;
  }

  lua_State* L;

 private:
  static void Budget(lua_State* state, lua_Debug*) {
    if (--gHooksLeft <= 0) luaL_error(state, "step budget spent");
  }
  static inline int gHooksLeft = 0;
};

}  // namespace fuzz
