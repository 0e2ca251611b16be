// ctest-labels: pixel scene untrusted levelpoints
// A level's points wait for its puzzle: a scene left by any way out (to the map, to the menu, a
// restart, the program killed and started again) adds nothing to the level's points or to the
// local table. A saved play that can't be one of the scene's starts the level afresh.
#include <string>

#include "core/platform/log.h"
#include "tests/game/scenes/viewer_fixture.h"

namespace {

using scenetest::ViewerTest;

class LevelPoints : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    AddFile("scripts/ingameload.lua", "MakeDialog { InGameLoadWindow { name = 'loader', w = 1024, h = 768 } }");
    AddFile("scripts/loadtomodal.lua", "MakeDialog { LoadToModal { name = 'relay', x = 0, y = 0, w = 1024, h = 768 } }");
    AddFile("scripts/levelscreen.lua", "gOpened = 'map'");
    for (int id = 1; id <= kTutorialCount; ++id) mSettings->SetTutorialDone(id, true);
    // Level 2 was finished with 12,000 points: the player's row in the local table.
    mSettings->SetLevelPoints(2, 12000);
    // The bus still holds another level's scene time, 0 s, which would earn the whole time bonus.
    SetGameState("lastSceneTime", "0");
  }
  std::string Table() { return shelltest::LocalScores(*mSettings->GetHiscores()); }
  // Level 3 started from the map: two elements, one found after 20 s, the play saved.
  TSceneViewer* PlayLevel3() {
    mSettings->SetLevelStatus(3, "playing");
    TSceneViewer* viewer = Open(3, 2);
    Tick(20000);
    TVec2 p = ElementScreenPosition(*mScene->GetSearchList()[0]);
    EXPECT_TRUE(viewer->OnMouseDown(TPoint{static_cast<int>(p.x), static_cast<int>(p.y)}));
    return viewer;
  }
  // The program started again on level 3: the scene read anew, the saved play restored by the loader.
  void Resume() {
    // Killed: nothing of the play runs on; the screens go without a scene to record.
    mScene.reset();
    TScene::ClearCache();
    mSettings->QuitToMainMenu();
    Tick(16, 16);
    LoadRow(3, 2);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/ingameload.lua')");
    Tick(100, 1);
  }
  void ExpectUnscored(const char* how) {
    EXPECT_EQ(mSettings->GetLevelPoints(3), 0) << how;
    EXPECT_EQ(Table(), "Ann 12000;") << how;
    EXPECT_EQ(State("LastGameHiScore"), "12000") << how;
  }
};

TEST_F(LevelPoints, LeavingTheSceneByAnyWayOutScoresNothing) {
  ASSERT_EQ(Table(), "Ann 12000;");
  for (const char* message : {"quitToCareerLevelScreen", "quit", "restart level"}) {
    TSceneViewer* viewer = PlayLevel3();
    viewer->SendGameMessage(message);
    ExpectUnscored(message);
    // The viewer and its screen go as the player leaves: still nothing.
    Tick(100, 16);
    mSettings->QuitToMainMenu();
    Tick(16, 16);
    EXPECT_EQ(TSceneViewer::Current(), nullptr) << message;
    ExpectUnscored(message);
    mScene.reset();
    TScene::ClearCache();
  }
}

TEST_F(LevelPoints, AKilledProgramStartedAgainScoresNothingMidSceneOrAtItsEnd) {
  // Killed after a find: the resumed scene goes on with its time, and leaving it scores nothing.
  PlayLevel3();
  mSettings->SaveCurrentLevel();
  Resume();
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  EXPECT_EQ(mScene->GetFoundList().size(), 1u);
  EXPECT_GE(mScene->GetSceneTime(), 20000u);
  TSceneViewer::Current()->SendGameMessage("quitToCareerLevelScreen");
  Tick(100, 16);
  ExpectUnscored("left after the resume");

  // Killed in the puzzle (every element found): the loader opens the puzzle with the saved time;
  // the points still wait for the puzzle to be won.
  mSettings->SetLevelStatus(3, "playing");
  ASSERT_TRUE(LoadRow(3, 2)->Deserialize("1;65000;0;2;in_0;in_1;"));
  mSettings->SaveCurrentLevel();
  Run("gOpened = nil");
  Resume();
  EXPECT_EQ(Global("gOpened"), "puzzle 3");
  EXPECT_EQ(State("lastSceneTime"), "65");
  ExpectUnscored("killed in the puzzle");
}

TEST_F(LevelPoints, ASavedPlayThatIsNotOneOfTheScenesStartsTheLevelAfresh) {
  // Level 3 holds in_0 and in_1 and no special items; level 5's scene holds in_7.
  const struct {
    const char* saved;
    const char* log;
  } cases[] = {
      {"level=3;0;9000;1;in_0;0;1;in_9;", "names an element the scene doesn't hold"},
      {"level=3;0;9000;1;in_7;0;0;", "names an element the scene doesn't hold"},
      {"0;9000;0;1;in_7;", "names an element the scene doesn't hold"},  // untagged, level 5's
      {"level=3;0;9000;0;0;", "names no element"},                   // would end the scene at once
      {"level=3;0;-10;1;in_0;0;1;in_1;", "has no scene time"},
      {"level=3;0;4294967296;1;in_0;0;1;in_1;", "has no scene time"},
      {"level=3;10001;9000;1;in_0;0;0;", "has no hint count within 0 to 10000"},
      {"level=3;-1;9000;1;in_0;0;0;", "has no hint count"},
      {"level=3;0;9000;2;in_0;0;", "is cut short in its list of elements to find"},
      {"level=3;0;9000;1;in_0;0;2;in_1;", "is cut short in its list of elements found"},
      {"level=3;0;9000;1;in_0;2;0;", "has no search mode"},
      {"level=3;0;9000;", "has no count of elements to find"},
  };
  for (const auto& c : cases) {
    TLogCapture log;
    LoadRow(3, 2);
    EXPECT_FALSE(mScene->RestorePlay(c.saved)) << c.saved;
    EXPECT_TRUE(log.Contains(std::string("Scene 3: the saved play ") + c.log)) << c.saved;
    EXPECT_TRUE(log.Contains("the level starts afresh")) << c.saved;
    // Afresh: both elements to find, none found, no time, no hints.
    EXPECT_EQ(mScene->GetElementsLeft(), 2) << c.saved;
    EXPECT_EQ(mScene->GetFoundList().size(), 0u) << c.saved;
    EXPECT_EQ(mScene->GetSceneTime(), 0u) << c.saved;
    EXPECT_EQ(mScene->GetHintsUsed(), 0) << c.saved;
  }
  // The edges still taken: the time at its cap, an untagged play of this level.
  for (const char* saved : {"level=3;10000;86400000;1;in_1;0;1;in_0;", "2;9000;1;in_1;1;1;in_0;"}) {
    LoadRow(3, 2);
    EXPECT_TRUE(mScene->RestorePlay(saved)) << saved;
    EXPECT_EQ(mScene->GetFoundList().size(), 1u) << saved;
  }
}

TEST_F(LevelPoints, TheLoaderStartsTheLevelAfreshOverASavedPlayOfUnknownElements) {
  // Saved before the scene was made anew: its ids are gone. Before, the list came back empty and
  // the level was won without a find.
  mSettings->SetLevelStatus(3, "playing");
  SetGameState("level", "3");
  mScene = Load(3, "<scene><container>" + Element("old_1", 3, 100, 200) + Element("old_2", 3, 140, 200) +
                       "</container></scene>");
  mScene->SetupElements(false);
  // 12 s of play before the save: a restore would bring them back.
  mSettings->SetTutorialOn(false);
  Steps(*mScene, 1200);
  mSettings->SaveCurrentLevel();
  ASSERT_EQ(mSettings->GetCurrentLevelSerialization().Substr(0, 16), "level=3;0;12000;");
  TLogCapture log;
  Resume();
  EXPECT_EQ(Global("gOpened"), "");
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  EXPECT_EQ(mScene->GetElementsLeft(), 2);
  EXPECT_LT(mScene->GetSceneTime(), 1000u);  // the loader's few ticks, not the saved 12 s
  EXPECT_TRUE(log.Contains("Scene 3: the saved play names an element the scene doesn't hold; the level starts afresh"));
  ExpectUnscored("unknown ids");
}

TEST_F(LevelPoints, TheSceneTimeStopsAtItsCapAndAnOlderSaveOverItIsKeptAtTheCap) {
  // A time restored off the 10 ms steps runs up to the cap and no further; the play saved then is
  // still taken.
  LoadRow(3, 2);
  ASSERT_TRUE(mScene->RestorePlay("level=3;0;86399995;2;in_0;0;in_1;0;0;"));
  mSettings->SetTutorialOn(false);
  Steps(*mScene, 1);
  EXPECT_EQ(mScene->GetSceneTime(), TScene::kMaxSceneTime);
  Steps(*mScene, 3);
  EXPECT_EQ(mScene->GetSceneTime(), TScene::kMaxSceneTime);
  const std::string saved = mScene->SavedPlay().CStr();
  EXPECT_EQ(saved, "level=3;0;86400000;2;in_0;0;in_1;0;0;");
  LoadRow(3, 2);
  EXPECT_TRUE(mScene->RestorePlay(saved.c_str()));
  EXPECT_EQ(mScene->SavedPlay().CStr(), saved);
  // Saved by a version that let the time pass the cap: the time is kept at the cap, the rest of the
  // play as it was, tagged or not.
  const struct {
    const char* saved;
    const char* restored;
  } cases[] = {
      {"level=3;7;86400005;1;in_1;0;1;in_0;", "level=3;7;86400000;1;in_1;0;1;in_0;"},
      {"level=3;0;86400010;1;in_0;0;0;", "level=3;0;86400000;1;in_0;0;0;"},
      {"3;4294967295;1;in_0;1;1;in_1;", "level=3;3;86400000;1;in_0;1;1;in_1;"},
  };
  for (const auto& c : cases) {
    LoadRow(3, 2);
    TLogCapture log;
    EXPECT_TRUE(mScene->RestorePlay(c.saved)) << c.saved;
    EXPECT_STREQ(mScene->SavedPlay().CStr(), c.restored) << c.saved;
    EXPECT_FALSE(log.Contains("starts afresh")) << c.saved;
  }
}

}  // namespace
