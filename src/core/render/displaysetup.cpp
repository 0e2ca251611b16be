// Display set-up: the display-mode decision carried out, the fallbacks after a failed set-up, the
// steps after a good one, and the low-video-memory setting "common:display.xml".
#include "core/render/dxdisplayhandler.h"

#include <mutex>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/xml.h"
#include "core/render/asset.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/displayhandlerparts.h"
#include "core/render/displaymodepolicy.h"

namespace {

// Carries a display request from facts to a working device. SetDisplay gathers the facts, asks the
// display-mode policy, tears down the old device and creates the new one, then hands over to
// OnSetDisplayDone or OnSetDisplayFailed. A failure can call SetDisplay again for the other mode,
// with fallbackTried keeping the attempts from going on for ever. The ready flag drops at the
// start and returns only when the display is kept or the set-up has run to its end. The low-memory
// setting is kept in a small XML file and steers both the mode and the colour depth.
constexpr const char* kDisplaySettings = "common:display.xml";

// Window frame sizes the fit test allows for: edge, sizing frame and caption.
constexpr int kEdge = 2, kFrame = 4, kCaption = 23;

}  // namespace

// A missing file or a missing Settings element counts as off, which is the normal state until
// SaveLowMemoryVideoSetting has written the file.
bool LoadLowMemoryVideoSetting() {
  if (GetDisplayEnvironment()->IsContainerMode()) return false;
  TXmlNode document;
  if (!document.Load(kDisplaySettings)) return false;
  TXmlNode* settings = document.FindChild("Settings");
  if (!settings) return false;
  Log("Low memory video card setting enabled!");
  return settings->GetAttribute("LowMemoryVideo").ToInt() != 0;
}

void SaveLowMemoryVideoSetting() {
  // The element and attribute names must match those LoadLowMemoryVideoSetting looks up.
  TXmlNode settings("Settings");
  settings.SetAttribute("LowMemoryVideo", "1");
  TString text = settings.Write();
  SaveWholeFile(kDisplaySettings, text.CStr(), static_cast<size_t>(text.Length()));
}

// Refreshes the desktop size and colours that the window fit and palette tests read from the
// context.
void TDisplayHandler::ReadDesktopMode() {
  TDesktopInfo desktop = mData.context->GetDevice()->GetDesktop();
  mData.context->SetDesktopMode(desktop.colours, desktop.width, desktop.height);
}

// An 800x600 picture needs a desktop of at least 806x629: 2 + 4 more across and 2 + 4 + 23 more
// down. An exact match still fits.
bool TDisplayHandler::WindowDoesNotFit(int width, int height) const {
  const TDXContext& c = *mData.context;
  return c.GetDesktopWidth() < width + kEdge + kFrame || c.GetDesktopHeight() < height + kEdge + kFrame + kCaption;
}

void TDisplayHandler::SetVSync(bool on) { mData.context->SetVSync(on); }

// Asks once without waiting. No back buffer means not done, while a status other than still
// drawing, errors included, counts as done.
bool TDisplayHandler::IsFlipDone() const {
  if (!mData.context || !mData.context->GetBackBuffer()) return false;
  return mData.context->GetDevice()->GetFlipStatus() != DDERR_WASSTILLDRAWING;
}

// True means the request was passed to SetDisplay, not that the mode changed. Since force is off,
// an inactive window can still make SetDisplay skip it.
bool TDisplayHandler::SetFullScreen(bool fullScreen) {
  if (!fullScreen) {
    if (mData.context->GetDesktopColours() != -1 || WindowDoesNotFit(mData.screen.Width(), mData.screen.Height()) ||
        mData.context->IsWindowedUnavailable() || mData.lowMemoryVideo)
      return false;
  }
  SetDisplay(mData.screen.Width(), mData.screen.Height(), fullScreen, false, false, false);
  return true;
}

void TDisplayHandler::SetDisplay(int width, int height, bool fullScreen, bool force, bool quiet,
                                 bool hostedLayout) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  TDXContext& context = *mData.context;
  mData.ready = false;
  // The mutex is recursive because a fallback calls SetDisplay again on this thread while the
  // outer call still holds it.
  std::unique_lock<std::recursive_timed_mutex> lock(context.GetMouseMutex());
  // The lock does not stop a re-entry on the same thread, so this flag does. It is tested before
  // the guard exists, so the refused call leaves the outer call's flag alone.
  if (mData.inSetDisplay) {
    env->Sleep(50);
    return;
  }
  mData.inSetDisplay = true;
  struct TLeave {
    bool& flag;
    ~TLeave() { flag = false; }
  } leave{mData.inSetDisplay};

  TDisplayModeFacts facts;
  facts.hasPlatform = env->HasPlatform();
  facts.minimized = facts.hasPlatform && env->IsMinimized();
  facts.travoEdition = env->IsTravoEdition();
  facts.containerMode = env->IsContainerMode();
  facts.lowMemoryVideo = mData.lowMemoryVideo;
  facts.active = env->IsActive();
  if (env->IsAppActivePending()) facts.active = env->IsActive() && env->IsAppActive();
  facts.hosted = env->IsHosted();
  facts.hostLayoutTest = env->IsHostLayoutTest();
  facts.externalParent = env->HasExternalWindowParent();
  // The host window is queried only in the case where the policy looks at the answer; otherwise it
  // is reported alive.
  facts.externalAlive = !(facts.hosted && !facts.hostLayoutTest && facts.externalParent) || env->IsExternalWindowAlive();
  facts.fatal = mData.fatal;
  facts.recentlyBroken = facts.externalParent && mData.brokenTime - env->GetTimer() < 1000u;
  facts.paletteDesktop = context.GetDesktopColours() != -1;
  const float scale = env->GetViewScale();
  // The fit is judged at the scaled size: 800x600 at a scale of 1.5 is 1200x900 and needs a
  // 1206x929 desktop.
  facts.windowFits = !WindowDoesNotFit(static_cast<int>(width * scale), static_cast<int>(height * scale));
  facts.windowedUnavailable = context.IsWindowedUnavailable();
  facts.currentFullScreen = mData.fullScreen;
  facts.sameSize = width == mData.screen.Width() && height == mData.screen.Height();
  const TDisplayModeDecision decision = DecideDisplayMode(facts, {fullScreen, force, quiet, hostedLayout});
  if (decision.log) Log("%s", decision.log);
  switch (decision.step) {
    case TDisplayStep::kSkip:
      return;
    case TDisplayStep::kWait:
      env->Sleep(decision.sleepMs);
      return;
    case TDisplayStep::kEnd:
      env->Notify(decision.notice);
      return;
    case TDisplayStep::kKeep:
      mData.workingCount = 0;
      // The one early exit that leaves the display ready; the others keep the false set at the
      // top.
      mData.ready = true;
      return;
    case TDisplayStep::kSetUp:
      mData.workingCount = 0;
      break;
  }
  // The policy may have changed the request, so from here on the decided values replace the
  // arguments.
  fullScreen = decision.mode.fullScreen;
  quiet = decision.mode.quiet;
  hostedLayout = decision.mode.hostedLayout;

  // Tear down the old display and make the new one.
  if (TAssetManager* assets = TAssetManager::Instance()) assets->ReleaseAll();
  env->SetDisplayReadyPending();
  mData.fullScreen = fullScreen;
  mData.viewport = mData.screen = mData.targetRegion = mData.clip = TRect(0, 0, width, height);
  mData.viewportStack.clear();
  // Dropped before the context releases the device, so the state setters, which test this pointer,
  // do nothing until OnSetDisplayDone stores the new one.
  mData.device = nullptr;
  // Must be clear before the new device is initialised, because IsReady fails at once while it is
  // set.
  SetBroken(false);
  context.ReleaseDevice();
  if (mData.reconfigureLowMemory) {
    TDisplayNotice notice;
    notice.title = "Reconfiguring";
    notice.text = "Your video card doesn't have enough memory in the current mode. Changing to another mode. This "
                  "setting will be saved so you won't see this box again. This will take less than a minute. Press "
                  "OK to continue.";
    notice.icon = TBoxIcon::kWarning;
    notice.owned = true;
    env->Notify(notice);
    mData.reconfigureLowMemory = false;
  }
  int depth = mData.lowMemoryVideo ? 16 : 32;
  int flags = hostedLayout ? kDisplayFlagPlain | kDisplayFlagKeepWindow : kDisplayFlagPlain;
  if (mData.hintAntialias) flags |= kDisplayFlagAntialias;
  bool ok = context.Create(env->GetWindow(), fullScreen, width, height, depth, flags);
  // Runs at most once, since it removes the flag it tests. Clearing the hint as well keeps later
  // set-ups from asking for antialiasing again.
  while (!ok && (flags & kDisplayFlagAntialias)) {
    mData.antialias = mData.hintAntialias = false;
    flags &= ~kDisplayFlagAntialias;
    ok = context.Create(env->GetWindow(), fullScreen, width, height, depth, flags);
  }
  if (ok)
    OnSetDisplayDone(fullScreen, hostedLayout);
  else
    OnSetDisplayFailed(width, height, fullScreen, quiet, facts.active);
}

void TDisplayHandler::OnSetDisplayFailed(int width, int height, bool fullScreen, bool quiet, bool active) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  TDXContext& context = *mData.context;
  TDisplayFailureFacts facts;
  facts.tooFewColours = context.HasTooFewColours();
  facts.externalParent = env->HasExternalWindowParent();
  facts.wasFullScreen = mData.wasFullScreen;
  facts.active = active;
  facts.foreground = env->IsForeground();
  facts.fallbackTried = mData.fallbackTried;
  facts.paletteDesktop = context.GetDesktopColours() != -1;
  facts.windowFits = !WindowDoesNotFit(width, height);
  facts.windowedUnavailable = context.IsWindowedUnavailable();
  const TDisplayFailureDecision decision = DecideAfterFailure(facts, fullScreen, quiet);
  if (decision.log) Log("%s", decision.log);
  if (decision.fallback) {
    // Set before the nested attempt, so that its failure can be recognised as a failed fallback; a
    // successful set-up clears it.
    mData.fallbackTried = true;
    // The nested set-up must run: it is not a re-entry.
    mData.inSetDisplay = false;
  }
  switch (decision.step) {
    case TFailureStep::kEnd:
    case TFailureStep::kGiveUp:
      // From now on the policy ends the program on later set-ups instead of trying again.
      mData.fatal = true;
      env->Notify(decision.notice);
      return;
    case TFailureStep::kMarkBroken:
      MarkBroken();
      return;
    case TFailureStep::kMarkBrokenWait:
      MarkBroken();
      env->Sleep(150);
      return;
    case TFailureStep::kTryFullScreen:
      env->Notify(decision.notice);
      // Forced, because the fallback must go ahead even when the window is inactive or the size is
      // unchanged.
      SetDisplay(width, height, true, true, false, false);
      return;
    case TFailureStep::kTryWindow:
      SetDisplay(width, height, false, true, false, false);
      env->Notify(decision.notice);
      return;
  }
}

void TDisplayHandler::OnSetDisplayDone(bool fullScreen, bool hostedLayout) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  TDXContext& context = *mData.context;
  mData.fallbackTried = false;
  // With the host's layout, the window is neither moved nor shown here.
  if (!hostedLayout) {
    TRect rect;
    // A window sitting exactly at the desktop's top left corner is centred; another position is
    // left as it is.
    if (!fullScreen && env->GetWindowRect(rect) && rect.left == 0 && rect.top == 0) PlaceWindow(*env, kPlaceCentre);
    env->ShowWindow(fullScreen);
  }
  TDisplayDevice* device = context.GetDevice();
  // Must be stored before ApplyInitialState, whose helpers work on this member and not on the
  // argument.
  mData.device = device;
  ApplyInitialState(device);

  TAssetManager* assets = TAssetManager::Instance();
  if (assets && assets->GetCount() > 0 && env->HasWindowManager() && !env->IsMovieLocked())
    context.PresentWithCursor();
  // Leaves ready false, and IsReady has already marked the display broken so that a restore can
  // follow.
  if (!IsReady()) return;
  if (!mData.systemCursorChosen && !context.GetCursorTexture()) {
    mData.systemCursorChosen = true;
    env->SelectSystemCursor();
  }
  RestoreAssets();
  env->InvalidateWindows();
  // Makes DecideAfterFailure treat a later full-screen failure as temporary.
  if (fullScreen) mData.wasFullScreen = true;
  SetConfig("monitorfrequency", TString::Format("%d", device->GetDisplayMode().refreshRate));
  mData.bitDepth = device->GetDisplayMode().format.bitCount;
  mData.ready = true;
}
