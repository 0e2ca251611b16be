// ctest-labels: pixel nolock
// No order of events locks a lesson's level: the search lessons of levels 1, 2 and 4 with the
// lesson's object pressed before the lesson could open (a slow machine), another object pressed
// first, a scene without the lesson's object, and each of them left to the map and resumed; the
// rest of the scene is then played as a player would and the level must reach its puzzle.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <list>
#include <ostream>
#include <string>

#include "core/particles/fxsprite.h"
#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/ui/modalwindow.h"
#include "game/scenes/cardbar.h"
#include "game/scenes/sceneviewer.h"
#include "game/scenes/tutorialwindow.h"
#include "tests/game/scenes/lesson_fixture.h"

namespace {

using lessontest::Early;
using lessontest::LessonScreens;
using lessontest::Resume;
using lessontest::TRaceCase;

// A lesson beside the scene (the stars'): a press on a star in the scene counts there and moves
// the lesson on; one on the lesson's tip only moves it on; the power-up button it points at takes
// its press.
TEST_F(LessonScreens, APressBesideALessonsTipCountsInTheScene) {
  EnterLevel5WithSpecials();
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  Click(TPoint{110, 310});
  ASSERT_EQ(mSettings->GetStarsFound(5), 1);
  ASSERT_EQ(TipName(), "tutorial_tip1");  // the stars' lesson, opened by the find
  Tick(1200, 50);
  SetConfig("scenelog", "1");
  TLogCapture log;
  Click(TPoint{160, 310});
  SetConfig("scenelog", "");
  EXPECT_EQ(mSettings->GetStarsFound(5), 2);
  EXPECT_EQ(TipName(), "tutorial_tip2");
  EXPECT_TRUE(log.Contains("Scene 5: press at 160,310 took a special item"));
  // On the tip's panel (560, 96, 436 x 166) a press is the lesson's alone.
  Click(TPoint{700, 130});
  EXPECT_EQ(TipName(), "none");
  EXPECT_EQ(mScene->GetFoundList().size(), 0u);
  // The power-up button, as the stars' second tip shows it: a stored star spent.
  Run("EnableTutorial('kStarsTut', true)");
  mSettings->SetTutorialDone(4, false);
  Click(TPoint{300, 600});
  ASSERT_EQ(TipName(), "tutorial_tip2");
  int stored = mSettings->GetStoredPowerups();
  ASSERT_GT(stored, 0);
  Run("return function() while true do WaitForMessage() end end");  // buttons' commands run here
  Click(TPoint{976, 44});
  Tick(50, 25);
  EXPECT_EQ(mSettings->GetStoredPowerups(), stored - 1);
  EXPECT_GT(mScene->GetDistracterCountdown(), 0);
  EXPECT_EQ(Lesson(), nullptr);
}

// A press through one lesson that opens another (a star found beside the clock's lesson): the new
// lesson is shown whole, then the screen under it is the scene's again.
TEST_F(LessonScreens, ALessonAPressOpensComesOnTopAndBothClose) {
  EnterLevel5WithSpecials();
  Click(TPoint{260, 310});
  ASSERT_EQ(TipName(), "tutorial_tip1");  // the clock's one tip
  Click(TPoint{110, 310});
  EXPECT_EQ(mSettings->GetStarsFound(5), 1);
  ASSERT_EQ(TipName(), "tutorial_tip1");  // the stars' lesson, over the closing clock's
  ASSERT_EQ(Lesson()->GetTips().size(), 2u);
  Click(TPoint{700, 130});
  EXPECT_EQ(TipName(), "tutorial_tip2");
  Click(TPoint{700, 130});
  Tick(100, 20);
  EXPECT_EQ(Lesson(), nullptr);
  EXPECT_EQ(mManager->GetTopModal(), TSceneViewer::Current()->GetModalParent());
}

class LessonRace : public LessonScreens, public ::testing::WithParamInterface<TRaceCase> {};

// Tutorial mode holds the scene for its search lesson only: left on with no lesson waiting (no
// lesson on the screen to say why), the next press ends it and counts.
TEST_F(LessonScreens, TutorialModeLeftOnEndsAtTheNextPress) {
  AddScene(TRaceCase{5, Early::kNoLessonObject, Resume::kNo});
  mSettings->SetLevelStatus(5, "available");
  Enter(5);
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  Tick(2000, 50);
  mSettings->SetTutorialOn(true);
  std::shared_ptr<TSceneElement> first = mScene->GetSearchList()[0];
  Click(Centre(*first));
  EXPECT_FALSE(first->IsVisible());
  EXPECT_FALSE(mSettings->IsTutorialOn());
  EXPECT_GE(PlayToThePuzzle(), 0);
}

TEST_P(LessonRace, TheLevelStillReachesItsPuzzle) {
  const TRaceCase& c = GetParam();
  for (int id = 1; id <= kTutorialCount; ++id) mSettings->SetTutorialDone(id, false);
  mSettings->SetLevelStatus(c.level, "available");
  AddScene(c);
  Enter(c.level);
  ASSERT_NE(TSceneViewer::Current(), nullptr);
  ASSERT_EQ(mScene->GetElementsLeft(), c.early == Early::kNoLessonObject ? 5 : 6);

  // The screen has taken presses for 2 s; the lesson's 200 ms timer has not run yet.
  Stall(2000);
  ASSERT_EQ(Lesson(), nullptr);
  std::shared_ptr<TSceneElement> pressed =
      c.early == Early::kAnotherObject ? mScene->GetSearchList()[1] : mScene->GetSearchList()[0];
  Click(Centre(*pressed));
  EXPECT_FALSE(pressed->IsVisible()) << "the press before the lesson was not taken";
  EXPECT_EQ(mScene->GetFoundList().size(), 1u);

  if (c.early == Early::kLessonObject) {
    // Found, the lesson's object has completed its lesson: nothing opens for it any more.
    EXPECT_TRUE(LessonDone(c.level));
    Tick(1000, 50);
    EXPECT_EQ(Lesson(), nullptr);
    EXPECT_FALSE(mSettings->IsTutorialOn());
  } else if (c.early == Early::kAnotherObject) {
    // The lesson opens on its own object, still on the cards, and sparkles on it in its second tip.
    Tick(1000, 50);
    ASSERT_NE(Lesson(), nullptr);
    Click(TPoint{150, 600});
    ASSERT_NE(Lesson(), nullptr);
    ASSERT_TRUE(Lesson()->IsHighlightShown());
    const TMat3& at = Lesson()->GetHintParticles()->mSpec.mTransform;
    TPoint object = Centre(*mScene->GetSearchList()[0]);
    EXPECT_EQ(static_cast<int>(at.m[2][0]), object.x);
    EXPECT_EQ(static_cast<int>(at.m[2][1]), object.y);
    EXPECT_EQ(mScene->GetSearchList()[0]->GetId(), TString(c.Object().c_str()));
  }

  if (c.resume != Resume::kNo) {
    mSettings->SaveCurrentLevel();
    if (c.resume == Resume::kOlderSave) {
      ASSERT_EQ(c.level, 1);
      mSettings->SetImageTutorialDone(false);
    }
    while (Lesson()) Run("DoPopModal('tutorialOverlaywindow')");
    TSceneViewer::Current()->SendGameMessage("quitToCareerLevelScreen");
    Tick(100, 16);
    ASSERT_EQ(Global("gOpened"), "map");
    ASSERT_EQ(TSceneViewer::Current(), nullptr);
    mScene.reset();
    Enter(c.level);
    ASSERT_NE(TSceneViewer::Current(), nullptr);
    EXPECT_EQ(mScene->GetFoundList().size(), 1u) << "the play was not resumed";
  }

  int presses = PlayToThePuzzle();
  EXPECT_GE(presses, 0) << "the level never reached its puzzle; " << (mScene ? mScene->GetElementsLeft() : -1)
                        << " objects left, a lesson " << (Lesson() ? "open" : "closed");
  if (c.early != Early::kNoLessonObject) {
    EXPECT_TRUE(LessonDone(c.level));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Lessons, LessonRace,
    ::testing::Values(TRaceCase{1, Early::kLessonObject, Resume::kNo},
                      TRaceCase{2, Early::kLessonObject, Resume::kNo},
                      TRaceCase{4, Early::kLessonObject, Resume::kNo},
                      TRaceCase{1, Early::kLessonObject, Resume::kFromTheMap},
                      TRaceCase{2, Early::kLessonObject, Resume::kFromTheMap},
                      TRaceCase{4, Early::kLessonObject, Resume::kFromTheMap},
                      TRaceCase{1, Early::kLessonObject, Resume::kOlderSave},
                      TRaceCase{1, Early::kAnotherObject, Resume::kNo},
                      TRaceCase{2, Early::kAnotherObject, Resume::kNo},
                      TRaceCase{4, Early::kAnotherObject, Resume::kFromTheMap},
                      TRaceCase{1, Early::kNoLessonObject, Resume::kNo}),
    [](const ::testing::TestParamInfo<TRaceCase>& info) { return Name(info.param); });

}  // namespace
