// luaL_loadfile over the engine's file layer: text, UTF-16LE text and binary chunks.
#include <cerrno>
#include <cstring>

#include "core/platform/file.h"
#include "core/script/lua/lfauxlib.h"

namespace {

// Feeds a file to lua_load in blocks and leaves one value on the stack: the loaded function or an
// error message. The name stays at fnameindex during the load, for lua_load and fileerror.
constexpr int kReadBlock = 512;

struct FileReader {
  TFile* file;
  char buffer[kReadBlock];
};

const char* readfile(lua_State*, void* ud, size_t* size) {
  FileReader* r = static_cast<FileReader*>(ud);
  if (FileEof(r->file)) return nullptr;
  int n = FileRead(r->file, r->buffer, kReadBlock);
  // A failed read ends the chunk just like the end of the file; luaL_loadfile tells them apart
  // with FileFailed.
  if (n <= 0) return nullptr;
  *size = static_cast<size_t>(n);
  return r->buffer;
}

// "cannot read <name>: <reason>" in place of the chunk name at fnameindex.
int fileerror(lua_State* L, int fnameindex, int err) {
  // Skips the '@'. filename points into the string at fnameindex, so that is removed only after
  // the message is built.
  const char* filename = lua_tostring(L, fnameindex) + 1;
  lua_pushfstring(L, "cannot read %s: %s", filename, std::strerror(err != 0 ? err : ENOENT));
  lua_remove(L, fnameindex);
  return LUA_ERRFILE;
}

bool istextbyte(int c) { return c == ' ' || (c >= '\t' && c <= '\r') || (c > ' ' && c < 127); }

}  // namespace

int luaL_loadfile(lua_State* L, const char* filename) {
  if (filename == nullptr) {
    lua_pushliteral(L, "cannot read a file without a name");
    return LUA_ERRFILE;
  }
  lua_pushfstring(L, "@%s", filename);
  int fnameindex = lua_gettop(L);
  errno = 0;
  FileReader r;
  r.file = FileOpen(filename, kFileReadText);
  if (r.file == nullptr) return fileerror(L, fnameindex, errno);
  int c = FileGetc(r.file);
  FileUngetc(r.file);
  if (!istextbyte(c)) {
    // UTF-16 text or a binary chunk: read the bytes unchanged.
    FileClose(r.file);
    errno = 0;
    r.file = FileOpen(filename, kFileReadBinary);
    if (r.file == nullptr) return fileerror(L, fnameindex, errno);
  }
  int status = lua_load(L, readfile, &r, lua_tostring(L, fnameindex));
  // Checked whatever the status, since a cut-off chunk may still load. errno is saved before
  // FileClose can change it, and lua_settop drops the load's result.
  if (FileFailed(r.file)) {
    int err = errno;
    FileClose(r.file);
    lua_settop(L, fnameindex);
    return fileerror(L, fnameindex, err);
  }
  FileClose(r.file);
  lua_remove(L, fnameindex);
  return status;
}
