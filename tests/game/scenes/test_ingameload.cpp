// ctest-labels: unit shell mapscreens
// The in-game loading window over a scene that loads in steps, and the one-frame relay.
#include "game/scenes/ingameload.h"

#include <vector>

#include "game/core/relay.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

// A scene file of `containers` empty containers.
std::string SceneFile(int containers) {
  std::string xml = "<scene>";
  for (int i = 0; i < containers; ++i) xml += "<container xpos=\"0\" ypos=\"0\"/>";
  return xml + "</scene>";
}

class InGameLoad : public shelltest::LiveScreenTest {
 protected:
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
  float Progress() {
    TWindow* w = Find("loader");
    return w ? static_cast<TInGameLoadWindow*>(w)->GetProgress() : -1;
  }
  // One pass of the loader's task (it runs on every pass of the modal's list).
  void Pass() { Tick(1, 1); }
};

TEST_F(InGameLoad, AnAvailableLevelLoadsStepByStepStartsFreshAndOpensTheViewer) {
  mSettings->SetLevelStatus(3, "available");
  AddFile("scenes/3/scene.xml", SceneFile(3));
  std::shared_ptr<TScene> scene = TScene::Get(3);
  scene->Deserialize("4;5000;0;0;");  // left over from an earlier play
  Load();
  std::vector<float> bar;
  while (Find("loader") && Progress() < 1) {
    Pass();
    bar.push_back(Progress());
  }
  // 0.9 x the scene's progress per step, then 1 after the scene is complete.
  ASSERT_EQ(bar.size(), 6u);
  const float expected[] = {0.09f, 0.345f, 0.6f, 0.855f, 0.9f, 1.0f};
  for (size_t i = 0; i < 6; ++i) EXPECT_NEAR(bar[i], expected[i], 1e-5) << i;
  EXPECT_TRUE(scene->IsLoaded());
  EXPECT_EQ(scene->GetContainers().size(), 3u);
  EXPECT_EQ(scene->Serialize(), "0;0;0;0;");  // a fresh set
  EXPECT_EQ(mSettings->GetLevelStatus(3), "available");
  Pass();
  EXPECT_EQ(mSettings->GetLevelStatus(3), "playing");
  EXPECT_EQ(mSettings->GetCurrentLevelSerialization(), "level=3;0;0;0;0;");
  EXPECT_EQ(Global("gOpened"), "viewer");
}

TEST_F(InGameLoad, TheScreenLeftStaysInTheHeapUntilTheLevelOpens) {
  mSettings->SetLevelStatus(3, "available");
  AddFile("scenes/3/scene.xml", SceneFile(2));
  Load();
  for (int pass = 0; pass < 20 && Find("loader"); ++pass) {
    Pass();
    if (Find("loader")) {
      EXPECT_EQ(mHost.releases, 0) << "pass " << pass;
    }
  }
  ASSERT_EQ(Global("gOpened"), "viewer");
  Pass();
  EXPECT_EQ(mHost.releases, 1) << "the map's and the loader's heap given back at once";
}

TEST_F(InGameLoad, TheLevelStatusMovesOnAndOnlyPlayingOrReplayResume) {
  // The saved text leaves one element to find; a fresh set of this scene has none.
  AddFile("scenes/3/scene.xml",
          "<scene><container><element id=\"in_a\" search_by=\"image\" xpos=\"0\" ypos=\"0\"/></container></scene>");
  const struct {
    const char* before;
    const char* after;
    const char* scene;  // hints and time: 0 for a fresh set, the saved ones when restored
  } cases[] = {{"available", "playing", "0;0;"},
               {"complete", "replay", "0;0;"},
               {"expert", "replay", "0;0;"},
               {"playing", "playing", "1;2340;"},
               {"replay", "replay", "1;2340;"}};
  for (const auto& c : cases) {
    std::shared_ptr<TScene> scene = TScene::Get(3);
    while (!scene->IsLoaded()) scene->LoadStep();
    scene->Deserialize("1;2340;1;in_a;0;0;");
    mSettings->SaveCurrentLevel();  // the player's saved text for the level
    mSettings->SetLevelStatus(3, c.before);
    Load();
    Tick(20, 1);
    EXPECT_EQ(mSettings->GetLevelStatus(3), c.after) << c.before;
    EXPECT_EQ(scene->Serialize().Substr(0, TString(c.scene).Length()), c.scene) << c.before;
    Run("gOpened = nil DoPopModal('screen')");
  }
}

TEST_F(InGameLoad, ARestoredSceneWithNothingLeftEmptiesTheCacheAndOpensThePuzzle) {
  mSettings->SetLevelStatus(3, "playing");
  std::shared_ptr<TScene> scene = shelltest::CacheEmptyScene(3);  // cached and complete
  scene->Deserialize("0;700;0;0;");
  mSettings->SaveCurrentLevel();
  Load();
  Pass();
  EXPECT_EQ(Progress(), 1.0f);
  EXPECT_TRUE(scene->IsEndTransitionDone());
  Pass();
  EXPECT_EQ(Global("gOpened"), "puzzle 3");
  EXPECT_EQ(TScene::Find(3), nullptr);
}

TEST_F(InGameLoad, TheSceneJumpCheatOpensTheViewerWithoutLoadingOrSaving) {
  mSettings->SetLevelStatus(3, "available");
  AddFile("scenes/3/scene.xml", SceneFile(1));
  std::shared_ptr<TScene> scene = TScene::Get(3);
  SetGameState("cheat_jump_to_scene", "true");
  Load();
  Pass();
  EXPECT_EQ(State("cheat_jump_to_scene"), "");
  EXPECT_EQ(Global("gOpened"), "viewer");
  EXPECT_EQ(scene->GetLoadProgress(), 0.0f);
  EXPECT_EQ(mSettings->GetLevelStatus(3), "available");
}

TEST_F(InGameLoad, ALevelWhoseSceneCantBeReadGoesBackToTheMapUnscored) {
  // No file, and a file without "scene": one log line each, the map again, nothing scored.
  for (const char* file : {"", "<notascene/>"}) {
    if (*file) AddFile("scenes/3/scene.xml", file);
    mSettings->SetLevelStatus(3, "playing");
    TLogCapture log;
    Load();
    Pass();
    Tick(40, 8);
    EXPECT_EQ(Global("gOpened"), "map") << file;
    int lines = 0;
    for (const std::string& line : log.Lines()) lines += line.find("level 3 has no scene to load") != std::string::npos;
    EXPECT_EQ(lines, 1) << file;
    EXPECT_EQ(TScene::Find(3), nullptr);
    EXPECT_EQ(mSettings->GetLevelPoints(3), 0);
    Run("gOpened = nil DoPopModal('screen')");
  }
}

TEST_F(InGameLoad, TheRelayShowsOneTickThenOpensItsTargetPassedAsAValue) {
  // A target name that would break script text is handed over as a value.
  AddFile("scripts/it's \"odd\".lua", "gOpened = 'odd'");
  OpenScreen("Window { name = 'from', w = 10, h = 10 }");
  SwapThroughRelay("it's \"odd\".lua");
  EXPECT_EQ(State("loadToModalTarget"), "it's \"odd\".lua");
  EXPECT_NE(Find("loadtomodal"), nullptr);
  Tick(16, 16);
  EXPECT_EQ(Global("gOpened"), "");
  Tick(16, 16);
  EXPECT_EQ(Global("gOpened"), "odd");
}

}  // namespace
