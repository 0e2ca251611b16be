#include "game/puzzles/standin.h"

#include "core/platform/config.h"
#include "core/platform/log.h"

void LogNotBuiltYet(const char* type, bool& logged) {
  if (logged) return;
  logged = true;
  Log("%s: not built yet", type);
}

void TPuzzleStandIn::SetupPuzzle() {
  mWaits = GetConfig("puzzletest") == TString("2");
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
    mWon = true;
    SetFinalFxDuration(0);
    SetVictory(true);
  }
  return true;
}
