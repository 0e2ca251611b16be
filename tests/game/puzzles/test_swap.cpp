// ctest-labels: pixel swap
// The swap puzzles: each class solves a three-piece board by clicks, the card board with
// interchangeable cards, the order code's test, and the rulings on pieces that start in place.
#include "game/puzzles/families/swap.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/audio/oggdatasource.h"
#include "core/audio/sound.h"
#include "core/audio/soundmanager.h"
#include "core/particles/fxsprite.h"
#include "core/platform/log.h"
#include "core/platform/stringtable.h"
#include "core/render/gl/gl_device.h"
#include "core/render/sprite.h"
#include "core/ui/window.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

// Three slots in a row; piece i belongs on slot i and starts on slot kStart[i].
constexpr int kSlotX[] = {200, 400, 600};
constexpr int kSlotY = 300;
constexpr int kStart[] = {1, 2, 0};
constexpr int kPieceW = 100;
constexpr int kPieceH = 80;

// A piece picture: opaque except for a transparent 10-pixel column on its left edge.
uint32_t PiecePixel(int x, int) { return x < 10 ? 0x00000000u : 0xFF806040u; }

struct Variant {
  const char* klass;
  const char* startKey;
  const char* finalKey;
  const char* extra;         // more style keys
  const char* names[3];      // the pieces' names
  const char* imageFolder;   // where the pieces and the highlight are
  const char* overlay;       // selection animation, or null
  bool sounds;
  bool okOnWin;
};

const Variant kVariants[] = {
    {"TSwapJigSaw_1", "pieceInitPos", "pieceFinalPos", "pieceName = 'p', swapJigsawNumber = 2.7",
     {"p1", "p2", "p3"}, "swapjigsaw_2", "puzzles/swapjigsaw_2/anim/anim_selected.xml", true, true},
    {"TSwapJigSaw_3", "pieceInitPos", "pieceFinalPos", "pieceName = 'unused', gSwapJigsawNumber = 4",
     {"piece_1", "piece_2", "piece_3"}, "swapjigsaw_4", "puzzles/swapjigsaw_1/anim/anim_selected.xml", true, true},
    {"TSwapOrder_1", "pieceInitPos", "pieceFinalPos", "pieceName = 'o', swapJigsawNumber = -3",
     {"o1", "o2", "o3"}, "swapordering_1", "puzzles/swapordering_1/anim/anim_selected.xml", true, false},
    {"TSwapJigSaw_2", "pieceInitPos", "pieceFinalPos", "pieceName = 'x'",
     {"piece1", "piece2", "piece3"}, "swapjigsaw_2", nullptr, false, false},
    {"TSwapOrder_2", "cardInitPos", "cardFinalPos", "pieceInitPos = {}, pieceFinalPos = { a = { x = 1, y = 1 } }",
     {"card1", "card2", "card3"}, "swapordering_2", nullptr, false, false},
};

class Swap : public puzzletest::PuzzleTest {
 protected:
  // Drawing goes to the OpenGL device (headless), so a click's test for an opaque pixel sees the
  // pieces' real pixels.
  void SetUp() override {
    PuzzleTest::SetUp();
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
    std::string strings = shelltest::SourceText("assets/strings.xml");
    mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
    // The puzzles' sounds, when the content build made its music: each one is a sting a few
    // seconds long, so a sound that was started still plays when the test looks.
    const char* build = std::getenv("LF_BINARY_DIR");
    std::filesystem::path sting =
        std::filesystem::path(build ? build : "") / "assets" / "audio" / "music" / "lf_mus_sting_04_award.ogg";
    mSounds = std::filesystem::exists(sting);
    if (mSounds) {
      std::ifstream in(sting, std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), {});
      for (const char* name : {"efx_puzzle_generic_error", "efx_puzzle_generic_ok1", "efx_puzzle_generic_ok2",
                               "efx_puzzle_jigsaw_right_place"})
        AddFile(std::string("audio/sfx/") + name + ".ogg", bytes);
      RegisterOggDataSourceBuilder();
    }
  }

  void Pictures(const std::string& folder, std::initializer_list<std::string> names) {
    for (const std::string& name : names)
      AddFile("puzzles/" + folder + "/images/" + name + ".png", EncodePng(kPieceW, kPieceH, true, PiecePixel));
    AddFile("puzzles/" + folder + "/images/over.png", EncodePng(kPieceW, kPieceH, true));
  }
  void Animation(const std::string& path) {
    std::string sheet = path.substr(0, path.rfind('/')) + "/sheet.png";
    AddFile(sheet, EncodePng(8, 4, true));
    AddFile(path, "<sequence><img name=\"sheet.png\"/><framelist><frame x=\"0\" y=\"0\" w=\"4\" h=\"4\"/>"
                  "<frame x=\"4\" y=\"0\" w=\"4\" h=\"4\"/></framelist></sequence>");
  }
  // The style table of places: piece i on slot slots[i].
  static std::string Places(const char* const names[3], const int slots[3]) {
    std::string t = "{ ";
    for (int i = 0; i < 3; ++i)
      t += std::string(names[i]) + " = { x = " + std::to_string(kSlotX[slots[i]]) + ", y = " + std::to_string(kSlotY) +
           " }, ";
    return t + "}";
  }
  TSwapBoard* OpenBoard(const Variant& v, const int* start = kStart) {
    static constexpr int kFinal[] = {0, 1, 2};
    OpenPuzzle(std::string(v.klass) + " { name = 'puzzle', w = 1024, h = 640, " + v.extra + ", " + v.startKey + " = " +
               Places(v.names, start) + ", " + v.finalKey + " = " + Places(v.names, kFinal) + " }");
    return dynamic_cast<TSwapBoard*>(Puzzle());
  }
  // Streams the sound manager holds, playing or just stopped: between ticks each sound started
  // adds one (a stopped one waits in the finished list for the next idle pass).
  size_t Streams() { return Sound()->GetActiveCount() + Sound()->GetFinishedCount(); }
  static TVec2 Slot(int i) { return TVec2(float(kSlotX[i]), float(kSlotY)); }
  void ClickSlot(int i) { Click(kSlotX[i], kSlotY); }
  bool Visible(const std::shared_ptr<TPuzzleSprite>& sprite) { return sprite->GetSprite()->IsVisible(); }

  void TearDown() override {
    PuzzleTest::TearDown();
    mGl.reset();
  }

  bool mSounds = false;
  std::unique_ptr<TDisplayDevice> mGl;
};

TEST_F(Swap, EachClassSolvesAThreePieceBoardByClicksWithThePauseAwareDelay) {
  for (const Variant& v : kVariants) {
    SCOPED_TRACE(v.klass);
    Pictures(v.imageFolder, {v.names[0], v.names[1], v.names[2]});
    if (v.overlay) Animation(v.overlay);
    TSwapBoard* board = OpenBoard(v);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->GetClassName(), TString(v.klass));
    ASSERT_EQ(board->GetPieces().size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(board->GetPieces()[i]->GetName(), TString(v.names[i]));
      EXPECT_NE(board->GetPieces()[i]->GetSprite()->GetTexture(), nullptr);  // its picture, from its folder
      EXPECT_EQ(board->GetPieces()[i]->GetPosition(), Slot(kStart[i]));
    }
    EXPECT_NE(board->GetHighlight()->GetSprite()->GetTexture(), nullptr);
    EXPECT_EQ(board->GetHighlight()->GetPosition(), Slot(0));  // over piece 1's final place
    board->CheckFirstPositions();                               // what the level script calls
    EXPECT_EQ(board->GetRemaining(), 3);
    PassIntro();

    // Pointer over empty board: the full classes hide the highlight, the plain ones leave it.
    Mouse(kEventMouseMove, kSlotX[2], kSlotY);
    Mouse(kEventMouseMove, 500, 500);
    EXPECT_EQ(Visible(board->GetHighlight()), v.overlay == nullptr);
    EXPECT_EQ(board->GetHighlight()->GetPosition(), Slot(2));

    // A click on the transparent edge selects nothing; on the picture it selects piece 1.
    Click(kSlotX[1] - kPieceW / 2 + 3, kSlotY);
    EXPECT_EQ(board->GetFirstSelection(), nullptr);
    size_t streams = Streams();
    ClickSlot(1);
    ASSERT_EQ(board->GetFirstSelection(), board->GetPieces()[0]);
    EXPECT_EQ(board->GetPieces()[0]->GetAnimations().size(), v.overlay ? 1u : 0u);
    if (mSounds) {
      EXPECT_EQ(Streams(), streams + (v.sounds ? 1 : 0));  // the error sound of a selection
    }
    ClickSlot(1);  // the same piece again: still selected
    EXPECT_EQ(board->GetFirstSelection(), board->GetPieces()[0]);

    // Swap with piece 3 (on slot 0): piece 1 lands on its place, flashes 300 ms and goes.
    streams = Streams();
    ClickSlot(0);
    EXPECT_EQ(board->GetPieces()[0]->GetPosition(), Slot(0));
    EXPECT_EQ(board->GetPieces()[2]->GetPosition(), Slot(1));
    EXPECT_TRUE(board->IsSwapping());
    EXPECT_FALSE(Visible(board->GetHighlight()));
    if (mSounds) {
      EXPECT_EQ(Streams(), streams + (v.sounds ? 1 : 0));  // the OK sound of a placing swap
    }
    ClickSlot(2);  // ignored while swapping
    EXPECT_EQ(board->GetSecondSelection(), board->GetPieces()[2]);
    Tick(288);
    EXPECT_TRUE(board->GetPieces()[0]->IsActive());
    Tick(32);
    EXPECT_FALSE(board->IsSwapping());
    EXPECT_FALSE(board->GetPieces()[0]->IsActive());
    EXPECT_EQ(board->GetRemaining(), 2);
    EXPECT_EQ(board->GetFirstSelection(), nullptr);
    // Moved to piece 2, the first one left, but hidden: nobody chose it nor points at it.
    EXPECT_FALSE(Visible(board->GetHighlight()));
    EXPECT_EQ(board->GetHighlight()->GetPosition(), Slot(2));

    // Pieces 2 and 3 swap into place together: the board is won, the UI locked at once.
    ClickSlot(2);
    ClickSlot(1);
    Tick(320);
    EXPECT_EQ(board->GetRemaining(), 0);
    EXPECT_TRUE(board->IsWon());
    EXPECT_TRUE(board->IsUILocked());
    EXPECT_FALSE(Visible(board->GetHighlight()));
    if (mSounds && !v.sounds) {
      EXPECT_EQ(Sound()->GetActiveCount(), 0u);  // the plain board stays silent to its end
    }
    // "victory" 2000 ms later, held back while the game is paused (the pause counts towards
    // the delay, so it comes right after the pause ends).
    Tick(1920);
    EXPECT_FALSE(board->IsVictory());
    SetGameState("pause", "1");
    Tick(3000);
    EXPECT_FALSE(board->IsVictory());
    SetGameState("pause", "0");
    Tick(64);
    EXPECT_TRUE(board->IsVictory());
    int ends = EndPopups();
    Tick(3300);
    EXPECT_EQ(EndPopups(), ends + 1);
    ClosePuzzle();
  }
}

TEST_F(Swap, ASwapThatPlacesNothingIsSilentAndAHintSelectsAndPointsAtTheFinalPlace) {
  const Variant& v = kVariants[0];
  Pictures(v.imageFolder, {"p1", "p2", "p3"});
  Animation(v.overlay);
  // Piece 1 on slot 1, piece 2 on slot 0, piece 3 on slot 2 (its own, not taken off as the
  // script's check is not run): 1 and 3 swapped place nothing.
  static constexpr int kStartApart[] = {1, 0, 2};
  TSwapBoard* board = OpenBoard(v, kStartApart);
  PassIntro();
  ClickSlot(1);
  size_t streams = Streams();
  ClickSlot(2);
  EXPECT_EQ(board->GetPieces()[0]->GetPosition(), Slot(2));
  EXPECT_EQ(board->GetPieces()[2]->GetPosition(), Slot(1));
  EXPECT_FALSE(board->IsSwapping());
  EXPECT_EQ(board->GetFirstSelection(), nullptr);
  EXPECT_TRUE(board->GetPieces()[0]->GetAnimations().empty());
  if (mSounds) {
    EXPECT_EQ(Streams(), streams);
  }
  Run("DoHint()");
  EXPECT_EQ(board->GetFirstSelection(), board->GetPieces()[0]);
  EXPECT_EQ(board->GetPieces()[0]->GetAnimations().size(), 1u);
  TVec2 at(board->GetHintEffect()->mSpec.mTransform.m[2][0], board->GetHintEffect()->mSpec.mTransform.m[2][1]);
  EXPECT_EQ(at, Slot(0));
}

TEST_F(Swap, PiecesStartingInPlaceAreCountedOnceAndAllInPlaceWinsWithoutASwap) {
  const Variant& v = kVariants[3];
  Pictures(v.imageFolder, {"piece1", "piece2", "piece3"});
  static constexpr int kInPlace[] = {0, 1, 2};
  static constexpr int kTwoInPlace[] = {0, 2, 1};
  for (const int* start : {kTwoInPlace, kInPlace}) {
    bool all = start == kInPlace;
    SCOPED_TRACE(all ? "all in place" : "one in place");
    OpenPuzzle(std::string("TSwapJigSaw_2 { name = 'puzzle', w = 1024, h = 640, pieceInitPos = ") +
               Places(v.names, start) + ", pieceFinalPos = " + Places(v.names, kInPlace) + " }");
    auto* board = dynamic_cast<TSwapBoard*>(Puzzle());
    ASSERT_NE(board, nullptr);
    Run("CheckFirstPositions() CheckFirstPositions()");
    EXPECT_EQ(board->GetRemaining(), all ? 0 : 2);
    EXPECT_EQ(board->GetHighlight()->GetPosition(), all ? Slot(0) : Slot(2));
    PassIntro();
    Tick(32);
    EXPECT_EQ(board->IsWon(), all);
    EXPECT_EQ(board->IsUILocked(), all);
    Tick(2032);
    EXPECT_EQ(board->IsVictory(), all);
    ClosePuzzle();
  }
}

TEST_F(Swap, CardsAcceptAnyOfTheirPlacesAndTheHintPicksAFreeOne) {
  Pictures("swapordering_1", {"c1", "c2", "c3"});
  Animation("puzzles/swapordering_1/anim/anim_selected.xml");
  // c1 and c2 both accept slots 0 and 1, c3 slot 2. c1 starts on slot 2, c2 on 0 (placed at once),
  // c3 on slot 1.
  OpenPuzzle("TSwapOrder_3 { name = 'puzzle', w = 1024, h = 640, cardName = 'c', cardNumber = 3 }");
  auto* board = dynamic_cast<TSwapOrder_3*>(Puzzle());
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->GetFolderNumber(), 1);
  EXPECT_TRUE(board->GetPieces().empty());
  Run("AddPos('c1', 600, 300) AddPos('c2', 200, 300) AddPos('c3', 400, 300, false) AddPos('c9', 1, 1) "
      "AddPos('c1', 200, 300, true) AddPos('c1', 400, 300, 1) AddPos('c2', 200, 300, true) "
      "AddPos('c2', 400, 300, true) AddPos('c3', 600, 300, true) AddPos('c3', 600, 300, true)");
  ASSERT_EQ(board->GetFinalPositions("c3").size(), 2u);  // listed twice
  Run("CreateCards()");
  ASSERT_EQ(board->GetPieces().size(), 3u);
  EXPECT_EQ(board->GetPieces()[2]->GetSprite()->GetTexture() != nullptr, true);
  EXPECT_FALSE(board->GetPieces()[1]->IsActive());  // c2 started on an accepted place
  EXPECT_EQ(board->GetRemaining(), 2);
  EXPECT_FALSE(Visible(board->GetHighlight()));
  EXPECT_EQ(board->GetHighlight()->GetPosition(), Slot(2));

  // A second call changes nothing.
  TLogCapture log;
  Run("CreateCards()");
  EXPECT_EQ(board->GetPieces().size(), 3u);
  EXPECT_EQ(board->GetRemaining(), 2);
  EXPECT_TRUE(log.Contains("CreateCards"));

  PassIntro();
  // c2 holds slot 0, which c1 accepts too: the hint for c1 points at slot 1.
  Run("DoHint()");
  ASSERT_EQ(board->GetFirstSelection(), board->GetPieces()[0]);
  TVec2 at(board->GetHintEffect()->mSpec.mTransform.m[2][0], board->GetHintEffect()->mSpec.mTransform.m[2][1]);
  EXPECT_EQ(at, Slot(1));
  EXPECT_EQ(board->HintTarget(*board->GetPieces()[2]), Slot(2));

  // c1 (slot 2) onto slot 1, its second accepted place, with c3 onto slot 2: both placed.
  ClickSlot(1);
  EXPECT_EQ(board->GetPieces()[0]->GetPosition(), Slot(1));
  Tick(320);
  EXPECT_EQ(board->GetRemaining(), 0);
  EXPECT_TRUE(board->IsWon());
  Tick(2032);
  EXPECT_TRUE(board->IsVictory());
}

TEST_F(Swap, TheOrderCodeCountsBlinksGrantsLocksAndWinsAtThreeSeconds) {
  for (int i = 1; i <= 3; ++i)
    AddFile("puzzles/passwordcrack_4/images/piece_" + std::to_string(i) + ".png", EncodePng(kPieceW, kPieceH, true));
  AddFile("puzzles/passwordcrack_4/images/over.png", EncodePng(kPieceW, kPieceH, true));
  Animation("puzzles/passwordcrack_4/anim/anim_selected.xml");
  static constexpr int kFinal[] = {0, 1, 2};
  static constexpr int kOneRight[] = {0, 2, 1};
  const char* names[] = {"piece_1", "piece_2", "piece_3"};
  OpenPuzzle("TPasswordCracker_4 { name = 'puzzle', w = 1024, h = 640, pieceInitPos = " + Places(names, kOneRight) +
             ", pieceFinalPos = " + Places(names, kFinal) +
             ", Text { name = 'test_number', x = 300, y = 500, w = 400, h = 40 },"
             " Window { name = 'test_button', x = 450, y = 560, w = 101, h = 41 } }");
  auto* code = dynamic_cast<TPasswordCracker_4*>(Puzzle());
  ASSERT_NE(code, nullptr);
  PassIntro();
  TWindow* result = Find("test_number");

  Run("DoTest()");
  EXPECT_EQ(LabelOf("test_number"), "Pieces in place: 1");
  EXPECT_TRUE(code->IsBlinking());
  // Shown 500 ms, hidden 400 ms of each 900 ms of the window clock, for a little over 3 s.
  int shown = 0, hidden = 0;
  for (int t = 0; t < 2700; t += 16) {
    Tick(16);
    (result->HasFlag(kWindowShown) ? shown : hidden) += 16;
  }
  EXPECT_NEAR(shown, 1500, 48);
  EXPECT_NEAR(hidden, 1200, 48);
  Tick(400);
  EXPECT_FALSE(code->IsBlinking());
  EXPECT_TRUE(result->HasFlag(kWindowShown));

  // A swap by two clicks; the hint with every piece in place points at the test button.
  ClickSlot(2);
  EXPECT_EQ(code->GetSelected(), code->GetPieces()[1]);
  ClickSlot(2);
  EXPECT_EQ(code->GetSelected(), code->GetPieces()[1]);
  ClickSlot(1);
  EXPECT_EQ(code->GetSelected(), nullptr);
  EXPECT_EQ(code->CountInPlace(), 3);
  Run("DoHint()");
  TVec2 at(code->GetHintEffect()->mSpec.mTransform.m[2][0], code->GetHintEffect()->mSpec.mTransform.m[2][1]);
  EXPECT_EQ(at, TVec2(500, 580));

  Run("DoTest()");
  EXPECT_EQ(LabelOf("test_number"), "Access granted!");
  EXPECT_TRUE(code->IsSolved());
  EXPECT_TRUE(code->IsUILocked());
  EXPECT_FALSE(code->GetHighlight()->GetSprite()->IsVisible());
  ClickSlot(0);
  EXPECT_EQ(code->GetSelected(), nullptr);
  Tick(2960);
  EXPECT_FALSE(code->IsVictory());
  Tick(80);
  EXPECT_TRUE(code->IsVictory());
  Tick(200);
  EXPECT_FALSE(code->IsBlinking());
  Run("DoTest()");  // after success: nothing, not even the count
  EXPECT_FALSE(code->IsBlinking());
  EXPECT_EQ(LabelOf("test_number"), "Access granted!");
}

}  // namespace
