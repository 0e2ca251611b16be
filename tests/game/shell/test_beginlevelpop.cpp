// ctest-labels: unit mapscreens
#include "game/shell/beginlevelpop.h"

#include "tests/game/shell/screens_fixture.h"

namespace {

using shelltest::ScreenTest;

class Briefing : public ScreenTest {};

TEST_F(Briefing, ThePanelSlidesDownAfterItsDelay) {
  TBeginLevelPop* pop = Make<TBeginLevelPop>(
      "{ cellInitPosX = 200, cellInitPosY = -400, cellFinalPosY = 150, animTime = 500, animDelayTime = 100 }",
      [](ScreenTest* t, TBeginLevelPop* w) { t->Child(t->Child(w, "frame"), "backgroundimage", 200, -400); });
  TWindow* panel = pop->FindChild("backgroundimage", -1);
  // 90 is still inside the delay of 100, so the panel sits at its start. The next 300 bring the
  // total to 390, partway through the slide, and the last 400 to 790, past the end at 100 + 500 =
  // 600.
  Tick(90);
  EXPECT_EQ(panel->GetRect().top, -400);
  Tick(300);
  EXPECT_GT(panel->GetRect().top, -400);
  EXPECT_EQ(panel->GetRect().left, 200);
  Tick(400);
  EXPECT_EQ(panel->GetRect().left, 200);
  EXPECT_EQ(panel->GetRect().top, 150);
}

TEST_F(Briefing, NoMoreClearsTheLevelsFlagEvenAfterThePopUpHasClosed) {
  TGameState::Get()->SetState("level", 12);
  TBeginLevelPop* pop = Make<TBeginLevelPop>("{}");
  // The pop-up leaves the modal before it is deleted, so the script function called below has to
  // work without it.
  mModal->RemoveChild(pop);
  delete pop;
  EXPECT_TRUE(mSettings->IsShowSceneBriefing());
  mScript->DoLuaString("ShowSceneBriefingNoMore()");
  EXPECT_FALSE(mSettings->IsShowSceneBriefing());
  // The flag is kept per level: clearing it for 12 leaves 13 still showing its briefing.
  TGameState::Get()->SetState("level", 13);
  EXPECT_TRUE(mSettings->IsShowSceneBriefing());
}

}  // namespace
