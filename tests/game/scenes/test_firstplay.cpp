// ctest-labels: pixel sceneviewer scenehelp firstplay
// What a new player sees of the scene screen's aids: the hint's recharge bar filling inside its
// round button, drawn with the game's own screen script and pictures, and the card bar under the
// word before the extra objects showing only what is left to find.
#include <cmath>
#include <string>
#include <vector>

#include "core/ui/modalwindow.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/sceneviewer.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/game/scenes/viewer_fixture.h"

namespace {

// The scene screen of level 5 (no search lesson) with its real script and the built pictures of
// the hint button and its bar.
class HintBarOnScreen : public scenetest::SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    UseSourceScripts({"screenkit", "sceneviewer"});
    for (const char* fx : {"sceneui/findtutorialparticle.lua", "sceneui/hintparticle.lua"})
      AddFile(fx, shelltest::SourceText(std::string("assets/") + fx));
    UseSourceStrings();
    for (const char* name : {"buttons/hint_up.png", "buttons/hint_over.png", "buttons/hint_down.png",
                             "buttons/hint_disabled.png", "sceneui/hintbar_fill.png"})
      AddBuiltAsset(name);
    AddPicture("sceneui/star", 40, 40);
    AddPicture("characters/pellund_portrait", 300, 250);
    AddPicture("sceneui/chapterelement1", 120, 100);
    AddFile("scripts/pause.lua", "MakeDialog { name = 'pause', Window { w = 10, h = 10 } }");
    AddFile("scripts/puzzle_5.lua", "gOpened = 'puzzle'");
    mSettings->SetTutorialDone(3, true);  // the hint's lesson
    mSettings->SetShowLevelObjectives(false);
  }
  TSceneViewer* Open() {
    SetGameState("level", "5");
    std::string xml = "<scene><container>";
    for (int i = 0; i < 3; ++i) xml += Element("in_" + std::to_string(i), 5, 100 + 40 * i, 300);
    mScene = Load(5, xml + "</container></scene>");
    mScene->SetupElements(false);
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/sceneviewer.lua')");
    Tick(1, 1);
    return TSceneViewer::Current();
  }
  std::vector<uint32_t> Frame() {
    shelltest::gNow += 20;
    mManager->Invalidate();
    mManager->DrawFrame();
    return ReadPixels(*mGl, mGl->GetBackBuffer());
  }
  // The pixels the bar changes: the frame with it against the frame without it.
  std::vector<std::pair<int, int>> BarPixels(TWindow* bar) {
    std::vector<uint32_t> with = Frame();
    uint32_t flags = bar->GetFlags();
    bar->SetFlags(flags & ~kWindowShown);
    std::vector<uint32_t> without = Frame();
    bar->SetFlags(flags);
    std::vector<std::pair<int, int>> changed;
    for (int y = 0; y < 768; ++y)
      for (int x = 0; x < 1024; ++x)
        if (with[size_t(y) * 1024 + size_t(x)] != without[size_t(y) * 1024 + size_t(x)]) changed.emplace_back(x, y);
    return changed;
  }
};

// The hint button (buttons/hint_*: an 80 x 80 picture at (866, 660) whose disc is the 64 x 62
// panel 8 pixels in, radius 31 plus half its 3-pixel rim) holds its recharge bar: at every point
// of the recharge each pixel the bar draws lies inside that disc, and the bar does show.
TEST_F(HintBarOnScreen, TheRechargeBarStaysInsideTheRoundButton) {
  TSceneViewer* viewer = Open();
  ASSERT_NE(viewer, nullptr);
  TWindow* bar = viewer->FindChild("hintbar", -1);
  ASSERT_NE(bar, nullptr);
  Tick(600, 20);  // past the cards' rise
  viewer->DoSceneHint();
  ASSERT_TRUE(bar->GetFlags() & kWindowShown);
  const double cx = 866 + 40, cy = 660 + 39, r = 31 + 1.5;
  uint32_t start = viewer->GetStepCount();
  for (uint32_t at : {150u, 600u, 1500u, 2400u, 2990u}) {
    while (viewer->GetStepCount() < start + at) Tick(20, 20);
    std::vector<std::pair<int, int>> pixels = BarPixels(bar);
    if (at >= 600) {
      EXPECT_GT(pixels.size(), 100u) << "step " << at << ": the bar shows";
    }
    int outside = 0;
    for (auto [x, y] : pixels) {
      double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (std::sqrt(dx * dx + dy * dy) > r) {
        if (outside++ < 3) ADD_FAILURE() << "step " << at << ": bar pixel (" << x << ", " << y << ") outside the button";
      }
    }
    EXPECT_EQ(outside, 0) << "step " << at;
  }
}

// The last ordinary object found in a scene with extra ones: its card leaves the bar as the word
// opens (the word holds the scene still, a thrown card would stand in its slot under it), and the
// extra objects' cards come once it closes.
class EndWordCards : public scenetest::ViewerTest {};

TEST_F(EndWordCards, UnderTheWordTheBarShowsOnlyWhatIsLeftToFind) {
  AddFile("scripts/sceneend.lua", "MakeDialog { name = 'sceneEnd', Window { w = 10, h = 10 } }");
  for (int i = 0; i < 3; ++i) AddPicture("scenes/cards/in_" + std::to_string(i), 76, 100);
  AddPicture("scenes/cards/en_0", 76, 100);
  std::string extra = Element("en_0", 3, 700, 200, "search_by=\"image\" end_element=\"true\"");
  LoadRow(3, 3, extra)->SetupElements(false);
  TSceneViewer* viewer = OpenViewer();
  ASSERT_NE(viewer, nullptr);
  Tick(2000, 20);  // the cards risen, presses taken
  auto shownCards = [&] {
    std::vector<std::string> ids;
    for (const auto& card : viewer->GetCards())
      if (!card->mGone && card->GetElement()) ids.push_back(card->GetElement()->GetId().CStr());
    return ids;
  };
  for (int i = 0; i < 2; ++i) {
    TVec2 p = ElementScreenPosition(*mScene->GetSearchList()[0]);
    ASSERT_TRUE(viewer->OnMouseDown(TPoint{int(p.x), int(p.y)}));
  }
  // The second card is still on its way out when the last object is found.
  TVec2 p = ElementScreenPosition(*mScene->GetSearchList()[0]);
  ASSERT_TRUE(viewer->OnMouseDown(TPoint{int(p.x), int(p.y)}));
  ASSERT_TRUE(TopIs("sceneEnd"));
  EXPECT_EQ(shownCards(), std::vector<std::string>{"en_0"});
  Tick(1000, 20);  // the word still open
  EXPECT_EQ(shownCards(), std::vector<std::string>{"en_0"});
  Uncover("sceneEnd");
  Tick(3000, 20);
  ASSERT_EQ(viewer->GetCards().back()->GetElement()->GetId(), TString("en_0"));
  EXPECT_EQ(viewer->GetCards().back()->mX, 512);  // alone, in the middle slot
  EXPECT_EQ(shownCards(), std::vector<std::string>{"en_0"});
}

}  // namespace
