// ctest-labels: unit mapscreens playflow
// What a new player meets around the levels: the Players screen has a way back (its button and
// Escape) and fits long names on one line, and a locked level on the map says why it doesn't open.
#include <string>

#include "core/platform/event.h"
#include "core/platform/gamestate.h"
#include "core/render/textlayout.h"
#include "core/ui/text.h"
#include "game/screens/chooseplayer.h"
#include "game/screens/metamap.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

constexpr int kEscape = 27;

class PlayFlowScreens : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    UseSourceScripts(
        {"screenkit", "levelscreen", "mapspots", "loadtomodal", "chooseplayer", "newplayer", "yesno", "message"});
    AddFile("scripts/ingameload.lua", "gOpened = 'loader'");
    UseSourceStrings();
    AddBuiltAssets({"metamap", "buttons", "backgrounds", "fonts"});
  }
  void Open(const std::string& script) {
    Run("return function() gResult = DoModal('" + script + "') end");
    Tick(16);
  }
  bool IsTop(const char* name) {
    TModalWindow* top = mManager->GetTopModal();
    return top && top->FindChild(name, -1) != nullptr;
  }
};

TEST_F(PlayFlowScreens, ThePlayersScreenGoesBackByItsButtonAndByEscapeKeepingThePlayer) {
  mSettings->CreateNewUser("Bo");
  mSettings->CreateNewUser("Al");
  mSettings->SetCurrentUser(1);
  for (bool escape : {false, true}) {
    Run("gResult = nil");
    Open("scripts/chooseplayer.lua");
    ASSERT_TRUE(IsTop("chooser"));
    ClickWindow("button0");  // another player marked, then left without playing
    if (escape) {
      TEvent event;  // Escape reaches a screen as its character
      FillEvent(event, kEventChar, 0, 0, kEscape);
      mManager->HandleEvent(event);
    } else {
      ClickWindow("back");
    }
    Tick(16);
    EXPECT_FALSE(IsTop("chooser")) << escape;
    EXPECT_EQ(Global("gResult"), "back") << escape;
    EXPECT_EQ(mSettings->GetCurrentUser(), 1) << escape;
  }
}

TEST_F(PlayFlowScreens, LongPlayerNamesStayOnOneLine) {
  // After the fixture's own player: a short name, one of two words, one long word.
  for (const char* name : {"Bo", "Maximilianus Ray", "Wwwwwwwwwwwwwwwwwwwwwwww"}) mSettings->CreateNewUser(name);
  ASSERT_EQ(mSettings->GetNumUsers(), 4);
  Open("scripts/chooseplayer.lua");
  for (int i = 0; i < 4; ++i) {
    auto* label = dynamic_cast<TText*>(Find(TString::Format("button%dlabel", i).CStr()));
    ASSERT_NE(label, nullptr) << i;
    TTextLayout* layout = label->GetLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->GetLineCount(), 1) << i;
    TRect bounds;
    layout->GetBounds(bounds, 1.0f);
    EXPECT_LE(bounds.right - bounds.left, label->Width()) << i;
  }
  // The short name keeps the label's own size; the longest is made smaller.
  auto size = [&](int i) {
    return dynamic_cast<TText*>(Find(TString::Format("button%dlabel", i).CStr()))->GetLayout()->GetFontSize();
  };
  EXPECT_EQ(size(1), 26);
  EXPECT_LT(size(3), 26);
}

TEST_F(PlayFlowScreens, ALockedLevelSaysSoWhenClicked) {
  mSettings->SetLevelStatus(1, "available");
  TString before = TGameState::Get()->GetState("level");
  Open("scripts/levelscreen.lua");
  Tick(600);  // the map takes clicks
  ClickWindow("level2");
  EXPECT_TRUE(IsTop("messageDialog"));
  EXPECT_NE(LabelOf("message").find("Level 2 is not open yet"), std::string::npos) << LabelOf("message");
  EXPECT_EQ(TGameState::Get()->GetState("level"), before);  // no level started
  ClickWindow("ok");
  EXPECT_FALSE(IsTop("messageDialog"));
  EXPECT_TRUE(IsTop("metamap"));
}

}  // namespace
