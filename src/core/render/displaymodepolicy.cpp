/*
 * Decides, without touching a device, which display mode a set-up should use and what to do when
 * making it fails. DecideDisplayMode runs the facts through a fixed order of tests, and the first
 * one that settles the matter returns; forcings found on the way are written into the returned
 * mode. DecideAfterFailure does the same for a failed attempt and picks between ending, waiting
 * for a restore and trying the other mode. The order of the tests is part of the policy, since
 * later ones rely on what earlier ones ruled out or changed.
 */
#include "core/render/displaymodepolicy.h"

namespace {

// This text serves container mode, and the next three serve a window with an external parent: the
// cases that end the program where others are forced to full screen.
constexpr const char* kTooSmallForMemory =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
    "your display settings and run again. Closing other applications might also help.";
constexpr const char* kMemoryBox =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
    "your display settings and run again.";
constexpr const char* kPaletteBox =
    "You cannot run this application when your video mode is 8 bits or less. Change your display settings and "
    "run again.";
constexpr const char* kSmallBox =
    "You cannot run this application at your current screen resolution. Change your display settings and run "
    "again.";
constexpr const char* kTooFewColoursBox =
    "DirectX requires that you have your screen set to 256 color mode or higher for any DirectX application to "
    "run. Please go to your control panel and select 256 color mode or install new video drivers to run this "
    "game. Exiting.";
constexpr const char* kGiveUpBox =
    "Failed to initialize window. Please try running the game again. If that doesn't help, try changing the "
    "screen resolution and color depth. If that fails, then your video card does not support this game.";

TDisplayNotice Box(const char* text, TBoxIcon icon, TDisplayNotice::TThen then, bool owned = false) {
  TDisplayNotice notice;
  notice.title = "Error";
  notice.text = text;
  notice.icon = icon;
  notice.owned = owned;
  notice.then = then;
  return notice;
}

TDisplayNotice EndWith(const char* text) { return Box(text, TBoxIcon::kWarning, TDisplayNotice::TThen::kEndProgram); }

// Takes the decision by value, so the returned copy carries the log, notice and forced mode
// gathered so far.
TDisplayModeDecision Step(TDisplayModeDecision d, TDisplayStep step) {
  d.step = step;
  return d;
}

}  // namespace

TDisplayModeDecision DecideDisplayMode(const TDisplayModeFacts& f, TDisplayModeRequest request) {
  TDisplayModeDecision d;
  if (f.travoEdition) {
    request.fullScreen = false;
    request.quiet = true;
  }
  d.mode = request;
  // A reference into the result: each forcing below changes the mode the caller gets back, not
  // just a local copy.
  TDisplayModeRequest& m = d.mode;
  if (!f.hasPlatform) return Step(d, TDisplayStep::kSkip);
  if (f.minimized) {
    d.sleepMs = 100;
    return Step(d, TDisplayStep::kWait);
  }
  if (f.lowMemoryVideo) {
    if (f.containerMode) {
      d.notice = EndWith(kTooSmallForMemory);
      return Step(d, TDisplayStep::kEnd);
    }
    d.log = "SetDisplay Forcing Fullscreen (MEMORY)";
    m.fullScreen = true;
  }
  // Force overrides inactivity, but not the missing platform or the minimized window tested above.
  if (!f.active && !m.force) return Step(d, TDisplayStep::kSkip);
  if (f.hosted && !f.hostLayoutTest && f.externalParent) {
    if (!f.externalAlive) {
      d.log = "Error: mExternalWindowParent is lost, exiting!";
      d.notice.then = TDisplayNotice::TThen::kEndProgram;
      return Step(d, TDisplayStep::kEnd);
    }
    // The forcings further down end the program for an external parent, so a layout flag set here
    // never ends up paired with full screen.
    if (!m.fullScreen) m.hostedLayout = true;
  }
  if (f.fatal) {
    d.notice.then = TDisplayNotice::TThen::kEndProgram;
    return Step(d, TDisplayStep::kEnd);
  }
  if (f.externalParent && f.recentlyBroken) return Step(d, TDisplayStep::kSkip);

  if (!m.fullScreen && f.paletteDesktop) {
    if (f.externalParent) {
      d.notice = EndWith(kPaletteBox);
      return Step(d, TDisplayStep::kEnd);
    }
    d.log = "SetDisplay Forcing Fullscreen (PALLETTED)";
    m.fullScreen = true;
  }
  // Compares the mode after the memory and palette forcings: a windowed request on a palette
  // desktop that is already full screen at the same size is kept.
  if (m.fullScreen == f.currentFullScreen && f.sameSize && !m.force) return Step(d, TDisplayStep::kKeep);
  if (!m.fullScreen) {
    bool memoryCheck = true;
    if (!f.containerMode && !f.windowFits) {
      if (f.externalParent) {
        d.notice = EndWith(kSmallBox);
        return Step(d, TDisplayStep::kEnd);
      }
      d.log = "SetDisplay Forcing Fullscreen (SMALL)";
      m.fullScreen = true;
      // Full screen is settled by the size, so the video memory needed for a window no longer
      // matters, and a second test would overwrite the log text.
      memoryCheck = false;
    }
    if (memoryCheck && f.windowedUnavailable) {
      if (f.externalParent) {
        d.notice = EndWith(kMemoryBox);
        return Step(d, TDisplayStep::kEnd);
      }
      d.log = "SetDisplay Forcing Fullscreen (MEMORY)";
      m.fullScreen = true;
    }
  }
  return Step(d, TDisplayStep::kSetUp);
}

TDisplayFailureDecision DecideAfterFailure(const TDisplayFailureFacts& f, bool fullScreen, bool quiet) {
  TDisplayFailureDecision d;
  using TThen = TDisplayNotice::TThen;
  if (f.tooFewColours) {
    d.step = TFailureStep::kEnd;
    if (!quiet) d.notice = Box(kTooFewColoursBox, TBoxIcon::kNone, TThen::kEndProgram);
    // Set outside the quiet test, because a quiet request drops the box but must still end the
    // program.
    d.notice.then = TThen::kEndProgram;
    return d;
  }
  if (f.externalParent) {
    d.step = TFailureStep::kMarkBroken;
    return d;
  }
  // Full screen has worked before in this run, so the failure is taken as temporary: wait for a
  // restore and keep the fallback unused.
  if (f.wasFullScreen && fullScreen) {
    d.step = TFailureStep::kMarkBrokenWait;
    return d;
  }
  // A first failure while inactive or in the background proves little about the mode, so it does
  // not use up the fallback.
  if (!f.fallbackTried && (!f.active || !f.foreground)) {
    // The second word reads BACKGROUND for a window in the foreground: the log line as it always was.
    static const char* const kLogs[2][2] = {
        {"SetDisplay marking DirectX Broken: INACTIVE, FOREGROUND", "SetDisplay marking DirectX Broken: INACTIVE, BACKGROUND"},
        {"SetDisplay marking DirectX Broken: ACTIVE, FOREGROUND", "SetDisplay marking DirectX Broken: ACTIVE, BACKGROUND"}};
    d.step = TFailureStep::kMarkBroken;
    d.log = kLogs[f.active][f.foreground];
    return d;
  }
  // Tested before fallbackTried, so a window with a known obstacle still leads to full screen
  // after a fallback. If full screen fails, then the window for lack of video memory, full screen
  // is tried once more, and its failure gives up.
  if (!fullScreen) {
    const char* why = nullptr;
    if (f.paletteDesktop)
      why = "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
    else if (!f.windowFits)
      why = "Cannot run in a window when your desktop is set to 800x600 or lower resolution. Switching to full "
            "screen.";
    else if (f.windowedUnavailable)
      why = "Cannot run in a window: Insufficient video memory. Switching to full screen.";
    if (why) {
      d.step = TFailureStep::kTryFullScreen;
      d.fallback = true;
      if (!quiet) d.notice = Box(why, TBoxIcon::kNone, TThen::kGoOn);
      return d;
    }
  }
  if (f.fallbackTried) {
    d.step = TFailureStep::kGiveUp;
    d.log = "ERROR FALLBACK FAILED";
    // Quiet is not consulted here, so giving up shows its box even for a quiet request.
    d.notice = Box(kGiveUpBox, TBoxIcon::kError, TThen::kPostQuit, true);
    return d;
  }
  d.fallback = true;
  if (fullScreen) {
    d.step = TFailureStep::kTryWindow;
    if (!quiet)
      d.notice = Box("Failed to initialize full screen mode. Your video card is not supported. Trying to run in a "
                     "window.",
                     TBoxIcon::kNone, TThen::kGoOn);
  } else {
    d.step = TFailureStep::kTryFullScreen;
    if (!quiet) d.notice = Box("Failed to initialize windowed mode. Trying full screen.", TBoxIcon::kNone, TThen::kGoOn);
  }
  return d;
}
