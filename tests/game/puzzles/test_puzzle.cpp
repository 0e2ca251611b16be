// ctest-labels: unit puzzle
// The puzzle window base: its life cycle from the intro to the end pop-up, pause, the game
// messages, the developer keys and the helpers the families use.
#include "game/puzzles/puzzle.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/audio/oggdatasource.h"
#include "core/particles/fxsprite.h"
#include "core/render/sprite.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

// A family as small as can be: it counts what the base calls and wins through its delayed task.
class TTestPuzzle : public TPuzzle {
 public:
  static TWindow* Create() { return new TTestPuzzle(); }
  bool UpdatePuzzle(int elapsed) override {
    ++updates;
    // Summing the time handed over, not just the calls, lets a test see whether time spent covered
    // or paused was later added to the puzzle's clock.
    counted += elapsed;
    return true;
  }
  void DoHint() override { ++hints; }
  void CancelDrag() override { ++cancels; }
  // Keeps each message in order of arrival, then hands it to the base. Without that second step
  // the messages would be recorded but "setvictory", "dopause" and the rest would have no effect.
  void SendPuzzleGameMessage(const TString& message) override {
    messages.push_back(message.CStr());
    TPuzzle::SendPuzzleGameMessage(message);
  }
  int updates = 0, counted = 0, hints = 0, cancels = 0;
  std::vector<std::string> messages;
};

class PuzzleBase : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    // The script text in Open() names the class as a string, so the type has to be registered
    // before a test opens the puzzle.
    mManager->AddWindowType("TTestPuzzle", &TTestPuzzle::Create);
  }
  TTestPuzzle* Open() {
    OpenPuzzle("TTestPuzzle { name = 'puzzle', w = 1024, h = 640 }");
    // The cast gives null if the window found isn't a TTestPuzzle.
    return dynamic_cast<TTestPuzzle*>(Puzzle());
  }
};

TEST_F(PuzzleBase, OpensWithItsInputLockedAndTheIntroOnTheFirstTick) {
  TTestPuzzle* puzzle = Open();
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(State("gamemode"), "careermode-puzzle");
  EXPECT_EQ(GetConfig("vsync"), TString("0"));
  EXPECT_TRUE(puzzle->IsUILocked());
  EXPECT_EQ(Intros(), 0);
  Tick(16);
  EXPECT_EQ(Intros(), 1);
  EXPECT_EQ(puzzle->counted, 16);  // the first tick's time runs from the puzzle's start
  Tick(160);  // covered by the intro: the puzzle's clock stands
  EXPECT_EQ(Intros(), 1);
  int updates = puzzle->updates;
  // The two steps are separate: popping the intro uncovers the puzzle, and only the second call
  // releases its input.
  Run("PopModal('puzzleIntro') SetPuzzleUIlock(false)");
  EXPECT_FALSE(puzzle->IsUILocked());
  EXPECT_EQ(Eval("gDefaultButtons"), "true");
  EXPECT_EQ(puzzle->messages.back(), "UIUnlocked");
  Tick(160);
  // 160 ms in ticks of 16 ms make exactly 10 updates, so the time spent under the intro isn't
  // caught up afterwards.
  EXPECT_EQ(puzzle->updates, updates + 10);
  EXPECT_EQ(Intros(), 1);
  Run("SetPuzzleUIlock(true)");
  EXPECT_EQ(Eval("gDefaultButtons"), "false");
  EXPECT_EQ(puzzle->messages.back(), "UILocked");
}

TEST_F(PuzzleBase, VictoryThreeWaysInOneTickFinishesOnceAfterTheCompletionDelay) {
  // The level sting, when the content build made one: every sting name plays that sound.
  const char* build = std::getenv("LF_BINARY_DIR");
  std::filesystem::path sting =
      std::filesystem::path(build ? build : "") / "assets" / "audio" / "music" / "lf_mus_sting_04_award.ogg";
  // The sound is optional: without the built file the test still checks the whole timing and
  // leaves out only the sting checks at the end.
  bool sounds = std::filesystem::exists(sting);
  if (sounds) {
    std::ifstream in(sting, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Eleven names cover the whole range of StingNumberFor, 1 to 11, so whichever sting is picked
    // finds a file.
    for (int n = 1; n <= 11; ++n) AddFile(TString::Format("audio/music/lf_mus_sting_%02d.ogg", n).CStr(), bytes);
    RegisterOggDataSourceBuilder();
  }
  TTestPuzzle* puzzle = Open();
  PassIntro();
  CheatMode(true);
  // The first of the three ways. Its 10 ms run out within the 16 ms tick below, so the task, the
  // script message and the W key all ask for victory before that tick is over.
  puzzle->StartDelayedTask("victory", 10, false);
  Run("SendPuzzleGameMessage('setvictory')");
  Key('W');
  Tick(16);
  EXPECT_TRUE(puzzle->IsVictory());
  EXPECT_FALSE(puzzle->IsFinished());
  Tick(3200 - 16);
  EXPECT_EQ(EndPopups(), 0);  // 3200 ms after victory: the completion effect still runs
  EXPECT_EQ(State("puzzle"), "");
  // Three more ticks take the total to 3248 ms, just past the completion delay. The "puzzle" state
  // turns from empty to "false" only now, together with the end pop-up.
  Tick(48);
  EXPECT_EQ(EndPopups(), 1);
  EXPECT_TRUE(puzzle->IsFinished());
  EXPECT_EQ(State("puzzle"), "false");
  if (sounds) {
    ASSERT_NE(puzzle->GetLevelSting(), nullptr);
    EXPECT_FALSE(puzzle->GetLevelSting()->GetData()->mPlaying.empty());
  }
  Run("PopModal('endPuzzle')");
  // Another second after the pop-up is closed would bring up a second one if any of the three
  // requests were still pending.
  Tick(1000);
  EXPECT_EQ(EndPopups(), 1);
}

TEST_F(PuzzleBase, TheVictoryTaskAloneWinsWhenItsTimeComes) {
  TTestPuzzle* puzzle = Open();
  PassIntro();
  // A task of another name, due first. At 48 ms its 10 ms are long over and the victory task's 100
  // ms are not, so a win there would mean that any task wins. At 48 + 64 = 112 ms the victory task
  // is due.
  puzzle->StartDelayedTask("other", 10, false);
  puzzle->StartDelayedTask("victory", 100, false);
  Tick(48);
  EXPECT_FALSE(puzzle->IsVictory());
  Tick(64);
  EXPECT_TRUE(puzzle->IsVictory());
  EXPECT_FALSE(puzzle->IsFinished());
}

TEST_F(PuzzleBase, TheExpertGoalNeedsASceneTimeBelowTheExpertTime) {
  // Level 1's expert time is 500 s.
  const struct {
    const char* sceneTime;
    const char* endState;
    bool expert;
  } cases[] = {{"499", "1", true}, {"500", "0", false}, {"501", "0", false}};
  for (const auto& c : cases) {
    // The settings outlive each puzzle, so the goal reached in the 499 case has to be cleared
    // before the next case is judged.
    mSettings->SetExpertGoal(1, false);
    SetGameState("lastSceneTime", c.sceneTime);
    TTestPuzzle* puzzle = Open();
    // Called directly, this skips the intro and the completion delay; only the scoring is of
    // interest. The limit is strict: 499 earns the goal, 500 no longer does.
    puzzle->FinishPuzzle();
    EXPECT_EQ(State("EndState"), c.endState) << c.sceneTime;
    EXPECT_EQ(mSettings->HasExpertLevelAchieved(1), c.expert) << c.sceneTime;
    EXPECT_GT(mSettings->GetLevelPoints(1), 0);
    ClosePuzzle();
  }
}

TEST_F(PuzzleBase, PauseStateHoldsTheTicksAndTheCompletionTime) {
  TTestPuzzle* puzzle = Open();
  PassIntro();
  Tick(160);
  puzzle->SetVictory(true);
  Tick(160);
  int updates = puzzle->updates;
  uint32_t elapsed = puzzle->GetFinalFxElapsed();
  SetGameState("pause", "1");
  // Longer than the whole completion effect of about 3200 ms, so an effect clock that ran on
  // during the pause would bring up the end pop-up.
  Tick(5000);
  EXPECT_EQ(puzzle->updates, updates);
  EXPECT_EQ(puzzle->GetFinalFxElapsed(), elapsed);
  EXPECT_EQ(EndPopups(), 0);
  SetGameState("pause", "0");
  Tick(16);
  EXPECT_EQ(puzzle->updates, updates + 1);
  // 5000 is 312 * 16 + 8, so the paused time added in one lump would leave a remainder of 8 here.
  EXPECT_EQ(puzzle->counted % 16, 0);
}

TEST_F(PuzzleBase, EscapeCancelsTheDragAndOpensThePauseOnTheNextTick) {
  TTestPuzzle* puzzle = Open();
  PassIntro();
  Tick(32);
  Key(27);
  // The drag is cancelled at once, inside the key press, while the pause screen waits for the
  // tick.
  EXPECT_EQ(puzzle->cancels, 1);
  EXPECT_EQ(Pauses(), 0);
  Key(27);  // twice before the tick: one pause screen
  Tick(16);
  EXPECT_EQ(Pauses(), 1);
  Tick(160);
  EXPECT_EQ(Pauses(), 1);
  Run("PopModal('pause')");
  // Asked from inside a running script, the pause screen opens on the next tick.
  Run("SendPuzzleGameMessage('dopause')");
  EXPECT_EQ(Pauses(), 1);
  Tick(16);
  EXPECT_EQ(Pauses(), 2);
}

TEST_F(PuzzleBase, CheatKeysWorkOnlyWithTheDeveloperCode) {
  TTestPuzzle* puzzle = Open();
  PassIntro();
  CheatMode(false);
  // The handler is called directly to read its answer: false means the key wasn't taken.
  for (uint8_t key : {'W', 'D', 'H'}) EXPECT_FALSE(puzzle->OnKeyDown(key, 0)) << key;
  EXPECT_FALSE(puzzle->IsVictory());
  EXPECT_FALSE(puzzle->IsDebugOverlay());
  EXPECT_EQ(puzzle->hints, 0);
  EXPECT_TRUE(puzzle->OnKeyDown(27, 0));  // Escape always

  CheatMode(true);
  EXPECT_TRUE(puzzle->OnKeyDown('D', 0));
  EXPECT_TRUE(puzzle->IsDebugOverlay());
  EXPECT_TRUE(puzzle->OnKeyDown('D', 0));
  EXPECT_FALSE(puzzle->IsDebugOverlay());
  EXPECT_TRUE(puzzle->OnKeyDown('H', 0));
  EXPECT_EQ(puzzle->hints, 1);
  EXPECT_FALSE(puzzle->OnKeyDown('X', 0));
  EXPECT_TRUE(puzzle->OnKeyDown('W', 0));
  EXPECT_TRUE(puzzle->IsVictory());
}

TEST_F(PuzzleBase, GameMessagesLeadWhereTheyName) {
  for (const char* name : {"loadtomodal", "comicsviewer", "ingameload"})
    AddFile(std::string("scripts/") + name + ".lua", std::string("gLeft = '") + name + "'");
  const struct {
    const char* message;
    const char* left;        // the screen script swapped in
    const char* endState;
    // Where "loadtomodal" is the script swapped in, this names the screen it is to lead to; the
    // other rows leave it empty.
    const char* target;      // "loadToModalTarget"
  } cases[] = {
      {"quitToCareerLevelScreen", "loadtomodal", "2", "levelscreen.lua"},
      {"finishlevel", "comicsviewer", "", ""},   // level 1's comics still to see
      {"showsfinalcomics", "loadtomodal", "", "comicsviewer.lua"},
      {"restart level", "ingameload", "", ""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, so that a value left by the previous message can't satisfy the
    // checks.
    SetGameState("EndState", "");
    SetGameState("loadToModalTarget", "");
    Run("gLeft = nil");
    Open();
    Run(std::string("SendPuzzleGameMessage('") + c.message + "')");
    EXPECT_EQ(Global("gLeft"), c.left) << c.message;
    EXPECT_EQ(State("EndState"), c.endState) << c.message;
    EXPECT_EQ(State("loadToModalTarget"), c.target) << c.message;
    ClosePuzzle();
  }
  // Without comics to see, "finishlevel" goes to the map through the relay.
  mSettings->SetShowComics(1, false);
  Run("gLeft = nil");
  Open();
  Run("SendPuzzleGameMessage('finishlevel')");
  EXPECT_EQ(Global("gLeft"), "loadtomodal");
  EXPECT_EQ(State("loadToModalTarget"), "levelscreen.lua");
  ClosePuzzle();

  // "quit" pops every screen (back to the main menu's loop) and says so in "EndState".
  Open();
  Run("SendPuzzleGameMessage('quit')");
  EXPECT_EQ(State("EndState"), "3");
  EXPECT_EQ(mManager->GetTopModal(), mScreen);

  // "quit" has popped the earlier puzzle, so a new one is opened for the last message.
  TTestPuzzle* puzzle = Open();
  Run("SendPuzzleGameMessage('setvictory')");
  EXPECT_TRUE(puzzle->IsVictory());
}

TEST_F(PuzzleBase, ScriptFunctionsLiveExactlyAsLongAsThePuzzle) {
  Open();
  for (const char* name : {"SendPuzzleGameMessage", "DoHint", "DoFx", "DoFirstUsefulClick", "SetPuzzleUIlock"})
    EXPECT_EQ(Eval(std::string("type(") + name + ")"), "function") << name;
  ClosePuzzle();
  for (const char* name : {"SendPuzzleGameMessage", "DoHint", "DoFx", "DoFirstUsefulClick", "SetPuzzleUIlock"})
    EXPECT_EQ(Eval(std::string("type(") + name + ")"), "nil") << name;
  EXPECT_EQ(State("gamemode"), "");
}

TEST_F(PuzzleBase, LeavingMidEffectEndsTheEffectTaskWithThePuzzle) {
  // Has to be there before the puzzle opens, as the particle is expected right after the intro.
  AddFile("sceneui/hintparticle.lua", shelltest::SourceText("assets/sceneui/hintparticle.lua"));
  TTestPuzzle* puzzle = Open();
  PassIntro();
  ASSERT_NE(puzzle->GetHintParticle(), nullptr);
  Run("DoFx('hint_stars')");
  puzzle->SetVictory(true);
  Tick(500);
  // A weak pointer watches the particle without owning it; a shared one would keep it alive and
  // the check below would fail.
  std::weak_ptr<TFxSprite> particle = puzzle->GetHintParticle();
  Run("DoPopModal('puzzleScreen')");
  Tick(64);  // the deferred deletion, then the task list's next passes
  EXPECT_TRUE(particle.expired());
  Tick(500);  // the orphaned effect task ends; nothing runs on the gone puzzle's clock
}

TEST(PuzzleHelpers, RandomRangeStingsAndThePlayArea) {
  // The upper bound is left out, so 5 to 6 can only give 5. An empty or reversed range gives its
  // first argument.
  EXPECT_EQ(TPuzzle::RandomRange(7, 7), 7u);
  EXPECT_EQ(TPuzzle::RandomRange(9, 3), 9u);
  EXPECT_EQ(TPuzzle::RandomRange(5, 6), 5u);
  for (int level = 1; level <= 8; ++level)
    for (uint32_t r : {0u, 1u, 2u, 3u, 1000u}) {
      // The expected values fit 9 + r % 3 for levels 1 to 8 and 1 + r % 11 from level 9 on: level
      // 8 with 3 gives 9, level 9 with 10 gives 11, level 40 with 11 wraps to 1.
      int n = TPuzzle::StingNumberFor(level, r);
      EXPECT_GE(n, 9);
      EXPECT_LE(n, 11);
    }
  EXPECT_EQ(TPuzzle::StingNumberFor(9, 0), 1);
  EXPECT_EQ(TPuzzle::StingNumberFor(9, 10), 11);
  EXPECT_EQ(TPuzzle::StingNumberFor(40, 11), 1);
  EXPECT_EQ(TPuzzle::StingNumberFor(8, 3), 9);
  // The area is 1024 x 640 with its right and bottom edges left out: 1023, 639 is the last point
  // inside.
  EXPECT_TRUE(TPuzzle::IsInPlayArea({0, 0}));
  EXPECT_TRUE(TPuzzle::IsInPlayArea({1023, 639}));
  EXPECT_FALSE(TPuzzle::IsInPlayArea({1024, 10}));
  EXPECT_FALSE(TPuzzle::IsInPlayArea({10, 640}));
  EXPECT_FALSE(TPuzzle::IsInPlayArea({-1, 10}));
}

}  // namespace
