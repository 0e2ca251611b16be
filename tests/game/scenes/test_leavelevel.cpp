// ctest-labels: pixel fairplay waysout
// A level left from under another screen leaves nothing of itself: the game loses the focus during
// each lesson (the search lessons of levels 1, 2 and 4, the stars' on level 5), the pause screen
// opens over the lesson and its "Level map" is pressed; at the map no scene screen, viewer, lesson
// mode or level sound is left, and the level entered again plays one music track and one ambience.
// Every way out (the map, restarting, the main menu, the window's close) from a pause over a
// screen that a command waits for (a lesson, the hint's lesson) reaches its screen with the
// screens' script still waiting and no script error.
#include <string>
#include <utility>
#include <vector>

#include "core/platform/log.h"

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

// The lines of the log that tell of a script failure (the script layer's forms).
std::string ScriptErrors(const TLogCapture& log) {
  std::string errors;
  for (const std::string& line : log.Lines())
    for (const char* form : {"Lua error", "Lua Error", "lua_resume", "Failed to run script", "TScript::", "yield",
                             "stopped"})
      if (line.find(form) != std::string::npos) {
        errors += line + "\n";
        break;
      }
  return errors;
}

class LeaveLevel : public LessonScreens {
 protected:
  void SetUp() override {
    LessonScreens::SetUp();
    AddFile("scripts/pause.lua", shelltest::SourceText("assets/scripts/pause.lua"));
    AddPicture("backgrounds/panel_popup", 576, 396);  // the pause's panel, which holds its buttons
    for (const char* script : {"quitverify", "yesno"})
      AddFile(std::string("scripts/") + script + ".lua", shelltest::SourceText(std::string("assets/scripts/") + script + ".lua"));
    for (const char* state : {"up", "down", "over"}) AddPicture(std::string("buttons/hint_") + state, 80, 80);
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
    for (int star = 0; star < 5; ++star) mSettings->SetStarFound(level, star, false);
    mSettings->SetLevelStatus(level, "available");
  }
  // With a lesson open over the level's scene, its music and ambience playing, the game loses
  // the focus: the pause screen opens over the lesson and `button` is pressed on it.
  ::testing::AssertionResult PauseOverTheLessonAndPress(const TPoint& button) {
    if (::testing::AssertionResult paused = PauseOverTheLesson(); !paused) return paused;
    Click(button);
    Tick(100, 16);
    return ::testing::AssertionSuccess();
  }
  ::testing::AssertionResult PauseOverTheLesson() {
    if (!Lesson()) return ::testing::AssertionFailure() << "no lesson opened";
    if (ViewerSounds() != std::make_pair(size_t{1}, size_t{1}) || Streams() != 2)
      return ::testing::AssertionFailure() << Streams() << " sounds play, not the level's music and ambience";
    TSceneViewer::Current()->Pause();
    if (mManager->GetTopModal()->GetName() != TString("pause"))
      return ::testing::AssertionFailure() << "no pause screen on top";
    Tick(50, 25);
    return ::testing::AssertionSuccess();
  }
  int Quits() { return shelltest::LiveScreenTest::mHost.quits; }
  // The window's close request, as the program answers it: the question over the screens.
  void CloseTheWindow() {
    mWindowScript->SetGlobalBool("gScreensRunning", mWindowScript->IsYielded());
    mWindowScript->RunScript("scripts/quitverify.lua");
    Tick(50, 25);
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

// The screens a command waits for over a level, each under a pause, and every way out from that
// pause: the way out's screen comes, nothing of the level stays, and the screens' script still
// waits for messages with no error (the hint's command, left waiting for its lesson, used to go on
// into a scene that was gone: "attempt to call global 'DoSceneHint'", then back to the main menu).
TEST_F(LeaveLevel, EveryWayOutFromAPauseOverAWaitingScreenReachesItsScreen) {
  enum class Over { kLesson, kStarsLesson, kHintLesson };
  enum class Exit { kMap, kRestart, kMenu, kClose };
  const struct {
    int level;
    Over over;
  } screens[] = {{1, Over::kLesson}, {2, Over::kLesson}, {4, Over::kLesson}, {5, Over::kStarsLesson},
                 {5, Over::kHintLesson}};
  const char* exitNames[] = {"map", "restart", "main menu", "window's close"};
  for (const auto& screen : screens) {
    for (Exit exit : {Exit::kMap, Exit::kRestart, Exit::kMenu, Exit::kClose}) {
      const int level = screen.level;
      SCOPED_TRACE("level " + std::to_string(level) + (screen.over == Over::kHintLesson ? " hint lesson, " : ", ") +
                   exitNames[static_cast<int>(exit)]);
      TLogCapture log;
      SetUpLevel(level);
      Run("gOpened = nil");
      if (screen.over == Over::kStarsLesson) {
        EnterLevel5WithSpecials();
        Click(TPoint{110, 310});
      } else {
        AddScene(TRaceCase{level, screen.over == Over::kLesson ? Early::kAnotherObject : Early::kNoLessonObject,
                           Resume::kNo});
        Enter(level);
        Tick(1000, 50);
        // The hint button's first press opens its lesson, which the button's command waits for.
        if (screen.over == Over::kHintLesson) Click(TPoint{866 + 40, 660 + 40});
      }
      ASSERT_TRUE(PauseOverTheLesson());
      const int quitsBefore = Quits();
      switch (exit) {
        case Exit::kMap: Click(kMapButton); break;
        case Exit::kRestart: Click(kRestartButton); break;
        case Exit::kMenu: Click(kMenuButton); break;
        case Exit::kClose:
          CloseTheWindow();
          ASSERT_STREQ(mManager->GetTopModal()->GetName().CStr(), "yesNoDialog");
          Click(TPoint{330 + 83, 420 + 32});  // "Yes"
          break;
      }
      Tick(exit == Exit::kRestart ? 500 : 100, 16);
      switch (exit) {
        case Exit::kMap:
          EXPECT_EQ(Global("gOpened"), "map");
          break;
        case Exit::kRestart:  // the level again: its scene screen, the new one only
          EXPECT_EQ(SceneScreens(), 1);
          ASSERT_NE(TSceneViewer::Current(), nullptr);
          EXPECT_EQ(ViewerSounds(), std::make_pair(size_t{1}, size_t{1}));
          EXPECT_EQ(Streams(), 2u);
          break;
        case Exit::kMenu:  // every screen over the game's first closed: the main menu's loop goes on
          EXPECT_EQ(mManager->GetTopModal()->GetParent(), nullptr);
          break;
        case Exit::kClose:
          EXPECT_EQ(Quits(), quitsBefore + 1);
          break;
      }
      if (exit == Exit::kMap || exit == Exit::kMenu) {
        EXPECT_EQ(SceneScreens(), 0);
        EXPECT_EQ(TSceneViewer::Current(), nullptr);
        EXPECT_EQ(Lesson(), nullptr);
        EXPECT_FALSE(mSettings->IsTutorialOn());
        EXPECT_EQ(Streams(), 0u);
      }
      EXPECT_TRUE(mWindowScript->IsYielded()) << "the screens' script stopped";
      EXPECT_EQ(ScriptErrors(log), "");
      // Out of the level before the next case (the program's end, for the close).
      if (TSceneViewer::Current()) {
        Run("QuitToMainMenu()");
        Tick(100, 16);
      }
      ASSERT_EQ(TSceneViewer::Current(), nullptr);
      mScene.reset();
    }
  }
}

}  // namespace
