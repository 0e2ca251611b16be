// fuzz-libs: lf_lua
// String patterns, format and pack/unpack: the first line of the input is the pattern or format,
// the rest the subject. Both reach the library as values, never as script text.
#include <cstdint>
#include <cstring>

#include "fuzz/fuzz_support.h"

namespace {

const char kScript[] =
    "return function(p, s)\n"
    "pcall(string.find, s, p)\n"
    "pcall(string.find, s, p, 2)\n"
    "pcall(string.match, s, p)\n"
    "pcall(string.gsub, s, p, '%1-%0')\n"
    "pcall(function() for a, b in string.gfind(s, p) do end end)\n"
    "pcall(string.format, p, s, 12, -3.5, s)\n"
    "local ok, packed = pcall(string.pack, p, 1, 2, 3.25, s)\n"
    "pcall(string.unpack, p, ok and packed or s)\n"
    "end\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  const void* newline = std::memchr(text, '\n', size);
  size_t split = newline ? size_t(static_cast<const char*>(newline) - text) : size;
  fuzz::LuaSandbox lua;
  if (luaL_loadbuffer(lua.L, kScript, sizeof kScript - 1, "=strlib") != 0 || lua_pcall(lua.L, 0, 1, 0) != 0)
    __builtin_trap();
  lua_pushlstring(lua.L, text, split);
  lua_pushlstring(lua.L, newline ? text + split + 1 : "", newline ? size - split - 1 : 0);
  lua_pcall(lua.L, 2, 0, 0);
  return 0;
}
