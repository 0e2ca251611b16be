// The score side of a run of the game, with the game's own data key:
//   e2e_hiscores score FOLDER PLAYER SCORE        writes a saved score file (hiscore.dat) into the
//                                                 user folder FOLDER: PLAYER's local score in story mode
//   e2e_hiscores serve URLFILE SECONDS [USER:PW]  runs the tests' score server on 127.0.0.1, writes
//                                                 its URL into URLFILE, stops after SECONDS
#include <cstdio>
#include <string>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/services/qvhiscores.h"
#include "game/core/gameglobals.h"
#include "tests/core/services/scoreserver.h"

int main(int argc, char** argv) {
  SetGameGlobals();
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "score" && argc == 5) {
    SetDataFolders(argv[2], "", "");
    TQvHiscores client(true);
    client.SetParameter(TQvHiscores::kParamGameMode, client.GetGameId() + "_story");
    client.SetParameter(TQvHiscores::kParamPlayer, argv[3]);
    client.AddLocalScore(std::stoi(argv[4]), true, nullptr);
    return FileExists("user:hiscore.dat") ? 0 : 1;
  }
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
  std::fprintf(stderr, "usage: e2e_hiscores score FOLDER PLAYER SCORE | serve URLFILE SECONDS [USER:PASSWORD]\n");
  return 2;
}
