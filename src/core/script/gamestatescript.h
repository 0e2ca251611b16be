// The game-state bus's script functions, and the script of the window system they go to.
#pragma once

#include "core/platform/gamestate.h"

class TScript;

// The window system's script (the window manager's), on which the bus registers its functions;
// null until it exists. Its owner sets it and clears it before destroying it.
void SetWindowSystemScript(TScript* script);
TScript* GetWindowSystemScript();

// "GetState", "_SetState", "QueryMuteGame", "QueryRestartMode", "QueryJumpToMenu" as globals of
// the window system's script; nothing without one.
void RegisterGameStateScriptFunctions(TGameState& bus);
// Makes the bus register them when it is built.
void InstallGameStateScripting();
