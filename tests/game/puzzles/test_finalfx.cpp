// ctest-labels: unit puzzle
// The completion effect: hidden until 'start', a 2000 ms fade with a flash at its middle, held
// while the game is paused, restarted by a second 'start', hidden by 'stop'.
#include "game/puzzles/finalfx.h"

#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

class FinalFx : public puzzletest::PuzzleTest {
 protected:
  // The script line gives the window no name, yet it is looked up as "Puzzle_FX". The result is
  // null when no such window exists or it has another type.
  TFinalFx_1* Open() {
    OpenScreen("FinalFx_1 { x = 0, y = 0, w = 1024, h = 768 }");
    return dynamic_cast<TFinalFx_1*>(Find("Puzzle_FX"));
  }
};

TEST_F(FinalFx, FadesInOverTwoSecondsWithAFlashAtItsMiddle) {
  TFinalFx_1* fx = Open();
  ASSERT_NE(fx, nullptr);
  EXPECT_FALSE(fx->HasFlag(kWindowShown));
  EXPECT_EQ(Eval("type(SendPuzzleFinalFxMessage)"), "function");
  Run("SendPuzzleFinalFxMessage('start')");
  EXPECT_TRUE(fx->HasFlag(kWindowShown));
  const struct {
    // Milliseconds since 'start'. The image's fade isn't linear: half way, at 1000 ms, its alpha
    // is already 0.7071, not 0.5.
    int at;
    float image, flash;
  } cases[] = {{0, 0.0f, 0.0f}, {1000, 0.7071f, 1.0f}, {2000, 1.0f, 0.0f}, {3000, 1.0f, 0.0f}};
  int now = 0;
  for (const auto& c : cases) {
    // Tick takes a step, not a time, so each case advances by the difference: 0, then 1000 three
    // times.
    Tick(c.at - now);
    now = c.at;
    EXPECT_NEAR(fx->GetImageAlpha(), c.image, 0.01f) << c.at;
    EXPECT_NEAR(fx->GetFlashAlpha(), c.flash, 0.01f) << c.at;
  }
  EXPECT_EQ(fx->GetElapsed(), TFinalFx_1::kFadeMs);
}

TEST_F(FinalFx, PauseHoldsTheFadeAndTheFirstTickAfterCatchesUpClamped) {
  TFinalFx_1* fx = Open();
  Run("SendPuzzleFinalFxMessage('start')");
  Tick(512);
  int32_t elapsed = fx->GetElapsed();
  SetGameState("pause", "1");
  Tick(800);
  EXPECT_EQ(fx->GetElapsed(), elapsed);
  SetGameState("pause", "0");
  Tick(16);
  // 800 ms paused + 16 = 816. From about 512 that gives some 1328, still below the 2000 ms limit,
  // so the whole step shows.
  EXPECT_EQ(fx->GetElapsed(), elapsed + 816);  // the time since the last counted tick
  SetGameState("pause", "1");
  // Long enough to pass the end of the fade, so the catch-up must stop at kFadeMs.
  Tick(4000);
  SetGameState("pause", "0");
  Tick(16);
  EXPECT_EQ(fx->GetElapsed(), TFinalFx_1::kFadeMs);
}

TEST_F(FinalFx, AStartAgainRestartsAndStopHides) {
  TFinalFx_1* fx = Open();
  Run("SendPuzzleFinalFxMessage('start')");
  Tick(1600);
  Run("SendPuzzleFinalFxMessage('start')");
  // Read before another tick: the message itself resets the time, 1600 ms into the first fade.
  EXPECT_EQ(fx->GetElapsed(), 0);
  Tick(496);
  // One 16 ms tick of tolerance.
  EXPECT_NEAR(fx->GetElapsed(), 496, 16);
  Run("SendPuzzleFinalFxMessage('stop')");
  EXPECT_FALSE(fx->HasFlag(kWindowShown));
  // An unknown word doesn't show the hidden effect.
  Run("SendPuzzleFinalFxMessage('bounce')");
  EXPECT_FALSE(fx->HasFlag(kWindowShown));
  Run("SendPuzzleFinalFxMessage('start')");
  EXPECT_TRUE(fx->HasFlag(kWindowShown));
  Run("DoPopModal('screen')");
  Tick(16);
  // The script function goes when the effect's screen is popped; fx is not used after that.
  EXPECT_EQ(Eval("type(SendPuzzleFinalFxMessage)"), "nil");
}

}  // namespace
