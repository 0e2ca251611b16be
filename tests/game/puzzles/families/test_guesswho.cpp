// ctest-labels: unit guesswho pixel
// The guess-who and face-building puzzles: twelve portraits ruled out to the wanted one (victory
// 4000 ms later) or to a wrong one (the panel, reset by a click on it), questions and the sliding
// answer painted into the puzzle's own textures; scripted persons picked through transparent
// pixels, the 2500 ms win and "oopstext"; the face tested against the wanted one, right parts
// losing their other buttons, the marks, the start face, the hint; the script-driven face and the
// swap image button; the windows and values a script may leave out. Drawing goes to the OpenGL
// device (headless), so hit tests and painted textures see real pixels.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "core/platform/log.h"
#include "core/platform/random.h"
#include "core/render/gl/gl_device.h"
#include "core/render/sprite.h"
#include "core/render/texture.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "core/ui/image.h"
#include "game/core/gameelement.h"
#include "game/puzzles/families/guesswho.h"
#include "game/puzzles/families/swapfaces.h"
#include "game/puzzles/puzzlesprite.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/puzzles/families/spotjigsaw_fixture.h"

namespace {

using spotjigsawtest::kError;

uint32_t Opaque(int, int) { return 0xFF8040C0u; }
uint32_t Clear(int, int) { return 0x00000000u; }
uint32_t PanelBlue(int, int) { return 0xFF2040A0u; }
// 100 x 100, opaque but for its left 30 columns, which have alpha 10.
uint32_t FaintLeft(int x, int) { return x < 30 ? 0x0A00FF00u : 0xFF00FF00u; }

std::vector<uint32_t> Pixels(const std::shared_ptr<TTexture>& t) {
  std::vector<uint32_t> out;
  uint32_t* p = nullptr;
  int pitch = 0;
  if (!t || !t->Lock(p, pitch)) return out;
  for (int y = 0; y < t->GetHeight(); ++y)
    for (int x = 0; x < t->GetWidth(); ++x) out.push_back(p[y * pitch + x]);
  t->Unlock();
  return out;
}

int CountIf(const std::vector<uint32_t>& pixels, bool (*pred)(uint32_t)) {
  int n = 0;
  for (uint32_t p : pixels) n += pred(p) ? 1 : 0;
  return n;
}

class GuessWho : public spotjigsawtest::SpotJigsawTest {
 protected:
  void SetUp() override {
    SpotJigsawTest::SetUp();
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
    mPreviousVecDraw = SetVecDraw(nullptr);
    CreateVecDraw();
    // The content build's title font, so painted text has pixels.
    std::ifstream font(std::filesystem::path(std::getenv("LF_BINARY_DIR")) / "assets" / "fonts" / "komika.mvec",
                       std::ios::binary);
    ASSERT_TRUE(font) << "fonts/komika.mvec is made by the content build";
    AddFile("fonts/komika.mvec", TBytes(std::istreambuf_iterator<char>(font), std::istreambuf_iterator<char>()));
  }
  void TearDown() override {
    SpotJigsawTest::TearDown();
    DestroyVecDraw();
    SetVecDraw(mPreviousVecDraw);
    GetFontManager().Clear();
    mGl.reset();
  }
  std::unique_ptr<TDisplayDevice> mGl;
  TQvMiniVecDraw* mPreviousVecDraw = nullptr;
};

// ---------------------------------------------------------------------------------------------
// TGuessWho_1

constexpr int kColumnX[4] = {329, 447, 565, 682};
constexpr int kRowY[3] = {321, 436, 551};
TPoint Portrait(int n) { return TPoint{kColumnX[(n - 1) % 4], kRowY[(n - 1) / 4]}; }

class Questions : public GuessWho {
 protected:
  TGuessWho_1* Open() {
    const std::string folder = "puzzles/guesswho_1/images/";
    for (int i = 1; i <= 12; ++i) AddFile(folder + "p" + std::to_string(i) + ".png", EncodePng(108, 108, true, Opaque));
    AddFile(folder + "resetactionbackground.png", EncodePng(522, 396, true, PanelBlue));
    AddFile(folder + "questionbackground.png", EncodePng(420, 30, true, Opaque));
    AddFile(folder + "questionbackgroundover.png", EncodePng(420, 30, true, Opaque));
    // A clear answer picture: whatever the panel shows then is the painted answer.
    for (const char* a : {"answer", "answer2", "answer3", "answer4", "answer5"})
      AddFile(folder + a + ".png", EncodePng(353, 327, true, Clear));
    OpenPuzzle("TGuessWho_1 { name = 'puzzle', w = 1024, h = 640 }");
    PassIntro();
    return dynamic_cast<TGuessWho_1*>(Puzzle());
  }
};

TEST_F(Questions, RulingOutTheElevenSuspectsWinsFourSecondsLaterWhateverComesMeanwhile) {
  TGuessWho_1* puzzle = Open();
  ASSERT_NE(puzzle, nullptr);
  ASSERT_EQ(puzzle->GetPortraits().size(), 12u);
  EXPECT_EQ(puzzle->GetPortraits()[6]->GetId(), 0);  // p7 is the wanted one
  // A portrait clicked twice comes back.
  Click(Portrait(1).x, Portrait(1).y);
  EXPECT_EQ(puzzle->PortraitsLeft(), 11);
  EXPECT_TRUE(puzzle->GetPortraits()[0]->IsHitWhenHidden());
  Click(Portrait(1).x, Portrait(1).y);
  EXPECT_EQ(puzzle->PortraitsLeft(), 12);
  for (int n = 1; n <= 12; ++n)
    if (n != 7) Click(Portrait(n).x, Portrait(n).y);
  EXPECT_EQ(puzzle->PortraitsLeft(), 1);
  EXPECT_TRUE(puzzle->IsVictoryPending());
  EXPECT_TRUE(puzzle->IsRevealShown());
  EXPECT_FALSE(puzzle->IsWrongPanelShown());
  // Locked: neither clicks nor hints change anything now.
  Click(Portrait(7).x, Portrait(7).y);
  Click(Portrait(2).x, Portrait(2).y);
  puzzle->DoHint();
  EXPECT_EQ(puzzle->PortraitsLeft(), 1);
  Tick(3904);
  EXPECT_FALSE(puzzle->IsVictory());
  Tick(160);
  EXPECT_TRUE(puzzle->IsVictory());
  Tick(3400);
  EXPECT_EQ(EndPopups(), 1);
}

TEST_F(Questions, AWrongLastPersonShowsThePanelUntilItIsClicked) {
  TGuessWho_1* puzzle = Open();
  ASSERT_NE(puzzle, nullptr);
  for (int n = 1; n <= 11; ++n) Click(Portrait(n).x, Portrait(n).y);  // p7 among them; p12 stays
  EXPECT_EQ(puzzle->PortraitsLeft(), 1);
  EXPECT_TRUE(puzzle->IsWrongPanelShown());
  EXPECT_FALSE(puzzle->IsVictoryPending());
  EXPECT_EQ(Playing(kError), 1u);
  // The panel covers (244, 238) to (767, 634): a click beside it does nothing.
  Click(900, 100);
  Click(Portrait(12).x + 200, 620);
  EXPECT_TRUE(puzzle->IsWrongPanelShown());
  EXPECT_EQ(puzzle->PortraitsLeft(), 1);
  // Hints are ignored while it shows.
  puzzle->DoHint();
  EXPECT_EQ(puzzle->PortraitsLeft(), 1);
  Click(505, 436);
  EXPECT_FALSE(puzzle->IsWrongPanelShown());
  EXPECT_EQ(puzzle->PortraitsLeft(), 12);
  for (const auto& portrait : puzzle->GetPortraits()) EXPECT_FALSE(portrait->IsHitWhenHidden());
  Tick(5000);
  EXPECT_FALSE(puzzle->IsVictory());
}

TEST_F(Questions, TheAnswerIsPaintedIntoThePuzzlesOwnPanelAndSlidesOutAndBack) {
  TGuessWho_1* puzzle = Open();
  ASSERT_NE(puzzle, nullptr);
  auto painted = [](uint32_t p) { return (p >> 24) != 0; };
  EXPECT_EQ(CountIf(Pixels(puzzle->GetAnswerPanel()), painted), 0);
  // Question 3 (index 2): bar centred at (680, 89); its panel goes from (1376, 542) to (871, 542).
  Click(680, 89);
  EXPECT_EQ(puzzle->GetCurrentQuestion(), 2);
  EXPECT_EQ(puzzle->GetPanelTimer(), 0u);
  std::vector<uint32_t> answer = Pixels(puzzle->GetAnswerPanel());
  ASSERT_EQ(answer.size(), 353u * 327u);
  // The black answer lies in its box from (35, 10), 134 x 91; nothing outside it.
  int inside = 0, outside = 0;
  for (int y = 0; y < 327; ++y)
    for (int x = 0; x < 353; ++x) {
      if (!painted(answer[static_cast<size_t>(y * 353 + x)])) continue;
      (x >= 35 && x < 169 && y >= 10 && y < 101 ? inside : outside)++;
    }
  EXPECT_GT(inside, 30);
  EXPECT_EQ(outside, 0);
  Tick(1504);
  EXPECT_NEAR(puzzle->GetPanelPosition().x, 871, 2);
  // Another question while the panel travels is ignored.
  Click(680, 25);
  EXPECT_EQ(puzzle->GetCurrentQuestion(), 2);
  Tick(1504);
  EXPECT_GE(puzzle->GetPanelTimer(), 3000u);
  EXPECT_NEAR(puzzle->GetPanelPosition().x, 1376, 1);
  Click(680, 25);
  EXPECT_EQ(puzzle->GetCurrentQuestion(), 0);
}

TEST_F(Questions, TheWrongPersonTextGoesIntoACopyNeverIntoTheCachedPicture) {
  TGuessWho_1* puzzle = Open();
  ASSERT_NE(puzzle, nullptr);
  std::shared_ptr<TTexture> cached = TTexture::Get("puzzles/guesswho_1/images/resetactionbackground", 0);
  std::shared_ptr<TTexture> own = puzzle->GetWrongPanelTexture();
  ASSERT_NE(own, nullptr);
  EXPECT_NE(own.get(), cached.get());
  auto blue = [](uint32_t p) { return p == 0xFF2040A0u; };
  EXPECT_EQ(CountIf(Pixels(cached), blue), 522 * 396);
  int text = 522 * 396 - CountIf(Pixels(own), blue);
  EXPECT_GT(text, 50);
  // A restored device repaints the same copy the same way, the cache still untouched.
  puzzle->OnRestoreAssets();
  EXPECT_EQ(522 * 396 - CountIf(Pixels(puzzle->GetWrongPanelTexture()), blue), text);
  EXPECT_EQ(CountIf(Pixels(cached), blue), 522 * 396);
}

TEST_F(Questions, HintsRuleOutSuspectsInOrderAndNeverTheWantedOne) {
  TGuessWho_1* puzzle = Open();
  ASSERT_NE(puzzle, nullptr);
  Click(Portrait(1).x, Portrait(1).y);
  puzzle->DoHint();  // p2: the first visible suspect
  EXPECT_FALSE(puzzle->GetPortraits()[1]->IsVisible());
  for (int i = 0; i < 8; ++i) puzzle->DoHint();  // p3 .. p6, p8 .. p11 (p7 skipped)
  EXPECT_TRUE(puzzle->GetPortraits()[6]->IsVisible());
  EXPECT_TRUE(puzzle->GetPortraits()[11]->IsVisible());
  EXPECT_EQ(puzzle->PortraitsLeft(), 2);
  puzzle->DoHint();
  EXPECT_TRUE(puzzle->IsVictoryPending());
}

TEST_F(Questions, TheHandKeepsItsOffsetAndTheFrameMarksRuledOutPortraits) {
  TGuessWho_1* puzzle = Open();
  ASSERT_NE(puzzle, nullptr);
  Click(Portrait(5).x, Portrait(5).y);
  Mouse(kEventMouseMove, 10, 10);
  EXPECT_FALSE(puzzle->IsSelectionShown());
  Mouse(kEventMouseMove, Portrait(5).x + 3, Portrait(5).y - 3);
  EXPECT_TRUE(puzzle->IsSelectionShown());
  EXPECT_EQ(puzzle->GetSelectionPosition(), TVec2(329, 436));
  EXPECT_EQ(puzzle->GetHandPosition(), TVec2(329 + 3 - 304, 436 - 3 + 330));
}

// ---------------------------------------------------------------------------------------------
// TGuessWho_2

class Persons : public GuessWho {
 protected:
  TGuessWho_2* Open(const std::string& adds) {
    AddFile("test/person.png", EncodePng(100, 100, true, Opaque));
    AddFile("test/faint.png", EncodePng(100, 100, true, FaintLeft));
    OpenPuzzle("TGuessWho_2 { name = 'puzzle', w = 1024, h = 640, Window { name = 'oopstext', w = 10, h = 10 } }");
    Run(adds);
    Run("EnableWindow('oopstext', false)");
    PassIntro();
    return dynamic_cast<TGuessWho_2*>(Puzzle());
  }
  bool Oops() {
    TWindow* w = Find("oopstext");
    return w && w->HasFlag(kWindowShown);
  }
  // The person whose centre has that x (hovering reorders the list).
  static std::shared_ptr<TPuzzleSprite> At(TGuessWho_2* puzzle, float x) {
    for (const auto& person : puzzle->GetPersons())
      if (person->GetPosition().x == x) return person;
    return nullptr;
  }
  static bool Active(TGuessWho_2* puzzle, float x) { return TGuessWho_2::IsPersonActive(*At(puzzle, x)); }
};

TEST_F(Persons, TheWantedOneLeftWinsAfter2500MsAndPersonsStandByTheirCorner) {
  TGuessWho_2* puzzle =
      Open("AddPerson('test/person', 100, 100, false) AddPerson('test/person', 300, 100, true) "
           "AddPerson('test/person', 500, 100, false)");
  ASSERT_NE(puzzle, nullptr);
  ASSERT_EQ(puzzle->GetPersons().size(), 3u);
  EXPECT_EQ(puzzle->GetPersons()[1]->GetPosition(), TVec2(350, 150));
  EXPECT_EQ(puzzle->GetPersons()[1]->GetName(), TString("theOne"));
  Click(150, 150);
  EXPECT_FLOAT_EQ(At(puzzle, 150)->GetSprite()->mSpec.mAlpha, 0.1f);
  Click(150, 150);  // back in
  EXPECT_EQ(puzzle->PersonsLeft(), 3);
  Click(150, 150);
  Click(550, 150);
  EXPECT_EQ(puzzle->PersonsLeft(), 1);
  Click(350, 150);  // locked now
  EXPECT_EQ(puzzle->PersonsLeft(), 1);
  Tick(2400);
  EXPECT_FALSE(puzzle->IsVictory());
  Tick(160);
  EXPECT_TRUE(puzzle->IsVictory());
}

TEST_F(Persons, TheUpperPersonTakesTheClickUnlessItsAlphaIsBelow20There) {
  // The faint person lies over the left one's right half: alpha 10 on its left 30 columns.
  TGuessWho_2* puzzle =
      Open("AddPerson('test/person', 100, 100, true) AddPerson('test/faint', 150, 100, false) "
           "AddPerson('test/person', 600, 100, false)");
  ASSERT_NE(puzzle, nullptr);
  auto lower = puzzle->GetPersons()[0], upper = puzzle->GetPersons()[1];
  Click(190, 150);  // the upper one is opaque there
  EXPECT_TRUE(TGuessWho_2::IsPersonActive(*lower));
  EXPECT_FALSE(TGuessWho_2::IsPersonActive(*upper));
  Click(190, 150);
  Click(165, 150);  // in its faint columns: the lower one, which the pointer brings on top
  EXPECT_FALSE(TGuessWho_2::IsPersonActive(*lower));
  EXPECT_TRUE(TGuessWho_2::IsPersonActive(*upper));
  EXPECT_EQ(puzzle->GetPersons().back(), lower);
  ASSERT_NE(puzzle->GetHoverCopy(), nullptr);
  Click(165, 150);
  // On top now, the lower one takes the click where the upper one is opaque too.
  Click(190, 150);
  EXPECT_FALSE(TGuessWho_2::IsPersonActive(*lower));
  EXPECT_TRUE(TGuessWho_2::IsPersonActive(*upper));
}

TEST_F(Persons, AWrongLastPersonShowsOopsAndTheNextClickResetsAndCounts) {
  TGuessWho_2* puzzle =
      Open("AddPerson('test/person', 100, 100, true) AddPerson('test/person', 300, 100, false) "
           "AddPerson('test/person', 500, 100, false)");
  ASSERT_NE(puzzle, nullptr);
  Click(150, 150);
  Click(350, 150);
  EXPECT_TRUE(puzzle->IsOopsShown());
  EXPECT_TRUE(Oops());
  EXPECT_EQ(Playing(kError), 1u);
  puzzle->DoHint();  // ignored
  EXPECT_EQ(puzzle->PersonsLeft(), 1);
  // The next click brings everyone back and rules out the one under it.
  Click(550, 150);
  EXPECT_FALSE(puzzle->IsOopsShown());
  EXPECT_FALSE(Oops());
  EXPECT_EQ(puzzle->PersonsLeft(), 2);
  EXPECT_FALSE(Active(puzzle, 550));
  // A hint rules out a suspect, never "theOne": with it the wanted one is left.
  puzzle->DoHint();
  EXPECT_EQ(puzzle->PersonsLeft(), 1);
  EXPECT_TRUE(Active(puzzle, 150));
  Tick(2600);
  EXPECT_TRUE(puzzle->IsVictory());
}

// ---------------------------------------------------------------------------------------------
// TSwapFaces_1

const char kFaceGrid[] =
    "hairX = 450, hairY = 236, eyeX = 450, eyeY = 318, noseX = 450, noseY = 372, mouthX = 450, mouthY = 430, ";

std::string FaceButtons() {
  std::string out;
  const char* parts[] = {"hair", "eye", "nose", "mouth"};
  for (int p = 0; p < 4; ++p)
    for (int n = 1; n <= 4; ++n)
      out += "Window { name = 'button_" + std::string(parts[p]) + "_" + std::to_string(n) +
             "', x = " + std::to_string(636 + (n - 1) * 96) + ", y = " + std::to_string(72 + p * 112) +
             ", w = 88, h = 88 }, ";
  return out + "Window { name = 'submit', x = 700, y = 530, w = 200, h = 60 }";
}

class Faces : public GuessWho {
 protected:
  TSwapFaces_1* Open(const std::string& wanted, const std::string& children = FaceButtons()) {
    OpenPuzzle("TSwapFaces_1 { name = 'puzzle', w = 1024, h = 640, " + std::string(kFaceGrid) + wanted + children +
               " }");
    PassIntro();
    return dynamic_cast<TSwapFaces_1*>(Puzzle());
  }
  bool Shown(const std::string& name) {
    TWindow* w = Find(name.c_str());
    return w && w->HasFlag(kWindowShown);
  }
};

TEST_F(Faces, TheWantedFaceWinsAtOnceAndTheParts1BasedButtonsMatch) {
  AddBuiltFolder("puzzles/swapfaces_1/images");
  TSwapFaces_1* puzzle = Open("CondictionsOfvictory = { hair = 2, eye = 0, nose = 1, mouth = 2 }, ");
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->GetWanted(), (TSwapFaces_1::TFace{2, 0, 1, 2}));
  TVec2 c;
  ASSERT_TRUE(puzzle->GetButtonCentre(3, 2, c));
  EXPECT_EQ(c, TVec2(636 + 2 * 96 + 44, 72 + 3 * 112 + 44));
  Run("SetPart('hair', 3) SetPart('eye', 1) SetPart('nose', 2) SetPart('mouth', 3)");
  EXPECT_EQ(puzzle->GetFace(), (TSwapFaces_1::TFace{2, 0, 1, 2}));
  EXPECT_EQ(Eval("TestFace()"), "true");
  EXPECT_TRUE(puzzle->IsVictory());
  // After the victory: no changes, and a test answers true.
  Run("ChangeElement(0, true)");
  EXPECT_EQ(puzzle->GetFace()[0], 2);
  EXPECT_EQ(Eval("TestFace()"), "true");
  Tick(3400);
  EXPECT_EQ(EndPopups(), 1);
}

TEST_F(Faces, AWrongTestHidesTheOtherButtonsOfTheRightPartsAndTheMarksFlashAgain) {
  AddBuiltFolder("puzzles/swapfaces_1/images");
  TSwapFaces_1* puzzle = Open("CondictionsOfvictory = { hair = 3, eye = 1, nose = 0, mouth = 3 }, ");
  ASSERT_NE(puzzle, nullptr);
  Tick(400);
  EXPECT_EQ(puzzle->GetMarkTime(), 250);
  Run("SetPart('hair', 4) SetPart('eye', 1) SetPart('nose', 1) SetPart('mouth', 1)");
  EXPECT_EQ(Eval("TestFace()"), "false");
  EXPECT_FALSE(puzzle->IsVictory());
  EXPECT_EQ(Playing(kError), 1u);
  EXPECT_EQ(puzzle->GetMarkTime(), 0);
  for (int n = 1; n <= 4; ++n) {
    EXPECT_EQ(Shown("button_hair_" + std::to_string(n)), n == 4) << n;
    EXPECT_EQ(Shown("button_nose_" + std::to_string(n)), n == 1) << n;
    EXPECT_TRUE(Shown("button_eye_" + std::to_string(n))) << n;
    EXPECT_TRUE(Shown("button_mouth_" + std::to_string(n))) << n;
  }
  // The hint points at the first wrong part's wanted button: eye element 1.
  puzzle->DoHint();
  TVec2 want;
  ASSERT_TRUE(puzzle->GetButtonCentre(1, 1, want));
  EXPECT_EQ(EffectAt(puzzle->GetHintEffect()), want);
  Run("SetPart('eye', 2) SetPart('mouth', 4)");
  puzzle->DoHint();  // the whole face right: the submit window's centre
  EXPECT_EQ(EffectAt(puzzle->GetHintEffect()), TVec2(800, 560));
}

TEST_F(Faces, ChangeElementWrapsEveryPart) {
  AddBuiltFolder("puzzles/swapfaces_1/images");
  TSwapFaces_1* puzzle = Open("CondictionsOfvictory = { hair = 3, eye = 3, nose = 3, mouth = 3 }, ");
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->GetFace()[2], 1);  // the nose starts on frame 1
  Run("SetPart('hair', 4) SetPart('eye', 4) SetPart('nose', 4) SetPart('mouth', 4)");
  for (int kind = 0; kind < 4; ++kind) {
    Run("ChangeElement(" + std::to_string(kind) + ", true)");
    EXPECT_EQ(puzzle->GetFace()[static_cast<size_t>(kind)], 0) << kind;
    Run("ChangeElement(" + std::to_string(kind) + ".7, false)");
    EXPECT_EQ(puzzle->GetFace()[static_cast<size_t>(kind)], 3) << kind;
  }
}

TEST(FaceStart, OverAHundredSeedsTheStartFaceIsNeverTheWantedOne) {
  int mended = 0;
  for (uint32_t seed = 1; seed <= 100; ++seed) {
    TRandom random;
    random.Seed(seed);
    // Wanted faces that the unmended draw could hit: hair, eyes and mouth below 3, the nose 1.
    TSwapFaces_1::TFace wanted{static_cast<int>(random.Next() % 3), static_cast<int>(random.Next() % 3), 1,
                               static_cast<int>(random.Next() % 3)};
    uint32_t a = random.Next(), b = random.Next(), c = random.Next();
    TSwapFaces_1::TFace start = TSwapFaces_1::StartFace(a, b, c, wanted);
    EXPECT_NE(start, wanted) << seed;
    EXPECT_LT(start[0], 3);
    EXPECT_EQ(start[2], 1);
    TSwapFaces_1::TFace drawn{static_cast<int>(a % 3), static_cast<int>(b % 3), 1, static_cast<int>(c % 3)};
    if (drawn == wanted) ++mended;
  }
  EXPECT_GT(mended, 0);  // the seeds do meet the case
  // The exact collision the mend exists for: hair 0, eyes 0, mouth 0 against that wanted face.
  EXPECT_EQ(TSwapFaces_1::StartFace(3, 6, 9, {0, 0, 1, 0}), (TSwapFaces_1::TFace{1, 0, 1, 0}));
}

TEST_F(Faces, MissingWindowsTablesAndElementsAreSkippedWithALogLine) {
  AddBuiltFolder("puzzles/swapfaces_1/images");
  TLogCapture log;
  // No table, no grid buttons, no submit.
  TSwapFaces_1* puzzle = Open("", "Window { name = 'other' }");
  ASSERT_NE(puzzle, nullptr);
  EXPECT_TRUE(log.Contains("no CondictionsOfvictory"));
  EXPECT_TRUE(log.Contains("button grid"));
  EXPECT_EQ(puzzle->GetWanted(), (TSwapFaces_1::TFace{0, 0, 0, 0}));
  TSwapFaces_1::TFace before = puzzle->GetFace();
  Run("SetPart('hair', 5) SetPart('eye', 0) SetPart('mouth', -2) SetPart('ears', 1) ChangeElement(4, true) "
      "ChangeElement(-1, false)");
  EXPECT_EQ(puzzle->GetFace(), before);
  EXPECT_TRUE(log.Contains("SetPart(\"hair\", 5) skipped"));
  EXPECT_TRUE(log.Contains("ChangeElement(4) skipped"));
  Run("SetPart('hair', 1) SetPart('eye', 1) SetPart('nose', 1) SetPart('mouth', 2)");
  EXPECT_EQ(Eval("TestFace()"), "false");  // the right parts have no buttons to hide
  EXPECT_TRUE(log.Contains("no window button_hair_2 to hide"));
  puzzle->DoHint();  // the mouth's button is missing: the effect goes to (0, 0)
  EXPECT_EQ(EffectAt(puzzle->GetHintEffect()), TVec2(0, 0));
  Tick(100);
}

TEST_F(Faces, AFieldMissingFromTheWantedTableWantsElement0) {
  AddBuiltFolder("puzzles/swapfaces_1/images");
  TSwapFaces_1* puzzle = Open("CondictionsOfvictory = { hair = 1, mouth = 3 }, ");
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->GetWanted(), (TSwapFaces_1::TFace{1, 0, 0, 3}));
}

// ---------------------------------------------------------------------------------------------
// TSwapFaces_2 and the swap image button

TEST_F(GuessWho, TheScriptedFaceShowsEachHintFor5000MsAndWinsOnSwapvictory) {
  Run("gHints = '' function EnableHint(on) gHints = gHints .. tostring(on) .. ' ' end");
  OpenPuzzle("TSwapFaces_2 { name = 'puzzle', w = 1024, h = 640 }");
  PassIntro();
  auto* puzzle = dynamic_cast<TSwapFaces_2*>(Puzzle());
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(Eval("TestFace()"), "false");
  puzzle->DoHint();
  Tick(2000);
  puzzle->DoHint();
  Tick(3100);  // the first ends 5000 ms after it began
  EXPECT_EQ(Global("gHints"), "true true false ");
  Tick(2000);
  EXPECT_EQ(Global("gHints"), "true true false false ");
  Run("PlaySwapAudio(false)");
  EXPECT_EQ(Playing(kError), 1u);
  Run("SendPuzzleGameMessage('swapvictory')");
  EXPECT_TRUE(puzzle->IsVictory());
  EXPECT_EQ(Eval("TestFace()"), "true");
}

TEST_F(GuessWho, TheSwapImageButtonTintsItsImage2AndHidesTheChild) {
  AddFile("test/thumb.png", EncodePng(40, 30, true, Opaque));
  OpenPuzzle("SwapImageButton { name = 'plain', x = 10, y = 10, w = 40, h = 30, Bitmap { name = 'image2', image = "
             "'test/thumb' } }, "
             "SwapImageButton { name = 'tinted', x = 60, y = 10, w = 40, h = 30, mouseOverAlpha = 0.5, "
             "mouseOverBackColor = Color(255, 0, 0), Bitmap { name = 'image2', image = 'test/thumb' } }, "
             "SwapImageButton { name = 'bare', x = 110, y = 10, w = 40, h = 30 }");
  auto* plain = dynamic_cast<TSwapImageButton*>(Find("plain"));
  auto* tinted = dynamic_cast<TSwapImageButton*>(Find("tinted"));
  auto* bare = dynamic_cast<TSwapImageButton*>(Find("bare"));
  ASSERT_NE(plain, nullptr);
  ASSERT_NE(tinted, nullptr);
  ASSERT_NE(bare, nullptr);
  ASSERT_NE(plain->GetImage2(), nullptr);
  EXPECT_FLOAT_EQ(plain->GetImage2()->GetAlpha(), 0.0f);
  EXPECT_FLOAT_EQ(tinted->GetImage2()->GetAlpha(), 0.5f);
  EXPECT_EQ(plain->GetBackColor(), (TColor{0, 0, 0, 1}));
  EXPECT_FLOAT_EQ(tinted->GetBackColor().r, 1.0f);
  EXPECT_FLOAT_EQ(tinted->GetBackColor().g, 0.0f);
  EXPECT_EQ(bare->GetImage2(), nullptr);
  Tick(32);  // drawn: the bare button draws nothing and nothing breaks
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The levels' scripts

namespace {

class Levels : public GuessWho {
 protected:
  void SetUp() override {
    GuessWho::SetUp();
    UseScript("scripts/puzzles/guesswho.lua");
    for (const char* folder : {"puzzles/guesswho_1/images", "puzzles/guesswho_2/images", "puzzles/swapfaces_1/images"})
      AddBuiltFolder(folder);
  }
};

TEST_F(Levels, EachLevelBuildsItsPuzzleFromTheFamilyScript) {
  struct Case {
    int level;
    const char* klass;
    size_t persons;
  };
  for (const Case& c : {Case{7, "TGuessWho_1", 0}, Case{16, "TGuessWho_2", 10}, Case{31, "TGuessWho_2", 12},
                        Case{10, "TSwapFaces_1", 0}, Case{36, "TSwapFaces_2", 0}}) {
    OpenLevel(c.level);
    TPuzzle* puzzle = Puzzle();
    ASSERT_NE(puzzle, nullptr) << c.level;
    EXPECT_EQ(puzzle->GetClassName(), TString(c.klass)) << c.level;
    EXPECT_EQ(Find("comingsoon"), nullptr);
    if (auto* guests = dynamic_cast<TGuessWho_2*>(puzzle)) {
      EXPECT_EQ(guests->GetPersons().size(), c.persons);
      int wanted = 0;
      for (const auto& person : guests->GetPersons()) wanted += person->GetName() == "theOne";
      EXPECT_EQ(wanted, 1) << c.level;
      EXPECT_FALSE(Shown("oopstext"));
    }
    if (auto* faces = dynamic_cast<TSwapFaces_1*>(puzzle)) {
      EXPECT_EQ(faces->GetWanted(), (TSwapFaces_1::TFace{2, 0, 2, 1}));
      EXPECT_NE(faces->GetFace(), faces->GetWanted());
      TVec2 c0;
      ASSERT_TRUE(faces->GetButtonCentre(0, 0, c0));
      EXPECT_EQ(c0, TVec2(680, 116));
    }
    if (c.level == 36) {
      EXPECT_NE(Find("statement"), nullptr);
      EXPECT_FALSE(Shown("hintnote"));
    }
    ClosePuzzle();
  }
}

TEST_F(Levels, TheScriptedFaceIsBuiltByClicksAndWonOnCompare) {
  OpenLevel(22);  // wanted: hair 3, eyes 2, nose 0, mouth 2 (from 0)
  PassIntro();
  TPuzzle* puzzle = Puzzle();
  ASSERT_NE(puzzle, nullptr);
  auto button = [](int part, int element) {
    return TPoint{636 + element * 96 + 44, 72 + part * 112 + 44};
  };
  const int compareX = 700 + 118, compareY = 530 + 38;
  Click(compareX, compareY);  // the start face is never the wanted one
  EXPECT_FALSE(puzzle->IsVictory());
  EXPECT_EQ(Playing(kError), 1u);
  puzzle->DoHint();
  EXPECT_TRUE(Shown("hintnote"));
  const int wanted[4] = {3, 2, 0, 2};
  for (int part = 0; part < 4; ++part) {
    TPoint p = button(part, wanted[part]);
    Click(p.x, p.y);
  }
  EXPECT_TRUE(Shown("face_hair4"));
  EXPECT_FALSE(Shown("face_hair1"));
  Tick(5100);
  EXPECT_FALSE(Shown("hintnote"));
  Click(compareX, compareY);
  EXPECT_TRUE(puzzle->IsVictory());
  Tick(3400);
  EXPECT_EQ(EndPopups(), 1);
}

}  // namespace
