// ctest-labels: unit puzzle
// The hint button's recharge after each use, its glow, switching it off and on; the pause
// button's mouse-up that also reaches its parents.
#include "game/puzzles/puzzlebuttons.h"

#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

class HintButton : public puzzletest::PuzzleTest {
 protected:
  TPuzzleHintButton* Open() {
    mManager->AddWindowType("TPlainPuzzle", [] { return static_cast<TWindow*>(new TPuzzle()); });
    OpenPuzzle("TPlainPuzzle { name = 'puzzle', w = 1024, h = 640 }");
    PassIntro();
    return dynamic_cast<TPuzzleHintButton*>(Find("hintbutton"));
  }
  // A click in the middle of the hint button (at 67, 652, 80 x 80).
  void ClickHint() { Click(107, 692); }
  bool LabelShown() { return Find("label")->HasFlag(kWindowShown); }
};

TEST_F(HintButton, RechargesFifteenThirtyFortyFiveSixtySeventyFiveSecondsThenStaysAtSeventyFive) {
  TPuzzleHintButton* button = Open();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->IsEnabledForHints());
  for (int seconds : {15, 30, 45, 60, 75, 75, 75}) {
    ClickHint();
    ASSERT_TRUE(button->IsCharging()) << seconds;
    EXPECT_EQ(button->GetRechargeTime(), seconds * 1000);
    EXPECT_FALSE(LabelShown());
    Tick(seconds * 500, 250);
    EXPECT_NEAR(button->GetProgress(), 0.5f, 0.02f) << seconds;
    ClickHint();  // ignored while charging
    Tick(seconds * 500 - 250, 250);
    EXPECT_TRUE(button->IsCharging()) << seconds;
    Tick(300, 10);
    EXPECT_FALSE(button->IsCharging()) << seconds;
    EXPECT_TRUE(button->IsGlowing());
    Tick(TPuzzleHintButton::kGlowMs + 30, 10);
    EXPECT_FALSE(button->IsGlowing());
    EXPECT_TRUE(LabelShown());
  }
  EXPECT_EQ(button->GetUses(), 7);
}

TEST_F(HintButton, TheBarFillsFromTheLeftWhileItRecharges) {
  // A 40 x 10 bar picture.
  std::string png = shelltest::SourceText("tests/game/puzzles/data/hint_over.png");
  ASSERT_FALSE(png.empty());
  AddFile("sceneui/si_hint_over.png", png);
  TPuzzleHintButton* button = Open();
  EXPECT_EQ(button->GetFilledWidth(), 0);
  ClickHint();
  EXPECT_EQ(button->GetFilledWidth(), 0);
  Tick(7500, 250);
  EXPECT_NEAR(button->GetFilledWidth(), 20, 1);
  Tick(7000, 250);
  EXPECT_NEAR(button->GetFilledWidth(), 38, 1);
  Tick(750, 250);  // recharged: the bar goes, the glow comes
  EXPECT_EQ(button->GetFilledWidth(), 0);
  EXPECT_TRUE(button->IsGlowing());
}

TEST_F(HintButton, AClickReleasedOutsideRunsNothingAndStartsNoRecharge) {
  TPuzzleHintButton* button = Open();
  Mouse(kEventMouseMove, 107, 692);
  Mouse(kEventLeftDown, 107, 692);
  Mouse(kEventMouseMove, 500, 300);
  Mouse(kEventLeftUp, 500, 300);
  EXPECT_FALSE(button->IsCharging());
  EXPECT_EQ(button->GetUses(), 0);
}

TEST_F(HintButton, SwitchedOffItIgnoresItsTimersAndSwitchedOnAgainItGlows) {
  TPuzzleHintButton* button = Open();
  ClickHint();
  ASSERT_TRUE(button->IsCharging());
  Run("DisableHintButton()");
  EXPECT_FALSE(button->IsEnabledForHints());
  EXPECT_FALSE(button->IsCharging());
  EXPECT_TRUE(LabelShown());
  ClickHint();  // no input while off
  EXPECT_EQ(button->GetUses(), 1);
  Run("EnableHintButton()");
  Tick(15100, 100);  // the recharge timer ran on and its end still arrives
  EXPECT_TRUE(button->IsGlowing());

  ClickHint();
  ASSERT_TRUE(button->IsCharging());
  Run("DisableHintButton()");
  Tick(31000, 250);  // "finish_loading" reaches a button that is off: lost
  EXPECT_FALSE(button->IsGlowing());
  EXPECT_FALSE(button->IsCharging());
  EXPECT_FALSE(button->IsEnabledForHints());
}

TEST_F(HintButton, ThePauseOfTheGameDoesNotHoldTheRecharge) {
  TPuzzleHintButton* button = Open();
  ClickHint();
  SetGameState("pause", "1");
  Tick(15100, 100);
  EXPECT_FALSE(button->IsCharging());
  EXPECT_TRUE(button->IsGlowing());
}

TEST_F(HintButton, ThePauseButtonsMouseUpRunsItsCommandAndGoesOnToTheParents) {
  Open();
  auto* pause = dynamic_cast<TPuzzlePauseButton*>(Find("pausebutton"));
  ASSERT_NE(pause, nullptr);
  Mouse(kEventMouseMove, 917, 692);
  Mouse(kEventLeftDown, 917, 692);
  EXPECT_FALSE(pause->OnMouseUp({40, 40}));
  Tick(16);  // asked from inside the button's script, the pause screen opens on the tick
  EXPECT_EQ(Pauses(), 1);
}

TEST_F(HintButton, TheButtonsAnswerTheirKindTests) {
  Open();
  TWindow* hint = Find("hintbutton");
  TWindow* pause = Find("pausebutton");
  EXPECT_TRUE(hint->IsKindOf(TPuzzleHintButton::ClassId()));
  EXPECT_TRUE(hint->IsKindOf(TButton::ClassId()));
  EXPECT_TRUE(hint->IsKindOf(TWindow::ClassId()));
  EXPECT_FALSE(hint->IsKindOf(TPuzzlePauseButton::ClassId()));
  EXPECT_TRUE(pause->IsKindOf(TPuzzlePauseButton::ClassId()));
  EXPECT_TRUE(pause->IsKindOf(TButton::ClassId()));
  EXPECT_EQ(hint->GetClassName(), TString("TPuzzleHintButton"));
  EXPECT_EQ(pause->GetClassName(), TString("TPuzzlePauseButton"));
}

}  // namespace
