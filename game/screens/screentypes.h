// The front-end screens' window types, which the program's list joins (game/app/windowtypes.h).
#pragma once

#include "game/core/windowtypes.h"

// Last of them "TextEdit": the game's text edit replaces the engine's.
const TGameWindowTypes& ScreenWindowTypes();
