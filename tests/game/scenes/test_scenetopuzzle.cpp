// ctest-labels: pixel fairplay
// From "Scene clear!" to the puzzle no frame shows a plain white scene: the scene screen of a level
// with its own script and the built banner picture, font and stars, played to its end; every
// frame of the end transition is drawn and read until the puzzle replaces the scene.
#include <algorithm>
#include <string>
#include <vector>

#include "core/ui/modalwindow.h"
#include "game/scenes/sceneviewer.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/game/scenes/scene_fixture.h"

namespace {

class SceneToPuzzle : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    UseSourceScripts({"screenkit", "sceneviewer"});
    for (const char* fx : {"sceneui/findtutorialparticle.lua", "sceneui/hintparticle.lua", "fx/star_transition.lua"})
      AddFile(fx, shelltest::SourceText(std::string("assets/") + fx));
    UseSourceStrings();
    for (const char* name : {"backgrounds/scene_transition.png", "fonts/komika.mvec", "sceneui/cardbar.png"})
      AddBuiltAsset(name);
    AddPicture("sceneui/star", 40, 40);
    AddPicture("characters/pellund_portrait", 300, 250);
    AddPicture("sceneui/chapterelement1", 120, 100);
    AddFile("scripts/pause.lua", "MakeDialog { name = 'pause', Window { w = 10, h = 10 } }");
    AddFile("scripts/puzzle_5.lua", "gOpened = 'puzzle'");
    mSettings->SetTutorialDone(3, true);  // the hint's lesson
    mSettings->SetShowLevelObjectives(false);
  }
  // Level 5 (no lesson): three objects on a dark green ground, the scene's first picture, which
  // covers the screen every frame.
  void Open() {
    SetGameState("level", "5");
    AddFile("scenes/5/ground.png", EncodePng(1024, 768, false, [](int, int) { return 0xFF205020u; }));
    std::string xml = "<scene><container><element id=\"ground\" xpos=\"0\" ypos=\"0\"/>";
    for (int i = 0; i < 3; ++i) xml += Element("in_" + std::to_string(i), 5, 100 + 40 * i, 300);
    mScene = Load(5, xml + "</container></scene>");
    mScene->SetupElements(false);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/sceneviewer.lua')");
    Tick(1, 1);
  }
  std::vector<uint32_t> Frame() {
    mManager->Invalidate();
    mManager->DrawFrame();
    return ReadPixels(*mGl, mGl->GetBackBuffer());
  }
  // The share of the scene's area (above the card tray at y 634) that is white or all but white.
  static double WhiteShare(const std::vector<uint32_t>& frame) {
    int white = 0, all = 0;
    for (int y = 0; y < 634; y += 2)
      for (int x = 0; x < 1024; x += 2) {
        uint32_t p = frame[size_t(y) * 1024 + size_t(x)];
        ++all;
        white += ((p >> 16) & 0xFF) >= 0xF0 && ((p >> 8) & 0xFF) >= 0xF0 && (p & 0xFF) >= 0xF0;
      }
    return static_cast<double>(white) / all;
  }
};

TEST_F(SceneToPuzzle, NoFrameShowsAPlainWhiteScene) {
  Open();
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  Tick(2000, 20);  // the cards risen, presses taken
  double scene = WhiteShare(Frame());
  ASSERT_LT(scene, 0.05) << "the dark scene shows";
  while (mScene->GetElementsLeft() > 0) {
    TVec2 p = ElementScreenPosition(*mScene->GetSearchList()[0]);
    ASSERT_TRUE(TSceneViewer::Current()->OnMouseDown(TPoint{static_cast<int>(p.x), static_cast<int>(p.y)}));
  }
  // Frame by frame (20 ms each) until the puzzle's script has run: at most 6 s.
  int frames = 0;
  bool bannerSeen = false;
  double whitest = 0;
  int whitestAt = -1;
  for (; frames < 300 && Global("gOpened") != "puzzle"; ++frames) {
    Tick(20, 20);
    if (Global("gOpened") == "puzzle") break;
    std::vector<uint32_t> frame = Frame();
    double share = WhiteShare(frame);
    if (share > whitest) {
      whitest = share;
      whitestAt = frames;
    }
    // The banner's picture: the sky's orange rays at (400, 300) (a ray of about D0 A0 70).
    uint32_t sky = frame[300 * 1024 + 400];
    bannerSeen = bannerSeen || (((sky >> 16) & 0xFF) > 0xB0 && (sky & 0xFF) < 0x90);
  }
  ASSERT_EQ(Global("gOpened"), "puzzle") << "the puzzle never came";
  EXPECT_TRUE(bannerSeen) << "the scene-clear banner never showed";
  EXPECT_LT(whitest, 0.5) << "frame " << whitestAt << " of " << frames << " shows the scene "
                          << static_cast<int>(whitest * 100) << "% white";
}

}  // namespace
