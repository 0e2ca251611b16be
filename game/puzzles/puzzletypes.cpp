#include "game/puzzles/puzzletypes.h"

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
