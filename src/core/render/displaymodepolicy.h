// The display-mode policy: which display a set-up makes, and what follows a failed one, decided
// from facts alone. The display handler gathers the facts and carries the decision out; what
// the player is told, and whether the program ends, goes to the platform as a TDisplayNotice.
#pragma once

#include "core/render/displayenv.h"

struct TDisplayModeFacts {
  bool hasPlatform = true;
  bool minimized = false;
  bool travoEdition = false;
  bool containerMode = false;
  bool lowMemoryVideo = false;      // the setting of "common:display.xml"
  bool active = true;               // the window (and the application, when that is pending)
  bool hosted = false;
  bool hostLayoutTest = false;
  bool externalParent = false;      // a host window is the parent
  bool externalAlive = true;        // that host window still exists
  bool fatal = false;               // an earlier set-up gave up for good
  bool recentlyBroken = false;      // the display broke less than a second ago
  bool paletteDesktop = false;      // the desktop has 256 colours or fewer
  bool windowFits = true;           // the window, at the view scale and with its frame, fits
  bool windowedUnavailable = false; // too little video memory for a window
  bool currentFullScreen = false;   // the display as it is
  bool sameSize = false;            // the size asked for is the current one
};

struct TDisplayModeRequest {
  bool fullScreen = false;
  bool force = false;               // set up even when inactive or unchanged
  bool quiet = false;               // no boxes about fallbacks
  bool hostedLayout = false;        // keep the host's window layout
};

enum class TDisplayStep {
  kSkip,    // nothing to do now
  kWait,    // nothing now; sleep sleepMs first
  kKeep,    // the display is already as asked: ready
  kEnd,     // the program ends: notice tells what the player sees first
  kSetUp,   // make the display of the decided mode
};

struct TDisplayModeDecision {
  TDisplayStep step = TDisplayStep::kSkip;
  int sleepMs = 0;
  TDisplayModeRequest mode;         // the request with its forcings applied
  const char* log = nullptr;        // why the mode was forced or the program ends
  TDisplayNotice notice;
};

TDisplayModeDecision DecideDisplayMode(const TDisplayModeFacts& facts, TDisplayModeRequest request);

struct TDisplayFailureFacts {
  bool tooFewColours = false;       // the desktop has fewer than 256 colours
  bool externalParent = false;
  bool wasFullScreen = false;       // a full-screen set-up worked earlier in this run
  bool active = true;
  bool foreground = true;
  bool fallbackTried = false;
  bool paletteDesktop = false;
  bool windowFits = true;           // unscaled
  bool windowedUnavailable = false;
};

enum class TFailureStep {
  kEnd,              // notice, then the program ends (fatal from now on)
  kMarkBroken,       // broken until a restore
  kMarkBrokenWait,   // broken, and sleep 150 ms
  kTryFullScreen,    // notice first, then a full-screen set-up
  kTryWindow,        // a windowed set-up, then the notice
  kGiveUp,           // notice, then a posted quit (fatal from now on)
};

struct TDisplayFailureDecision {
  TFailureStep step = TFailureStep::kMarkBroken;
  bool fallback = false;            // the fallback is tried now (kTryFullScreen, kTryWindow)
  const char* log = nullptr;
  TDisplayNotice notice;
};

TDisplayFailureDecision DecideAfterFailure(const TDisplayFailureFacts& facts, bool fullScreen, bool quiet);
