// ctest-labels: unit mapscreens
#include "game/screens/beginlevelpop.h"

#include "tests/game/screens/screens_fixture.h"

namespace {

using shelltest::ScreenTest;

// Builds the briefing pop-up from a style table on the fixture's modal and checks its slide, its
// dimming and the script function that outlives it. Make adds the window and its children before
// Init and PostCreate, so the panel is in place when the style is applied. Time moves only through
// Tick, which advances the fake clock in 10 ms steps and runs the tasks.
class Briefing : public ScreenTest {};

TEST_F(Briefing, ThePanelSlidesDownAfterItsDelay) {
  TBeginLevelPop* pop = Make<TBeginLevelPop>(
      "{ cellInitPosX = 200, cellInitPosY = -400, cellFinalPosY = 150, animTime = 500, animDelayTime = 100 }",
      [](ScreenTest* t, TBeginLevelPop* w) { t->Child(t->Child(w, "frame"), "backgroundimage", 200, -400); });
  TWindow* panel = pop->FindChild("backgroundimage", -1);
  // 90 ms is still inside the 100 ms delay. The next 300 bring the clock to 390, which is 290 ms
  // into the 500 ms slide, and the last 400 to 790, past its end at 600.
  Tick(90);
  EXPECT_EQ(panel->GetRect().top, -400);
  Tick(300);
  EXPECT_GT(panel->GetRect().top, -400);
  EXPECT_EQ(panel->GetRect().left, 200);
  Tick(400);
  EXPECT_EQ(panel->GetRect().left, 200);
  EXPECT_EQ(panel->GetRect().top, 150);
}

TEST_F(Briefing, WithoutASlideTimeThePanelStaysWhereTheScreenPutIt) {
  TBeginLevelPop* pop = Make<TBeginLevelPop>(
      "{ cellInitPosX = 200, cellInitPosY = -400, cellFinalPosY = 150, animDelayTime = 100 }",
      [](ScreenTest* t, TBeginLevelPop* w) { t->Child(t->Child(w, "frame"), "backgroundimage", 300, 120); });
  TWindow* panel = pop->FindChild("backgroundimage", -1);
  Tick(500);
  // The panel was placed at neither the style's start (200, -400) nor its final y of 150, so a
  // jump to either would show here.
  EXPECT_EQ(panel->GetRect().left, 300);
  EXPECT_EQ(panel->GetRect().top, 120);
}

TEST_F(Briefing, TheWholeScreenIsDimmedUnderThePanel) {
  shelltest::RecordingDisplay display;
  TBeginLevelPop* pop = Make<TBeginLevelPop>("{}");
  // Drops whatever was recorded while the window was made, so the count below covers this one
  // draw.
  display.Device().ClearCalls();
  ASSERT_TRUE(TRenderer::Instance()->BeginDraw(false));
  pop->Draw();
  TRenderer::Instance()->EndDraw(false);
  ASSERT_EQ(display.Device().Draws().size(), 1u);
  const TRecordedDraw& dim = display.Device().Draws()[0];
  EXPECT_EQ(dim.type, TPrimitive::TriangleStrip);
  ASSERT_EQ(dim.vertices.size(), 4u);
  const float corners[4][2] = {{0, 0}, {1024, 0}, {0, 768}, {1024, 768}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(dim.vertices[i].x, corners[i][0]);
    EXPECT_FLOAT_EQ(dim.vertices[i].y, corners[i][1]);
    EXPECT_EQ(dim.vertices[i].diffuse, 0x8C000000u);  // black, alpha 0.55 x 255 = 140
  }
}

TEST_F(Briefing, NoMoreClearsTheLevelsFlagEvenAfterThePopUpHasClosed) {
  TGameState::Get()->SetState("level", 12);
  TBeginLevelPop* pop = Make<TBeginLevelPop>("{}");
  mModal->RemoveChild(pop);
  delete pop;
  EXPECT_TRUE(mSettings->IsShowSceneBriefing());
  mScript->DoLuaString("ShowSceneBriefingNoMore()");
  EXPECT_FALSE(mSettings->IsShowSceneBriefing());
  // The flag belongs to the level in the game state: level 12 stays cleared while 13 still shows
  // its briefing.
  TGameState::Get()->SetState("level", 13);
  EXPECT_TRUE(mSettings->IsShowSceneBriefing());
}

}  // namespace
