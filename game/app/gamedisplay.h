// The game's display: the root screen's colour and the display's debug key.
#pragma once

#include "core/render/color.h"

struct TEvent;

// The colour the root screen clears to: black unless the "rootcolor" setting gives one as
// hexadecimal RRGGBB.
TColor GameRootColour();

// Ctrl+Shift+L makes the display lose its device at the next frame (the restore path then brings
// the picture back). True when the event was that key.
bool HandleDisplayDebugKey(const TEvent& event);

// Called after each idle pass: while a simulated loss is pending the screen is redrawn every pass,
// and the first frame after the restore is logged.
void AfterDisplayIdlePass();
