// ctest-labels: unit spotjigsaw pixel
// Spot the difference: the seven fixed pairs of TSpotDif_1 found on the press, the script's areas
// of TSpotDif_2 and TSpotDif_3 found on the release (shared names together), the counter, the
// locked wait before the pause-aware victory, the hints, the refusals of bad areas and counters,
// and the levels' rings drawn inside their pictures (on the OpenGL device).
#include <set>

#include "core/render/animatedtexture.h"
#include "core/render/sprites/animatedsprite.h"
#include "game/puzzles/families/spotjigsaw.h"
#include "game/puzzles/puzzlesprite.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/puzzles/families/spotjigsaw_fixture.h"

namespace {

using spotjigsawtest::kError;
using spotjigsawtest::kMark;

uint32_t Clear(int, int) { return 0; }

const char kCounter[] = "Text { name = 'number_found', x = 400, y = 590, w = 200, h = 40, label = '#0/7' }";

// Records whether an ok sound was playing when the input locked.
template <class Base>
class TLockSpy : public Base {
 public:
  void SendPuzzleGameMessage(const TString& message) override {
    if (message == TString("UILocked")) okAtLock = spotjigsawtest::SpotJigsawTest::OkPlaying() > 0;
    Base::SendPuzzleGameMessage(message);
  }
  bool okAtLock = false;
};

class SpotDif : public spotjigsawtest::SpotJigsawTest {
 protected:
  void SetUp() override {
    SpotJigsawTest::SetUp();
    AddFile("puzzles/spotdif_1/images/alpha_block2.png", EncodePng(64, 64, true, &Clear));
    mManager->AddWindowType("TLockSpy_2", [] { return static_cast<TWindow*>(new TLockSpy<TSpotDif_2>()); });
    mManager->AddWindowType("TLockSpy_3", [] { return static_cast<TWindow*>(new TLockSpy<TSpotDif_3>()); });
  }
  TSpotDif_1* Open1(const char* children = kCounter) {
    OpenPuzzle(std::string("TSpotDif_1 { name = 'puzzle', w = 1024, h = 640, ") + children + " }");
    return dynamic_cast<TSpotDif_1*>(Puzzle());
  }
  TSpotDif_2* Open2(const char* type = "TSpotDif_2", const char* children = kCounter) {
    OpenPuzzle(std::string(type) + " { name = 'puzzle', w = 1024, h = 640, " + children + " }");
    return dynamic_cast<TSpotDif_2*>(Puzzle());
  }
  void Press(int x, int y) {
    Mouse(kEventMouseMove, x, y);
    Mouse(kEventLeftDown, x, y);
  }
  void Release(int x, int y) { Mouse(kEventLeftUp, x, y); }
  std::string Counter() { return LabelOf("number_found"); }
  // The names of the areas of each difference, "first/second".
  static std::vector<std::string> AreaNames(const TSpotDif_2* puzzle) {
    std::vector<std::string> names;
    for (const auto& [index, areas] : puzzle->GetDifferences())
      names.push_back(std::string(areas[0]->GetName().CStr()) + "/" + areas[1]->GetName().CStr());
    return names;
  }
};

TEST_F(SpotDif, TheFirstIsSolvedInSevenPressesAtTheTablePointsThenLocksAndWinsAfterTwoSecondsOfPlay) {
  TSpotDif_1* puzzle = Open1();
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->GetDifferences().size(), 7u);
  Press(415, 81);  // locked behind the intro
  Release(415, 81);
  EXPECT_EQ(puzzle->GetDifferences().size(), 7u);
  PassIntro();
  const TVec2 points[7] = {{927, 81}, {532, 185}, {638, 187}, {765, 208}, {996, 223}, {672, 538}, {986, 393}};
  for (int n = 1; n <= 7; ++n) {
    // Every other pair by its twin in the left half; the found pair is gone on the press itself.
    int x = static_cast<int>(points[n - 1].x) - (n % 2 == 1 ? 512 : 0);
    Hush();
    Press(x, static_cast<int>(points[n - 1].y));
    EXPECT_EQ(puzzle->GetDifferences().count(n), 0u) << n;
    EXPECT_EQ(Counter(), std::to_string(n) + "/7");
    EXPECT_EQ(puzzle->GetPencilMarks().size(), size_t(2 * n));
    EXPECT_EQ(Playing(kMark), 2u);  // once per pencil mark
    EXPECT_EQ(Playing(kError), 0u);
    EXPECT_EQ(puzzle->IsUILocked(), n == 7) << n;
    Release(x, static_cast<int>(points[n - 1].y));
  }
  Hush();
  Press(100, 100);  // ignored while the win waits
  EXPECT_EQ(Playing(kError), 0u);
  Tick(992);
  // A pause holds the win back; its time is charged when it ends (a pause doesn't lengthen the wait).
  SetGameState("pause", "1");
  Tick(5000);
  EXPECT_FALSE(puzzle->IsVictory());
  SetGameState("pause", "0");
  Tick(32);
  EXPECT_TRUE(puzzle->IsVictory());
}

TEST_F(SpotDif, TheFirstMissesAndRepeatsPlayTheErrorSoundAndChangeNothing) {
  TSpotDif_1* puzzle = Open1();
  PassIntro();
  struct Case {
    int x, y;
    size_t left;
    const char* counter;
    bool error;
  };
  // The marker's 64 x 64 rectangle around (927, 81) is x 895..958, y 49..112.
  const Case cases[] = {
      {894, 81, 7, "#0/7", true},  {927, 113, 7, "#0/7", true}, {895, 49, 6, "1/7", false},
      {415, 81, 6, "1/7", true},  // the found pair's twin: gone too
      {958, 112, 6, "1/7", true},
  };
  for (const Case& c : cases) {
    Hush();
    Press(c.x, c.y);
    EXPECT_EQ(puzzle->GetDifferences().size(), c.left) << c.x << "," << c.y;
    EXPECT_EQ(Counter(), c.counter) << c.x << "," << c.y;
    EXPECT_EQ(Playing(kError) == 1, c.error) << c.x << "," << c.y;
    Release(c.x, c.y);
  }
}

TEST_F(SpotDif, TheFirstHintShowsAPointOfTheLowestOrHighestPairLeft) {
  TSpotDif_1* puzzle = Open1();
  PassIntro();
  const std::set<std::pair<float, float>> ends = {{927, 81}, {415, 81}, {986, 393}, {474, 393}};
  for (int i = 0; i < 8; ++i) {
    puzzle->DoHint();
    TVec2 at = EffectAt(puzzle->GetHintEffect());
    EXPECT_EQ(ends.count({at.x, at.y}), 1u) << at.x << "," << at.y;
  }
  for (int n : {1, 2, 4, 5, 6, 7}) puzzle->MarkFound(n);
  puzzle->DoHint();
  TVec2 at = EffectAt(puzzle->GetHintEffect());
  EXPECT_TRUE((at.x == 638 || at.x == 126) && at.y == 187) << at.x << "," << at.y;
}

TEST_F(SpotDif, AreasAreFoundOnTheReleaseAndSharedNamesTogether) {
  TSpotDif_2* puzzle = Open2();
  ASSERT_NE(puzzle, nullptr);
  // Numbers are cut toward zero: the hat is x 100..149, y 300..339, and 612..661 in the twin.
  Run("AddDifference('cup', 100, 100, 40, 30, 512) AddDifference('cup', 300, 100, 40, 30, 512)"
      " AddDifference('hat', 100.9, 300.9, 50.7, 40.2, 512.8)");
  PassIntro();
  Run("UpdateFoundDiff()");
  EXPECT_EQ(Counter(), "0/3");
  Press(120, 110);
  EXPECT_EQ(Counter(), "0/3");  // the press alone finds nothing
  Hush();
  Release(120, 110);
  EXPECT_EQ(Counter(), "2/3");
  EXPECT_EQ(AreaNames(puzzle), (std::vector<std::string>{"found/found", "found/found", "hat/hat"}));
  EXPECT_EQ(Playing(kError), 0u);
  EXPECT_EQ(puzzle->GetDifferences().at(0)[1]->GetAnimations().size(), 1u);  // a pencil mark on each area
  struct Case {
    int x, y;
    bool error;
    const char* counter;
  };
  const Case cases[] = {
      {832, 110, true, "2/3"},  // the cup's twin, already found
      {611, 320, true, "2/3"},
      {612, 340, true, "2/3"},
      {661, 339, false, "3/3"},
  };
  for (const Case& c : cases) {
    Hush();
    Press(c.x, c.y);
    Release(c.x, c.y);
    EXPECT_EQ(Playing(kError) == 1, c.error) << c.x << "," << c.y;
    EXPECT_EQ(Counter(), c.counter) << c.x << "," << c.y;
  }
  EXPECT_TRUE(puzzle->IsUILocked());
  EXPECT_EQ(puzzle->CountFound(), 3);
  Tick(1984);
  EXPECT_FALSE(puzzle->IsVictory());
  Tick(48);
  EXPECT_TRUE(puzzle->IsVictory());
}

TEST_F(SpotDif, OverlappingAreasGiveTheLaterDifferenceAndFoundNamesNeverHit) {
  TSpotDif_2* puzzle = Open2();
  Run("AddDifference('a', 100, 100, 60, 60, 512) AddDifference('b', 130, 130, 60, 60, 512)"
      " AddDifference('found', 400, 400, 50, 50, 512)");
  PassIntro();
  Run("UpdateFoundDiff()");
  EXPECT_EQ(Counter(), "1/3");  // "found" counts from the start
  Release(140, 140);
  EXPECT_EQ(AreaNames(puzzle), (std::vector<std::string>{"a/a", "found/found", "found/found"}));
  Hush();
  Release(420, 420);
  EXPECT_EQ(Playing(kError), 1u);
  EXPECT_EQ(Counter(), "2/3");
}

TEST_F(SpotDif, WithNoDifferenceTheFirstReleaseMissesAndWins) {
  TSpotDif_2* puzzle = Open2();
  PassIntro();
  Hush();
  Release(500, 300);
  EXPECT_EQ(Playing(kError), 1u);
  EXPECT_TRUE(puzzle->IsUILocked());
  Tick(2048);
  EXPECT_TRUE(puzzle->IsVictory());
}

TEST_F(SpotDif, TheSecondLocksBeforeItsCheerAndTheThirdAfter) {
  for (const auto& [type, okAtLock] : {std::pair<const char*, bool>{"TLockSpy_2", false}, {"TLockSpy_3", true}}) {
    TSpotDif_2* puzzle = Open2(type);
    Run("AddDifference('a', 100, 100, 60, 60, 512)");
    PassIntro();
    Hush();
    Release(620, 120);
    EXPECT_TRUE(puzzle->IsUILocked()) << type;
    EXPECT_EQ(OkPlaying(), 1u) << type;
    if (std::string(type) == "TLockSpy_2") {
      EXPECT_EQ(dynamic_cast<TLockSpy<TSpotDif_2>*>(puzzle)->okAtLock, okAtLock);
    } else {
      EXPECT_EQ(dynamic_cast<TLockSpy<TSpotDif_3>*>(puzzle)->okAtLock, okAtLock);
    }
    ClosePuzzle();
  }
}

TEST_F(SpotDif, TheHintEndsOnTheLastDifferenceLeftAndRestsWhileLockedOrDone) {
  TSpotDif_2* puzzle = Open2();
  Run("AddDifference('a', 100, 100, 40, 40, 512) AddDifference('b', 300, 300, 40, 40, 512)");
  Run("DoHint()");  // locked behind the intro
  EXPECT_EQ(EffectAt(puzzle->GetHintEffect()).x, 0);
  PassIntro();
  Run("DoHint()");
  TVec2 at = EffectAt(puzzle->GetHintEffect());
  EXPECT_TRUE((at.x == 320 || at.x == 832) && at.y == 320) << at.x << "," << at.y;
  Release(320, 320);
  Run("DoHint()");
  at = EffectAt(puzzle->GetHintEffect());
  EXPECT_TRUE((at.x == 120 || at.x == 632) && at.y == 120) << at.x << "," << at.y;
  Release(120, 120);
  TVec2 last = EffectAt(puzzle->GetHintEffect());
  puzzle->DoHint();
  EXPECT_EQ(EffectAt(puzzle->GetHintEffect()).x, last.x);
}

TEST_F(SpotDif, AreasWithoutWidthOrHeightAreRefusedWithALogLine) {
  TSpotDif_2* puzzle = Open2();
  TLogCapture log;
  Run("AddDifference('z', 10, 10, 0, 5, 512) AddDifference('z', 10, 10, 5, -1, 512)"
      " AddDifference('z', 10, 10, 0.9, 5, 512) AddDifference('y', 10, 10, 1, 1, 512)");
  EXPECT_EQ(puzzle->GetDifferences().size(), 1u);
  int refused = 0;
  for (const std::string& line : log.Lines()) refused += line.find("refused") != std::string::npos;
  EXPECT_EQ(refused, 3);
}

TEST_F(SpotDif, ACounterThatIsNoTextWindowIsSkippedWithOneLogLine) {
  struct Case {
    const char* what;
    const char* children;
  };
  const Case cases[] = {{"none", ""}, {"a plain window", "Window { name = 'number_found', w = 10, h = 10 }"}};
  for (const Case& c : cases) {
    TSpotDif_2* puzzle = Open2("TSpotDif_2", c.children);
    Run("AddDifference('a', 100, 100, 40, 40, 512) AddDifference('b', 300, 300, 40, 40, 512)");
    PassIntro();
    TLogCapture log;
    Release(120, 120);
    EXPECT_EQ(puzzle->CountFound(), 1) << c.what;
    ASSERT_EQ(log.Lines().size(), 1u) << c.what;
    EXPECT_TRUE(log.Contains("\"number_found\"")) << c.what;
    ClosePuzzle();
  }
  TSpotDif_1* first = Open1("");
  PassIntro();
  TLogCapture log;
  Press(927, 81);
  EXPECT_EQ(first->GetDifferences().size(), 6u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

TEST_F(SpotDif, TheLevelScriptsBuildTheirPicturesCounterAndDifferences) {
  UseFamilyScripts();
  AddBuiltFolder("puzzles/spotdif_2/anim");
  AddBuiltFolder("puzzles/spotdif_3/anim");
  struct Case {
    int level;
    const char* klass;
    size_t differences;
    const char* counter;
  };
  const Case cases[] = {{2, "TSpotDif_1", 7, "#0/7"},
                        {14, "TSpotDif_2", 7, "#0/7"},
                        {23, "TSpotDif_3", 8, "#0/8"},
                        {29, "TSpotDif_3", 9, "#0/9"}};
  for (const Case& c : cases) {
    OpenLevel(c.level);
    ASSERT_NE(Puzzle(), nullptr) << c.level;
    EXPECT_EQ(Puzzle()->GetClassName(), TString(c.klass));
    EXPECT_EQ(Counter(), c.counter) << c.level;
    EXPECT_NE(Find("picture_left"), nullptr);
    EXPECT_NE(Find("picture_right"), nullptr);
    EXPECT_EQ(Find("comingsoon"), nullptr);
    if (auto* spot = dynamic_cast<TSpotDif_2*>(Puzzle())) {
      EXPECT_EQ(spot->GetDifferences().size(), c.differences) << c.level;
      TVec2 first = spot->GetDifferences().at(0)[0]->GetPosition();
      EXPECT_EQ(spot->GetDifferences().at(0)[1]->GetPosition().x - first.x, 512);
      // The counter is the frame's text window: a find writes it.
      PassIntro();
      Click(static_cast<int>(first.x), static_cast<int>(first.y));
      EXPECT_EQ(Counter(), TString::Format("1/%d", static_cast<int>(c.differences)).CStr()) << c.level;
      // The pencil of the content build loads (a sheet over 1024 pixels would not).
      ASSERT_EQ(spot->GetDifferences().at(0)[0]->GetAnimations().size(), 1u);
      EXPECT_NE(spot->GetDifferences().at(0)[0]->GetAnimations().front()->GetAnimatedTexture(), nullptr) << c.level;
    } else {
      EXPECT_EQ(dynamic_cast<TSpotDif_1*>(Puzzle())->GetDifferences().size(), c.differences);
    }
    ClosePuzzle();
  }
}

// Every level with the content build's pictures and pencils, all its differences found: the rings
// change the screen only inside the pictures' frames (3 pixels wide), the counter aside. TSpotDif_1's
// points 2, 5 and 7 lie nearer a picture's edge than a ring reaches.
TEST_F(SpotDif, EveryLevelsRingsStayInsideThePicturesFrames) {
  UseGl();
  UseFamilyScripts();
  for (const char* folder : {"puzzles/spotdif_1/images", "puzzles/spotdif_1/anim", "puzzles/spotdif_2/images",
                             "puzzles/spotdif_2/anim", "puzzles/spotdif_3/images", "puzzles/spotdif_3/anim"})
    AddBuiltFolder(folder);
  const int kFrame = 3;
  for (int level : {2, 14, 23, 29}) {
    OpenLevel(level);
    PassIntro();
    Tick(64);
    std::vector<uint32_t> before = Frame();
    if (auto* first = dynamic_cast<TSpotDif_1*>(Puzzle())) {
      for (int n = 1; n <= TSpotDif_1::kPairs; ++n) first->MarkFound(n);
    } else {
      auto* spot = dynamic_cast<TSpotDif_2*>(Puzzle());
      ASSERT_NE(spot, nullptr) << level;
      for (const auto& [index, areas] : spot->GetDifferences()) {
        if (areas[0]->GetName() != TString("found")) spot->MarkFound(areas[0]->GetName());
      }
      EXPECT_EQ(spot->CountFound(), static_cast<int>(spot->GetDifferences().size())) << level;
    }
    Tick(1000);  // the pencils have drawn their rings, the win is still 1000 ms off
    std::vector<uint32_t> after = Frame();
    ASSERT_EQ(after.size(), size_t(1024 * 768));
    TRect pictures[2] = {Find("picture_left")->GetScreenRect(), Find("picture_right")->GetScreenRect()};
    EXPECT_EQ(pictures[0].right - pictures[0].left, 500) << level;
    TRect counter = Find("counter")->GetScreenRect();
    auto in = [](const TRect& r, int x, int y, int inset) {
      return x >= r.left + inset && x < r.right - inset && y >= r.top + inset && y < r.bottom - inset;
    };
    int inside[2] = {0, 0}, outside = 0;
    std::string first;
    for (int y = 0; y < 640; ++y) {  // the play area: the bar below has its own life
      for (int x = 0; x < 1024; ++x) {
        size_t i = size_t(y) * 1024 + x;
        if (before[i] == after[i] || in(counter, x, y, 0)) continue;
        if (in(pictures[0], x, y, kFrame)) {
          ++inside[0];
        } else if (in(pictures[1], x, y, kFrame)) {
          ++inside[1];
        } else if (outside++ == 0) {
          first = std::to_string(x) + "," + std::to_string(y);
        }
      }
    }
    EXPECT_EQ(outside, 0) << "level " << level << ": " << outside << " pixels changed on the frames or beside "
                          << "the pictures, the first at " << first;
    EXPECT_GT(inside[0], 1000) << level;  // every ring drawn: some 150 pixels each
    EXPECT_GT(inside[1], 1000) << level;
    ClosePuzzle();
  }
}

}  // namespace
