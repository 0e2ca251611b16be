// A puzzle window on a running engine, headless, for the framework's and the families' tests:
// the live window manager and window script on the recording renderer, the game's window types,
// a player on a level, and the puzzle screen opened as the game opens it (the script's coroutine
// waits in DoModal, where the puzzle's own DoModal texts run). Time is the fake clock; input goes
// through the window manager as the event pump delivers it.
//
//   class MemGame : public puzzletest::PuzzleTest {};
//   TEST_F(MemGame, PairsWin) {
//     OpenPuzzle("TMemGame_1 { name = 'puzzle', w = 1024, h = 640, style = 'memory_party' }");
//     PassIntro();                 // the intro's Start: input unlocked
//     Click(100, 200); Tick(500);
//     EXPECT_TRUE(Puzzle()->IsVictory());
//     Tick(3300);
//     EXPECT_EQ(EndPopups(), 1);    // FinishPuzzle opened "scripts/endpuzzle.lua" once
//   }
//
// OpenLevel(N) opens the real "scripts/puzzle_N.lua" with the real frame (scripts/puzzlekit.lua,
// scripts/puzzlelevels.lua and the family scripts); the pop-ups stay stand-ins that count their
// openings ("puzzle_intro.lua", "endpuzzle.lua", "pause.lua", "lightpause.lua").
#pragma once

#include <string>

#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/sdl/platformimpl.h"
#include "game/puzzles/puzzle.h"
#include "tests/game/screens/screen_fixture.h"

namespace puzzletest {

class PuzzleTest : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    TPlatformImpl::SetForceForeground(true);
    for (const char* pop : {"puzzle_intro", "endpuzzle", "pause", "lightpause"}) {
      std::string name = pop;
      std::string modal = name == "puzzle_intro" ? "puzzleIntro" : name == "endpuzzle" ? "endPuzzle" : name;
      AddFile("scripts/" + name + ".lua", "gOpened_" + name + " = (gOpened_" + name + " or 0) + 1 " +
                                              "MakeDialog { name = '" + modal + "', Window { name = '" + name +
                                              "window', w = 10, h = 10 } }");
    }
    AddFile("scripts/testpuzzle.lua", "");
    SetLevel(1);
  }
  void TearDown() override {
    TPlatformImpl::SetForceForeground(false);
    LiveScreenTest::TearDown();
  }

  // The game state "level" and the level's status as the loader leaves it.
  void SetLevel(int level) {
    SetGameState("level", TString::Format("%d", level));
    mSettings->SetLevelStatus(level, "playing");
  }
  // A real script of the game, from the source tree.
  void UseScript(const std::string& path) { AddFile(path, shelltest::SourceText("assets/" + path)); }

  // Opens a screen holding the bottom bar's buttons, the puzzle window made by `window` (a window
  // command such as "TMemGame_1 { ... }") and the completion effect, as the puzzle scripts do.
  void OpenPuzzle(const std::string& window) {
    AddFile("scripts/testpuzzle.lua",
            "function EnableDefaultButtons(on) gDefaultButtons = on end\n"
            "MakeDialog { name = 'puzzleScreen',\n"
            "  PuzzleHintButton { name = 'hintbutton', x = 67, y = 652, w = 80, h = 80,\n"
            "    command = function() DoHint() end, Window { name = 'label', w = 10, h = 10 } },\n"
            "  PuzzlePauseButton { name = 'pausebutton', x = 877, y = 652, w = 80, h = 80,\n"
            "    command = function() SendPuzzleGameMessage('dopause') end },\n"
            "  " + window + ",\n"
            "  FinalFx_1 { x = 0, y = 0, w = 1024, h = 768 },\n"
            "}\n");
    Navigate("DoModal('scripts/testpuzzle.lua')");
  }
  // Opens the real "scripts/puzzle_N.lua" of the level.
  void OpenLevel(int level) {
    SetLevel(level);
    for (const char* script : {"scripts/screenkit.lua", "scripts/puzzlekit.lua", "scripts/puzzlelevels.lua"})
      UseScript(script);
    UseScript(TString::Format("scripts/puzzle_%d.lua", level).CStr());
    Navigate(TString::Format("DoModal('scripts/puzzle_%d.lua')", level).CStr());
  }
  // Runs navigation text as the game does: inside the script's waiting coroutine, or as a new one.
  void Navigate(const std::string& text) {
    if (mWindowScript->IsYielded())
      Run(text);
    else
      Run("return function() " + text + " end");
  }
  // Leaves the puzzle screen and whatever lies above it.
  void ClosePuzzle() {
    Run("DoPopModal('puzzleScreen')");
    Tick(TPuzzle::kTickMs);
  }

  TPuzzle* Puzzle() { return dynamic_cast<TPuzzle*>(mScreen->FindChild("puzzle", -1)); }
  // The first tick opens the intro; its Start closes it and unlocks the input.
  void PassIntro() {
    Tick(TPuzzle::kTickMs, TPuzzle::kTickMs);
    Run("PopModal('puzzleIntro') SetPuzzleUIlock(false)");
  }
  // Moves the fake time on in 16 ms steps (the puzzle's tick), running the idle pass each time.
  void Tick(int ms, int step = TPuzzle::kTickMs) { LiveScreenTest::Tick(ms, step); }
  void Click(int x, int y) {
    Mouse(kEventMouseMove, x, y);
    Mouse(kEventLeftDown, x, y);
    Mouse(kEventLeftUp, x, y);
  }
  void Drag(int x0, int y0, int x1, int y1) {
    Mouse(kEventMouseMove, x0, y0);
    Mouse(kEventLeftDown, x0, y0);
    Mouse(kEventMouseMove, x1, y1);
    Mouse(kEventLeftUp, x1, y1);
  }
  void CheatMode(bool on) { SetConfig("cheatmode", on ? "1" : "0"); }

  // How often each pop-up script was opened.
  int Opened(const char* script) {
    std::string value = Eval(std::string("gOpened_") + script);
    return value == "nil" ? 0 : std::stoi(value);
  }
  int Intros() { return Opened("puzzle_intro"); }
  int EndPopups() { return Opened("endpuzzle"); }
  int Pauses() { return Opened("pause"); }
  std::string State(const char* key) { return TGameState::Get()->GetState(key).CStr(); }
};

}  // namespace puzzletest
