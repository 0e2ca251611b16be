// ctest-labels: pixel puzzle playflow
// A level's puzzle never leaves the player on a screen that can't end: a family that can't build
// its puzzle counts the level as solved, victory holds whatever level is current, every memory card
// that may turn turns on its click, and the safe opens once its code is right.
#include <array>

#include "core/platform/log.h"
#include "core/platform/stringtable.h"
#include "core/ui/button.h"
#include "game/core/gameelement.h"
#include "game/puzzles/families/codes.h"
#include "game/puzzles/families/spotjigsaw.h"
#include "game/puzzles/families/swap.h"
#include "tests/game/puzzles/memory_fixture.h"

namespace {

using memtest::kCardH;
using memtest::kCardW;

uint32_t Opaque(int, int) { return 0xFF8040C0u; }
uint32_t Clear(int, int) { return 0; }

class PlayFlow : public memtest::MemoryTest {
 protected:
  // Opens level N's real puzzle script afresh: the families read before are forgotten.
  void OpenLevelAfresh(int level) {
    Run("PuzzleFamilies = {}");
    OpenLevel(level);
  }
  int32_t StateOf(int n) { return CardAt(n)->GetState(); }
};

TEST_F(PlayFlow, APuzzleThatCantBeBuiltCountsTheLevelAsSolvedAndLogsTheFile) {
  const struct {
    const char* what;
    const char* script;  // level 1's family script; nullptr: none at all (level 2's)
    const char* logged;  // the reason in the log line
  } cases[] = {
      {"unreadable", "this is not a script (", "scripts/puzzles/memory.lua is unreadable"},
      {"stops while read", "error('half way')", "scripts/puzzles/memory.lua stopped"},
      {"builds nothing", "-- no builder", "scripts/puzzles/memory.lua builds no puzzle"},
      {"builder answers nil",
       "PuzzleFamilies.memory = function(row) return nil, 'no deck for ' .. row.style end",
       "scripts/puzzles/memory.lua: no deck for memory_party"},
      {"builder stops", "PuzzleFamilies.memory = function(row) local deck = nil return deck.cards end",
       "scripts/puzzles/memory.lua stopped"},
      {"missing", nullptr, "scripts/puzzles/spotjigsaw.lua is unreadable"},
  };
  for (const char* test : {"", "2"}) {
    SetConfig("puzzletest", test);  // the frame's test switch changes nothing here
    for (const auto& c : cases) {
      int level = c.script ? 1 : 2;
      if (c.script) AddFile("scripts/puzzles/memory.lua", c.script);
      TLogCapture log;
      int ends = EndPopups();
      OpenLevelAfresh(level);
      TPuzzle* puzzle = Puzzle();
      ASSERT_NE(puzzle, nullptr) << c.what;
      EXPECT_EQ(puzzle->GetClassName(), TString("PuzzleNotBuilt")) << c.what;
      EXPECT_NE(Find("comingsoon"), nullptr) << c.what;
      bool named = false;
      for (const std::string& line : log.Lines())
        named = named || (line.find("level " + std::to_string(level)) != std::string::npos &&
                          line.find(c.logged) != std::string::npos &&
                          line.find("the level counts as solved") != std::string::npos);
      EXPECT_TRUE(named) << c.what;
      Tick(64);
      EXPECT_EQ(EndPopups(), ends + 1) << c.what << " " << test;
      EXPECT_EQ(State("puzzle"), "false") << c.what;
      EXPECT_EQ(Intros(), 0) << c.what;
      ClosePuzzle();
    }
  }
}

TEST_F(PlayFlow, VictoryHoldsWhateverLevelIsCurrent) {
  mManager->AddWindowType("TPlainPuzzle", [] { return static_cast<TWindow*>(new TPuzzle()); });
  for (const char* level : {"", "0", "3"}) {
    SetGameState("level", level);
    int ends = EndPopups();
    OpenPuzzle("TPlainPuzzle { name = 'puzzle', w = 1024, h = 640 }");
    PassIntro();
    Run("SendPuzzleGameMessage('setvictory')");
    EXPECT_TRUE(Puzzle()->IsVictory()) << "level '" << level << "'";
    Tick(3300);
    EXPECT_EQ(EndPopups(), ends + 1) << "level '" << level << "'";
    ClosePuzzle();
  }
}

// Two cards that don't match turn back; the next click on any face-down card turns it, even with
// no pointer move over it first.
TEST_F(PlayFlow, EveryClickOnAFaceDownCardTurnsItAfterAWrongPair) {
  OpenGame("TMemGame_2", {1, 2, 1, 2, 3, 3}, 3, nullptr);
  auto wrongPair = [&](int a, int b) {
    ClickCard(a);
    ClickCard(b);
    Tick(1100);
    Tick(400);
    ASSERT_EQ(StateOf(a), TMemPuzzleCard::kFaceDown);
    ASSERT_EQ(StateOf(b), TMemPuzzleCard::kFaceDown);
  };
  auto press = [&](int n) {
    int x = 100 + 100 * (n - 1) + kCardW / 2, y = 100 + kCardH / 2;
    Mouse(kEventLeftDown, x, y);
    Mouse(kEventLeftUp, x, y);
  };
  // The card that turned back under the pointer, clicked again where the pointer rests.
  wrongPair(1, 2);
  press(2);
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kTurningUpBack);
  ClickCard(4);
  Tick(1100);
  EXPECT_EQ(StateOf(2), TMemPuzzleCard::kMatched);
  // A third card while two are up lights and plays its sound but doesn't turn (the puzzle ignores it).
  ClickCard(5);
  ClickCard(6);
  ClickCard(3);
  EXPECT_EQ(StateOf(3), TMemPuzzleCard::kPointedAt);
  Tick(1100);
  EXPECT_EQ(StateOf(5), TMemPuzzleCard::kMatched);
  // The pointer jumps from the lit card straight onto card 1 and clicks: it turns.
  Mouse(kEventMouseMove, 100 + kCardW / 2, 100 + kCardH / 2);
  press(1);
  EXPECT_EQ(StateOf(1), TMemPuzzleCard::kTurningUpBack);
}

// Level 3's swap board: the frame marks the piece under the pointer or the chosen one, and no
// piece the player didn't point at or choose.
TEST_F(PlayFlow, OnlyTheChosenSwapPieceWearsTheFrame) {
  const int slotX[] = {200, 400, 600}, slotY = 300;
  for (const char* name : {"p1", "p2", "p3", "over"})
    AddFile(std::string("puzzles/swapjigsaw_2/images/") + name + ".png", EncodePng(100, 80, true, &Opaque));
  AddFile("puzzles/swapjigsaw_2/anim/sheet.png", EncodePng(8, 4, true, &Clear));
  AddFile("puzzles/swapjigsaw_2/anim/anim_selected.xml",
          "<sequence><img name=\"sheet.png\"/><framelist><frame x=\"0\" y=\"0\" w=\"4\" h=\"4\"/></framelist></sequence>");
  auto place = [&](int slot) {
    return "{ x = " + std::to_string(slotX[slot]) + ", y = " + std::to_string(slotY) + " }";
  };
  // p1 belongs on slot 0 and starts on 1, p2 on 1 from 2, p3 on 2 from 0.
  OpenPuzzle("TSwapJigSaw_1 { name = 'puzzle', w = 1024, h = 640, pieceName = 'p', swapJigsawNumber = 2, "
             "pieceInitPos = { p1 = " + place(1) + ", p2 = " + place(2) + ", p3 = " + place(0) + " }, "
             "pieceFinalPos = { p1 = " + place(0) + ", p2 = " + place(1) + ", p3 = " + place(2) + " } }");
  auto* board = dynamic_cast<TSwapBoard*>(Puzzle());
  ASSERT_NE(board, nullptr);
  board->CheckFirstPositions();
  PassIntro();
  auto framed = [&]() -> int {  // the slot the frame shows on, or -1
    if (!board->GetHighlight()->GetSprite()->IsVisible()) return -1;
    TVec2 at = board->GetHighlight()->GetPosition();
    for (int slot = 0; slot < 3; ++slot)
      if (at == TVec2(float(slotX[slot]), float(slotY))) return slot;
    return -2;
  };
  EXPECT_EQ(framed(), -1);  // nothing pointed at or chosen yet
  Mouse(kEventMouseMove, slotX[2], slotY);
  EXPECT_EQ(framed(), 2);
  Click(slotX[1], slotY);  // p1 chosen
  ASSERT_EQ(board->GetFirstSelection(), board->GetPieces()[0]);
  EXPECT_EQ(framed(), 1);
  Mouse(kEventMouseMove, slotX[2], slotY);  // the frame stays on the chosen piece
  EXPECT_EQ(framed(), 1);
  Click(slotX[0], slotY);  // p1 onto its place: the swap
  Tick(320);
  EXPECT_EQ(board->GetRemaining(), 2);
  EXPECT_EQ(framed(), -1);  // not on p2, the first piece left, which nobody chose
  board->DoHint();          // the hint chooses p2 for the player: the frame goes with it
  ASSERT_EQ(board->GetFirstSelection(), board->GetPieces()[1]);
  EXPECT_EQ(framed(), 2);
}

// Spot the difference: a found difference's ring stays inside its own picture, and the counter
// reads "Differences found:" and "n/m" side by side.
TEST_F(PlayFlow, ARingStaysInsideItsPictureAndTheCounterReadsAsALine) {
  constexpr uint32_t kRing = 0xFFD02020;
  AddAnimation("puzzles/spotdif_2/anim/anim_spot_pencil", [](int, int) { return kRing; }, 120, 120);
  AddFile("puzzles/spotdif_1/images/alpha_block2.png", EncodePng(64, 64, true, &Clear));
  std::string strings = shelltest::SourceText("assets/strings.xml");
  mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
  // The two pictures as the level script lays them out, 12 pixels apart.
  OpenPuzzle("Window { name = 'picture_left', x = 6, y = 8, w = 500, h = 572 }, "
             "Window { name = 'picture_right', x = 518, y = 8, w = 500, h = 572 }, "
             "TSpotDif_2 { name = 'puzzle', w = 1024, h = 640, "
             "Text { name = 'found_label', x = 342, y = 588, w = 236, h = 42, label = 'spot_found' }, "
             "Text { name = 'number_found', x = 584, y = 588, w = 110, h = 42, label = '#0/1' } }");
  auto* puzzle = dynamic_cast<TSpotDif_2*>(Puzzle());
  ASSERT_NE(puzzle, nullptr);
  PassIntro();
  // A difference close to the left picture's right edge: its ring, 120 wide, would reach 530.
  Run("AddDifference('lamp', 440, 100, 60, 40, 512)");
  Click(470, 120);
  EXPECT_EQ(LabelOf("number_found"), "1/1");
  EXPECT_EQ(std::string(mPlatform->GetStringTable()->GetString("spot_found").CStr()), "Differences found:");
  Tick(200);
  std::vector<uint32_t> frame = Frame();
  auto at = [&](int x, int y) { return frame[static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)]; };
  EXPECT_EQ(at(480, 120), kRing);  // inside the left picture
  EXPECT_EQ(at(500, 150), kRing);
  for (int x : {508, 512, 516, 520, 525})  // the gap between the pictures and the right one's edge
    EXPECT_NE(at(x, 120), kRing) << x;
  EXPECT_EQ(at(995, 120), kRing);  // the twin in the right picture
  EXPECT_NE(at(1020, 120), kRing);  // past the right picture's edge
}

// The safe of level 4 through its real screen script: a count that no longer holds once a piece
// moves, and the safe open (without the count) once the code is right.
TEST_F(PlayFlow, TheSafeOpensOnItsCodeAndAMovedPieceClearsTheCount) {
  for (int i = 1; i <= 4; ++i)
    AddFile("puzzles/passwordcrack_1/images/piece" + std::to_string(i) + ".png", EncodePng(97, 105, true, &Opaque));
  UseScript("scripts/puzzles/codes.lua");
  OpenLevelAfresh(4);
  auto* safe = dynamic_cast<TPasswordCracker_1*>(Puzzle());
  ASSERT_NE(safe, nullptr);
  PassIntro();
  const float slotX[] = {454.5f, 557.5f, 661.5f, 764.5f};
  const int slotY = 341;
  auto toSlot = [&](int id, int slot) {
    auto piece = safe->GetPiece(id);
    Drag(static_cast<int>(piece->GetX()), static_cast<int>(piece->GetY()), static_cast<int>(slotX[slot]), slotY);
  };
  auto pressTest = [&] {
    auto* button = dynamic_cast<TButton*>(Find("test_button"));
    ASSERT_NE(button, nullptr);
    button->Press();
  };
  TWindow* open = Find("safe_open");
  ASSERT_NE(open, nullptr);
  EXPECT_FALSE(open->IsEnabled());
  std::array<int, 4> code = safe->GetCode();
  std::swap(code[0], code[2]);
  for (int slot = 0; slot < 4; ++slot) toSlot(code[static_cast<size_t>(slot)], slot);
  pressTest();
  EXPECT_EQ(LabelOf("test_number"), "2");
  EXPECT_FALSE(open->IsEnabled());
  // Slot 0's piece onto slot 2: the two exchange, and the count of before is gone.
  Drag(static_cast<int>(slotX[0]), slotY, static_cast<int>(slotX[2]), slotY);
  EXPECT_EQ(LabelOf("test_number"), "-");
  pressTest();
  EXPECT_EQ(LabelOf("test_number"), "4");
  EXPECT_TRUE(safe->IsSolved());
  EXPECT_TRUE(open->IsEnabled());
  // The count stood on the door: it goes with it, and the open safe shows no readout.
  for (const char* name : {"test_caption", "test_number", "test_button"}) EXPECT_FALSE(Find(name)->IsEnabled()) << name;
}

}  // namespace
