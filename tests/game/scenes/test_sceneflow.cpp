// ctest-labels: pixel playflow sceneviewer
// A level's flow as a player meets it: the timed lessons wait for the scene and never come once it
// ends, the lesson lends its time only to a scene it alone covers, the viewer swaps only its own
// screen, the expert goal follows the scene's time across a resume, a resumed play keeps its finds
// and its time, and found special items start from where they are on the screen.
#include <string>
#include <vector>

#include "core/platform/log.h"
#include "core/render/texture.h"
#include "game/scenes/tutorialwindow.h"
#include "tests/game/scenes/viewer_fixture.h"

namespace {

using scenetest::ViewerTest;

class SceneFlow : public ViewerTest {
 protected:
  void CloseLevel() {
    mManager->PopModal();
    Tick(16, 16);
    mScene.reset();
    TScene::ClearCache();
  }
};

TEST_F(SceneFlow, TimedLessonsWaitForTheSceneToBeOnTop) {
  const struct {
    int level;
    const char* cover;  // the screen over the scene from its start, for 10 s
    const char* calls;  // once it has closed
  } cases[] = {{3, "briefing", "kExpertBarTut true;"}, {9, "pause", "kTooltipsTutorial true;"}};
  for (const auto& c : cases) {
    Open(c.level);
    Cover(c.cover);
    Tick(10000);
    EXPECT_EQ(Global("gCalls"), "") << c.level;
    EXPECT_EQ(mScene->GetSceneTime(), 0u) << c.level;
    Uncover(c.cover);
    Tick(300);
    EXPECT_EQ(Global("gCalls"), c.calls) << c.level;
    CloseLevel();
  }
}

TEST_F(SceneFlow, NoTimedLessonOpensOnceTheSceneIsEnding) {
  Open(3);
  Tick(1000);
  FindAll();
  Tick(1100);  // the found copies go: the end transition starts
  ASSERT_TRUE(mScene->IsEndTransitionStarted());
  Tick(4500);  // past the lesson's 5 s and the transition
  EXPECT_EQ(Global("gCalls"), "");
  EXPECT_EQ(Global("gOpened"), "puzzle 3");
}

TEST_F(SceneFlow, TheViewerSwapsOnlyItsOwnScreenToThePuzzle) {
  Open(3);
  Tick(1000);
  FindAll();
  Tick(1100);
  ASSERT_TRUE(mScene->IsEndTransitionStarted());
  // A lesson over the scene ticks it to the end of its transition.
  Cover("lesson");
  for (int i = 0; i < 300; ++i) LendTime(16);
  ASSERT_TRUE(mScene->IsEndTransitionDone());
  EXPECT_EQ(Global("gOpened"), "");
  EXPECT_TRUE(TopIs("lesson"));
  Uncover("lesson");
  Tick(50);
  EXPECT_EQ(Global("gOpened"), "puzzle 3");
  EXPECT_EQ(TSceneViewer::Current(), nullptr);
}

TEST_F(SceneFlow, ALessonLendsItsTimeOnlyToASceneItAloneCovers) {
  Open(3);
  auto lesson = [this] {
    Run("currentTutorial = 'expert_tutorial' tipNumber = 1 PushModal('lesson') MakeDialog { name = 'lesson',"
        " TutorialOverlayWindow { name = 'overlay', x = 0, y = 0, w = 1024, h = 768,"
        " Window { name = 'tutorial_tip1', x = 560, y = 96, w = 436, h = 166 } } } DoFitToChildren()");
  };
  Cover("briefing");
  lesson();
  Tick(2000);
  EXPECT_EQ(mScene->GetSceneTime(), 0u);  // the briefing lies between
  Uncover("lesson");
  Uncover("briefing");
  lesson();
  Tick(2000);
  EXPECT_GE(mScene->GetSceneTime(), 1900u);
}

TEST_F(SceneFlow, TheExpertGoalFollowsTheSceneTimeOfAResumedPlay) {
  // Level 3's expert time is 350 s; the play resumes with one element left.
  const struct {
    const char* saved;
    bool expert;
  } cases[] = {{"0;340000;1;in_1;0;1;in_0;", true}, {"0;352000;1;in_1;0;1;in_0;", false}};
  for (const auto& c : cases) {
    mSettings->SetExpertGoal(3, false);
    ASSERT_TRUE(LoadRow(3, 2)->Deserialize(c.saved));
    OpenViewer();
    Tick(1000);
    FindAll();
    Tick(1200);
    ASSERT_TRUE(mScene->IsEndTransitionStarted());
    EXPECT_EQ(mSettings->HasExpertLevelAchieved(3), c.expert) << c.saved;
    CloseLevel();
  }
}

TEST_F(SceneFlow, AResumedPlayShowsTheSpecialItemsAlreadyFound) {
  const struct {
    bool character, chapter;
  } cases[] = {{true, false}, {false, true}, {false, false}};
  for (const auto& c : cases) {
    mSettings->SetMainCharacterFound(3, c.character);
    mSettings->SetChapterElementFound(3, c.chapter);
    TSceneViewer* viewer = Open(3);
    Tick(20);  // its first tick
    EXPECT_EQ(Shown(viewer->FindChild("gabyfound", -1)), c.character);
    EXPECT_EQ(Shown(viewer->FindChild("chapterelementfound", -1)), c.chapter);
    CloseLevel();
  }
}

TEST_F(SceneFlow, APlayResumedWithNothingLeftCountsItsSavedTimeAndHints) {
  AddFile("scripts/ingameload.lua", "MakeDialog { InGameLoadWindow { name = 'loader', w = 1024, h = 768 } }");
  mSettings->SetLevelStatus(3, "playing");
  ASSERT_TRUE(LoadRow(3, 2)->Deserialize("2;65000;0;2;in_0;in_1;"));
  mSettings->SaveCurrentLevel();
  // The program starts again: the scene is read anew and the saved play restored.
  mScene.reset();
  TScene::ClearCache();
  OpenScreen("Window { name = 'from', w = 10, h = 10 }");
  Run("SwapToModal('scripts/ingameload.lua')");
  Tick(100, 1);
  EXPECT_EQ(Global("gOpened"), "puzzle 3");
  EXPECT_EQ(State("lastSceneTime"), "65");
  EXPECT_EQ(State("lastSceneHintsUsed"), "2");
  // The level isn't finished until its puzzle is won: no points yet.
  EXPECT_EQ(mSettings->GetLevelPoints(3), 0);
}

TEST_F(SceneFlow, FoundSpecialItemsStartFromTheirPlaceOnTheScreen) {
  for (const char* item : {"star", "mc", "chapter"}) AddPicture(std::string("scenes/3/") + item, 20, 20);
  // The container sits at (100, 50); the items' 20 x 20 pictures have their top-left at (x, 20) in it.
  LoadRow(3, 2,
          "<star id=\"star\" xpos=\"10\" ypos=\"20\"/><maincharacter id=\"mc\" xpos=\"60\" ypos=\"20\"/>"
          "<chapterelement id=\"chapter\" xpos=\"110\" ypos=\"20\"/>",
          100, 50);
  mScene->SetupElements(false);
  for (int x : {120, 170, 220}) EXPECT_EQ(mScene->Press(x, 80).on, TPressOn::kSpecialItem) << x;
  ASSERT_EQ(mHost.froms.size(), 3u);
  EXPECT_EQ(mHost.froms[0], TVec2(120, 80));
  EXPECT_EQ(mHost.froms[1], TVec2(170, 80));
  EXPECT_EQ(mHost.froms[2], TVec2(220, 80));
}

TEST_F(SceneFlow, EachLevelsBriefingGetsItsOwnGoals) {
  // Three picture cards, one description, one outline; level 1 asks for pictures only (8), level 4
  // for 6, 2 and 2: what the scene holds is what the list gets.
  const struct {
    int level;
    const char* objects;
    const char* picture;
    const char* outline;
    const char* description;
    const char* expert;
  } cases[] = {{1, "3", "3", "0", "0", "8:20"}, {4, "5", "3", "1", "1", "5:50"}};
  for (const auto& c : cases) {
    std::string extra = Element("dn_a", c.level, 300, 300, "search_by=\"description\" description=\"a cup\"") +
                        Element("sn_a", c.level, 400, 300, "search_by=\"image\" image_type=\"silhouette\"");
    LoadRow(c.level, 3, extra)->SetupElements(false);
    OpenViewer();
    EXPECT_EQ(State("sceneObjects"), c.objects) << c.level;
    EXPECT_EQ(State("sceneByPicture"), c.picture) << c.level;
    EXPECT_EQ(State("sceneByOutline"), c.outline) << c.level;
    EXPECT_EQ(State("sceneByDescription"), c.description) << c.level;
    EXPECT_EQ(State("sceneExpertTime"), c.expert) << c.level;
    CloseLevel();
  }
}

TEST_F(SceneFlow, ThePowerUpsClockAndItsLessonFrameLieOnTheScreen) {
  // The clock picture is 96 x 96: drawn at its scale round its centre, left of the time's box.
  auto picture = TTexture::Create(96, 96, true);
  ASSERT_NE(picture, nullptr);
  TSceneCountdownLayout at = SceneCountdownLayout(picture.get());
  float half = 48 * at.clockScale;
  TRect screen(0, 0, 1024, 768);
  TRect clock(static_cast<int>(at.clock.x - half), static_cast<int>(at.clock.y - half),
              static_cast<int>(at.clock.x + half), static_cast<int>(at.clock.y + half));
  for (const TRect& r : {at.plate, clock, at.digits}) EXPECT_EQ(Intersect(r, screen), r);
  EXPECT_LE(clock.right, at.digits.left);
  EXPECT_EQ(Intersect(clock, at.plate), clock);
  EXPECT_EQ(Intersect(at.digits, at.plate), at.digits);
  // The power-up's lesson frames its button in the screen's top-right corner.
  Open(3);
  Run("currentTutorial = 'distracter_tutorial' tipNumber = 1 tipTargets = 'powerup' PushModal('lesson')"
      " MakeDialog { name = 'lesson', TutorialOverlayWindow { name = 'overlay', x = 0, y = 0, w = 1024, h = 768,"
      " Window { name = 'tutorial_tip1', x = 560, y = 96, w = 436, h = 166 } } } DoFitToChildren()");
  TWindow* overlay = Find("overlay");
  ASSERT_NE(overlay, nullptr);
  TRect frame = static_cast<TTutorialWindow*>(overlay)->GetFrameRect();
  EXPECT_EQ(frame, TRect(925, 0, 1024, 95));
}

}  // namespace
