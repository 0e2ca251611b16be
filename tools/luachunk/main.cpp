// luachunk: compiles a script with our own interpreter and writes its binary chunk as C++ source,
// so built-in scripts ship as compiled chunks made at build time.
//   luachunk SCRIPT OUT_BASE SYMBOL CHUNKNAME
// writes OUT_BASE.cpp (the bytes) and OUT_BASE.h (their declarations):
//   extern const unsigned char SYMBOL[];  extern const std::size_t SYMBOL_size;
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"

namespace {

int collect(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 1;
}

bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  out.close();
  return static_cast<bool>(out);
}

bool validSymbol(const std::string& s) {
  if (s.empty() || (s[0] >= '0' && s[0] <= '9')) return false;
  for (char c : s) {
    bool ok = c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || !validSymbol(argv[3])) {
    std::fprintf(stderr, "usage: luachunk SCRIPT OUT_BASE SYMBOL CHUNKNAME\n");
    return 2;
  }
  const std::string input = argv[1], base = argv[2], symbol = argv[3], chunkName = argv[4];
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "luachunk: cannot read %s\n", input.c_str());
    return 1;
  }
  std::string source(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  lua_State* L = lua_open();
  if (L == nullptr) return 1;
  std::string chunk;
  if (luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str()) != 0) {
    const char* msg = lua_tostring(L, -1);
    std::fprintf(stderr, "luachunk: %s\n", msg ? msg : "error");
    lua_close(L);
    return 1;
  }
  lua_dump(L, collect, &chunk);
  lua_close(L);

  std::string cpp = "// Made by tools/luachunk from " + input + "; do not edit.\n#include <cstddef>\n\n";
  cpp += "extern const unsigned char " + symbol + "[];\nextern const std::size_t " + symbol + "_size;\n";
  cpp += "const unsigned char " + symbol + "[] = {";
  for (size_t i = 0; i < chunk.size(); i++) {
    char num[8];
    std::snprintf(num, sizeof num, "%u,", static_cast<unsigned char>(chunk[i]));
    if (i % 20 == 0) cpp += "\n  ";
    cpp += num;
  }
  cpp += "\n};\nconst std::size_t " + symbol + "_size = sizeof " + symbol + ";\n";
  std::string h = "// Made by tools/luachunk; do not edit.\n#pragma once\n#include <cstddef>\n\n";
  h += "// The compiled chunk of " + chunkName + ".\n";
  h += "extern const unsigned char " + symbol + "[];\nextern const std::size_t " + symbol + "_size;\n";
  if (!writeText(base + ".cpp", cpp) || !writeText(base + ".h", h)) {
    std::fprintf(stderr, "luachunk: cannot write %s\n", base.c_str());
    return 1;
  }
  return 0;
}
