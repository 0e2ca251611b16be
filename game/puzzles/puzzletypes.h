// The window types of the puzzles' shared classes (the buttons, the completion effect, the memory
// card, the puzzle not built), which the program's list joins (game/app/windowtypes.h). The
// families' classes are in their own table (game/puzzles/families/familytypes.h).
#pragma once

#include "game/core/windowtypes.h"

class TWindowManager;

const TGameWindowTypes& PuzzleWindowTypes();
// The puzzle scripts' own function on the window script: PuzzleDraw(), a whole number from 0 to
// 2147483646 of the game's draws of play (a test run's seed repeats it), the memory deal's seed.
void RegisterPuzzleScriptFunctions(TWindowManager& manager);
