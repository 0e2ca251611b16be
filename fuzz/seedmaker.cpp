// lf_fuzz_seeds KIND OUT [IN]: makes one seed with the engine's own writers.
//   luadump OUT SCRIPT   the binary chunk of a script
//   prefs OUT            a preferences database with globals, one profile and a metaglobal
//   hiscore OUT          a saved score file with tables, a medal and an account (0xFF first: raw)
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "core/platform/datacipher.h"
#include "core/platform/file.h"
#include "core/platform/prefsdb.h"
#include "core/script/lua/lfauxlib.h"
#include "core/services/hiscorestore.h"

namespace {

int Collect(lua_State*, const void* p, size_t n, void* ud) {
  static_cast<std::string*>(ud)->append(static_cast<const char*>(p), n);
  return 1;
}

bool Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return bool(out);
}

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char** argv) {
  std::string kind = argc > 2 ? argv[1] : "";
  std::string out = argc > 2 ? argv[2] : "";
  if (kind == "luadump" && argc == 4) {
    std::string source = Read(argv[3]);
    lua_State* L = lua_open();
    std::string chunk;
    bool ok = luaL_loadbuffer(L, source.data(), source.size(), "=seed") == 0 && lua_dump(L, Collect, &chunk);
    lua_close(L);
    return ok && Write(out, chunk) ? 0 : 1;
  }
  if (kind == "prefs" && argc == 3) {
    std::remove(out.c_str());
    TDataCipher cipher("FuzzKey");
    TPrefsStore store(out.c_str(), true, &cipher);
    store.SelectInstall("install-key");
    store.SetValue("volume", "80", -1);
    store.SetValue("name", "Ann", 0);
    store.SetMetaValue("lastkey", {'k', 'e', 'y'});
    return store.Commit() ? 0 : 1;
  }
  if (kind == "hiscore" && argc == 3) {
    std::string folder = out + ".folder";
    std::string made = folder + "/hiscore.dat";
    std::remove(made.c_str());
    std::remove(folder.c_str());
    if (std::system(("mkdir -p '" + folder + "'").c_str()) != 0) return 1;
    SetDataFolders(folder.c_str(), "", "");
    {
      THiscoreStore store("FuzzKey", true);
      store.Accounts()["Ann"] = THiscoreAccount{"Ann", "ann", "pw"};
      store.AddLocalScore("Ann", "story", "1.0", 300, true, "level=\"4\"");
      store.AddLocalScore("Bob", "timed", "", 50, false, nullptr);
      store.AddMedal("Bob", "timed", "m1", 1, "");
    }
    std::string bytes = Read(made);
    std::remove(made.c_str());
    std::remove(folder.c_str());
    return !bytes.empty() && Write(out, "\xFF" + bytes) ? 0 : 1;
  }
  std::fprintf(stderr, "usage: lf_fuzz_seeds luadump OUT SCRIPT | prefs OUT | hiscore OUT\n");
  return 2;
}
