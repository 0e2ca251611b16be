// The scene viewer opened on a level as the loading window opens it: its screen script with the
// indicators the scene shows (hidden at the start, as the game's screen starts them), lesson
// functions that record their calls, a pause screen and the level's puzzle.
#pragma once

#include <string>

#include "core/ui/modalwindow.h"
#include "game/scenes/sceneviewer.h"
#include "tests/game/scenes/scene_fixture.h"

namespace scenetest {

inline const char* kViewerScreen =
    "gCalls = '' "
    "function EnableTutorial(name, on) gCalls = gCalls .. name .. ' ' .. tostring(on) .. ';' end "
    "MakeDialog { name = 'sceneViewerWindow', SceneViewerWindow { name = 'viewer', x = 0, y = 0, w = 1024, h = 768,"
    "  Window { name = 'gabyfound', x = 829, y = 642, w = 60, h = 50 },"
    "  Window { name = 'chapterelementfound', x = 826, y = 703, w = 60, h = 50 },"
    "  Window { name = 'powerup', x = 936, y = 4, w = 80, h = 80 } } } "
    "EnableWindow('gabyfound', false) EnableWindow('chapterelementfound', false)";

class ViewerTest : public SceneTest {
 protected:
  void SetUp() override {
    SceneTest::SetUp();
    AddFile("scripts/sceneviewer.lua", kViewerScreen);
    AddFile("scripts/pause.lua", "MakeDialog { name = 'pause', Window { w = 10, h = 10 } }");
    for (int level : {3, 9}) AddFile(Puzzle(level), "gOpened = 'puzzle " + std::to_string(level) + "'");
    mSettings->SetImageTutorialDone(true);
    mSettings->SetDescriptionTutorialDone(true);
    mSettings->SetSilhouetteTutorialDone(true);
  }
  static std::string Puzzle(int level) { return "scripts/puzzle_" + std::to_string(level) + ".lua"; }
  // The level's scene: `count` image elements in a row at y 200 (in_0, in_1...) and `extra`
  // children, in a container at (cx, cy), loaded to its end.
  std::shared_ptr<TScene> LoadRow(int level, int count, const std::string& extra = "", int cx = 0, int cy = 0) {
    SetGameState("level", TString::Format("%d", level));
    std::string xml = "<scene><container xpos=\"" + std::to_string(cx) + "\" ypos=\"" + std::to_string(cy) + "\">";
    for (int i = 0; i < count; ++i) xml += Element("in_" + std::to_string(i), level, 100 + 40 * i, 200);
    mScene = Load(level, xml + extra + "</container></scene>");
    return mScene;
  }
  // The viewer opened on the level's scene as it stands (composed or restored by the caller).
  TSceneViewer* OpenViewer() {
    OpenScreen("Window { name = 'from', w = 10, h = 10 }");
    Run("SwapToModal('scripts/sceneviewer.lua')");
    Tick(1, 1);  // the modal's clock starts with its first pass on top
    return TSceneViewer::Current();
  }
  TSceneViewer* Open(int level, int count = 3) {
    LoadRow(level, count)->SetupElements(false);
    return OpenViewer();
  }
  // A screen over the scene's, as the briefing or the pause screen lies over it.
  void Cover(const char* name) {
    Run(std::string("PushModal('") + name + "') MakeDialog { name = '" + name + "', Window { w = 10, h = 10 } }");
  }
  void Uncover(const char* name) { Run(std::string("DoPopModal('") + name + "')"); }
  // Moves the clock on and ticks the viewer once.
  static void TickViewer(int ms) {
    shelltest::gNow += static_cast<uint32_t>(ms);
    TSceneViewer::Current()->OnTaskAnimate();
  }
  // Ticks a covered viewer as the lesson overlay does: its clock moved on by the lesson's time.
  static void LendTime(int ms) {
    TClock* clock = TSceneViewer::Current()->GetSceneClock();
    clock->SetTime(clock->GetTime() + ms);
    TSceneViewer::Current()->OnTaskAnimate();
  }
  // Presses every element left, the viewer's way, once presses are taken.
  void FindAll() {
    while (TSceneViewer::Current() && mScene->GetElementsLeft() > 0) {
      TVec2 p = ElementScreenPosition(*mScene->GetSearchList()[0]);
      ASSERT_TRUE(TSceneViewer::Current()->OnMouseDown(TPoint{static_cast<int>(p.x), static_cast<int>(p.y)}));
    }
  }
  bool TopIs(const char* name) {
    TModalWindow* top = mManager->GetTopModal();
    return top && top->GetName() == TString(name);
  }
  static bool Shown(TWindow* w) { return w && (w->GetFlags() & kWindowShown); }
};

}  // namespace scenetest
