// The score client's test fixture: a data folder of its own, the tests' score server, and the
// waits, settings files and deciphering the score tests share.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/datacipher.h"
#include "core/platform/file.h"
#include "core/services/qvhiscores.h"
#include "core/services/simplehttp.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/services/scoreserver.h"

namespace onlinescorestest {

using Clock = std::chrono::steady_clock;
using scoretest::TScoreServer;
using Names = std::vector<std::string>;

inline constexpr char kKey[] = "Vq7Mp2LxR9dK";

// The reply a client waits for: polls until it is no longer running (10 s at most).
inline int WaitFor(TQvHiscores& client, std::string* message = nullptr, bool* qualified = nullptr) {
  char text[512] = "unset";
  int status = TQvHiscores::kStatusRunning;
  Clock::time_point end = Clock::now() + std::chrono::seconds(10);
  while ((status = client.GetStatus(text, sizeof text, qualified)) == TQvHiscores::kStatusRunning && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  if (message) *message = text;
  return status;
}

inline int WaitFor(TSimpleHttp& http) {
  Clock::time_point end = Clock::now() + std::chrono::seconds(10);
  while (http.GetStatus() == THttpClient::kRunning && Clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return http.GetStatus();
}

inline bool WorkersEnded() {
  Clock::time_point end = Clock::now() + std::chrono::seconds(5);
  while (SimpleHttpLiveWorkers() > 0 && Clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return SimpleHttpLiveWorkers() == 0;
}

class OnlineScores : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mTemp.Path().c_str(), "", "");
    ClearConfig();
    SetConfig("encryptionkey", kKey);
    SetConfig("gamename", "game");
    SetConfig("version", "1.2");
  }
  void TearDown() override {
    EXPECT_TRUE(WorkersEnded());
    ClearFileSystem();
    SetDataFolders("", "", "");
    ClearConfig();
  }
  filetest::TempFolder mTemp{"onlinescores"};
  TScoreServer mServer{kKey};
};

// Runs a block with a current folder of its own holding the given files.
class CurrentFolder {
 public:
  using TFiles = std::vector<std::pair<std::string, std::string>>;
  explicit CurrentFolder(const TFiles& files) {
    char here[4096];
    mOld = getcwd(here, sizeof here) ? here : ".";
    for (const auto& [name, text] : files) filetest::WriteFile(mFolder.Path() / name, text);
    EXPECT_EQ(chdir(mFolder.Path().c_str()), 0);
  }
  ~CurrentFolder() { EXPECT_EQ(chdir(mOld.c_str()), 0); }

 private:
  filetest::TempFolder mFolder{"cwd"};
  std::string mOld;
};

// A client built in a current folder whose "hiscoreserver.txt" names the server.
inline std::unique_ptr<TQvHiscores> ClientOf(TScoreServer& server, const char* player = "Ann") {
  CurrentFolder folder(CurrentFolder::TFiles{{"hiscoreserver.txt", server.Url() + "\r\nhttp://ignored/\n"}});
  auto client = std::make_unique<TQvHiscores>(true);
  client->SetParameter(TQvHiscores::kParamGameMode, "game_story");
  client->SetParameter(TQvHiscores::kParamPlayer, player);
  return client;
}

inline std::string Decipher(const std::string& base64) {
  TDataCipher cipher(kKey);
  std::vector<char> plain(base64.size() + 16, '\0');
  if (cipher.Decrypt(base64.data(), int(base64.size()), plain.data(), int(plain.size()), true) != 0) return "<bad>";
  return std::string(plain.data(), size_t(cipher.GetLastLength()));
}

}  // namespace onlinescorestest
