// The high-score screen's script on the real window system against the tests' score server on
// 127.0.0.1, named in "hiscoreserver.txt" in the program's folder (the current one: the client
// finds the server named there), with a fresh player's settings and the game's strings.
#pragma once

#include <chrono>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/platform/config.h"
#include "core/services/qvhiscores.h"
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
    UseSourceScripts({"screenkit", "hiscore", "submitscore"});
    UseSourceStrings();
    // The submission screen's panel gives its children their place.
    AddFile("backgrounds/panel_dialog.png", EncodePng(656, 496, true));
  }
  void TearDown() override {
    mServer.reset();
    LiveScreenTest::TearDown();
  }
  TQvHiscores& Client() { return *mSettings->GetHiscores(); }
  void Open(const char* script = "scripts/hiscore.lua") {
    Run(std::string("return function() gResult = DoModal('") + script + "') end");
    Tick(8);
  }
  void Click(const char* name) { ClickWindow(name, 8); }
  void Type(const char* text) {
    for (const char* c = text; *c; ++c) {
      TEvent event;
      FillEvent(event, kEventChar, 0, 0, static_cast<unsigned char>(*c));
      mManager->HandleEvent(event);
    }
    Tick(8);
  }
  // Runs the screens until the condition holds (60 s at most, for a busy machine).
  template <class F>
  bool WaitUntil(F condition) {
    Clock::time_point end = Clock::now() + std::chrono::seconds(60);
    while (!condition() && Clock::now() < end) {
      Tick(20);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return condition();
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
