// ctest-labels: unit shell puzzle
// The end-of-puzzle pop-up with its real screen script: the result texts, the stars, the panel's
// slide, the counting score with its sound, the expert sound, Escape, and Continue onward.
#include "game/screens/endpuzzle.h"

#include "core/platform/log.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/ui/button.h"
#include "core/ui/image.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

class EndPuzzle : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    TPlatformImpl::SetForceForeground(true);
    AddFile("scripts/screenkit.lua", shelltest::SourceText("assets/scripts/screenkit.lua"));
    AddFile("scripts/endpuzzle.lua", shelltest::SourceText("assets/scripts/endpuzzle.lua"));
    AddFile("scripts/lightpause.lua", "gLightPauses = (gLightPauses or 0) + 1 MakeDialog { name = 'lightPause' }");
    Run("function SendPuzzleGameMessage(m) gSent = m end");
    Level(1, "499");
  }
  void TearDown() override {
    TPlatformImpl::SetForceForeground(false);
    LiveScreenTest::TearDown();
  }
  // The scene time is given in seconds, as text. The level is put in the playing state before
  // FinishLevelPlay ends that play, so a level can be set again within one test.
  void Level(int level, const char* sceneSeconds) {
    SetGameState("level", TString::Format("%d", level));
    SetGameState("lastSceneTime", sceneSeconds);
    mSettings->SetLevelStatus(level, "playing");
    // The pop-up follows a won puzzle, whose finish stores and publishes the play's score.
    mSettings->FinishLevelPlay(level);
  }
  // DoModal has to run in a coroutine. When the window script already waits in one, the command
  // runs there; otherwise the chunk returns a function for a new one. The result is null when the
  // window is missing or of another type.
  TEndPuzzle* Open() {
    if (mWindowScript->IsYielded())
      Run("DoModal('scripts/endpuzzle.lua')");
    else
      Run("return function() DoModal('scripts/endpuzzle.lua') end");
    return dynamic_cast<TEndPuzzle*>(Find("endpuzzle"));
  }
  void Close() {
    Run("DoPopModal('endPuzzle')");
    Tick(10, 10);
  }
  // Moves on until the pop-up's tick counter reaches n.
  void TickTo(TEndPuzzle* pop, unsigned n) {
    // The guard ends the loop after 2000 passes, so a counter that stands still fails the checks
    // that follow instead of hanging the test.
    for (int guard = 0; pop->GetTick() < n && guard < 2000; ++guard) Tick(10, 10);
  }
  std::string State(const char* key) { return TGameState::Get()->GetState(key).CStr(); }
  // A missing image gives -1, which equals none of the expected values from 0 to 1, so it cannot
  // pass for a hidden one.
  float Alpha(const char* name) {
    auto* image = dynamic_cast<TImage*>(mScreen->FindChild(name, -1));
    return image ? image->GetAlpha() : -1;
  }
};

TEST_F(EndPuzzle, SceneTimeTexts) {
  const struct {
    const char* seconds;
    const char* shown;
  } cases[] = {{"125", "2:05"}, {"0", "0:00"}, {"3600", "60:00"}, {"59", "0:59"}};
  for (const auto& c : cases) {
    Level(1, c.seconds);
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(LabelOf("scenetimenumber"), c.shown) << c.seconds;
    Close();
  }
  // The function takes milliseconds and drops the part of a second: 125999 ms is 125 s, shown as
  // 2:05.
  EXPECT_EQ(TEndPuzzle::FormatSceneTime(125999), TString("2:05"));
}

// The points are 5000 for each chapter of eight levels, plus 15000 times the share of the expert
// time left unused. Level 1 in 250 of 500 s gives 5000 + 7500 = 12500. At or over the expert time
// there is no bonus, which also covers an expert time of 0.
TEST_F(EndPuzzle, ScenePointsByChapterAndTimeBonus) {
  const struct {
    int level;
    int64_t t, expert;
    int points;
  } cases[] = {{1, 500000, 500000, 5000},  {8, 600000, 500000, 5000},   {9, 500000, 500000, 10000},
               {16, 1, 0, 10000},          {33, 400000, 400000, 25000}, {40, 400000, 400000, 25000},
               {1, 0, 500000, 20000},      {1, 250000, 500000, 12500},  {1, 499000, 500000, 5030}};
  for (const auto& c : cases) {
    EXPECT_EQ(TEndPuzzle::ScenePoints(c.level, c.t, c.expert), c.points) << c.level;
  }
  // A time of 0 earns the whole bonus: 10000 for level 9 plus 15000. Only the number and the space
  // after it are compared.
  Level(9, "0");
  Open();
  EXPECT_EQ(LabelOf("scenepoints").substr(0, 6), "25000 ");
}

TEST_F(EndPuzzle, UnfoundStarsAreHiddenAndThePanelSlidesIn) {
  // Stars are indexed from 0 but their images are numbered from 1, so these two are starimage1 and
  // starimage2.
  for (int star : {0, 1}) mSettings->SetStarFound(1, star, true);
  TEndPuzzle* pop = Open();
  ASSERT_NE(pop, nullptr);
  EXPECT_EQ(Alpha("starimage1"), 1);
  EXPECT_EQ(Alpha("starimage2"), 1);
  for (const char* name : {"starimage3", "starimage4", "starimage5"}) {
    EXPECT_EQ(Alpha(name), 0) << name;
  }
  EXPECT_EQ(Alpha("alphabackgroundimage"), 0);
  TickTo(pop, 50);
  EXPECT_NEAR(Alpha("alphabackgroundimage"), 0.5f, 0.02f);
  TickTo(pop, 120);
  EXPECT_EQ(Alpha("alphabackgroundimage"), 1);
  TWindow* panel = Find("backgroundimage");
  EXPECT_EQ(panel->GetRect().left, 734);  // on its final place before the rows show
  EXPECT_EQ(panel->GetRect().top, 124);
}

TEST_F(EndPuzzle, TheScoreCountsUpAndItsSoundIsDueOnceAtTick450) {
  TEndPuzzle* pop = Open();
  // 499 s on level 1 (expert time 500 s): 5000 + 10000 + trunc(15000 x 1 / 500).
  ASSERT_EQ(pop->GetFinalScore(), 15030u);
  TickTo(pop, 300);
  EXPECT_EQ(LabelOf("final_level_score"), "0");
  // The counter reads 401 only when the work of tick 400 is done, and likewise 451 for tick 450.
  // Half of 15030 is 7515.
  TickTo(pop, 401);  // tick 400 counted half of the way
  EXPECT_EQ(LabelOf("final_level_score"), std::to_string(pop->GetFinalScore() / 2));
  TickTo(pop, 450);
  EXPECT_EQ(pop->GetCountSoundCues(), 0);
  TickTo(pop, 451);
  EXPECT_EQ(pop->GetCountSoundCues(), 1);
  EXPECT_EQ(LabelOf("final_level_score"), std::to_string(pop->GetFinalScore()));
  TickTo(pop, 700);
  EXPECT_EQ(pop->GetCountSoundCues(), 1);
}

TEST_F(EndPuzzle, TheExpertSoundComesAtTick160OnlyBelowTheExpertTime) {
  // Level 1's expert time is 500 s.
  const struct {
    const char* seconds;
    bool earned;
  } cases[] = {{"499", true}, {"500", false}, {"800", false}};
  for (const auto& c : cases) {
    Level(1, c.seconds);
    TEndPuzzle* pop = Open();
    EXPECT_EQ(pop->IsExpertEarned(), c.earned) << c.seconds;
    TickTo(pop, 159);
    // GetExpertSoundTick gives the tick at which the sound came, or 0 for none, so this rules out
    // an early sound.
    EXPECT_EQ(pop->GetExpertSoundTick(), 0u);
    TickTo(pop, 400);
    EXPECT_EQ(pop->GetExpertSoundTick(), c.earned ? 160u : 0u) << c.seconds;
    Close();
  }
}

TEST_F(EndPuzzle, EscapeTwiceInATickOpensOneLightPause) {
  TEndPuzzle* pop = Open();
  TickTo(pop, 20);
  // No time passes between the two keys. The script standing in for the pause adds 1 each time it
  // runs, so a second opening would leave 2.
  Key(27);
  Key(27);
  TickTo(pop, 22);
  EXPECT_EQ(Eval("gLightPauses"), "1");
  EXPECT_NE(Find("lightPause"), nullptr);
}

TEST_F(EndPuzzle, ShowLastComicsOnlyOnTheLastLevelOnceTheGameIsFinished) {
  for (int level : {1, 9, 33, 39}) {
    Level(level, "100");
    Open();
    EXPECT_EQ(Eval("ShowLastComics()"), "false") << level;
    Close();
  }
  Level(40, "100");
  Open();
  EXPECT_EQ(Eval("ShowLastComics()"), "false");  // the game is not finished yet
  Close();
  mSettings->NextLevel();
  Open();
  EXPECT_EQ(Eval("ShowLastComics()"), "true");
  Close();
  // The function exists only while the pop-up does.
  EXPECT_EQ(Eval("type(ShowLastComics)"), "nil");
}

TEST_F(EndPuzzle, ContinueCompletesTheLevelAndGoesToTheComicsOrTheMap) {
  const struct {
    int level;
    const char* sent;
  } cases[] = {{1, "finishlevel"}, {2, "finishlevel"}, {40, "showsfinalcomics"}};
  for (const auto& c : cases) {
    Level(c.level, "100");
    // Locked beforehand, so that the available state checked below can only come from Continue.
    // Level 40 has no level after it.
    if (c.level < 40) mSettings->SetLevelStatus(c.level + 1, "locked");
    Open();
    // The first two cases expect the same message; without this reset the second could pass on the
    // first one's.
    Run("gSent = nil");
    auto* button = dynamic_cast<TButton*>(Find("continue"));
    ASSERT_NE(button, nullptr);
    button->Press();
    EXPECT_EQ(Global("gSent"), c.sent) << c.level;
    EXPECT_EQ(mSettings->GetLevelStatus(c.level), "complete") << c.level;
    if (c.level < 40) {
      EXPECT_EQ(mSettings->GetLevelStatus(c.level + 1), "available");
    }
    EXPECT_EQ(State("level"), std::to_string(c.level));  // the comics are the solved level's
    EXPECT_EQ(Find("endpuzzle"), nullptr);
    Tick(10, 10);
  }
  EXPECT_TRUE(mSettings->IsGameFinished());
}

TEST_F(EndPuzzle, MissingChildrenAreSkippedWithOneLineEach) {
  TLogCapture log;
  // The pop-up is made without any children, and WaitForMessage keeps the script waiting while the
  // clock runs on.
  Run("return function() PushModal('bare') MakeDialog { EndPuzzlePop { name = 'endpuzzle', w = 1024, h = 768 } } "
      "WaitForMessage() end");
  auto* pop = dynamic_cast<TEndPuzzle*>(Find("endpuzzle"));
  ASSERT_NE(pop, nullptr);
  Tick(5000, 10);
  Key(27);
  Tick(20, 10);
  int missing = 0;
  // Each matching line adds 1. A total of 5 after more than 450 ticks shows that a missing window
  // is not reported again on every tick.
  for (const std::string& line : log.Lines()) missing += line.find("EndPuzzlePop: no window") != std::string::npos;
  EXPECT_EQ(missing, 5);  // the dimming layer, the panel, the score in it, the points and the time
  EXPECT_TRUE(log.Contains("no window 'alphabackgroundimage'"));
  EXPECT_TRUE(log.Contains("no window 'backgroundimage'"));
  EXPECT_GT(pop->GetTick(), 450u);
}

}  // namespace
