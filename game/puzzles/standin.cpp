#include "game/puzzles/standin.h"

#include "core/platform/log.h"

void LogNotBuiltYet(const char* type, bool& logged) {
  if (logged) return;
  logged = true;
  Log("%s: not built yet", type);
}

bool TPuzzleStandIn::UpdatePuzzle(int elapsed) {
  (void)elapsed;
  if (!mWon) {
    mWon = true;
    SetFinalFxDuration(0);
    SetVictory(true);
  }
  return true;
}
