// vmlua: runs one script file with the interpreter's libraries, as a standalone interpreter.
// An error is reported on the standard error stream as "vmlua: message" with exit status 1.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"

namespace {

const char* const kProgName = "vmlua";

// Expects the error value on top of the stack and pops it, leaving the stack one shorter. A value
// that is neither string nor number gives a null msg, hence the fallback text.
void report(lua_State* L) {
  const char* msg = lua_tostring(L, -1);
  if (msg == nullptr) msg = "(error object is not a string)";
  // Puts the script's own output ahead of the message when both streams share a terminal.
  std::fflush(stdout);
  std::fprintf(stderr, "%s: %s\n", kProgName, msg);
  lua_pop(L, 1);
}

bool readfile(const char* name, std::string& data) {
  FILE* f = std::fopen(name, "rb");
  if (f == nullptr) return false;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, n);
  // fread returns 0 both at end of file and on failure, so only ferror tells them apart, and it
  // must be asked before fclose.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s script\n", kProgName);
    return 1;
  }
  lua_State* L = lua_open();
  if (L == nullptr) {
    std::fprintf(stderr, "%s: cannot create state: not enough memory\n", kProgName);
    return 1;
  }
  luaopen_base(L);
  luaopen_string(L);
  luaopen_table(L);
  luaopen_math(L);

  const char* script = argv[1];
  std::string source;
  int status;
  // Cleared so that a stale code is not reported; if it is still 0 after a failure, EIO stands in.
  errno = 0;
  if (!readfile(script, source)) {
    lua_pushfstring(L, "cannot read %s: %s", script, std::strerror(errno != 0 ? errno : EIO));
    status = LUA_ERRFILE;
  } else {
    std::string chunkname = std::string("@") + script;
    status = luaL_loadbuffer(L, source.data(), source.size(), chunkname.c_str());
    // A failed load or call leaves one error value on the stack, just as the read failure above
    // does, so report serves all three.
    if (status == 0) status = lua_pcall(L, 0, 0, 0);
  }
  if (status != 0) report(L);
  lua_close(L);
  std::fflush(stdout);
  return status == 0 ? 0 : 1;
}
