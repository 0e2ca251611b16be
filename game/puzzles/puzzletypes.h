// The window types of the puzzles' shared classes (the buttons, the completion effect, the memory
// card, the puzzle not built), which the program's list joins (game/app/windowtypes.h). The
// families' classes are in their own table (game/puzzles/families/familytypes.h).
#pragma once

#include "game/core/windowtypes.h"

const TGameWindowTypes& PuzzleWindowTypes();
