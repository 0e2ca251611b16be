// ctest-labels: pixel waysout
// A press meant for a tip is never a wrong click: a press that goes down on a tip is the tip's
// wherever it is released; the presses of a burst that follow a tip's closing press, where the tip
// stood, are the tip's too; and a press on the tray (from its top row down) never reaches the scene.
#include <string>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "game/core/gameglobals.h"
#include "game/scenes/searchlesson.h"
#include "tests/game/scenes/lesson_fixture.h"

namespace {

using lessontest::Early;
using lessontest::LessonScreens;
using lessontest::Resume;
using lessontest::TRaceCase;

class TipPress : public LessonScreens {
 protected:
  void SetUp() override {
    LessonScreens::SetUp();
    AddPicture("backgrounds/panel_message_window", 436, 166);  // the tips' panel at its real size
    for (const char* state : {"up", "down", "over"}) AddPicture(std::string("buttons/hint_") + state, 80, 80);
    SetConfig("scenelog", "1");
  }
  void TearDown() override {
    SetConfig("scenelog", "");
    LessonScreens::TearDown();
  }
  TRect Tip() { return Lesson() && Lesson()->GetCurrentTip() ? Lesson()->GetCurrentTip()->GetScreenRect() : TRect(); }
  // The level entered with every lesson still to do and no lesson's object in its scene.
  void EnterFresh(int level) {
    for (int id = 1; id <= kTutorialCount; ++id) mSettings->SetTutorialDone(id, false);
    mSettings->SetLevelStatus(level, "available");
    AddScene(TRaceCase{level, Early::kNoLessonObject, Resume::kNo});
    Enter(level);
    Tick(1000, 50);
  }
  // The wrong clicks the log tells of.
  static int Misses(const TLogCapture& log) {
    int n = 0;
    for (const std::string& line : log.Lines()) n += line.find("nothing found") != std::string::npos;
    return n;
  }
};

// The search lesson's waiting tip: a press that goes down on its text and comes up beside it, on
// the scene, shows the lesson's object again and is no miss.
TEST_F(TipPress, APressDownOnTheTipAndUpOffItIsTheTips) {
  const TSearchLesson& lesson = *SearchLessonOfLevel(1);
  EnterWithItsLesson(lesson);
  TRect panel = Tip();
  ASSERT_EQ(panel.Width(), 436);
  Click(TPoint{panel.left + 250, panel.top + 60});  // on to the waiting tip
  ASSERT_EQ(TipName(), "tutorial_tip2");
  panel = Tip();
  TLogCapture log;
  Tick(500, 50);
  const TPoint down{panel.left + 20, panel.top + 60}, up{panel.left - 40, panel.top + 60};
  Mouse(kEventMouseMove, down.x, down.y);
  Mouse(kEventLeftDown, down.x, down.y);
  Mouse(kEventMouseMove, up.x, up.y);
  Mouse(kEventLeftUp, up.x, up.y);
  EXPECT_EQ(Misses(log), 0) << "the press went to the scene";
  EXPECT_LT(SparkleAge(), 0.1) << "the lesson's object did not sparkle again";
  EXPECT_EQ(TipName(), "tutorial_tip2");
}

// A tip that closes on a press, pressed ten times 0.3 s apart on its text: the first press closes
// it, the nine after it are the tip's too, so no miss and no penalty. Level 3's expert-bar tip
// (opened by time) and the hint's lesson (opened by the hint button, which gives the hint once
// the lesson closes).
TEST_F(TipPress, ABurstOnATipThatClosesOnItsFirstPressIsNoMiss) {
  const struct {
    int level;
    bool hint;
  } cases[] = {{3, false}, {5, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hint ? "the hint's lesson" : "level 3's expert bar tip");
    EnterFresh(c.level);
    if (c.hint)
      Click(TPoint{866 + 40, 660 + 40});
    else
      Tick(5000, 50);  // the expert bar's lesson comes 5 s into the scene
    ASSERT_NE(Lesson(), nullptr);
    TRect panel = Tip();
    ASSERT_EQ(panel.Width(), 436);
    const TPoint text{panel.left + 250, panel.top + 40};
    TLogCapture log;
    for (int i = 0; i < 10; ++i) {
      Click(text);
      Tick(300, 50);
    }
    EXPECT_EQ(Lesson(), nullptr);
    EXPECT_EQ(Misses(log), 0);
    EXPECT_FALSE(log.Contains("(penalty)"));
    // A press there once the burst is over is the scene's again.
    Tick(1100, 50);
    Click(text);
    EXPECT_EQ(Misses(log), 1);
    Run("QuitToMainMenu()");
    Tick(100, 16);
    mScene.reset();
  }
}

// Five presses on the tray's top rows, beside its buttons (five misses would bring the penalty):
// none reaches the scene.
TEST_F(TipPress, APressOnTheTraysTopRowsIsNoMiss) {
  mSettings->SetImageTutorialDone(true);
  EnterFresh(5);
  ASSERT_EQ(Lesson(), nullptr);
  TLogCapture log;
  for (int y : {kTrayTop, kTrayTop + 1, kTrayTop + 2, kTrayTop + 3, kTrayTop + 3}) {
    Click(TPoint{300, y});
    Tick(100, 50);
  }
  EXPECT_EQ(Misses(log), 0);
  EXPECT_FALSE(log.Contains("(penalty)"));
  Click(TPoint{300, kTrayTop - 1});  // the scene's last row
  EXPECT_EQ(Misses(log), 1);
}

}  // namespace
