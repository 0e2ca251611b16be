// ctest-labels: unit spotjigsaw pixel
// Free jigsaws: the snap distance, picking through transparent corners, the pile's order, the
// drag held inside the play area, the silent return on a cancelled drag, the hint that blocks
// input for 2000 ms, and the last piece that shows "full_picture", locks and wins 1500 ms later.
// Drawing goes to the OpenGL device (headless): picking tests the pieces' real pixels.
#include "core/render/texture.h"
#include "game/puzzles/families/spotjigsaw.h"
#include "game/puzzles/puzzlesprite.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/puzzles/families/spotjigsaw_fixture.h"

namespace {

using spotjigsawtest::kError;
using spotjigsawtest::kRightPlace;

// 40 x 40, opaque but for its top-left corner (x + y < 20), which is fully transparent.
uint32_t Cornered(int x, int y) { return x + y < 20 ? 0x00FF0000u : 0xFF3080C0u; }
// 40 x 40, alpha 9 on its left half, 10 on its right half.
uint32_t Faint(int x, int) { return x < 20 ? 0x09FFFFFFu : 0x0AFFFFFFu; }

// The scripts name a picture by this path without an extension, while SetUp stores the file with
// ".png" added, so both must come from the same constant.
const char kPiece[] = "puzzles/test/piece";
const char kFaint[] = "puzzles/test/faint";
const char kFull[] = "Window { name = 'full_picture', x = 500, y = 100, w = 300, h = 300 }";

// Every test starts with the two generated pictures at hand. Both are 40 x 40, so a piece reaches
// 20 pixels from its centre each way, and the expected positions below follow from that half size.
class JigSaw : public spotjigsawtest::SpotJigsawTest {
 protected:
  void SetUp() override {
    SpotJigsawTest::SetUp();
    UseGl();
    AddFile(std::string(kPiece) + ".png", EncodePng(40, 40, true, &Cornered));
    AddFile(std::string(kFaint) + ".png", EncodePng(40, 40, true, &Faint));
  }
  // Opens a 1024 x 640 puzzle with no pieces, which each test adds by script. The cast to
  // TJigSaw_1 also serves "TJigSaw_2". It gives null if the script built something else.
  TJigSaw_1* Open(const char* type = "TJigSaw_1") {
    OpenPuzzle(std::string(type) + " { name = 'puzzle', w = 1024, h = 640, " + kFull + " }");
    // Hidden at the start, so that a later Shown("full_picture") can only come from the puzzle
    // itself.
    Run("EnableWindow('full_picture', false)");
    return dynamic_cast<TJigSaw_1*>(Puzzle());
  }
  // Names from the bottom of the pile to the top: the last piece is drawn over the others and is
  // picked first.
  static std::vector<std::string> Order(const TJigSaw_1* puzzle) {
    std::vector<std::string> names;
    for (const auto& piece : puzzle->GetPieces()) names.push_back(piece->GetName().CStr());
    return names;
  }

};

TEST_F(JigSaw, ADropBelowFortyFiveSnapsAndAtFortyFiveGoesHomeWithTheErrorSound) {
  struct Case {
    float x, y;  // the victory position, given from the script
    bool snaps;
  };
  // The piece is dropped with its centre at (300, 300).
  const Case cases[] = {{344.9f, 300, true}, {345, 300, false}, {300, 255.1f, true}, {327, 336, false}};
  for (const Case& c : cases) {
    TJigSaw_1* puzzle = Open();
    ASSERT_NE(puzzle, nullptr);
    Run(std::string("AddPiece('a', '") + kPiece + "', 100, 100) AddPiece('b', '" + kPiece + "', 100, 500)" +
        " AddVictoryPosition('a', " + std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    PassIntro();
    // Silences what the opening and the intro played, so the counts below belong to this one drop.
    Hush();
    // The piece is grabbed 10 pixels right of and below its centre, yet the centre goes to the
    // mouse. Were the grab offset kept, the centre would land at (290, 290) and the 344.9 case
    // would miss.
    Drag(110, 110, 300, 300);
    // Picking raised 'a' above 'b', which was added later, so the dragged piece is now at the back
    // of the list.
    const auto& a = puzzle->GetPieces().back();
    // A snapped piece loses its name, while one that went home keeps it.
    EXPECT_EQ(a->GetName(), TString(c.snaps ? "" : "a")) << c.x << "," << c.y;
    EXPECT_EQ(puzzle->GetPiecesLeft(), c.snaps ? 1 : 2);
    EXPECT_EQ(Playing(kRightPlace), c.snaps ? 1u : 0u) << c.x << "," << c.y;
    EXPECT_EQ(Playing(kError), c.snaps ? 0u : 1u) << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(a->GetPosition().x, c.snaps ? c.x : 100);
    EXPECT_FLOAT_EQ(a->GetPosition().y, c.snaps ? c.y : 100);
    if (c.snaps) {
      Drag(static_cast<int>(c.x), static_cast<int>(c.y), 600, 300);  // placed for good: nothing picks it
      EXPECT_FLOAT_EQ(a->GetPosition().x, c.x);
    }
    // 'b' is still loose in every case, so even a good drop must not finish the puzzle.
    EXPECT_FALSE(Shown("full_picture"));
    ClosePuzzle();
  }
}

TEST_F(JigSaw, APickThroughATransparentCornerTakesThePieceBelowAndRaisesIt) {
  TJigSaw_1* puzzle = Open();
  // "top" lies over "below", 10 pixels to the right and down: (91, 91) is in top's clear corner.
  Run(std::string("AddPiece('below', '") + kPiece + "', 100, 100) AddPiece('top', '" + kPiece + "', 110, 110)" +
      " AddPiece('faint', '" + kFaint + "', 400, 400)");
  PassIntro();
  EXPECT_EQ(Order(puzzle), (std::vector<std::string>{"below", "top", "faint"}));
  // At (95, 95) the mouse is 5,5 inside "top", where 5 + 5 is under 20 and so clear, but 15,15
  // inside "below", where 30 is opaque. The pick falls through to "below".
  Mouse(kEventMouseMove, 95, 95);
  Mouse(kEventLeftDown, 95, 95);
  ASSERT_NE(puzzle->GetHeldPiece(), nullptr);
  EXPECT_EQ(puzzle->GetHeldPiece()->GetName(), TString("below"));
  EXPECT_EQ(Order(puzzle), (std::vector<std::string>{"top", "faint", "below"}));
  Mouse(kEventMouseMove, 200, 150);
  EXPECT_EQ(puzzle->GetHeldPiece()->GetPosition().x, 200);
  Mouse(kEventLeftUp, 200, 150);
  EXPECT_EQ(puzzle->GetHeldPiece(), nullptr);
  // Alpha 9 is not enough to pick, 10 is; hovering raises the piece for good.
  Hush();
  // "faint" covers x 380 to 419, so x 385 is in its left half with alpha 9, and x 415 further down
  // is in the right half with alpha 10.
  Mouse(kEventMouseMove, 385, 400);
  EXPECT_EQ(puzzle->GetHoveredPiece(), nullptr);
  Mouse(kEventLeftDown, 385, 400);
  EXPECT_EQ(puzzle->GetHeldPiece(), nullptr);
  Mouse(kEventLeftUp, 385, 400);
  // Only "top" reaches this point, since "below" ends at 119.
  Mouse(kEventMouseMove, 125, 125);
  ASSERT_NE(puzzle->GetHoveredPiece(), nullptr);
  EXPECT_EQ(puzzle->GetHoveredPiece()->GetName(), TString("top"));
  Mouse(kEventMouseMove, 415, 400);
  ASSERT_NE(puzzle->GetHoveredPiece(), nullptr);
  EXPECT_EQ(puzzle->GetHoveredPiece()->GetName(), TString("faint"));
  // The order was top, faint, below after the first pick. Hovering "top" made it faint, below,
  // top, and hovering "faint" then gave this one, with no button pressed.
  EXPECT_EQ(Order(puzzle), (std::vector<std::string>{"below", "top", "faint"}));
}

TEST_F(JigSaw, ADraggedPieceStaysInsideThePlayAreaAndACancelledDragGoesHomeSilently) {
  TJigSaw_1* puzzle = Open();
  // AddPieceCenter takes the picture's top-left corner and works out the centre: 480 + 20 and 280
  // + 20 give the home (500, 300).
  Run(std::string("AddPieceCenter('a', '") + kPiece + "', 480, 280)");
  PassIntro();
  EXPECT_EQ(puzzle->GetPieces().front()->GetHomePosition().x, 500);
  EXPECT_EQ(puzzle->GetPieces().front()->GetHomePosition().y, 300);
  Mouse(kEventMouseMove, 505, 305);
  Mouse(kEventLeftDown, 505, 305);
  struct Case {
    int x, y;
    float cx, cy;
  };
  // The limits apply to the centre, each axis by itself. The left, top and right limits keep the
  // half size of 20 inside, as in 1024 - 20 = 1004. The lowest centre is 621, one more than the
  // height of 640 would give. In the last two cases one axis is held and the other still follows
  // the mouse.
  const Case cases[] = {{3, 2, 20, 20}, {1023, 639, 1004, 621}, {700, 639, 700, 621}, {1010, 300, 1004, 300}};
  for (const Case& c : cases) {
    Mouse(kEventMouseMove, c.x, c.y);
    EXPECT_EQ(puzzle->GetHeldPiece()->GetPosition().x, c.cx) << c.x << "," << c.y;
    EXPECT_EQ(puzzle->GetHeldPiece()->GetPosition().y, c.cy) << c.x << "," << c.y;
  }
  Hush();
  // Called with the button still down, so no release takes part. The piece returns home as after a
  // miss, but without the error sound, and still counts as left to place.
  puzzle->CancelDrag();
  EXPECT_EQ(puzzle->GetHeldPiece(), nullptr);
  EXPECT_EQ(puzzle->GetPieces().front()->GetPosition().x, 500);
  EXPECT_EQ(Playing(kError), 0u);
  EXPECT_EQ(puzzle->GetPiecesLeft(), 1);
}

TEST_F(JigSaw, TheLastPieceShowsTheFullPictureLocksAndWinsAfterOneAndAHalfSecondsOfPlay) {
  TJigSaw_1* puzzle = Open();
  // Two pieces share one name and so one place.
  Run(std::string("AddPiece('a', '") + kPiece + "', 100, 100) AddPiece('a', '" + kPiece + "', 100, 300)" +
      " AddVictoryPositionCenter('a', 580, 280, '" + kPiece + "')");
  PassIntro();
  // Dropped 5 pixels off on each axis, about 7 in all, and pulled to the exact place. The shared
  // place stays open for the second 'a', which lands about 14 away.
  Drag(100, 100, 605, 305);
  EXPECT_EQ(puzzle->GetPiecesLeft(), 1);
  EXPECT_EQ(puzzle->GetPieces().back()->GetPosition().x, 600);
  EXPECT_EQ(puzzle->GetPieces().back()->GetPosition().y, 300);
  EXPECT_FALSE(Shown("full_picture"));
  EXPECT_FALSE(puzzle->IsUILocked());
  Drag(100, 300, 590, 290);
  EXPECT_EQ(puzzle->GetPiecesLeft(), 0);
  EXPECT_TRUE(Shown("full_picture"));
  EXPECT_TRUE(puzzle->IsUILocked());
  // The 3000 paused milliseconds must not bring the win by themselves. Play gives 1488 before the
  // pause and 32 after it, 1520 together, which passes 1500.
  Tick(1488);
  SetGameState("pause", "1");
  Tick(3000);
  EXPECT_FALSE(puzzle->IsVictory());
  SetGameState("pause", "0");
  Tick(32);
  EXPECT_TRUE(puzzle->IsVictory());
}

TEST_F(JigSaw, AReleaseWithNothingLeftToPlaceWinsAndANamelessPieceNeverDoes) {
  TJigSaw_1* puzzle = Open();
  PassIntro();
  // No piece was added, so a plain click with nothing held already finds nothing left to place.
  Click(500, 500);
  EXPECT_TRUE(Shown("full_picture"));
  EXPECT_TRUE(puzzle->IsUILocked());
  ClosePuzzle();

  puzzle = Open();
  Run(std::string("AddPiece('', '") + kPiece + "', 100, 100)");
  PassIntro();
  // (20, 20) is about 28 pixels from the origin, inside the snap distance. A missing place taken
  // as (0, 0) would therefore snap here and finish the puzzle.
  Drag(100, 100, 20, 20);
  EXPECT_EQ(puzzle->GetHeldPiece(), nullptr);
  EXPECT_EQ(puzzle->GetPiecesLeft(), 1);
  EXPECT_FALSE(Shown("full_picture"));
}

TEST_F(JigSaw, TheHintShowsTheTopmostLoosePieceForTwoSecondsAndBlocksInput) {
  TJigSaw_1* puzzle = Open("TJigSaw_2");
  ASSERT_NE(puzzle, nullptr);
  EXPECT_EQ(puzzle->GetClassName(), TString("TJigSaw_2"));
  Run(std::string("AddPiece('a', '") + kPiece + "', 100, 100) AddPiece('b', '" + kPiece + "', 300, 100)" +
      " AddVictoryPosition('a', 600, 200) AddVictoryPosition('b', 700, 300)");
  PassIntro();
  // The pulse rests at 0.1 and reaches about 1 near the middle of the hint, as checked at 992 ms.
  EXPECT_FLOAT_EQ(puzzle->GetHintPulse(), 0.1f);
  Run("DoHint()");
  ASSERT_TRUE(puzzle->IsHintRunning());
  // 'b' was added last and so lies on top, and the effect sits at its place, not at the piece.
  EXPECT_EQ(puzzle->GetHintedPiece()->GetName(), TString("b"));
  EXPECT_EQ(EffectAt(puzzle->GetHintEffect()).x, 700);
  EXPECT_EQ(EffectAt(puzzle->GetHintEffect()).y, 300);
  Drag(100, 100, 600, 200);  // ignored while the hint runs
  EXPECT_EQ(puzzle->GetPiecesLeft(), 2);
  Tick(992);
  EXPECT_NEAR(puzzle->GetHintPulse(), 1.0f, 0.01f);
  Tick(1008);  // 2000 ms reached: the next tick ends it
  EXPECT_TRUE(puzzle->IsHintRunning());
  Tick(16);
  EXPECT_FALSE(puzzle->IsHintRunning());
  EXPECT_EQ(puzzle->GetHintedPiece(), nullptr);
  // The very drag that was ignored before now places 'a', which shows that the hint alone had
  // blocked it.
  Drag(100, 100, 600, 200);
  EXPECT_EQ(puzzle->GetPiecesLeft(), 1);
}

TEST_F(JigSaw, AHintPutsAHeldPieceBackHomeFirst) {
  TJigSaw_1* puzzle = Open();
  Run(std::string("AddPiece('a', '") + kPiece + "', 100, 100) AddVictoryPosition('a', 600, 200)");
  PassIntro();
  Mouse(kEventMouseMove, 110, 110);
  Mouse(kEventLeftDown, 110, 110);
  Mouse(kEventMouseMove, 400, 400);
  ASSERT_NE(puzzle->GetHeldPiece(), nullptr);
  // The hint blocks the release: a piece still held would hang where the mouse left it.
  Run("DoHint()");
  EXPECT_EQ(puzzle->GetHeldPiece(), nullptr);
  const auto& piece = puzzle->GetPieces().back();
  EXPECT_EQ(piece->GetPosition(), piece->GetHomePosition());
  // The late release finds nothing held and must leave the piece at home.
  Mouse(kEventLeftUp, 400, 400);
  EXPECT_EQ(piece->GetPosition(), piece->GetHomePosition());
  EXPECT_EQ(puzzle->GetHintedPiece(), piece);
}

TEST_F(JigSaw, TheLevelScriptsLayThePiecesOnTheirHomesAndHideTheFullPicture) {
  UseFamilyScripts();
  AddBuiltFolder("puzzles/jigsaw_1/images");
  AddBuiltFolder("puzzles/jigsaw_2/images");
  struct Case {
    int level;
    const char* klass;
    size_t pieces;
  };
  // Each level's class is checked by its exact name, because the cast below accepts both classes.
  const Case cases[] = {{8, "TJigSaw_1", 9}, {21, "TJigSaw_2", 12}, {37, "TJigSaw_2", 20}};
  for (const Case& c : cases) {
    OpenLevel(c.level);
    auto* puzzle = dynamic_cast<TJigSaw_1*>(Puzzle());
    ASSERT_NE(puzzle, nullptr) << c.level;
    EXPECT_EQ(puzzle->GetClassName(), TString(c.klass));
    EXPECT_EQ(puzzle->GetPieces().size(), c.pieces) << c.level;
    EXPECT_EQ(puzzle->GetPiecesLeft(), static_cast<int>(c.pieces));
    EXPECT_NE(Find("full_picture"), nullptr);
    EXPECT_FALSE(Shown("full_picture"));
    TWindow* board = Find("board");
    ASSERT_NE(board, nullptr);
    // The table's frame, drawn round the play area: the board and every piece at home lie inside.
    const TRect frame(40, 40, 985, static_cast<int32_t>(TJigSaw_1::kDragBottom));
    auto f = [](int32_t v) { return static_cast<float>(v); };
    TRect b = board->GetScreenRect();
    EXPECT_TRUE(b.left >= frame.left && b.top >= frame.top && b.right <= frame.right && b.bottom <= frame.bottom)
        << c.level << " board " << b.left << "," << b.top << " " << b.right << "," << b.bottom;
    // Every place lies on the board, right of every home.
    for (const auto& piece : puzzle->GetPieces()) {
      TVec2 place = puzzle->VictoryPosition(piece->GetName());
      // 512 is the middle of the 1024-pixel width: places lie to its right and homes to its left.
      EXPECT_GT(place.x, 512) << c.level << " " << piece->GetName().CStr();
      TVec2 home = piece->GetHomePosition();
      EXPECT_LT(home.x, 512) << c.level << " " << piece->GetName().CStr();
      std::shared_ptr<TTexture> picture = piece->GetSprite()->GetTexture();
      ASSERT_NE(picture, nullptr);
      float hw = static_cast<float>(picture->GetWidth()) / 2;
      float hh = static_cast<float>(picture->GetHeight()) / 2;
      // A home is a centre, so half the picture is added on each side. The piece may touch the
      // frame or the board's left edge but not cross them.
      EXPECT_TRUE(home.x - hw >= f(frame.left) && home.y - hh >= f(frame.top) && home.x + hw <= f(b.left) &&
                  home.y + hh <= f(frame.bottom))
          << c.level << " " << piece->GetName().CStr() << " at " << home.x << "," << home.y;
    }
    // The first piece dragged from its home onto its cell stays there.
    PassIntro();
    // A copy of the pointer, since the drag raises this piece and another one then stands at the
    // front.
    std::shared_ptr<TPuzzleSprite> first = puzzle->GetPieces().front();
    TVec2 home = first->GetHomePosition();
    // Read before the drag: places are looked up by name, and a placed piece has none.
    TVec2 place = puzzle->VictoryPosition(first->GetName());
    // Cutting to whole pixels moves the drop by less than one pixel an axis, far inside the snap
    // distance.
    Drag(static_cast<int>(home.x), static_cast<int>(home.y), static_cast<int>(place.x), static_cast<int>(place.y));
    EXPECT_EQ(puzzle->GetPiecesLeft(), static_cast<int>(c.pieces) - 1) << c.level;
    EXPECT_EQ(first->GetName(), TString("")) << c.level;
    // The rest, in the order they were added, as the end-to-end solver plays them.
    for (size_t k = 2; k <= c.pieces; ++k) {
      std::shared_ptr<TPuzzleSprite> piece;
      for (const auto& p : puzzle->GetPieces())
        if (p->GetName() == TString::Format("p%d", static_cast<int>(k))) piece = p;
      ASSERT_NE(piece, nullptr) << c.level << " p" << k;
      TVec2 from = piece->GetHomePosition();
      TVec2 to = puzzle->VictoryPosition(piece->GetName());
      Drag(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x), static_cast<int>(to.y));
      EXPECT_EQ(piece->GetName(), TString("")) << c.level << " from " << from.x << "," << from.y;
    }
    EXPECT_EQ(puzzle->GetPiecesLeft(), 0) << c.level;
    EXPECT_TRUE(Shown("full_picture")) << c.level;
    ClosePuzzle();
  }
}

}  // namespace
