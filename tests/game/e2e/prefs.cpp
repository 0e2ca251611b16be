// The current player's saved values, read with the game's own key from a user folder:
//   e2e_prefs PROGRAM FOLDER KEY...   prints "KEY=VALUE" per key (empty when the player has none)
// FOLDER is the one the program keeps "prefsdb.dat" in; the profiles are the installation's of
// PROGRAM (its folder, as the program itself names it). Nothing is written.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/prefsdb.h"
#include "game/core/gameglobals.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: e2e_prefs PROGRAM FOLDER KEY...\n");
    return 2;
  }
  char program[PATH_MAX];
  if (!realpath(argv[1], program)) {
    std::fprintf(stderr, "e2e_prefs: no program %s\n", argv[1]);
    return 1;
  }
  std::string folder(program);
  folder = folder.substr(0, folder.rfind('/') + 1);
  if (chdir(folder.c_str()) != 0) return 1;
  SetGameGlobals();
  SetConfig("installkey", folder.c_str());
  SetDataFolders(argv[2], "", "");
  if (!FileExists("user:prefsdb.dat")) {
    std::fprintf(stderr, "e2e_prefs: no prefsdb.dat in %s\n", argv[2]);
    return 1;
  }
  TPrefsDB prefs(false);
  int user = prefs.GetInt("curuser", -1);
  if (user < 0 || user >= prefs.GetUserCount()) {
    std::fprintf(stderr, "e2e_prefs: no current player\n");
    return 1;
  }
  for (int i = 3; i < argc; ++i) std::printf("%s=%s\n", argv[i], prefs.GetString(argv[i], "", user).CStr());
  return 0;
}
