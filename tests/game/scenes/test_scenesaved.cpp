// ctest-labels: pixel untrusted scene
// What a scene takes from outside stays in its bounds: a saved play is tied to its level (another
// level's is refused, a reset level's goes), a scene file with one id twice is refused, a stall runs
// a bounded number of scene steps, and the results of a play are recorded when it ends, never when
// a cached scene merely goes.
#include <string>

#include "core/platform/log.h"
#include "tests/game/scenes/viewer_fixture.h"

namespace {

using scenetest::ViewerTest;

class SceneSaved : public ViewerTest {
 protected:
  TString Stored() { return mSettings->GetCurrentLevelSerialization(); }
  // Finds the first element of the search list, the scene's way.
  void FindFirst() {
    TVec2 p = ElementScreenPosition(*mScene->GetSearchList()[0]);
    ASSERT_EQ(mScene->Press(static_cast<int>(p.x), static_cast<int>(p.y)).on, TPressOn::kFind);
  }
};

TEST_F(SceneSaved, ASavedPlayNamesItsLevelAndOnlyThatLevelTakesIt) {
  LoadRow(3, 3)->SetupElements(false);
  FindFirst();
  TString fields = mScene->Serialize();
  TString saved = mScene->SavedPlay();
  EXPECT_EQ(saved, TString("level=3;") + fields);
  const struct {
    std::string text;
    bool restored;
    const char* log;  // a line holding this, or none
  } cases[] = {
      {saved.CStr(), true, nullptr},
      {fields.CStr(), true, nullptr},  // kept from before the level was stored with it
      {"level=5;" + std::string(fields.CStr()), false, "the saved play is of level 5"},
      {"level=x;" + std::string(fields.CStr()), false, "names no level"},
      {"level=3", false, "names no level"},
      {"level=0;" + std::string(fields.CStr()), false, "names no level"},
  };
  for (const auto& c : cases) {
    TLogCapture log;
    EXPECT_EQ(mScene->RestorePlay(c.text.c_str()), c.restored) << c.text;
    if (c.restored) {
      EXPECT_EQ(mScene->Serialize(), fields) << c.text;
    } else {
      EXPECT_EQ(mScene->GetFoundList().size(), 0u) << c.text;  // composed afresh
      EXPECT_EQ(mScene->GetSceneTime(), 0u) << c.text;
    }
    EXPECT_EQ(c.log != nullptr, c.log && log.Contains(c.log)) << c.text;
  }
}

TEST_F(SceneSaved, TheLoadingWindowStartsALevelAfreshOverAnotherLevelsSavedPlay) {
  // Level 5 was left after a find; the player then opens level 3, which is "playing" too.
  LoadRow(5, 3)->SetupElements(false);
  FindFirst();
  mSettings->SaveCurrentLevel();
  ASSERT_EQ(Stored().Substr(0, 8), "level=5;");
  mScene.reset();
  TScene::ClearCache();
  AddFile("scripts/ingameload.lua", "MakeDialog { InGameLoadWindow { name = 'loader', w = 1024, h = 768 } }");
  AddFile("scripts/sceneviewer.lua", "gOpened = 'viewer'");
  mSettings->SetLevelStatus(3, "playing");
  LoadRow(3, 3);  // the same ids as level 5's
  TLogCapture log;
  OpenScreen("Window { name = 'from', w = 10, h = 10 }");
  Run("SwapToModal('scripts/ingameload.lua')");
  Tick(20, 1);
  EXPECT_EQ(Global("gOpened"), "viewer");
  EXPECT_TRUE(log.Contains("Scene 3: the saved play is of level 5; the level starts afresh"));
  EXPECT_EQ(mScene->GetFoundList().size(), 0u);
  EXPECT_EQ(Stored(), mScene->SavedPlay());  // the fresh play is the one saved now
}

TEST_F(SceneSaved, ThePlayIsSavedInALessonAndForgottenWhenItsLevelIsReset) {
  LoadRow(3, 3)->SetupElements(false);
  mSettings->SetLevelStatus(3, "playing");
  mSettings->SetTutorialOn(true);
  FindFirst();
  mSettings->SaveCurrentLevel();
  EXPECT_EQ(Stored(), mScene->SavedPlay());
  mSettings->SetTutorialOn(false);
  // Resetting another level leaves it; resetting its own level (restart, abandon, completion) drops it.
  mSettings->SetLevelStatus(4, "available");
  EXPECT_EQ(Stored(), mScene->SavedPlay());
  for (const char* reset : {"available", "complete"}) {
    mSettings->SaveCurrentLevel();
    mSettings->SetLevelStatus(3, reset);
    EXPECT_EQ(Stored(), "") << reset;
  }
}

TEST_F(SceneSaved, ASceneFileWithOneIdTwiceIsRefused) {
  AddPicture("scenes/3/in_a", 20, 20);
  TLogCapture log;
  std::shared_ptr<TScene> scene =
      Load(3, "<scene><container><element id=\"in_a\" xpos=\"0\" ypos=\"0\" search_by=\"image\"/></container>"
              "<container><element id=\"in_a\" xpos=\"50\" ypos=\"0\" search_by=\"image\"/></container></scene>");
  EXPECT_TRUE(scene->IsLoaded());
  EXPECT_TRUE(scene->HasLoadFailed());
  EXPECT_TRUE(log.Contains("Scene 3: two elements have the id \"in_a\"; the scene is refused"));
}

TEST_F(SceneSaved, AStallRunsABoundedNumberOfSceneSteps) {
  TSceneViewer* viewer = Open(3);
  TickViewer(100);
  EXPECT_EQ(mScene->GetSceneTime(), 100u);
  TickViewer(10000);  // ten seconds without a tick: 25 steps run, the rest are dropped
  EXPECT_EQ(viewer->GetStepCount(), 1010u);
  EXPECT_EQ(mScene->GetSceneTime(), 350u);
  TickViewer(30);
  EXPECT_EQ(mScene->GetSceneTime(), 380u);
}

TEST_F(SceneSaved, ResultsAreRecordedWhenThePlayEndsNotWhenTheSceneGoes) {
  mSettings->SetLevelStatus(3, "playing");
  SetGameState("lastSceneTime", "999");
  // A stepped scene dropped from the cache records nothing.
  LoadRow(3, 1)->SetupElements(false);
  Steps(*mScene, 3000);
  mScene.reset();
  TScene::ClearCache();
  EXPECT_EQ(State("lastSceneTime"), "999");
  EXPECT_EQ(mSettings->GetLevelPoints(3), 0);
  // The end of the play records its time at once, while the scene is still cached.
  LoadRow(3, 1)->SetupElements(false);
  Steps(*mScene, 4000);
  FindFirst();
  Steps(*mScene, 110);  // the found copy goes: the end transition starts
  ASSERT_TRUE(mScene->IsEndTransitionStarted());
  EXPECT_EQ(State("lastSceneTime"), "40");
  EXPECT_EQ(mSettings->GetLevelPoints(3), 0);  // the points wait for the puzzle
  // The viewer leaving a play records it too, with the time played.
  SetGameState("lastSceneTime", "999");
  Open(3);
  Tick(2000);
  TString seconds = TString::Format("%u", mScene->GetSceneTime() / 1000);
  mManager->PopModal();
  Tick(16, 16);
  EXPECT_EQ(TSceneViewer::Current(), nullptr);
  EXPECT_EQ(State("lastSceneTime"), seconds);
}

}  // namespace
