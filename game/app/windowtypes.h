// The game's window types: the one list of the feature libraries' tables, registered by name with
// the window manager at start-up.
#pragma once

#include "game/core/windowtypes.h"

class TWindowManager;

// In registration order: the core's, the scenes', the puzzles' (their shared classes, then the
// families') and the screens' types.
const TGameWindowTypes& GameWindowTypes();
void RegisterGameWindowTypes(TWindowManager& manager);
