// ctest-labels: unit mapscreens
// The level map's screen script on the real window system: the 40 badges in the states of the
// player's levels, the ranking, starting a level, the question before leaving a level in
// progress, and the menu button.
#include "core/ui/button.h"
#include "game/screens/metamap.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

class LevelScreen : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    for (const char* script : {"screenkit", "levelscreen", "mapspots", "loadtomodal"}) {
      std::string path = std::string("scripts/") + script + ".lua";
      AddFile(path, shelltest::SourceText("assets/" + path));
    }
    AddFile("scripts/ingameload.lua", "gOpened = 'loader'");
    AddFile("scripts/mainmenu.lua", "gOpened = 'menu'");
    for (const char* state : {"up", "down", "over"})
      AddFile(std::string("buttons/small_") + state + ".png", EncodePng(150, 48, true));
    std::string strings = shelltest::SourceText("assets/strings.xml");
    mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
    // Badges of different sizes tell which picture a level shows.
    const struct {
      const char* name;
      int size;
    } badges[] = {{"open", 64}, {"current", 60}, {"done", 56}, {"locked", 52}};
    for (const auto& b : badges) {
      for (const char* state : {"", "_over", "_down"})
        AddFile(std::string("metamap/images/level_") + b.name + state + ".png", EncodePng(b.size, b.size, true));
    }
  }
  // As the main menu opens it: the script's coroutine waits in DoModal, where commands run.
  void Open() {
    Run("return function() DoModal('scripts/levelscreen.lua') end");
    Tick(8);
  }
  void Click(int x, int y) {
    Mouse(kEventMouseMove, x, y);
    Mouse(kEventLeftDown, x, y);
    Mouse(kEventLeftUp, x, y);
  }
  void ClickOn(const char* name) {
    TRect r = Find(name)->GetScreenRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  bool Shown(const char* name) {
    TWindow* w = Find(name);
    return w && w->HasFlag(kWindowShown);
  }
};

TEST_F(LevelScreen, TheFortyLevelsShowTheirStatesAndTheRanking) {
  mSettings->SetLevelStatus(1, "complete");
  mSettings->SetLevelStatus(2, "expert");
  mSettings->SetLevelStatus(3, "playing");
  mSettings->SetLevelStatus(4, "available");
  SetGameState("maxlevel", "4");
  Open();
  ASSERT_NE(Find("metamap"), nullptr);
  // The 64, 60, 56 and 52 pixel badges at three quarters of their size.
  const struct {
    int level;
    bool button;  // a locked badge is a button too: its click says the level is locked
    int width;
  } cases[] = {{1, true, 42}, {2, true, 42}, {3, true, 45}, {4, true, 48}, {5, true, 39}, {40, true, 39}};
  for (const auto& c : cases) {
    TWindow* badge = Find(TString::Format("level%d", c.level).CStr());
    ASSERT_NE(badge, nullptr) << c.level;
    EXPECT_EQ(badge->IsKindOf(TButton::ClassId()), c.button) << c.level;
    EXPECT_EQ(badge->Width(), c.width) << c.level;
  }
  int badges = 0;
  for (int level = 1; level <= 41; ++level) badges += Find(TString::Format("level%d", level).CStr()) != nullptr;
  EXPECT_EQ(badges, 40);
  EXPECT_EQ(LabelOf("ranking_number"), "73");
  EXPECT_NE(Find("person_4"), nullptr);
  EXPECT_NE(Find("message_window_4"), nullptr);
  EXPECT_NE(Find("secret_informer"), nullptr);
  EXPECT_FALSE(Shown("tutorial_tip1"));
}

TEST_F(LevelScreen, AClickStartsTheLevelOnceTheMapTakesClicks) {
  Open();
  Click(206, 486);  // level 1, while the map is still blocked
  EXPECT_EQ(Global("gOpened"), "");
  Tick(600);
  Click(206, 486);
  EXPECT_EQ(State("level"), "1");
  EXPECT_TRUE(mSettings->IsTutorialDone(1));
  EXPECT_EQ(Global("gOpened"), "loader");
}

TEST_F(LevelScreen, StartingALevelWhileAnotherIsInProgressAsksFirst) {
  mSettings->SetLevelStatus(1, "complete");
  mSettings->SetLevelStatus(2, "playing");
  mSettings->SetLevelStatus(3, "available");
  Open();
  Tick(600);
  ClickOn("level3");
  EXPECT_TRUE(Shown("abandon_panel"));
  EXPECT_EQ(LabelOf("abandon_text"),
            "Level 2 is still in progress. Start level 3 and lose what you found there?");
  EXPECT_EQ(Global("gOpened"), "");
  ClickOn("abandon_no");
  EXPECT_FALSE(Shown("abandon_panel"));
  EXPECT_EQ(mSettings->GetLevelStatus(2), "playing");

  ClickOn("level3");
  ClickOn("abandon_yes");
  EXPECT_EQ(mSettings->GetLevelStatus(2), "available");
  EXPECT_EQ(State("level"), "3");
  EXPECT_EQ(Global("gOpened"), "loader");
}

TEST_F(LevelScreen, TheMenuButtonLeavesThroughTheRelay) {
  Open();
  Tick(100);
  ClickOn("menu");
  EXPECT_EQ(State("loadToModalTarget"), "mainmenu.lua");
  Tick(40, 8);
  EXPECT_EQ(Global("gOpened"), "menu");
}

TEST_F(LevelScreen, PlayAndMenuSwapTheMenuAndTheMapInOneScreen) {
  // The real menu, opened over and over as the main loop does.
  AddFile("scripts/mainmenu.lua", shelltest::SourceText("assets/scripts/mainmenu.lua"));
  Run("return function() while true do DoModal('scripts/mainmenu.lua') end end");
  Tick(8);
  const size_t screens = mManager->GetModalStack().size();
  for (int round = 0; round < 3; ++round) {
    ASSERT_NE(Find("play"), nullptr) << round;
    ClickOn("play");
    Tick(100);
    EXPECT_EQ(Find("play"), nullptr) << round;
    EXPECT_NE(Find("level1"), nullptr) << round;
    EXPECT_EQ(mManager->GetModalStack().size(), screens) << round;
    Tick(600);  // the map takes clicks once it is unblocked
    ClickOn("menu");
    Tick(40, 8);
    EXPECT_EQ(Find("level1"), nullptr) << round;
    EXPECT_EQ(mManager->GetModalStack().size(), screens) << round;
  }
}

}  // namespace
