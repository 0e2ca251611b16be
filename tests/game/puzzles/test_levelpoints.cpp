// ctest-labels: unit puzzle levelpoints
// A level's points are stored when its puzzle is won, once, and a replay keeps the best of them; a
// scene cleared and then left from its puzzle (to the map, to the menu, a restart) adds nothing
// to the level's points or to the local table.
#include <string>

#include "game/core/settings.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

class PuzzlePoints : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    mManager->AddWindowType("TPlainPuzzle", [] { return static_cast<TWindow*>(new TPuzzle()); });
    for (const char* name : {"loadtomodal", "ingameload"})
      AddFile(std::string("scripts/") + name + ".lua", std::string("gLeft = '") + name + "'");
    // Level 2 was finished with 12,000 points: the player's row in the local table.
    mSettings->SetLevelPoints(2, 12000);
  }
  std::string Table() { return shelltest::LocalScores(*mSettings->GetHiscores()); }
  // Level 1's scene cleared in `seconds`, as the scene's end or the loader's resume records it.
  void ClearScene(int seconds) {
    std::shared_ptr<TScene> scene = shelltest::CacheEmptyScene(1);
    ASSERT_TRUE(scene->Deserialize(TString::Format("0;%d;0;0;", seconds * 1000)));
    scene->FinishEndTransition();
    scene->RecordResults();
    TScene::ClearCache();
  }
  void OpenLevel1Puzzle() {
    OpenPuzzle("TPlainPuzzle { name = 'puzzle', w = 1024, h = 640 }");
    PassIntro();
  }
  void WinPuzzle() {
    Run("SendPuzzleGameMessage('setvictory')");
    Tick(3400);
    ASSERT_EQ(EndPopups(), 1);
  }
};

TEST_F(PuzzlePoints, ASceneClearedAndLeftFromItsPuzzleScoresNothing) {
  for (const char* message : {"quitToCareerLevelScreen", "quit", "restart level"}) {
    SetLevel(1);
    ClearScene(100);
    EXPECT_EQ(State("lastSceneTime"), "100") << message;
    OpenLevel1Puzzle();
    Tick(2000);
    Run(std::string("SendPuzzleGameMessage('") + message + "')");
    Tick(64);
    EXPECT_EQ(mSettings->GetLevelPoints(1), 0) << message;
    EXPECT_EQ(Table(), "Ann 12000;") << message;
    EXPECT_EQ(State("LastGameHiScore"), "12000") << message;
    Run("DoPopModal('puzzleScreen')");
    Tick(32);
  }
}

TEST_F(PuzzlePoints, AWonPuzzleStoresTheLevelsPointsOnceAndAReplayKeepsTheBest) {
  // 250 s on level 1 (expert time 500 s): 5000 + 10000 + trunc(15000 x 0.5) = 22500.
  ClearScene(250);
  OpenLevel1Puzzle();
  EXPECT_EQ(mSettings->GetLevelPoints(1), 0);
  WinPuzzle();
  EXPECT_EQ(mSettings->GetLevelPoints(1), 22500);
  EXPECT_EQ(Table(), "Ann 34500;");
  // The end pop-up shows the score the finish published: the same points, nothing added.
  EXPECT_EQ(State("lastLevelScore"), "22500");
  EXPECT_EQ(Table(), "Ann 34500;");
  mSettings->NextLevel();
  ClosePuzzle();

  const struct {
    int seconds;
    int points;  // the level's points after the replay
  } replays[] = {
      {400, 22500},  // 5000 + 10000 + 3000 = 18000: the best stays
      {100, 27000},  // 5000 + 10000 + 12000
  };
  for (const auto& r : replays) {
    SetGameState("level", "1");
    mSettings->SetLevelStatus(1, "replay");
    ClearScene(r.seconds);
    OpenLevel1Puzzle();
    Run("gOpened_endpuzzle = 0");
    WinPuzzle();
    EXPECT_EQ(mSettings->GetLevelPoints(1), r.points) << r.seconds;
    EXPECT_EQ(Table(), "Ann " + std::to_string(12000 + r.points) + ";") << r.seconds;
    mSettings->NextLevel();
    ClosePuzzle();
  }
}

}  // namespace
