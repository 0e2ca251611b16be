// The window types of the puzzle families (each level's class, by the name the level table gives
// it, and the face puzzles' "SwapImageButton"), which the program's list joins
// (game/app/windowtypes.h).
#pragma once

#include "game/core/windowtypes.h"

const TGameWindowTypes& PuzzleFamilyWindowTypes();
