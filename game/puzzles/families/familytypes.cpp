/*
 * Pairs each puzzle window's type name with the static Create function of its class, so that a
 * window can be built from a name held in data. The string is the lookup key and the class beside
 * it is what gets made, so the two must be kept in step by hand.
 */
#include "game/puzzles/families/familytypes.h"

#include "game/puzzles/families/adventure.h"
#include "game/puzzles/families/codes.h"
#include "game/puzzles/families/guesswho.h"
#include "game/puzzles/families/memory.h"
#include "game/puzzles/families/photoshot.h"
#include "game/puzzles/families/spotjigsaw.h"
#include "game/puzzles/families/swap.h"
#include "game/puzzles/families/swapfaces.h"

// The table is a local static: it is filled on the first call, which spares callers from relying
// on the order in which globals of different source files are set up. Later calls return a
// reference to the same table.
const TGameWindowTypes& PuzzleFamilyWindowTypes() {
  static const TGameWindowTypes kTypes = {
      {"TSwapFaces_1", &TSwapFaces_1::Create},
      {"SwapImageButton", &TSwapImageButton::Create},
      {"TGuessWho_1", &TGuessWho_1::Create},
      {"TSpotDif_1", &TSpotDif_1::Create},
      {"TJigSaw_1", &TJigSaw_1::Create},
      {"TPasswordCracker_1", &TPasswordCracker_1::Create},
      {"TAdventure_1", &TAdventure_1::Create},
      {"TMemGame_1", &TMemGame_1::Create},
      {"TPictureShot_1", &TPictureShot_1::Create},
      {"TSwapJigSaw_1", &TSwapJigSaw_1::Create},
      {"TSpotDif_2", &TSpotDif_2::Create},
      {"TSwapOrder_2", &TSwapOrder_2::Create},
      {"TSwapOrder_1", &TSwapOrder_1::Create},
      {"TPasswordCracker_2", &TPasswordCracker_2::Create},
      {"TMemGame_2", &TMemGame_2::Create},
      {"TSwapJigSaw_2", &TSwapJigSaw_2::Create},
      {"TPictureShot_2", &TPictureShot_2::Create},
      {"TAdventure_2", &TAdventure_2::Create},
      {"TSwapFaces_2", &TSwapFaces_2::Create},
      {"TSpotDif_3", &TSpotDif_3::Create},
      {"TSwapOrder_3", &TSwapOrder_3::Create},
      {"TPasswordCracker_3", &TPasswordCracker_3::Create},
      {"TGuessWho_2", &TGuessWho_2::Create},
      {"TJigSaw_2", &TJigSaw_2::Create},
      {"TPictureShot_3", &TPictureShot_3::Create},
      {"TSwapJigSaw_3", &TSwapJigSaw_3::Create},
      {"TPasswordCracker_4", &TPasswordCracker_4::Create},
      {"TPictureShot_4", &TPictureShot_4::Create},
      {"TPictureShot_5", &TPictureShot_5::Create},
      {"TPasswordCracker_5", &TPasswordCracker_5::Create},
  };
  return kTypes;
}
