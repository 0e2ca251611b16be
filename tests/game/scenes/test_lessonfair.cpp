// ctest-labels: pixel fairplay firstplay
// A search lesson never tricks the player (levels 1, 2 and 4, through the real screen scripts): a
// press on the lesson's own tip is the lesson's, never a wrong click; the lesson's tips stand clear
// of its object wherever that lies; and the object stays lit by its sparkles at every tip until it
// is found; a special item found (it has no card) says what it was.
#include <string>
#include <tuple>
#include <vector>

#include "core/platform/log.h"
#include "game/scenes/searchlesson.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/game/scenes/lesson_fixture.h"

namespace {

using lessontest::LessonScreens;

class LessonFairScreens : public LessonScreens {
 protected:
  void SetUp() override {
    LessonScreens::SetUp();
    // The tips' panel at its real size, and the sparkles' real picture.
    AddPicture("backgrounds/panel_message_window", 436, 166);
    AddBuiltAsset("fx/sparkle.png");
  }
  TRect Tip() { return Lesson() && Lesson()->GetCurrentTip() ? Lesson()->GetCurrentTip()->GetScreenRect() : TRect(); }
  std::vector<uint32_t> Frame() {
    mManager->Invalidate();
    mManager->DrawFrame();
    return ReadPixels(*mGl, mGl->GetBackBuffer());
  }
  // Pixels of the frame inside `rect` that the sparkles lighten: the object's own colour
  // (0xCC4422, drawn again at full light above the lesson's dimmed scene) with its green channel
  // raised well past it by the golden sparkles' additive light.
  static int SparklePixels(const std::vector<uint32_t>& frame, const TRect& rect) {
    int n = 0;
    for (int y = rect.top; y < rect.bottom; ++y)
      for (int x = rect.left; x < rect.right; ++x) {
        uint32_t p = frame[size_t(y) * 1024 + size_t(x)];
        if (int((p >> 8) & 0xFF) >= 0x44 + 40) ++n;
      }
    return n;
  }
};

class LessonFair : public LessonFairScreens, public ::testing::WithParamInterface<TSearchLesson> {};

// Eight presses on the waiting tip's text, half a second apart (five misses within five seconds
// would bring the penalty): each is the lesson's, shows its object again, and none is a miss.
TEST_P(LessonFair, PressesOnTheWaitingTipAreTheLessons) {
  EnterWithItsLesson(GetParam());
  SetConfig("scenelog", "1");
  TLogCapture log;
  TRect panel = Tip();
  ASSERT_EQ(panel.Width(), 436);
  const TPoint text{panel.left + 250, panel.top + 60};  // in the tip's text
  Click(text);  // the first tip's text moves the lesson on, as its button would
  ASSERT_EQ(TipName(), "tutorial_tip2");
  for (int i = 0; i < 8; ++i) {
    Tick(500, 50);
    Click(text);
    EXPECT_LT(SparkleAge(), 0.1) << "press " << i << ": the lesson's object did not sparkle again";
  }
  EXPECT_EQ(TipName(), "tutorial_tip2");
  EXPECT_EQ(mScene->GetFoundList().size(), 0u);
  EXPECT_FALSE(log.Contains("nothing found")) << "a press on the lesson's tip went to the scene";
  EXPECT_TRUE(log.Contains("Scene " + std::to_string(GetParam().level) + ": press at " + std::to_string(text.x) + "," +
                           std::to_string(text.y) + " on the lesson's tip"));
  // Its object is taken at once: no penalty holds the press back.
  Click(Centre(*mObject));
  EXPECT_FALSE(mObject->IsVisible());
  EXPECT_FALSE(log.Contains("(penalty)"));
  EXPECT_TRUE(LessonDone(GetParam().level));
}

// Where the lesson's object lies (80 x 60, opaque: its top-left) and where the tips' panel must
// then stand: at its usual place at the top right (560, 96, 436 x 166) when that is clear of the
// object, anywhere clear of it ({-1, -1}) when not.
struct TPlace {
  TPoint at;
  TPoint panel;
};
void PrintTo(const TPlace& place, std::ostream* out) { *out << "object at " << place.at.x << "," << place.at.y; }
const TPlace kPlaces[] = {{{700, 120}, {-1, -1}}, {{640, 180}, {-1, -1}}, {{60, 110}, {560, 96}}, {{300, 200}, {560, 96}}};

class LessonClear : public LessonFairScreens,
                    public ::testing::WithParamInterface<std::tuple<TSearchLesson, TPlace>> {};

// At every tip until the object is found, the tip's panel leaves the object and 12 pixels round it
// clear and stays on the scene above the tray (y 634), and the object sparkles (looked at once the
// lesson's own bursts are over: the light that stays).
TEST_P(LessonClear, TheObjectStandsClearOfItsTipsAndStaysLit) {
  const auto& [lesson, place] = GetParam();
  EnterWithItsLesson(lesson, place.at, 80, 60);
  const TRect object(place.at.x, place.at.y, place.at.x + 80, place.at.y + 60);
  const TRect room(object.left - 12, object.top - 12, object.right + 12, object.bottom + 12);
  for (int step = 0; step < 3; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    TRect panel = Tip();
    ASSERT_EQ(panel.Width(), 436);
    EXPECT_TRUE(Intersect(panel, room).IsEmpty()) << "the tip (" << panel.left << "," << panel.top << ") covers the object";
    EXPECT_TRUE(panel.left >= 0 && panel.top >= 0 && panel.right <= 1024 && panel.bottom <= 634);
    if (place.panel.x >= 0) {
      EXPECT_EQ(panel.left, place.panel.x);
      EXPECT_EQ(panel.top, place.panel.y);
    }
    Tick(1500, 50);
    EXPECT_GT(SparklePixels(Frame(), object), 40) << "the object is not lit";
    if (step == 0) Click(TPoint{panel.left + 250, panel.top + 60});  // on to the tip that waits
    if (step == 1) Click(Centre(*mOthers[0]));                       // another object: no find
  }
  EXPECT_EQ(TipName(), "tutorial_tip2");
  Click(TPoint{object.left + 40, object.top + 30});
  EXPECT_FALSE(mObject->IsVisible()) << "the object was not taken";
}

// A special item counts without a card: a press on it finds no object (the count and the cards
// stay) and a word rises from it saying what it was, also once its lesson has been seen.
TEST_F(LessonFairScreens, ASpecialItemSaysWhatItWas) {
  for (int id = 1; id <= kTutorialCount; ++id) mSettings->SetTutorialDone(id, true);
  for (const char* item : {"mc", "chapter", "clock"}) AddPicture(std::string("scenes/5/") + item, 30, 30);
  AddScene(lessontest::TRaceCase{5, lessontest::Early::kNoLessonObject, lessontest::Resume::kNo},
           "<maincharacter id=\"mc\" xpos=\"100\" ypos=\"300\"/><chapterelement id=\"chapter\" xpos=\"200\" "
           "ypos=\"300\"/><clock id=\"clock\" xpos=\"300\" ypos=\"300\"/>");
  mSettings->SetLevelStatus(5, "available");
  Enter(5);
  Tick(2000, 50);
  TSceneViewer* viewer = TSceneViewer::Current();
  ASSERT_NE(viewer, nullptr);
  struct TCase {
    TPoint at;
    const char* word;
    const char* text;
  };
  for (const TCase& c : {TCase{{115, 315}, "found_maincharacter", "Pellund!"},
                         TCase{{215, 315}, "found_chapterelement", "Chapter piece!"},
                         TCase{{315, 315}, "found_clock", "Time stands still!"}}) {
    size_t words = viewer->GetRisingWords().size();
    Click(c.at);
    EXPECT_EQ(mScene->GetFoundList().size(), 0u) << c.word;
    EXPECT_EQ(mScene->GetElementsLeft(), 5) << c.word;
    ASSERT_EQ(viewer->GetRisingWords().size(), words + 1) << "nothing said what " << c.word << " was";
    EXPECT_EQ(viewer->GetRisingWords().back().word, TString(c.word));
    EXPECT_EQ(SceneString(c.word), TString(c.text));
    Tick(100, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(SearchLessons, LessonFair, ::testing::ValuesIn(SearchLessons()), lessontest::LessonCaseName);
std::string PlaceCaseName(const ::testing::TestParamInfo<std::tuple<TSearchLesson, TPlace>>& info) {
  const TPlace& place = std::get<1>(info.param);
  return "Level" + std::to_string(std::get<0>(info.param).level) + "ObjectAt" + std::to_string(place.at.x) + "x" +
         std::to_string(place.at.y);
}
INSTANTIATE_TEST_SUITE_P(SearchLessons, LessonClear,
                         ::testing::Combine(::testing::ValuesIn(SearchLessons()), ::testing::ValuesIn(kPlaces)),
                         PlaceCaseName);

}  // namespace
