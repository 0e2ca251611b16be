// The game's main function and its reactions to events (the fixed values: game/core/gameglobals.h).
#pragma once

#include "core/ui/window.h"
#include "game/core/gameglobals.h"

class TPlatform;
struct TEvent;

// Pauses the scene viewer when one is shown, else opens the light pause over the end-of-puzzle
// pop-up; otherwise nothing.
void PauseGamePlay();
// The game's own reaction to an event, before the window manager sees it.
void HandleGameEvent(TPlatform* platform, const TEvent& event);

// The game's main function: runs the main loop until the quit event.
int GameMain(TPlatform* platform, const char* commandLine);
