// ctest-labels: unit shell
#include "core/platform/event.h"
#include "core/platform/prefsdb.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/app/gamemain.h"
#include "game/core/settings.h"
#include "game/scenes/sceneviewer.h"
#include "tests/game/core/game_fixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> gSent;

// Writes each value to gSent as "key=value", in the order of arrival.
class TRecordingHandler : public TGameStateHandler {
 public:
  bool SetValue(const TString& key, const TString& value) override {
    gSent.push_back(std::string(key.CStr()) + "=" + value.CStr());
    return false;
  }
};

using GameMainTest = shelltest::GameTest;

TEST_F(GameMainTest, TheMetricsPlanIsSentInOrder) {
  gSent.clear();
  // Set before the plan is declared, because the version is sent as "add-value=1.0.3".
  SetConfig("version", "1.0.3");
  TGameState::AddHandler(new TRecordingHandler);
  DeclareMetricsPlan();
  std::vector<std::string> expected = {
      "SessionTime=1",          "begin-session=SessionData",      "add-value=1.0.3",
      "add-timer=SessionTime",  "add-timer=StoryModeSessionTime", "add-timer=ComicScreenTime",
      "add-timer=HelpScreenTime", "add-timer=MainMenuScreenTime", "add-timer=MedalScreenTime",
      "end-session=SessionData", "NumMedalsEarned=0"};
  // Each minute mark adds four entries after the eleven above, 27 in all; 15 opens with
  // "begin-elapsed(15)=Progress-15". The whole list is compared, so an extra, missing or moved
  // entry fails.
  for (int minutes : {15, 30, 45, 59}) {
    std::string block = "Progress-" + std::to_string(minutes);
    expected.push_back("begin-elapsed(" + std::to_string(minutes) + ")=" + block);
    expected.push_back("add-state=level");
    expected.push_back("add-state=NumMedalsEarned");
    expected.push_back("end-elapsed(" + std::to_string(minutes) + ")=" + block);
  }
  EXPECT_EQ(gSent, expected);
}

// Pause only counts and does not call the base class, so no real pausing takes place.
class TCountingViewer : public TSceneViewer {
 public:
  void Pause() override { ++pauses; }
  int pauses = 0;
};

TEST_F(GameMainTest, ActivationFullScreenToggleAndDisplaySetUpPauseOrStoreAsTheyShould) {
  TSettings* settings = TSettings::Create();
  TCountingViewer viewer;
  struct Case {
    int type, code;
    int pauses;
    bool stores;
  };
  // Activation with code 0 pauses, code 1 stores the screen mode and code 2 does neither; the
  // full-screen toggle does both. The idle row shows that an unrelated event changes nothing.
  const Case cases[] = {
      {kEventActivate, 0, 1, false},       {kEventActivate, 1, 0, true},
      {kEventActivate, 2, 0, false},       {kEventFullScreenToggle, 1, 1, true},
      {kEventDisplayReady, 0, 1, false},   {kEventIdle, 0, 0, false},
  };
  for (const Case& c : cases) {
    viewer.pauses = 0;
    // 7 is a marker that storing would not write here: reading 7 back means the preference was
    // left alone, and 0 means it was stored. It is put back for every row.
    settings->GetPrefsDB()->SetInt("fullscreen", 7);
    TEvent event;
    event.type = c.type;
    event.code = c.code;
    HandleGameEvent(mPlatform, event);
    EXPECT_EQ(viewer.pauses, c.pauses) << c.type << "/" << c.code;
    // The platform's window is not full screen: storing writes 0.
    EXPECT_EQ(settings->GetPrefsDB()->GetInt("fullscreen", -1), c.stores ? 0 : 7) << c.type << "/" << c.code;
  }
  TSettings::Destroy();
}

TEST_F(GameMainTest, PausingClosingAndQuittingToTheMenuFollowTheModalStack) {
  TSettings* settings = TSettings::Create();
  settings->CreateNewUser("Ann");
  auto manager = std::make_unique<TWindowManager>();
  manager->InitScript(new TWindowScript());
  TWindowScript* script = manager->GetScript();
  // Replaces DoModal, so a pause request leaves its script path in "opened" and no screen is
  // loaded.
  script->DoLuaString("function DoModal(path) opened = path end");
  auto push = [&](const char* name) {
    auto* modal = new TModalWindow();
    modal->SetName(name);
    manager->PushModal(modal);
  };
  push("_screen_");
  push("levelScreen");
  TEvent event;
  event.type = kEventActivate;
  event.code = 0;
  HandleGameEvent(mPlatform, event);  // on the level map nothing happens
  EXPECT_STREQ(script->GetGlobalString("opened").CStr(), "");
  // With endPuzzle above levelScreen, the same event now opens the pause dialog: the top modal
  // decides, not the presence of levelScreen in the stack.
  push("endPuzzle");
  HandleGameEvent(mPlatform, event);
  EXPECT_STREQ(script->GetGlobalString("opened").CStr(), "scripts/lightpause.lua");

  // A close request saves the level only while the scene viewer is on top.
  shelltest::CacheEmptyScene(1)->Deserialize("0;1230;0;0;");
  event.type = kEventClose;
  // endPuzzle is on top, so the cached scene is not saved.
  HandleGameEvent(mPlatform, event);
  EXPECT_STREQ(settings->GetCurrentLevelSerialization().CStr(), "");
  push("sceneViewerWindow");
  HandleGameEvent(mPlatform, event);
  // The saved text is the scene's own "0;1230;0;0;" with "level=1;" put in front.
  EXPECT_STREQ(settings->GetCurrentLevelSerialization().CStr(), "level=1;0;1230;0;0;");

  // Four modals are stacked at this point; levelScreen, endPuzzle and sceneViewerWindow go and
  // _screen_ remains.
  settings->QuitToMainMenu();
  ASSERT_NE(manager->GetTopModal(), nullptr);
  EXPECT_STREQ(manager->GetTopModal()->GetName().CStr(), "_screen_");
  settings->QuitToMainMenu();  // the base screen stays
  EXPECT_STREQ(manager->GetTopModal()->GetName().CStr(), "_screen_");
  // Reset by hand so that the manager goes before the settings; left to the end of the scope, it
  // would outlive them.
  manager.reset();
  TSettings::Destroy();
}

TEST_F(GameMainTest, MouseMovesAreRemembered) {
  EXPECT_EQ(MousePos(), (TPoint{0, 0}));
  TEvent event;
  event.type = kEventMouseMove;
  event.x = 300;
  // A negative coordinate is kept as it is, not clamped to 0.
  event.y = -4;
  HandleGameEvent(mPlatform, event);
  EXPECT_EQ(MousePos(), (TPoint{300, -4}));
  event.type = kEventLeftDown;
  // Only x changes, so a handler that also took positions from clicks would report (5, -4) below.
  event.x = 5;
  HandleGameEvent(mPlatform, event);
  EXPECT_EQ(MousePos(), (TPoint{300, -4}));
}

}  // namespace
