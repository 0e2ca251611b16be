// The game's window types: the one list of the feature libraries' tables, registered by name with
// the window manager at start-up, where the scene effect kinds are installed into the scenes too.
#pragma once

#include "game/core/windowtypes.h"

class TWindowManager;

// In registration order: the core's, the scenes', the puzzles' (their shared classes, then the
// families') and the screens' types.
const TGameWindowTypes& GameWindowTypes();
// Registers the window types (and the submit window's script functions) with the manager and
// installs the effects folder's kinds (game/scenes/effects/effectkinds.h) into the scenes.
void RegisterGameWindowTypes(TWindowManager& manager);
