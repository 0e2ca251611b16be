// ctest-labels: pixel firstplay
// A new player's presses during the search lessons of levels 1, 2 and 4, through the real screen
// scripts: another object on the cards is no wrong click (no miss, no penalty) and the lesson shows
// its own object again, while empty floor stays a miss; the lit object is found at the lesson's first tip too; a press beside a
// lesson's tip reaches the window under it as it would with no lesson (the hint button under the
// hint bar's frame); the one table of the search lessons and the copies kept outside the C++.
#include <regex>
#include <string>
#include <vector>

#include "core/platform/log.h"
#include "core/script/script.h"
#include "game/scenes/searchlesson.h"
#include "tests/game/scenes/lesson_fixture.h"

namespace {

using lessontest::LessonScreens;

class LessonGate : public LessonScreens, public ::testing::WithParamInterface<TSearchLesson> {};

TEST_P(LessonGate, OtherObjectsOnTheCardsAreNoWrongClicks) {
  EnterWithItsLesson(GetParam());
  SetConfig("scenelog", "1");
  TLogCapture log;
  // On the first tip, another object moves the lesson on to the tip that lights its own.
  Click(Centre(*mOthers[0]));
  EXPECT_EQ(TipName(), "tutorial_tip2");
  EXPECT_TRUE(Lesson()->IsHighlightShown());
  // Ten presses on the others, one a second: five misses within 5 s would bring the penalty.
  for (int i = 0; i < 10; ++i) {
    Tick(1000, 50);
    ASSERT_GT(SparkleAge(), 0.5);  // the last burst is over
    Click(Centre(*mOthers[static_cast<size_t>(i) % mOthers.size()]));
    EXPECT_LT(SparkleAge(), 0.1) << "press " << i << ": the lesson's object did not sparkle again";
  }
  EXPECT_EQ(TipName(), "tutorial_tip2");
  EXPECT_EQ(mScene->GetFoundList().size(), 0u);
  for (const std::shared_ptr<TSceneElement>& other : mOthers) EXPECT_TRUE(other->IsVisible());
  EXPECT_FALSE(log.Contains("nothing found")) << "a press on an object on the cards was taken as a miss";
  EXPECT_TRUE(log.Contains("on another object, the lesson shows its own"));
  // Empty floor stays a miss, as anywhere in the scene.
  Click(TPoint{150, 300});
  EXPECT_TRUE(log.Contains("Scene " + std::to_string(GetParam().level) +
                           ": press at 150,300, nothing found (no object to find there)"));
  // The lesson's object is taken at once: no penalty holds the press back.
  Click(Centre(*mObject));
  EXPECT_FALSE(mObject->IsVisible());
  EXPECT_FALSE(log.Contains("(penalty)"));
  EXPECT_TRUE(LessonDone(GetParam().level));
  SetConfig("scenelog", "");
  EXPECT_GE(PlayToThePuzzle(), 0);
}

TEST_P(LessonGate, TheLitObjectIsFoundAtTheLookStep) {
  EnterWithItsLesson(GetParam());
  Click(Centre(*mObject));
  EXPECT_FALSE(mObject->IsVisible()) << "the press on the lit object only moved the lesson on";
  EXPECT_EQ(mScene->GetFoundList().size(), 1u);
  EXPECT_FALSE(mSettings->IsTutorialOn());
  if (GetParam().tips == 3) {
    // The image lesson's closing tip.
    EXPECT_EQ(TipName(), "tutorial_tip3");
    EXPECT_FALSE(Lesson()->IsHighlightShown());
    Click(TPoint{150, 600});
  }
  Tick(100, 20);
  EXPECT_EQ(Lesson(), nullptr);
  EXPECT_EQ(mManager->GetTopModal(), TSceneViewer::Current()->GetModalParent());
}

INSTANTIATE_TEST_SUITE_P(SearchLessons, LessonGate, ::testing::ValuesIn(SearchLessons()), lessontest::LessonCaseName);

// The hint bar's frame (a 56 x 24 strip across the middle of the spent hint button, inside its disc
// of centre (906, 699) and radius 31) takes no press: beside the stars' lesson, a press there gives
// a hint as it does with no lesson.
TEST_F(LessonScreens, APressBesideATipOnTheHintBarsFrameGivesAHint) {
  EnterLevel5WithSpecials();
  mSettings->SetTutorialDone(3, true);  // the hint's own lesson seen
  Run("return function() while true do WaitForMessage() end end");  // buttons' commands run here
  for (bool lesson : {false, true}) {
    if (lesson) {
      mSettings->SetTutorialDone(4, false);
      Click(TPoint{110, 310});
      ASSERT_EQ(TipName(), "tutorial_tip1") << "the stars' lesson";
    }
    int hints = mScene->GetHintsUsed();
    Click(TPoint{906, 700});
    Tick(50, 25);
    EXPECT_EQ(mScene->GetHintsUsed(), hints + 1) << (lesson ? "beside the lesson's tip" : "with no lesson");
    if (lesson) {
      EXPECT_EQ(TipName(), "tutorial_tip2");
    }
    // Recharged: the button shows again.
    Tick(31000, 50);
  }
}

// The scripts and the content rules keep their own copies of the search lessons (they can't read
// the C++): each must match the table row for row.
TEST(SearchLessonTable, ItsCopiesOutsideTheCodeAgree) {
  std::string viewer = shelltest::SourceText("assets/scripts/sceneviewer.lua");
  std::string overlay = shelltest::SourceText("assets/scripts/tutorialoverlay.lua");
  std::string rules = shelltest::SourceText("tools/content/cb/scenerules.py");
  std::string e2e = shelltest::SourceText("tests/game/e2e/lib.sh");
  std::string overlayRow = "local kSearchLessons = { ";
  std::string rulesRow = "TUTORIAL = {";
  std::string shellRow = "e2e_lesson_object() { case $1 in";
  std::string shellNames = "e2e_lesson_name() { case $1 in";
  int searchRows = 0;
  for (size_t i = 0; i < SearchLessons().size(); ++i) {
    const TSearchLesson& l = SearchLessons()[i];
    std::string row = std::string(l.screenName) + " = { \"" + l.overlayName + "\", " + std::to_string(l.tips) +
                      ", search = true },";
    EXPECT_NE(viewer.find(row), std::string::npos) << "sceneviewer.lua lacks: " << row;
    overlayRow += std::string(i ? ", " : "") + l.overlayName + " = true";
    rulesRow += std::string(i ? ", " : "") + std::to_string(l.level) + ": (\"" + l.elementId + "\", " +
                std::to_string(l.column) + ")";
    shellRow += " " + std::to_string(l.level) + ") echo " + l.elementId + " ;;";
    shellNames += " " + std::to_string(l.level) + ") echo " + l.screenName + " ;;";
    ++searchRows;
  }
  // No search lesson in the screen's table beyond these.
  auto count = [](const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count(viewer, "search = true }"), searchRows);
  EXPECT_NE(overlay.find(overlayRow + " }"), std::string::npos) << overlayRow;
  EXPECT_NE(rules.find(rulesRow + "}"), std::string::npos) << rulesRow;
  EXPECT_NE(e2e.find(shellRow + " esac; }"), std::string::npos) << "lib.sh: " << shellRow;
  EXPECT_NE(e2e.find(shellNames + " esac; }"), std::string::npos) << "lib.sh: " << shellNames;
}

}  // namespace
