// ctest-labels: pixel fairplay
// A level left from under another screen leaves nothing of itself: the game loses the focus during
// each lesson (the search lessons of levels 1, 2 and 4, the stars' on level 5), the pause screen
// opens over the lesson and its "Level map" is pressed; at the map no scene screen, viewer, lesson
// mode or level sound is left, and the level entered again plays one music track and one ambience.
#include <string>
#include <utility>

#include "core/audio/oggdatasource.h"
#include "core/audio/sound.h"
#include "core/audio/soundmanager.h"
#include "core/ui/modalwindow.h"
#include "game/scenes/sceneviewer.h"
#include "tests/game/scenes/lesson_fixture.h"

namespace {

using lessontest::Early;
using lessontest::LessonScreens;
using lessontest::Resume;
using lessontest::TRaceCase;

class LeaveLevel : public LessonScreens {
 protected:
  void SetUp() override {
    LessonScreens::SetUp();
    AddFile("scripts/pause.lua", shelltest::SourceText("assets/scripts/pause.lua"));
    AddPicture("backgrounds/panel_popup", 576, 396);  // the pause's panel, which holds its buttons
    RegisterOggDataSourceBuilder();  // as the program's start does
  }
  // The sound streams playing now (a stopped one leaves the list at once).
  size_t Streams() { return Sound()->GetActiveCount(); }
  // The instances of the live viewer's music and ambience playing now.
  static std::pair<size_t, size_t> ViewerSounds() {
    TSceneViewer* viewer = TSceneViewer::Current();
    auto playing = [](const std::shared_ptr<TSound>& sound) { return sound ? sound->GetData()->mPlaying.size() : 0; };
    return {playing(viewer->GetMusic()), playing(viewer->GetAmbient())};
  }
  // The pause screen's buttons.
  static constexpr TPoint kRestartButton{232 + 38 + 118, 150 + 186 + 38};
  static constexpr TPoint kMapButton{232 + 286 + 118, 150 + 186 + 38};
  static constexpr TPoint kMenuButton{232 + 162 + 118, 150 + 272 + 38};

  void SetUpLevel(int level) {
    AddBuiltAsset(std::string(TSceneViewer::MusicOfLevel(level).CStr()) + ".ogg");
    AddBuiltAsset(std::string(TSceneViewer::AmbientOfLevel(level).CStr()) + ".ogg");
    for (int id = 1; id <= kTutorialCount; ++id) mSettings->SetTutorialDone(id, false);
    mSettings->SetLevelStatus(level, "available");
  }
  // With a lesson open over the level's scene, its music and ambience playing, the game loses
  // the focus: the pause screen opens over the lesson and `button` is pressed on it.
  ::testing::AssertionResult PauseOverTheLessonAndPress(const TPoint& button) {
    if (!Lesson()) return ::testing::AssertionFailure() << "no lesson opened";
    if (ViewerSounds() != std::make_pair(size_t{1}, size_t{1}) || Streams() != 2)
      return ::testing::AssertionFailure() << Streams() << " sounds play, not the level's music and ambience";
    TSceneViewer::Current()->Pause();
    if (mManager->GetTopModal()->GetName() != TString("pause"))
      return ::testing::AssertionFailure() << "no pause screen on top";
    Tick(50, 25);
    Click(button);
    Tick(100, 16);
    return ::testing::AssertionSuccess();
  }
  // The scene screens on the screen stack.
  int SceneScreens() {
    int n = 0;
    for (TWindow* modal = mManager->GetTopModal(); modal; modal = modal->GetParent())
      if (modal->IsKindOf(TModalWindow::ClassId()) && TSceneViewer::InScreen(modal)) ++n;
    return n;
  }
};

TEST_F(LeaveLevel, TheMapFromAPauseOverALessonEndsTheLevel) {
  const struct {
    TRaceCase level;
    bool stars;  // the stars' lesson, opened by a star found
  } cases[] = {{{1, Early::kAnotherObject, Resume::kNo}, false},
               {{2, Early::kAnotherObject, Resume::kNo}, false},
               {{4, Early::kAnotherObject, Resume::kNo}, false},
               {{5, Early::kNoLessonObject, Resume::kNo}, true}};
  for (const auto& c : cases) {
    const int level = c.level.level;
    SCOPED_TRACE("level " + std::to_string(level));
    SetUpLevel(level);
    if (c.stars) {
      EnterLevel5WithSpecials();
      Click(TPoint{110, 310});
    } else {
      AddScene(c.level);
      Enter(level);
      Tick(1000, 50);
    }
    ASSERT_TRUE(PauseOverTheLessonAndPress(kMapButton));
    ASSERT_EQ(Global("gOpened"), "map");
    EXPECT_EQ(SceneScreens(), 0);
    EXPECT_EQ(TSceneViewer::Current(), nullptr);
    EXPECT_EQ(Lesson(), nullptr);
    EXPECT_FALSE(mSettings->IsTutorialOn());
    EXPECT_EQ(Streams(), 0u);

    // Entered again: one scene screen, one music track, one ambience.
    mScene.reset();
    Run("gOpened = nil");
    TSceneViewer* left = TSceneViewer::Current();  // null: the level is gone
    Enter(level);
    for (int i = 0; i < 400 && TSceneViewer::Current() == left; ++i) Tick(1, 1);
    ASSERT_NE(TSceneViewer::Current(), nullptr);
    EXPECT_EQ(SceneScreens(), 1);
    EXPECT_EQ(ViewerSounds(), std::make_pair(size_t{1}, size_t{1}));
    EXPECT_EQ(Streams(), 2u);
    TSceneViewer::Current()->SendGameMessage("quitToCareerLevelScreen");
    Tick(100, 16);
    ASSERT_EQ(Global("gOpened"), "map");
    mScene.reset();
  }
}

// The pause's other ways out from under a lesson: "Restart" leaves one scene screen, the new one,
// with one music track and one ambience; "Main menu" leaves none and no sound.
TEST_F(LeaveLevel, RestartOrTheMenuFromAPauseOverALessonLeaveNothingBehind) {
  for (bool restart : {true, false}) {
    SCOPED_TRACE(restart ? "restart" : "main menu");
    SetUpLevel(1);
    AddScene(TRaceCase{1, Early::kAnotherObject, Resume::kNo});
    Enter(1);
    Tick(1000, 50);
    ASSERT_TRUE(PauseOverTheLessonAndPress(restart ? kRestartButton : kMenuButton));
    if (restart) Tick(400, 1);  // the level loads again (as entering it from the map does)
    EXPECT_EQ(SceneScreens(), restart ? 1 : 0);
    EXPECT_EQ(Streams(), restart ? 2u : 0u);
    if (restart) {
      ASSERT_NE(TSceneViewer::Current(), nullptr);
      EXPECT_EQ(ViewerSounds(), std::make_pair(size_t{1}, size_t{1}));
      Run("QuitToMainMenu()");
      Tick(16, 16);
    }
    EXPECT_EQ(TSceneViewer::Current(), nullptr);
    mScene.reset();
  }
}

}  // namespace
