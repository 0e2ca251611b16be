// The current player's saved values, read with the game's own key from a user folder:
//   e2e_prefs FOLDER KEY...   prints "KEY=VALUE" per key (empty when the player has none)
// The folder is the one the program keeps "prefsdb.dat" in; nothing is written.
#include <cstdio>

#include "core/platform/file.h"
#include "core/platform/prefsdb.h"
#include "game/shell/gamemain.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: e2e_prefs FOLDER KEY...\n");
    return 2;
  }
  SetGameGlobals();
  SetDataFolders(argv[1], "", "");
  if (!FileExists("user:prefsdb.dat")) {
    std::fprintf(stderr, "e2e_prefs: no prefsdb.dat in %s\n", argv[1]);
    return 1;
  }
  TPrefsDB prefs(false);
  int user = prefs.GetInt("curuser", -1);
  if (user < 0 || user >= prefs.GetUserCount()) {
    std::fprintf(stderr, "e2e_prefs: no current player\n");
    return 1;
  }
  for (int i = 2; i < argc; ++i) std::printf("%s=%s\n", argv[i], prefs.GetString(argv[i], "", user).CStr());
  return 0;
}
