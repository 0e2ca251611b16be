/*
 * Links the names used for puzzle windows to their factory functions, and gives the window
 * manager's script its random draw. The type table is built on the first call and lives on, so the
 * returned reference stays valid.
 */
#include "game/puzzles/puzzletypes.h"

#include "core/platform/platform.h"
#include "core/script/scriptbind.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/puzzles/finalfx.h"
#include "game/puzzles/memcard.h"
#include "game/puzzles/notbuilt.h"
#include "game/puzzles/puzzlebuttons.h"

const TGameWindowTypes& PuzzleWindowTypes() {
  static const TGameWindowTypes kTypes = {
      {"PuzzleHintButton", &TPuzzleHintButton::Create},
      {"PuzzlePauseButton", &TPuzzlePauseButton::Create},
      {"FinalFx_1", &TFinalFx_1::Create},
      {"MemPuzzleCard", &TMemPuzzleCard::Create},
      {"PuzzleNotBuilt", &TPuzzleNotBuilt::Create},
  };
  return kTypes;
}

namespace {

// The remainder lies between 0 and 2147483646, so the cast to int never turns negative.
int PuzzleDraw() { return static_cast<int>(PlatformRandom() % 2147483647u); }

}  // namespace

void RegisterPuzzleScriptFunctions(TWindowManager& manager) {
  if (TWindowScript* script = manager.GetScript()) LuaBindFunction(script->GetState(), "PuzzleDraw", &PuzzleDraw);
}
