// ctest-labels: pixel codes
// The code puzzles: the four-piece code (drops, test, hint), the script-driven digit code (its five
// functions, the door, the hint), the chips' light chain and the chairs' error pop-up. The
// puzzles draw on the OpenGL device (headless), so the pieces' hit tests see real pixels.
#include <algorithm>
#include <string>
#include <utility>

#include "core/platform/log.h"
#include "core/render/gl/gl_device.h"
#include "core/script/windowstyle.h"
#include "game/core/gameelement.h"
#include "game/puzzles/families/codes.h"
#include "game/puzzles/puzzlesprite.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

uint32_t Opaque(int, int) { return 0xFF8040C0u; }
// 40 x 40, alpha 9 on its left half, 10 on its right half: a chip's soft edge.
uint32_t Faint(int x, int) { return x < 20 ? 0x09FFFFFFu : 0x0AFFFFFFu; }

// Common base for the groups below. SetUp has to finish before Open is called, since the puzzles
// draw on the device attached here and their scripts call the functions defined at its end.
class Codes : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    // The handler gets a plain pointer and mGl stays the owner, so mGl must live for as long as a
    // puzzle may still draw.
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
    // The size matters: half of 97 x 105 is 48.5 x 52.5, the margin that the drag area test
    // expects between a piece's centre and the area's edges.
    for (int i = 1; i <= 4; ++i)
      AddFile("puzzles/passwordcrack_1/images/piece" + std::to_string(i) + ".png", EncodePng(97, 105, true, &Opaque));
    AddFile("test/chip.png", EncodePng(40, 40, true, &Opaque));
    AddFile("test/faintchip.png", EncodePng(40, 40, true, &Faint));
    // The window script's own functions, recording what the puzzles ask of them.
    Run("gLights = '' gOnHint = '' gErrors = ''\n"
        "function DisableLights() gLights = '' end\n"
        "function EnableLight(name, on) gLights = gLights .. name .. ' ' end\n"
        "function OnHint(on) gOnHint = gOnHint .. tostring(on) .. ' ' end\n"
        "function EnableError(n) gErrors = gErrors .. n .. ' ' EnableWindow('error_pop', true) end\n");
  }
  template <class T>
  T* Open(const std::string& klass, const std::string& children) {
    // The children are pasted as script text inside the puzzle's own table, so they must be
    // complete entries separated by commas. The cast yields null when the opened puzzle is not a
    // T.
    OpenPuzzle(klass + " { name = 'puzzle', w = 1024, h = 640, " + children + " }");
    PassIntro();
    return dynamic_cast<T*>(Puzzle());
  }
  // A window that does not exist counts as not shown, just like a disabled one.
  bool Shown(const char* name) {
    TWindow* window = Find(name);
    return window && window->IsEnabled();
  }
  // Dereferences the result of Find without a check, so use it while a puzzle with a window named
  // 'door' is open.
  int DoorLeft() { return Find("door")->GetRect().left; }
  // The reverse of SetUp: the base tears down first, while the device still exists, and the device
  // goes last.
  void TearDown() override {
    PuzzleTest::TearDown();
    mGl.reset();
  }

  std::unique_ptr<TDisplayDevice> mGl;
};

// ---------------------------------------------------------------------------------------------
// The four-piece code

constexpr float kSlotX[] = {454.5f, 557.5f, 661.5f, 764.5f};
// Slot centres lie on half pixels, while the pointer moves in whole ones: a drag to slot 0 ends at
// 454, 341. InSlot then expects exactly 454.5, 341.5, so a landed piece must snap to the centre
// and not stay where it was dropped.
constexpr float kSlotY = 341.5f;
// Indexed by piece id, 120 px apart. Homes go with the piece, not with its place in the code.
constexpr float kHomeX[] = {431.5f, 551.5f, 671.5f, 791.5f};
constexpr float kHomeY = 192.5f;

class Safe : public Codes {
 public:
  // Sets mSafe, which the helpers below dereference, so a test calls this first and again after
  // each ClosePuzzle.
  TPasswordCracker_1* OpenSafe() {
    mSafe = Open<TPasswordCracker_1>("TPasswordCracker_1",
                                     "Window { name = 'test_button', x = 420, y = 416, w = 100, h = 50 }, "
                                     "Text { name = 'test_number', x = 700, y = 444, w = 100, h = 40, label = '#-' }");
    return mSafe;
  }
  // Where piece id sits now (its centre), as a pointer position.
  TPoint At(int id) {
    auto piece = mSafe->GetPiece(id);
    return TPoint{static_cast<int>(piece->GetX()), static_cast<int>(piece->GetY())};
  }
  // Grabs the piece where it lies now, so it works from home and from another slot. Piece 0 to
  // slot 2 from home is a drag from 431, 192 to 661, 341.
  void ToSlot(int id, int slot) {
    TPoint from = At(id);
    Drag(from.x, from.y, static_cast<int>(kSlotX[slot]), static_cast<int>(kSlotY));
  }
  // Exact float comparison is fine here, because the expected values all end in .5, which a float
  // holds without rounding.
  bool AtHome(int id) {
    auto piece = mSafe->GetPiece(id);
    return piece->GetX() == kHomeX[id] && piece->GetY() == kHomeY;
  }
  // Checks the puzzle's record of the occupant and the piece's position together, so a piece that
  // is recorded but not moved, or moved but not recorded, fails.
  bool InSlot(int id, int slot) {
    auto piece = mSafe->GetPiece(id);
    return mSafe->GetOccupant(slot) == id && piece->GetX() == kSlotX[slot] && piece->GetY() == kSlotY;
  }
  // Fills the slots with the code's pieces, slots a and b exchanged (a == b: all right).
  void Fill(int a, int b) {
    // code[slot] is the id of the piece that belongs in that slot. This is a copy, so the exchange
    // leaves the puzzle's code alone. Fill(0, 2) leaves slots 1 and 3 right and 0 and 2 wrong.
    // Start with empty slots, or the drops will push out or exchange occupants.
    std::array<int, 4> order = mSafe->GetCode();
    std::swap(order[static_cast<size_t>(a)], order[static_cast<size_t>(b)]);
    for (int slot = 0; slot < 4; ++slot) ToSlot(order[static_cast<size_t>(slot)], slot);
  }
  std::string Test() { return Eval("DoTest()"); }
  // Not owned. It points at the open puzzle and is stale once that is closed.
  TPasswordCracker_1* mSafe = nullptr;
};

TEST_F(Safe, TheDropTable) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture and get the fixture as their
    // argument instead.
    void (*before)(Safe&);  // what lies in the slots first
    int piece, dropX, dropY;
    // Indexed by slot and holding piece ids, with -1 for an empty slot.
    std::array<int, 4> slots;  // the occupants after the drop
    // Indexed by piece id, unlike slots above.
    std::array<int, 4> homeless;  // 1: the piece is back home
  };
  // Slot 2's centre is at x 661.5, so the pointer at 683 is 21.5 px off and at 685 it is 23.5 px
  // off. These two cases enclose the limit of a slot's reach from both sides.
  const Case cases[] = {
      {"empty slot", [](Safe&) {}, 0, 661, 341, {-1, -1, 0, -1}, {0, 1, 1, 1}},
      {"22 px off a slot still lands", [](Safe&) {}, 0, 683, 341, {-1, -1, 0, -1}, {0, 1, 1, 1}},
      {"occupied, from outside: the occupant goes home", [](Safe& t) { t.ToSlot(0, 1); }, 1, 557, 341,
       {-1, 1, -1, -1}, {1, 0, 1, 1}},
      {"occupied, from another slot: the two exchange",
       [](Safe& t) {
         // Both slots are taken before piece 0 is dropped on slot 1. Piece 1 must then move to
         // slot 0, giving {1, 0, -1, -1}, and not go home as it does when the newcomer comes from
         // outside.
         t.ToSlot(0, 0);
         t.ToSlot(1, 1);
       },
       0, 557, 341, {1, 0, -1, -1}, {0, 0, 1, 1}},
      {"back onto its own slot", [](Safe& t) { t.ToSlot(2, 3); }, 2, 764, 341, {-1, -1, -1, 2}, {1, 1, 0, 1}},
      {"outside every slot: home, slot emptied", [](Safe& t) { t.ToSlot(3, 2); }, 3, 600, 260, {-1, -1, -1, -1},
       {1, 1, 1, 1}},
      {"24 px off every slot: home", [](Safe& t) { t.ToSlot(3, 2); }, 3, 685, 341, {-1, -1, -1, -1}, {1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    // Every case gets a newly opened puzzle, closed at the end of the loop, so no piece is left
    // over from the case before.
    OpenSafe();
    c.before(*this);
    // Read after before() has run, since that may already have moved this piece into a slot.
    TPoint from = At(c.piece);
    Drag(from.x, from.y, c.dropX, c.dropY);
    for (int slot = 0; slot < 4; ++slot) {
      int occupant = c.slots[static_cast<size_t>(slot)];
      EXPECT_EQ(mSafe->GetOccupant(slot), occupant) << c.what << ", slot " << slot;
      if (occupant >= 0) {
        EXPECT_TRUE(InSlot(occupant, slot)) << c.what << ", slot " << slot;
      }
    }
    // Covers all four pieces, including those the case never touches, so a drop that disturbs a
    // bystander is noticed.
    for (int id = 0; id < 4; ++id) EXPECT_EQ(AtHome(id), c.homeless[static_cast<size_t>(id)] == 1) << c.what << " " << id;
    EXPECT_EQ(mSafe->GetDraggedPiece(), -1) << c.what;
    ClosePuzzle();
  }
}

TEST_F(Safe, ADraggedPieceStaysInsideTheDragArea) {
  OpenSafe();
  TPoint from = At(1);
  Mouse(kEventMouseMove, from.x, from.y);
  Mouse(kEventLeftDown, from.x, from.y);
  // Far beyond the left and bottom limits at once, so both coordinates have to be clamped in one
  // move.
  Mouse(kEventMouseMove, 5, 639);
  // 97 x 105: x from 328 + 48.5, y up to 396 - 52.5
  EXPECT_FLOAT_EQ(mSafe->GetPiece(1)->GetX(), 376.5f);
  EXPECT_FLOAT_EQ(mSafe->GetPiece(1)->GetY(), 343.5f);
  Mouse(kEventMouseMove, 1000, 0);
  // The top right corner: 843.5 + 48.5 puts the area's right edge at 892, and 179.5 - 52.5 its top
  // edge at 127.
  EXPECT_FLOAT_EQ(mSafe->GetPiece(1)->GetX(), 843.5f);
  EXPECT_FLOAT_EQ(mSafe->GetPiece(1)->GetY(), 179.5f);
}

TEST_F(Safe, TheTestButtonShowsOnlyWithEverySlotFilled) {
  OpenSafe();
  // The pieces go to the slots of their own ids whatever the code is, because the button depends
  // on the slots being filled and not on their being right.
  for (int id = 0; id < 3; ++id) ToSlot(id, id);
  EXPECT_FALSE(Shown("test_button"));
  // DoTest with a slot empty: false, and nothing shown.
  EXPECT_EQ(Test(), "false");
  EXPECT_EQ(LabelOf("test_number"), "#-");
  ToSlot(3, 3);
  EXPECT_TRUE(Shown("test_button"));
  // Pulls the piece out of slot 3 and drops it outside every slot. It goes home, and the button
  // must hide again.
  Drag(static_cast<int>(kSlotX[3]), static_cast<int>(kSlotY), 600, 250);
  EXPECT_FALSE(Shown("test_button"));
}

TEST_F(Safe, ATestCountsTheRightSlotsAndFourRightWinOnce) {
  OpenSafe();
  TLogCapture log;
  // Slots 0 and 2 are exchanged, which leaves exactly two right whatever code was drawn.
  Fill(0, 2);
  EXPECT_EQ(Test(), "false");
  EXPECT_EQ(LabelOf("test_number"), "2");
  EXPECT_TRUE(log.Contains("TPasswordCracker_1: test, 2 of 4 right"));
  EXPECT_FALSE(mSafe->IsSolved());
  // Exchange the two wrong ones back.
  Drag(static_cast<int>(kSlotX[0]), static_cast<int>(kSlotY), static_cast<int>(kSlotX[2]), static_cast<int>(kSlotY));
  EXPECT_EQ(Test(), "true");
  EXPECT_EQ(LabelOf("test_number"), "4");
  // The lock and the hidden pieces come with the winning test itself, about three seconds before
  // the victory.
  EXPECT_TRUE(mSafe->IsUILocked());
  EXPECT_FALSE(mSafe->GetPiece(0)->IsVisible());
  // A second test after the win changes nothing.
  log.Clear();
  // Still answers true, but the empty log shows that the win is not run through again.
  EXPECT_EQ(Test(), "true");
  EXPECT_TRUE(log.Lines().empty());
  // Not yet at 2990 ms, but reached by 3022 ms.
  Tick(2990);
  EXPECT_FALSE(mSafe->IsVictory());
  Tick(32);
  EXPECT_TRUE(mSafe->IsVictory());
}

TEST_F(Safe, TheHintPulsesThePieceOfTheFirstWrongSlotAndBlocksInput) {
  OpenSafe();
  Fill(1, 3);
  mSafe->DoHint();
  // Slots 1 and 3 are wrong and 1 comes first. The hinted piece is the one that belongs in slot 1,
  // which now lies in slot 3, not the one lying in slot 1.
  EXPECT_EQ(mSafe->GetHintPiece(), mSafe->GetCode()[1]);
  // Last in the draw order, so it is painted over the other pieces.
  EXPECT_EQ(mSafe->GetDrawOrder().back(), mSafe->GetCode()[1]);
  // Input waits while the hint runs.
  Drag(static_cast<int>(kSlotX[0]), static_cast<int>(kSlotY), 600, 250);
  EXPECT_EQ(mSafe->GetOccupant(0), mSafe->GetCode()[0]);
  Tick(4000);
  // The hint still runs with its clock at exactly 4000 and ends on the next 16 ms.
  EXPECT_EQ(mSafe->GetHintClock(), 4000);
  Tick(16);
  EXPECT_EQ(mSafe->GetHintPiece(), -1);
  // With every slot right there is nothing to pulse, and input goes on.
  Drag(static_cast<int>(kSlotX[1]), static_cast<int>(kSlotY), static_cast<int>(kSlotX[3]), static_cast<int>(kSlotY));
  mSafe->DoHint();
  EXPECT_EQ(mSafe->GetHintPiece(), -1);
  Drag(static_cast<int>(kSlotX[0]), static_cast<int>(kSlotY), 600, 250);
  EXPECT_EQ(mSafe->GetOccupant(0), -1);
}

TEST_F(Safe, SlotZeroNeverTakesPieceZero) {
  OpenSafe();
  TWindowStyle style(nullptr);  // the safe reads no style
  // Each InitPuzzle draws a new code. If piece 0 could land in slot 0 one time in four, 200 draws
  // without it would have a chance of about 1 in 10^25, so a pass is no luck.
  for (int i = 0; i < 200; ++i) {
    mSafe->InitPuzzle(style);
    std::array<int, 4> code = mSafe->GetCode();
    EXPECT_NE(code[0], 0);
    // Sorting a copy shows that each piece occurs exactly once, with none missing or doubled.
    std::sort(code.begin(), code.end());
    EXPECT_EQ(code, (std::array<int, 4>{0, 1, 2, 3}));
  }
}

// ---------------------------------------------------------------------------------------------
// The digit code

class Door : public Codes {
 protected:
  TPasswordCracker_2* OpenDoor() {
    std::string display = "Window { name = 'hintdisplay', x = 700, y = 140, w = 136, h = 98";
    for (int i = 1; i <= 4; ++i)
      display += ", Text { name = 'hintdigit" + std::to_string(i) + "', x = " + std::to_string(i * 30) +
                 ", y = 40, w = 30, h = 40, label = '#?' }";
    display += " }";
    return Open<TPasswordCracker_2>("TPasswordCracker_2",
                                    "Window { name = 'door', x = 400, y = 110, w = 300, h = 400 }, "
                                    "Window { name = 'test_button', x = 842, y = 532, w = 98, h = 58 }, "
                                    "Text { name = 'rightdigitsnumber', x = 852, y = 186, w = 100, h = 40, label = '#-' }, " +
                                        display);
  }
  // Positions count from 1, as in the script functions and in the window names.
  std::string Digit(int position) { return LabelOf(("hintdigit" + std::to_string(position)).c_str()); }
  // Enters the code, the positions in `wrong` with the next digit instead.
  void Enter(TPasswordCracker_2* door, std::initializer_list<int> wrong = {}) {
    for (const auto& [position, digit] : door->GetCode()) {
      // digit % 9 + 1 always differs from a digit in 1..9 and stays in that range: 4 becomes 5,
      // and 9 wraps round to 1.
      bool bad = std::find(wrong.begin(), wrong.end(), position) != wrong.end();
      Run("FillDigit(" + std::to_string(position) + ", " + std::to_string(bad ? digit % 9 + 1 : digit) + ")");
    }
  }
};

TEST_F(Door, TheScriptBuildsFillsAndTestsTheCode) {
  TPasswordCracker_2* door = OpenDoor();
  // The arguments are the number of digits, then the lowest and the highest digit allowed.
  Run("CreateVictoryPannel(3, 1, 9)");
  ASSERT_EQ(door->GetCode().size(), 3u);
  for (const auto& [position, digit] : door->GetCode()) {
    EXPECT_GE(digit, 1);
    EXPECT_LE(digit, 9);
    EXPECT_EQ(Digit(position), "#");
  }
  EXPECT_EQ(Eval("GetNextUnfilledDigit()"), "1");
  int first = door->GetCode().at(1), second = door->GetCode().at(2);
  Run("FillDigit(1, " + std::to_string(first) + ")");
  Run("FillDigit(2, " + std::to_string(second % 9 + 1) + ")");
  EXPECT_EQ(Digit(1), std::to_string(first));
  // A wrong digit is not shown, yet its position counts as filled: the next unfilled one is 3, not
  // 2.
  EXPECT_EQ(Digit(2), "#");
  EXPECT_EQ(Eval("GetNextUnfilledDigit()"), "3");
  // Re-filling a position replaces its digit.
  Run("FillDigit(2, " + std::to_string(second) + ")");
  EXPECT_EQ(Eval("GetNextUnfilledDigit()"), "3");
  EXPECT_EQ(Digit(2), std::to_string(second));
  // Makes position 2 wrong again. With position 3 still unfilled, only the first digit is right
  // when the test runs.
  Run("FillDigit(2, " + std::to_string(second % 9 + 1) + ")");
  TLogCapture log;
  EXPECT_EQ(Eval("DoTest()"), "false");
  EXPECT_EQ(LabelOf("rightdigitsnumber"), "1");
  EXPECT_TRUE(log.Contains("TPasswordCracker_2: test, 1 of 3 right"));
  Run("ResetDigits()");
  EXPECT_EQ(Eval("GetNextUnfilledDigit()"), "1");
  EXPECT_EQ(Digit(1), "#");
  // A position outside the code joins it with digit 0.
  Enter(door);
  // The new position's digit is 0 and 5 was entered, so the test finds three right of four and a
  // code that had been complete no longer passes.
  Run("FillDigit(4, 5)");
  EXPECT_EQ(door->GetCode().size(), 4u);
  EXPECT_EQ(Eval("DoTest()"), "false");
  EXPECT_EQ(LabelOf("rightdigitsnumber"), "3");
}

TEST_F(Door, TheRightCodeSlidesTheDoorOnceAndLocksTheUI) {
  TPasswordCracker_2* door = OpenDoor();
  Run("CreateVictoryPannel(3, 1, 9)");
  Enter(door);
  EXPECT_EQ(Eval("DoTest()"), "true");
  EXPECT_EQ(LabelOf("rightdigitsnumber"), "3");
  EXPECT_TRUE(door->IsUILocked());
  Tick(1248);
  // The door slides left by 323 px, from 400 to 77. After 1248 ms it must be somewhere in between.
  EXPECT_GT(DoorLeft(), 400 - 323);
  EXPECT_LT(DoorLeft(), 400);
  // A second test changes nothing: the door does not slide again.
  EXPECT_EQ(Eval("DoTest()"), "true");
  Tick(1264);
  // 2512 ms after the first test the slide is over. Had the second test started another, the door
  // would end further left, at 77 - 323 = -246.
  EXPECT_EQ(DoorLeft(), 400 - 323);
  EXPECT_TRUE(door->IsVictory());
  Tick(2600);
  EXPECT_EQ(DoorLeft(), 400 - 323);
}

TEST_F(Door, VictoryComesTwoSecondsAfterTheRightTest) {
  TPasswordCracker_2* door = OpenDoor();
  // With lowest and highest both 0 the code is certain to be 0, 0, so the debug text can be
  // compared literally. It also shows that an entered 0 counts as a right digit.
  Run("CreateVictoryPannel(2, 0, 0)");
  EXPECT_EQ(door->GetDebugText(), "Right Sequence: {. 0 .. 0 .}");
  Run("FillDigit(1, 0) FillDigit(2, 0)");
  EXPECT_EQ(Eval("DoTest()"), "true");
  Tick(1984);
  EXPECT_FALSE(door->IsVictory());
  Tick(32);
  EXPECT_TRUE(door->IsVictory());
}

TEST_F(Door, BadPanelsAreRefusedOrCappedAndAnEmptyCodeNeverWins) {
  TPasswordCracker_2* door = OpenDoor();
  TLogCapture log;
  // Lowest above highest, then a count of zero, then a negative count: each is refused with one
  // log line and leaves the code empty.
  Run("CreateVictoryPannel(3, 9, 1)");
  Run("CreateVictoryPannel(0, 1, 9)");
  Run("CreateVictoryPannel(-5, 1, 9)");
  EXPECT_TRUE(door->GetCode().empty());
  EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                          [](const std::string& l) { return l.find("refused") != std::string::npos; }),
            3);
  // With no digits, none is wrong either, so a plain comparison of right digits with the code's
  // size would call this a win.
  EXPECT_EQ(Eval("DoTest()"), "false");
  EXPECT_FALSE(door->IsUILocked());
  EXPECT_EQ(DoorLeft(), 400);
  Run("CreateVictoryPannel(1000000, 1, 9)");
  EXPECT_EQ(door->GetCode().size(), static_cast<size_t>(TPasswordCracker_2::kMaxDigits));
  // The widest span stays inside its range.
  Run("CreateVictoryPannel(2, -2147483647, 2147483647)");
  // The call asks for two digits, but the code keeps its size: a later panel does not shrink it.
  EXPECT_EQ(door->GetCode().size(), static_cast<size_t>(TPasswordCracker_2::kMaxDigits));
}

TEST_F(Door, TheHintRevealsOneDigitAndBlinksForSixSeconds) {
  TPasswordCracker_2* door = OpenDoor();
  Run("CreateVictoryPannel(4, 1, 9)");
  const auto& code = door->GetCode();
  struct Case {
    const char* what;
    const char* fill;  // FillDigit calls: R right, W wrong, . nothing, per position
    int revealed;
  };
  // A wrong digit is revealed before anything else. Without one it is the position after the last
  // right one: R.R. gives 4, and nothing entered gives 1. If that lies past the end, as in RR.R,
  // it is the first position not entered right, here 3.
  const Case cases[] = {
      {"nothing entered", "....", 1},
      {"1 and 2 right", "RR..", 3},
      {"2 wrong", "RWRR", 2},
      {"2 wrong, 1 not entered", ".WR.", 2},
      {"a gap: the position after the last right one", "R.R.", 4},
      {"past the code's end: the first position not entered right", "RR.R", 3},
  };
  for (const Case& c : cases) {
    // Clears what was entered but keeps the code, so all cases run against the same four digits.
    Run("ResetDigits()");
    for (int p = 1; p <= 4; ++p) {
      char kind = c.fill[p - 1];
      if (kind == '.') continue;
      int digit = code.at(p);
      Run("FillDigit(" + std::to_string(p) + ", " + std::to_string(kind == 'R' ? digit : digit % 9 + 1) + ")");
    }
    door->DoHint();
    EXPECT_EQ(Digit(c.revealed), std::to_string(code.at(c.revealed))) << c.what;
    // Looking past the last position must not add a fifth one to the code.
    EXPECT_EQ(code.size(), 4u) << c.what;
    EXPECT_TRUE(door->IsHintActive()) << c.what;
  }
  // Each hint starts while the previous one still runs, and the script hears no 'false' in
  // between. The one at the end comes when the last hint runs out, between 6000 and 6032 ms.
  EXPECT_EQ(Eval("gOnHint"), "true true true true true true ");
  Tick(6000);
  EXPECT_TRUE(door->IsHintActive());
  Tick(32);
  EXPECT_FALSE(door->IsHintActive());
  EXPECT_EQ(Eval("gOnHint"), "true true true true true true false ");
  // With every digit right the effect goes to the test button and nothing blinks.
  Enter(door);
  door->DoHint();
  EXPECT_FALSE(door->IsHintActive());
  // The centre of test_button: 842 + 98 / 2 = 891 and 532 + 58 / 2 = 561.
  EXPECT_EQ(door->GetHintEffectPosition(), TVec2(891, 561));
}

// ---------------------------------------------------------------------------------------------
// Chips and chairs

class Board : public Codes {
 protected:
  // Targets "<kind>1".."<kind>N" in a row 100 px apart at y 200; pieces of the same names in a row
  // at y 500 (40 x 40 pictures, centres at 100 * i + 20, 520).
  template <class T>
  T* OpenBoard(const char* klass, const char* kind, int count, const std::string& extra = "") {
    T* board = Open<T>(klass, extra.empty() ? "Window { name = 'spacer', w = 1, h = 1 }" : extra);
    for (int i = 1; i <= count; ++i) {
      std::string name = std::string(kind) + std::to_string(i);
      // A target is given by its centre but a piece by its top left corner. A 40 x 40 piece added
      // at 100, 500 therefore has its home at 120, 520.
      Run("AddVictoryPosition('" + name + "', " + std::to_string(100 * i) + ", 200)");
      Run("AddPiece('" + name + "', 'test/chip', " + std::to_string(100 * i) + ", 500)");
    }
    return board;
  }
  // Drags the piece at home i onto target j.
  void Place(int piece, int target) { Drag(100 * piece + 20, 520, 100 * target, 200); }
  // The piece's centre. The name must belong to a piece on the board, as the result of FindPiece
  // is dereferenced unchecked.
  TVec2 PieceAt(TPasswordCracker_3* board, const char* name) { return board->FindPiece(name)->GetPosition(); }
};

TEST_F(Board, DropsOnTargets) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 3);
  // 44 px off lands, 45 px off goes home.
  Drag(120, 520, 244, 200);
  // Chip 1 lands on target 2: any target takes any piece, and whether it is the right one matters
  // only to the check.
  EXPECT_EQ(PieceAt(board, "chip1"), TVec2(200, 200));
  Drag(220, 520, 345, 200);
  EXPECT_EQ(PieceAt(board, "chip2"), TVec2(220, 520));
  // Onto an occupied target: the earlier piece goes home.
  Drag(220, 520, 200, 200);
  EXPECT_EQ(PieceAt(board, "chip2"), TVec2(200, 200));
  // Unlike the four-piece code's slots, targets never exchange pieces in these tests; the one
  // pushed out goes home.
  EXPECT_EQ(PieceAt(board, "chip1"), TVec2(120, 520));
  // Back onto its own target: it stays.
  Drag(200, 200, 210, 210);
  EXPECT_EQ(PieceAt(board, "chip2"), TVec2(200, 200));
  EXPECT_FLOAT_EQ(board->FindPiece("chip2")->GetSprite()->mSpec.mAlpha, 1.0f);
}

TEST_F(Board, ChipsLightTheChainOnlyWithEveryTargetTaken) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 6);
  // 3, 2, 6 and 5 in place, 1 and 4 exchanged.
  for (int i : {3, 2, 6, 5}) Place(i, i);
  Place(1, 4);
  // Five of the six targets are taken, four of them rightly, and still no lamp is lit.
  EXPECT_EQ(Eval("gLights"), "");
  TLogCapture log;
  Place(4, 1);
  // Chip 5 is in place too and is counted in the 4 of 6, but its lamp stays dark because the chain
  // does not reach it while 1 and 4 are wrong.
  EXPECT_EQ(Eval("gLights"), "chip2 chip3 chip6 ");
  EXPECT_TRUE(log.Contains("TPasswordCracker_3: check, 4 of 6 in place"));
  EXPECT_FALSE(board->IsSolved());
  // Each release starts dark; 4 and 1 right light the whole chain and win.
  Drag(100, 200, 400, 200);
  EXPECT_EQ(Eval("gLights"), "");
  // Chip 4 has moved from target 1 to target 4 and pushed chip 1 home. Target 1 is now empty, so
  // nothing is checked until chip 1 is placed.
  EXPECT_EQ(PieceAt(board, "chip1"), TVec2(120, 520));
  Place(1, 1);
  EXPECT_EQ(Eval("gLights"), "chip1 chip2 chip3 chip4 chip5 chip6 ");
  EXPECT_TRUE(board->IsSolved());
  EXPECT_TRUE(board->IsUILocked());
  Tick(2016);
  EXPECT_TRUE(board->IsVictory());
}

TEST_F(Board, ACheckNeverAddsTargetsAndNoTargetsNeverWin) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 2);
  Place(1, 1);
  Place(2, 2);
  // The check asks about chips that this board does not have, and asking must not create targets
  // for them.
  EXPECT_EQ(board->GetTargets().size(), 2u);
  // Lamps 1 and 2 hang on the chain behind 3, which this board lacks: all dark, yet solved.
  EXPECT_EQ(Eval("gLights"), "");
  EXPECT_TRUE(board->IsSolved());

  ClosePuzzle();
  // A board with a piece but no target: the release below finds nothing out of place, and that
  // must not pass for a solution.
  auto* empty = Open<TPasswordCracker_3>("TPasswordCracker_3", "Window { name = 'spacer', w = 1, h = 1 }");
  Run("AddPiece('chip1', 'test/chip', 100, 500)");
  Drag(120, 520, 300, 300);
  EXPECT_FALSE(empty->IsSolved());
  EXPECT_TRUE(empty->GetTargets().empty());
}

TEST_F(Board, TheHintShowsTheFirstMisplacedPieceForTwoSeconds) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 3);
  Place(2, 1);
  board->DoHint();
  // Chip 2 lies on chip 1's target, and chip 1 is still at home. Both are misplaced, and chip 1
  // comes first.
  EXPECT_EQ(board->GetHintedPiece(), board->FindPiece("chip1"));
  // Input waits.
  Drag(320, 520, 300, 200);
  // The drop was aimed at chip 3's own free target, so only the running hint can have kept it from
  // landing.
  EXPECT_EQ(PieceAt(board, "chip3"), TVec2(320, 520));
  Tick(2016);
  EXPECT_FALSE(board->IsHintRunning());
  EXPECT_EQ(board->GetHintedPiece(), nullptr);
}

TEST_F(Board, TheHintGhostFliesFromWhereTheChipLiesToItsOwnTarget) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 2);
  Place(1, 2);
  board->DoHint();
  ASSERT_EQ(board->GetHintedPiece(), board->FindPiece("chip1"));
  // From target 2 where it lies (not from its home at 120, 520) to target 1.
  EXPECT_EQ(board->GetBoard().GhostPosition(0), TVec2(200, 200));
  EXPECT_EQ(board->GetBoard().GhostPosition(0.5f), TVec2(150, 200));
  EXPECT_EQ(board->GetBoard().GhostPosition(1), TVec2(100, 200));
}

TEST_F(Board, DecorationNeverReactsAndADraggedPieceLooksLifted) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 1);
  Run("AddPiece('', 'test/chip', 600, 500)");
  Drag(620, 520, 100, 200);
  EXPECT_EQ(board->GetPieces().back()->GetPosition(), TVec2(620, 520));
  Mouse(kEventMouseMove, 120, 520);
  Mouse(kEventLeftDown, 120, 520);
  // A reference into the live sprite, so the same variable shows the lifted look now and the
  // normal one after CancelDrag.
  const TDrawSpec& spec = board->FindPiece("chip1")->GetSprite()->mSpec;
  EXPECT_FLOAT_EQ(spec.mAlpha, 0.5f);
  EXPECT_FLOAT_EQ(spec.mTransform.m[0][0], 1.2f);
  board->CancelDrag();
  EXPECT_FLOAT_EQ(spec.mAlpha, 1.0f);
  EXPECT_FLOAT_EQ(spec.mTransform.m[0][0], 1.0f);
  EXPECT_EQ(PieceAt(board, "chip1"), TVec2(120, 520));
}

TEST_F(Board, AChipIsPickedWhereverItShowsEvenFaintly) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 1);
  Run("AddPiece('chip2', 'test/faintchip', 600, 500)");
  // Alpha 9 (left of x 620) is no part of the chip; alpha 10 is, and picks it as opaque pixels do.
  for (auto [x, picked] : {std::pair{610, false}, std::pair{630, true}}) {
    // The faint chip covers x 600 to 640, so 610 falls on its alpha 9 half and 630 on its alpha 10
    // half.
    Mouse(kEventMouseMove, x, 520);
    Mouse(kEventLeftDown, x, 520);
    EXPECT_EQ(board->GetHeldPiece(), picked ? board->FindPiece("chip2") : nullptr) << x;
    Mouse(kEventLeftUp, x, 520);
    // A picked chip is released far from the one target at 100, 200 and goes home, so the position
    // is the same in both cases.
    EXPECT_EQ(PieceAt(board, "chip2"), TVec2(620, 520)) << x;
  }
}

TEST_F(Board, AHintPutsAHeldChipBackHomeBeforeItShowsTheWay) {
  auto* board = OpenBoard<TPasswordCracker_3>("TPasswordCracker_3", "chip", 2);
  Mouse(kEventMouseMove, 120, 520);
  Mouse(kEventLeftDown, 120, 520);
  Mouse(kEventMouseMove, 400, 300);
  ASSERT_EQ(board->GetHeldPiece(), board->FindPiece("chip1"));
  // Called with the button still down: the drag has to end first, as if cancelled, so that the
  // hint starts from the chip's home.
  board->DoHint();
  EXPECT_EQ(board->GetHeldPiece(), nullptr);
  EXPECT_EQ(PieceAt(board, "chip1"), TVec2(120, 520));
  EXPECT_FLOAT_EQ(board->FindPiece("chip1")->GetSprite()->mSpec.mAlpha, 1.0f);
  EXPECT_EQ(board->GetHintedPiece(), board->FindPiece("chip1"));
}

TEST_F(Board, WrongChairsShowTheirErrorForFiveSeconds) {
  auto* board = OpenBoard<TPasswordCracker_5>(
      "TPasswordCracker_5", "chair", 3, "Window { name = 'error_pop', x = 262, y = 52, w = 500, h = 92 }");
  Run("EnableWindow('error_pop', false)");
  Place(1, 1);
  // Chair 2 is wrong already, but target 2 is still empty, so no error is due yet.
  Place(2, 3);
  EXPECT_FALSE(Shown("error_pop"));
  Place(3, 2);
  EXPECT_EQ(Eval("gErrors"), "1 ");
  EXPECT_TRUE(Shown("error_pop"));
  // Still there at 4992 ms and gone by 5024 ms.
  Tick(4992);
  EXPECT_TRUE(Shown("error_pop"));
  Tick(32);
  EXPECT_FALSE(Shown("error_pop"));
  // A second failure shows its pop-up for its own full time, not the rest of an earlier one.
  Tick(3008);
  // Lifts chair 3 from target 2 and puts it straight back. Nothing moves, but the release runs the
  // check again and so raises the error anew.
  Drag(200, 200, 200, 200);
  EXPECT_EQ(Eval("gErrors"), "1 1 ");
  // With the 3008 ms that passed before it counted in, the pop-up would be gone after 1992 ms. It
  // must still show at 2496 ms and be gone by 5024 ms.
  Tick(2496);
  EXPECT_TRUE(Shown("error_pop"));
  Tick(2528);
  EXPECT_FALSE(Shown("error_pop"));
  // The hint hides it.
  Drag(200, 200, 200, 200);
  EXPECT_TRUE(Shown("error_pop"));
  board->DoHint();
  EXPECT_FALSE(Shown("error_pop"));
  // Lets the two-second hint run out, because the drags below would be ignored while it runs.
  Tick(2032);
  // All right: a win, no error.
  Drag(200, 200, 300, 200);
  // The drag before it put chair 3 on target 3 and sent chair 2 home, which is where Place picks
  // it up.
  Place(2, 2);
  EXPECT_EQ(Eval("gErrors"), "1 1 1 ");
  EXPECT_TRUE(board->IsSolved());
  EXPECT_FALSE(Shown("error_pop"));
}

}  // namespace
