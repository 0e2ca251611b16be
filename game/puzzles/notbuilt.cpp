/*
 * Wins on its first update, which sends the level through the base class's usual finish.
 */
#include "game/puzzles/notbuilt.h"

#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/script/windowstyle.h"

void TPuzzleNotBuilt::InitPuzzle(TWindowStyle& style) {
  TString level = GameStateOf("level");
  Log("The puzzle of level %s was not built: %s; the level counts as solved", level.CStr(),
      style.GetString("reason", "no reason given").CStr());
}

void TPuzzleNotBuilt::SetupPuzzle() { MarkIntroShown(); }

bool TPuzzleNotBuilt::UpdatePuzzle(int elapsed) {
  (void)elapsed;
  if (!mWon) {
    mWon = true;
    // Init sets the duration after SetupPuzzle, so a zero set any earlier would be overwritten.
    SetFinalFxDuration(0);
    SetVictory(true);
  }
  return true;
}
