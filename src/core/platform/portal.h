#pragma once

#include "core/platform/gamestatehandler.h"

// Portal editions. Each Enable call appends a new portal handler to the
// game-state handler list (also before the bus exists).
void EnableYavEdition();
void EnableTravoEdition();
void EnableJubEdition();
bool IsYavEdition();
bool IsTravoEdition();
// Turns both editions off again (tests).
void ClearPortalEditions();

// Total milliseconds the portal host has held the game paused (0 until the
// portal host integration, src/core/services/portalhost, installs its source).
int PortalGetPausedTime();

// Installed by the portal host integration: makes a new portal handler, and
// answers the paused time.
using TPortalHandlerFactory = TGameStateHandler* (*)();
using TPortalPausedTimeSource = int (*)();
void SetPortalHandlerFactory(TPortalHandlerFactory factory);
void SetPortalPausedTimeSource(TPortalPausedTimeSource source);
