// The shell fixture with the settings object and a real window manager whose window script
// builds screens: a modal to put windows in, the game's window types registered.
#pragma once

#include <memory>
#include <string>

#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/app/windowtypes.h"
#include "game/core/settings.h"
#include "tests/game/core/game_fixture.h"

namespace shelltest {

class FrontendTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    StartScreens();
  }
  void TearDown() override {
    StopScreens();
    GameTest::TearDown();
  }
  void StartScreens() {
    mSettings = TSettings::Create();
    mManager = std::make_unique<TWindowManager>();
    mManager->InitScript(new TWindowScript());
    RegisterGameWindowTypes(*mManager);
    Run("PushModal('screen')");
    mModal = mManager->GetTopModal();
    mModal->SetSize(1024, 768);
  }
  void StopScreens() {
    mManager.reset();
    TSettings::Destroy();
    mSettings = nullptr;
  }
  // The screen's windows deleted now, as the manager's deferred deletion does.
  void DeleteWindows() {
    mModal->DeleteChildren();
    mManager->DeletePending();
  }
  TWindowScript* Script() { return mManager->GetScript(); }
  void Run(const std::string& text) { Script()->DoLuaString(text.c_str()); }
  std::string Global(const char* name) { return Script()->GetGlobalString(name).CStr(); }
  TWindow* Find(const char* name) { return mModal->FindChild(name, -1); }
  bool Shown(const char* name) {
    TWindow* w = Find(name);
    return w != nullptr && w->HasFlag(kWindowShown);
  }

  TSettings* mSettings = nullptr;
  std::unique_ptr<TWindowManager> mManager;
  TModalWindow* mModal = nullptr;
};

}  // namespace shelltest
