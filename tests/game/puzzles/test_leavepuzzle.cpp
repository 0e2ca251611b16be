// ctest-labels: unit puzzle fairplay
// Every way out of a level from its puzzle replaces the puzzle's own screen, even when the word
// comes from a screen over it (the intro): nothing of the puzzle is left under the next screen.
#include <string>

#include "core/ui/modalwindow.h"
#include "game/puzzles/puzzle.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

class LeavePuzzle : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    mManager->AddWindowType("TPlainPuzzle", [] { return static_cast<TWindow*>(new TPuzzle()); });
    for (const char* name : {"loadtomodal", "comicsviewer", "ingameload"})
      AddFile(std::string("scripts/") + name + ".lua", std::string("gLeft = '") + name + "'");
  }
  // The screens on the stack with the given name.
  int Screens(const char* name) {
    int n = 0;
    for (TWindow* modal = mManager->GetTopModal(); modal; modal = modal->GetParent())
      n += modal->IsKindOf(TModalWindow::ClassId()) && modal->GetName() == TString(name);
    return n;
  }
};

TEST_F(LeavePuzzle, AWayOutAskedOverTheIntroReplacesThePuzzle) {
  const struct {
    const char* message;
    const char* left;  // the screen script swapped in ("" for the main menu's loop)
  } cases[] = {{"quitToCareerLevelScreen", "loadtomodal"},
               {"restart level", "ingameload"},
               {"finishlevel", "comicsviewer"},  // level 1's comics still to see
               {"showsfinalcomics", "loadtomodal"},
               {"quit", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Run("gLeft = nil");
    OpenPuzzle("TPlainPuzzle { name = 'puzzle', w = 1024, h = 640 }");
    Tick(16);  // the intro opens over the puzzle
    ASSERT_EQ(Intros(), 1);
    ASSERT_EQ(mManager->GetTopModal()->GetName(), TString("puzzleIntro"));
    Run(std::string("SendPuzzleGameMessage('") + c.message + "')");
    Tick(16);
    EXPECT_EQ(Global("gLeft"), c.left);
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Screens("puzzleIntro"), 0);
    Run("gOpened_puzzle_intro = nil DoPopModal('puzzleScreen')");
    Tick(16);
  }
}

}  // namespace
