// The high-score screen's script on the real window system against the tests' score server on
// 127.0.0.1, named in "hiscoreserver.txt" in the program's folder (the current one: the client
// finds the server named there), with a fresh player's settings and the game's strings.
#pragma once

#include <chrono>
#include <fstream>
#include <memory>
#include <thread>

#include "core/platform/config.h"
#include "game/screens/hiscorewindow.h"
#include "tests/core/services/scoreserver.h"
#include "tests/game/screens/screen_fixture.h"

namespace shelltest {

class HiscoreScreenTest : public LiveScreenTest {
 protected:
  using Clock = std::chrono::steady_clock;

  void SetUp() override {
    LiveScreenTest::SetUp();
    mServer = std::make_unique<scoretest::TScoreServer>(GetConfig("encryptionkey").CStr());
    std::ofstream("hiscoreserver.txt") << mServer->Url() << "\n";
    TSettings::Destroy();
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
    mSettings->SetCurrentUser(0);
    mSettings->UpdateGameState();
    UseSourceScripts({"screenkit", "hiscore"});
    UseSourceStrings();
  }
  void TearDown() override {
    mServer.reset();
    LiveScreenTest::TearDown();
  }
  THiscore* Window() { return dynamic_cast<THiscore*>(Find("hiscorewindow")); }
  // Runs the screens until the high-score window reaches the state (60 s at most, for a busy machine).
  bool WaitState(int state) {
    Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (Window() && Window()->GetState() != state && Clock::now() < end) {
      Tick(20);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return Window() && Window()->GetState() == state;
  }

  std::unique_ptr<scoretest::TScoreServer> mServer;
};

}  // namespace shelltest
