/*
 * Puzzles that are won without play: SetupPuzzle chooses between waiting for a click and winning
 * on the next tick, and both ways end in SetVictory. The not-built puzzle raises its force flag in
 * InitPuzzle, which works only if that runs before SetupPuzzle reads the flag.
 */
#include "game/puzzles/standin.h"

#include "core/platform/config.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/script/windowstyle.h"

void LogNotBuiltYet(const char* type, bool& logged) {
  if (logged) return;
  logged = true;
  Log("%s: not built yet", type);
}

void TPuzzleStandIn::SetupPuzzle() {
  mWaits = !mForceWin && GetConfig("puzzletest") == TString("2");
  if (!mWaits) MarkIntroShown();
}

bool TPuzzleStandIn::OnMouseDown(const TPoint& p) {
  if (!mWaits || IsUILocked() || IsVictory() || !IsInPlayArea(p)) return false;
  SetVictory(true);
  return true;
}

bool TPuzzleStandIn::UpdatePuzzle(int elapsed) {
  (void)elapsed;
  if (!mWaits && !mWon) {
    // Keeps later ticks from declaring the victory again.
    mWon = true;
    SetFinalFxDuration(0);
    SetVictory(true);
  }
  return true;
}

void TPuzzleNotBuilt::InitPuzzle(TWindowStyle& style) {
  TGameState* bus = TGameState::Get();
  TString level = bus ? bus->GetState("level") : TString();
  Log("The puzzle of level %s was not built: %s; the level counts as solved", level.CStr(),
      style.GetString("reason", "no reason given").CStr());
  WinAtOnce();
}
