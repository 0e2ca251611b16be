// ctest-labels: unit puzzle fairplay waysout
// Every way out of a level from its puzzle replaces the puzzle's own screen, even when the word
// comes from a screen over it (the intro): nothing of the puzzle is left under the next screen.
// From the real pause over the intro the command that waits for the intro is dropped: the
// screens' script goes on waiting, with no script error.
#include <string>

#include "core/platform/log.h"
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

// The real pause over the intro (which the puzzle's command waits for), and each of its ways
// out, or the window's close: the way out's screen comes in the puzzle's place, no puzzle, intro
// or pause is left, and the screens' script waits on with no error.
TEST_F(LeavePuzzle, EveryWayOutFromThePauseOverTheIntroLeavesTheScreensRunning) {
  for (const char* script : {"screenkit", "pause", "quitverify", "yesno"}) UseScript(std::string("scripts/") + script + ".lua");
  AddFile("backgrounds/panel_popup.png", EncodePng(576, 396, true, [](int, int) { return 0xFF808080u; }));
  const struct {
    const char* way;
    TPoint press;      // on the pause; none for the window's close
    const char* left;  // the screen script swapped in ("" for the main menu's loop)
  } cases[] = {{"map", {232 + 286 + 118, 150 + 186 + 38}, "loadtomodal"},
               {"restart", {232 + 38 + 118, 150 + 186 + 38}, "ingameload"},
               {"main menu", {232 + 162 + 118, 150 + 272 + 38}, ""},
               {"window's close", {-1, -1}, ""}};
  Run("return function() while true do WaitForMessage() end end");  // the screens' script waits
  for (const auto& c : cases) {
    SCOPED_TRACE(c.way);
    TLogCapture log;
    Run("gLeft = nil");
    OpenPuzzle("TPlainPuzzle { name = 'puzzle', w = 1024, h = 640 }");
    Tick(16);  // the intro opens over the puzzle
    ASSERT_EQ(mManager->GetTopModal()->GetName(), TString("puzzleIntro"));
    Run("DoModal('scripts/pause.lua')");  // as the puzzle opens it, on the waiting script
    Tick(16);
    ASSERT_EQ(mManager->GetTopModal()->GetName(), TString("pause"));
    if (c.press.x >= 0) {
      Click(c.press.x, c.press.y);
    } else {
      mWindowScript->SetGlobalBool("gScreensRunning", mWindowScript->IsYielded());
      mWindowScript->RunScript("scripts/quitverify.lua");
      Tick(16);
      ASSERT_EQ(mManager->GetTopModal()->GetName(), TString("yesNoDialog"));
      const int quits = mHost.quits;
      Click(330 + 83, 420 + 32);  // "Yes": the program ends
      Tick(16);
      EXPECT_EQ(mHost.quits, quits + 1);
      Run("DoPopModal('pause')");
      Run("SendPuzzleGameMessage('quit')");  // as the next start finds it: at the main menu
    }
    Tick(64);
    EXPECT_EQ(Global("gLeft"), c.left);
    EXPECT_EQ(Puzzle(), nullptr);
    EXPECT_EQ(Screens("puzzleIntro"), 0);
    EXPECT_EQ(Screens("pause"), 0);
    EXPECT_TRUE(mWindowScript->IsYielded()) << "the screens' script stopped";
    for (const std::string& line : log.Lines())
      EXPECT_EQ(line.find("Lua"), std::string::npos) << line;
    Run("DoPopModal('puzzleScreen')");
    Tick(16);
  }
}

}  // namespace
