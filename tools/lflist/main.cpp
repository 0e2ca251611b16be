// lflist: compiles a script (or reads a binary chunk) and prints the listing of its functions;
// with -o it also writes the compiled chunk.
//   lflist [-n] [-o chunk.out] file
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "core/script/lua/lfapi.h"
#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lfprint.h"
#include "core/script/lua/lfstate.h"

namespace {

// Loads one file, source or binary chunk alike, without running it, and prints the listing of the
// resulting function. With an output path the same function is dumped: this writer gathers the
// pieces from lua_dump in a string, which is then written in one go. The exit code is 2 for bad
// usage and 1 for a failed read, load or write.
int writeChunk(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 1;
}

int usage() {
  std::fprintf(stderr, "usage: lflist [-n] [-o chunk.out] file\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool lines = true;
  const char* output = nullptr;
  const char* input = nullptr;
  for (int i = 1; i < argc; i++) {
    if (std::strcmp(argv[i], "-n") == 0) {
      lines = false;
    } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
      output = argv[++i];
    } else if (argv[i][0] == '-' || input) {
      return usage();
    } else {
      input = argv[i];
    }
  }
  if (input == nullptr) return usage();
  std::ifstream in(input, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "lflist: cannot read %s\n", input);
    return 1;
  }
  std::string bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>{});
  lua_State* L = lua_open();
  if (L == nullptr) return 1;
  // Lua reads a leading "@" as "this name is a file", so its messages quote the path.
  std::string name = std::string("@") + input;
  int status = luaL_loadbuffer(L, bytes.data(), bytes.size(), name.c_str());
  if (status != 0) {
    const char* msg = lua_tostring(L, -1);
    std::fprintf(stderr, "lflist: %s\n", msg ? msg : "error");
    lua_close(L);
    return 1;
  }
  // top is the first free slot, so the loaded closure sits just below it. The prototype belongs to
  // L and must be used before lua_close.
  const Proto* f = static_cast<LClosure*>(clvalue(L->top - 1))->p;
  std::fputs(luaU_listing(f, lines).c_str(), stdout);
  int rc = 0;
  if (output) {
    std::string chunk;
    lua_dump(L, writeChunk, &chunk);
    std::ofstream out(output, std::ios::binary);
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    // Also catches a failed open, since writing to an unopened stream sets its error state.
    if (!out) {
      std::fprintf(stderr, "lflist: cannot write %s\n", output);
      rc = 1;
    }
  }
  lua_close(L);
  return rc;
}
