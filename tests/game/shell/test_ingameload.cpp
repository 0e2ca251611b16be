// ctest-labels: unit shell mapscreens
// The in-game loading window over a scene that loads in steps, and the one-frame relay.
#include "game/shell/ingameload.h"

#include <vector>

#include "tests/game/shell/screen_fixture.h"

namespace {

// A scene of `containers` load steps after the document step, with the progress of the scene
// file loader: 0.1 after the first step, 0.1 + 0.85 x done / all during the containers, 1 at the end.
class LoadingScene : public TScene {
 public:
  LoadingScene(int level, int containers) : TScene(level), mContainers(containers) {}
  // Puts the scene in the cache, where the loading window finds it, and returns a second share, so
  // a test can still read steps and calls after the cache has let go of it.
  static std::shared_ptr<LoadingScene> Cache(int level, int containers) {
    auto scene = std::make_shared<LoadingScene>(level, containers);
    SetCached(scene);
    return scene;
  }
  TString Serialize() override { return "saved"; }
  void SetupElements(bool restore) override { calls.push_back(restore ? "setup restore" : "setup fresh"); }
  // A full load takes mContainers + 2 calls. With 3 containers, step 1 gives 0.1, steps 2 to 4
  // give about 0.383, 0.667 and 0.95, and step 5 gives 1.
  void LoadStep() override {
    ++steps;
    if (steps == 1)
      progress = 0.1f;
    else if (steps <= mContainers + 1)
      progress = 0.1f + 0.85f * static_cast<float>(steps - 1) / static_cast<float>(mContainers);
    else
      progress = 1;
  }
  float GetLoadProgress() override { return progress; }
  void Deserialize(const TString& text) override { calls.push_back(std::string("restore ") + text.CStr()); }
  int GetElementsLeft() override { return elementsLeft; }
  void FinishEndTransition() override {
    calls.push_back("finish");
    endDone = true;
  }
  bool IsEndTransitionDone() override { return endDone; }

  int steps = 0;
  float progress = 0;
  // Above zero, so a loaded scene opens the viewer by default; a test sets 0 to be sent to the
  // puzzle instead.
  int elementsLeft = 5;
  bool endDone = false;
  std::vector<std::string> calls;

 private:
  int mContainers;
};

class InGameLoad : public shelltest::LiveScreenTest {
 protected:
  // Each destination script only writes its own name to gOpened, which tells a test where the
  // loader went. The puzzle script's name carries the level number, so it matches the level state
  // of 3 set here.
  void SetUp() override {
    LiveScreenTest::SetUp();
    AddFile("scripts/ingameload.lua", "MakeDialog { InGameLoadWindow { name = 'loader', w = 1024, h = 768 } }");
    AddFile("scripts/loadtomodal.lua",
            "MakeDialog { LoadToModal { name = 'loadtomodal', x = 0, y = 0, w = 1024, h = 768 } }");
    AddFile("scripts/sceneviewer.lua", "gOpened = 'viewer'");
    AddFile("scripts/puzzle_3.lua", "gOpened = 'puzzle 3'");
    AddFile("scripts/levelscreen.lua", "gOpened = 'map'");
    SetGameState("level", "3");
  }
  void Load() {
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/ingameload.lua')");
  }
  // Gives -1 once the loader has closed, which no real progress value can be mistaken for.
  float Progress() {
    TWindow* w = Find("loader");
    return w ? static_cast<TInGameLoadWindow*>(w)->GetProgress() : -1;
  }
  // One pass of the loader's task (it runs on every pass of the modal's list).
  void Pass() { Tick(1, 1); }
};

TEST_F(InGameLoad, AnAvailableLevelLoadsStepByStepStartsFreshAndOpensTheViewer) {
  mSettings->SetLevelStatus(3, "available");
  auto scene = LoadingScene::Cache(3, 3);
  Load();
  std::vector<float> bar;
  // Stops at full progress as well as on a closed window, because the loader stays open for one
  // more pass after its bar reaches 1.
  while (Find("loader") && Progress() < 1) {
    Pass();
    bar.push_back(Progress());
  }
  // 0.9 x the scene's progress per step, then 1 after the scene is complete.
  ASSERT_EQ(bar.size(), 6u);
  // The second value, for example, is 0.9 x (0.1 + 0.85 / 3) = 0.345. The fifth pass completes the
  // scene but shows only 0.9; the sixth sets the scene up and shows 1 without another load step.
  const float expected[] = {0.09f, 0.345f, 0.6f, 0.855f, 0.9f, 1.0f};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(bar[i], expected[i], 1e-5) << i;
  EXPECT_EQ(scene->steps, 5);
  EXPECT_EQ(scene->calls, (std::vector<std::string>{"setup fresh"}));
  // A full bar has not yet changed the level's status. The next pass marks it as playing, saves it
  // and opens the viewer.
  EXPECT_EQ(mSettings->GetLevelStatus(3), "available");
  Pass();
  EXPECT_EQ(mSettings->GetLevelStatus(3), "playing");
  EXPECT_EQ(mSettings->GetCurrentLevelSerialization(), "saved");
  EXPECT_EQ(Global("gOpened"), "viewer");
}

TEST_F(InGameLoad, TheLevelStatusMovesOnAndOnlyPlayingOrReplayResume) {
  // The setup column is the first call the scene must receive: "setup fresh" for a new start, or
  // "restore saved" when the player's stored text is used.
  const struct {
    const char* before;
    const char* after;
    const char* setup;
  } cases[] = {{"available", "playing", "setup fresh"},
               {"complete", "replay", "setup fresh"},
               {"expert", "replay", "setup fresh"},
               {"playing", "playing", "restore saved"},
               {"replay", "replay", "restore saved"}};
  for (const auto& c : cases) {
    auto scene = LoadingScene::Cache(3, 1);
    mSettings->SaveCurrentLevel();  // the player's saved text for the level: "saved"
    mSettings->SetLevelStatus(3, c.before);
    Load();
    // One container means 3 load steps, then a pass to fill the bar and one to open the viewer, so
    // 20 ticks are ample.
    Tick(20, 1);
    EXPECT_EQ(mSettings->GetLevelStatus(3), c.after) << c.before;
    ASSERT_FALSE(scene->calls.empty());
    EXPECT_EQ(scene->calls[0], c.setup) << c.before;
    // gOpened is a script global and would otherwise carry over into the next case.
    Run("gOpened = nil DoPopModal('screen')");
  }
}

TEST_F(InGameLoad, ARestoredSceneWithNothingLeftEmptiesTheCacheAndOpensThePuzzle) {
  mSettings->SetLevelStatus(3, "playing");
  auto scene = LoadingScene::Cache(3, 1);
  // The scene counts as loaded from the start, so the first pass goes straight to restoring it and
  // filling the bar.
  scene->progress = 1;  // cached and complete: no load step at all
  scene->elementsLeft = 0;
  Load();
  Pass();
  EXPECT_EQ(scene->steps, 0);
  EXPECT_EQ(Progress(), 1.0f);
  // Nothing was saved for this level here, so the restored text is empty. With no elements left,
  // the end transition is finished at once rather than played.
  EXPECT_EQ(scene->calls, (std::vector<std::string>{"restore ", "finish"}));
  Pass();
  EXPECT_EQ(Global("gOpened"), "puzzle 3");
  EXPECT_EQ(TScene::Get(3), nullptr);
}

TEST_F(InGameLoad, TheSceneJumpCheatOpensTheViewerWithoutLoadingOrSaving) {
  mSettings->SetLevelStatus(3, "available");
  auto scene = LoadingScene::Cache(3, 1);
  SetGameState("cheat_jump_to_scene", "true");
  Load();
  Pass();
  // The cheat is used up by a single load; its state is empty again afterwards.
  EXPECT_EQ(State("cheat_jump_to_scene"), "");
  EXPECT_EQ(Global("gOpened"), "viewer");
  EXPECT_EQ(scene->steps, 0);
  // The status would be "playing" had the normal path run.
  EXPECT_EQ(mSettings->GetLevelStatus(3), "available");
}

TEST_F(InGameLoad, ALevelWithoutASceneGoesBackToTheMapWithOneLogLine) {
  TLogCapture log;
  Load();
  Pass();
  // The extra passes give a loader that kept retrying the chance to log again, which the count
  // below would catch.
  Tick(40, 8);
  EXPECT_EQ(Global("gOpened"), "map");
  int lines = 0;
  for (const std::string& line : log.Lines()) lines += line.find("level 3 has no scene to load") != std::string::npos;
  EXPECT_EQ(lines, 1);
}

TEST_F(InGameLoad, TheRelayShowsOneTickThenOpensItsTargetPassedAsAValue) {
  // A target name that would break script text is handed over as a value.
  AddFile("scripts/it's \"odd\".lua", "gOpened = 'odd'");
  OpenScreen("Window { name = 'from', w = 10, h = 10 }");
  SwapThroughRelay("it's \"odd\".lua");
  EXPECT_EQ(State("loadToModalTarget"), "it's \"odd\".lua");
  EXPECT_NE(Find("loadtomodal"), nullptr);
  // The relay is still up after the first tick of 16, so gOpened is empty; the second tick opens
  // the target.
  Tick(16, 16);
  EXPECT_EQ(Global("gOpened"), "");
  Tick(16, 16);
  EXPECT_EQ(Global("gOpened"), "odd");
}

}  // namespace
