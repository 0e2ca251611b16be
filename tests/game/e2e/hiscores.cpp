// The tests' score server for a run of the game, with the game's own data key:
//   e2e_hiscores serve URLFILE SECONDS [USER:PW]  runs it on 127.0.0.1 with a few players in its
//                                                 world table, writes its URL into URLFILE, stops
//                                                 after SECONDS
#include <cstdio>
#include <string>

#include "core/platform/config.h"
#include "game/shell/gamemain.h"
#include "tests/core/services/scoreserver.h"

int main(int argc, char** argv) {
  SetGameGlobals();
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "serve" && (argc == 4 || argc == 5)) {
    scoretest::TScoreServer server(GetConfig("encryptionkey").CStr(), std::stoi(argv[3]));
    if (argc == 5) {
      std::string account = argv[4];
      size_t colon = account.find(':');
      if (colon != std::string::npos) server.AddAccount(account.substr(0, colon), account.substr(colon + 1));
    }
    // A world table with a few players already in it.
    const char* names[] = {"Morgana", "Tibalt", "Quill", "Ysolde", "Brannoc"};
    for (int i = 0; i < 5; ++i) server.AddRow("all", {names[i], 9000 - 1100 * i, "seed" + std::to_string(i), i % 2 == 1});
    std::string temp = std::string(argv[2]) + ".tmp";
    if (FILE* file = std::fopen(temp.c_str(), "w")) {
      std::fprintf(file, "%s\n", server.Url().c_str());
      std::fclose(file);
      std::rename(temp.c_str(), argv[2]);
    }
    server.Wait();
    for (const auto& request : server.Requests()) std::printf("%s\n", request.Field("action").c_str());
    return 0;
  }
  std::fprintf(stderr, "usage: e2e_hiscores serve URLFILE SECONDS [USER:PASSWORD]\n");
  return 2;
}
