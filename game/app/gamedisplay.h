// The game's display: the root screen's colour and the display's debug key.
#pragma once

#include "core/render/color.h"

struct TEvent;

// The colour the root screen clears to: black unless the "rootcolor" setting gives one as
// hexadecimal RRGGBB.
TColor GameRootColour();

// The display's debug key, one for the game's event loop.
class TDisplayDebugKey {
 public:
  // Ctrl+Shift+L makes the display lose its device at the next frame (the restore path then
  // brings the picture back). True when the event was that key.
  bool Handle(const TEvent& event);
  // Called after each idle pass: while a simulated loss is pending the screen is redrawn every
  // pass, and the first frame after the restore is logged.
  void AfterIdlePass();

 private:
  bool mLossAsked = false;  // a simulated loss was asked for and no frame was presented since
};
