/*
 * Turns the platform's state and its message queue into engine events, one for each call of
 * GetEvent. A call first looks after the host window, the start-up announcements and a pause, then
 * reports one pending condition, then maps one queued message, and does idle work when the queue
 * is empty. The condition flags are shared with the window procedure through references. Outside a
 * pause a message is dispatched after it is mapped, so what the dispatch changes shows in a later
 * call.
 */
#include "core/platform/eventpump.h"

#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"

namespace {

constexpr int kVirtualKeyEnter = 13;
constexpr int kVirtualKeyInsert = 45;
constexpr int kVirtualKeyF1 = 112;

bool IsMouseButtonMessage(uint32_t message) {
  switch (message) {
    case kMsgLButtonDown:
    case kMsgLButtonUp:
    case kMsgRButtonDown:
    case kMsgRButtonUp:
    case kMsgMButtonDown:
    case kMsgMButtonUp:
    case kMsgMouseWheel:
    case kMsgXButtonDown:
      return true;
    default:
      return false;
  }
}

bool IsButtonUp(uint32_t message) {
  return message == kMsgLButtonUp || message == kMsgRButtonUp || message == kMsgMButtonUp;
}

int ModifierFlags(const TSysMessage& message) {
  int flags = 0;
  if (message.modifiers & kModCtrl) flags |= kEventFlagCtrl;
  if (message.modifiers & kModShift) flags |= kEventFlagShift;
  if (static_cast<uintptr_t>(message.lParam) & kKeyParamExtended) flags |= kEventFlagExtended;
  return flags;
}

}  // namespace

// The flag set is copied, but its members are references, so clearing one here clears the
// platform's own byte.
TEventPump::TEventPump(TPumpHost& host, const TPumpFlags& flags, TMessageQueue& queue)
    : mHost(host), mFlags(flags), mQueue(queue) {}

void TEventPump::GetEvent(TEvent& event) {
  // A vanished host window ends the game.
  if ((mHost.IsContainerMode() || IsTravoEdition()) && mHost.HasHostWindow() &&
      !mHost.IsHostWindowAlive()) {
    FillEvent(event, kEventQuit);
    return;
  }

  // The session is announced as ready kStartupWaitMs after the load; the game goes on meanwhile,
  // so the first frame and the loading don't wait for it.
  if (!mStarted) {
    mStarted = 1;
    mHost.SetState("loadbroadcast", 0);
    mSessionReadyAt = mHost.GetTimer() + static_cast<int>(kStartupWaitMs);
  }
  // Tested as a difference: with a first call at timer 1000 the ready time is 1500, and the first
  // call at 1500 or later announces the session once.
  if (mStarted == 1 && mHost.GetTimer() - mSessionReadyAt >= 0) {
    mStarted = 2;
    mHost.SetState("sessionready", 0);
  }

  // Held still while a handler asks for a pause: messages are handled, no event is made.
  const bool wide = mHost.IsUtf8Mode();
  while (mHost.IsModalWait()) {
    // Only the host lifts its pause: once it is gone nothing would, and the game ends.
    if (mHost.HasHostWindow() && !mHost.IsHostWindowAlive()) {
      Log("The host went away during a pause; the game ends");
      FillEvent(event, kEventQuit);
      return;
    }
    // Sleeps before each look at the queue, so a paused game neither spins nor takes more than one
    // message per pass.
    PlatformSleep(1);
    TSysMessage message;
    if (!mQueue.Peek(message, wide)) continue;
    if (message.message == kMsgQuit) {
      FillEvent(event, kEventQuit);
      return;
    }
    mQueue.Dispatch(message);
  }

  // Conditions go before messages; a queued message stays where it is until a call finds nothing
  // pending.
  if (ReportPending(event)) return;

  TSysMessage message;
  if (!mQueue.Peek(message, wide)) {
    Idle(event);
    return;
  }
  MapMessage(message, event);
  // A hosted game's right-button message for the main window is still reported as an event but
  // isn't dispatched.
  const bool rightButton = message.message == kMsgRButtonDown || message.message == kMsgRButtonUp;
  if (!(mHost.IsHosted() && message.window == kMainWindow && rightButton)) mQueue.Dispatch(message);
}

// Reports the first condition that holds, in this fixed order, and clears its flag if it has one;
// the others keep their flags for the next calls.
bool TEventPump::ReportPending(TEvent& event) {
  TPumpFlags& f = mFlags;
  if (f.activePending) {
    f.activePending = 0;
    if (!f.active) mHost.ResetWorkingCount();
    FillEvent(event, kEventActivate, 0, 0, f.active ? 1 : 0);
    return true;
  }
  // The restore step below can return on each call without reaching the queue, so while the
  // display isn't ready a quit has to be taken out here.
  if (!mHost.IsDisplayReady() && mQueue.TakeQuit()) {
    FillEvent(event, kEventQuit);
    return true;
  }
  if (!f.minimized && f.active && !f.activePending && !mHost.IsDisplayReady()) {
    mHost.RestoreDisplay();
    FillEvent(event, kEventNothing);
    return true;
  }
  if (f.displayReadyPending) {
    f.displayReadyPending = 0;
    FillEvent(event, kEventDisplayReady);
    return true;
  }
  if (f.redrawPending) {
    f.redrawPending = 0;
    FillEvent(event, kEventRedraw);
    if (!mHost.IsDisplayReady() && !f.minimized) mHost.RestoreDisplay();
    return true;
  }
  if (f.appActivePending) {
    f.appActivePending = 0;
    FillEvent(event, kEventActivate, 0, 0, f.appActive ? 1 : 0);
    return true;
  }
  if (f.closeRequested) {
    f.closeRequested = 0;
    mHost.AbortMovie();
    FillEvent(event, kEventClose);
    return true;
  }
  if (f.mouseLeft) {
    f.mouseLeft = 0;
    FillPointerEvent(event, kEventMouseLeave);
    return true;
  }
  return false;
}

void TEventPump::Idle(TEvent& event) {
  if (mHost.IsDisplayFullScreen() && mFlags.active && !mFlags.activePending) mHost.BringToTop();
  mHost.UpdateSound();
  mHost.RunTasks();
  FillEvent(event, kEventIdle);
  // The wait comes last: a message that arrives ends it, and the next GetEvent handles that
  // message.
  mQueue.Wait(mHost.IdleWaitMs());
}

// Each path fills the event, with kEventNothing where the message has no engine meaning, since
// GetEvent hands it back as it stands.
void TEventPump::MapMessage(const TSysMessage& message, TEvent& event) {
  if (IsMouseButtonMessage(message.message)) {
    MapMouseButton(message, event);
    return;
  }
  switch (message.message) {
    case kMsgPaint:
      // Clearing the mark makes the next mouse move ask for hover tracking again.
      mFlags.hoverTracking = 0;
      FillEvent(event, kEventRedraw);
      return;
    case kMsgQuit:
      FillEvent(event, kEventQuit);
      return;
    case kMsgKeyDown:
      MapKeyDown(message, event);
      return;
    case kMsgSysKeyDown:
      if (static_cast<uintptr_t>(message.lParam) & kKeyParamAlt)
        MapSysKeyDown(message, event);
      else
        MapKeyDown(message, event);
      return;
    case kMsgKeyUp:
      FillEvent(event, kEventKeyUp, 0, 0, TranslateKey(static_cast<int>(message.wParam & 0xFFFF)),
                ModifierFlags(message));
      return;
    case kMsgChar:
      MapChar(message, event);
      return;
    case kMsgMouseMove:
      FillPointerEvent(event, kEventMouseMove);
      if (!mFlags.hoverTracking) mFlags.hoverTracking = mQueue.TrackHover() ? 1 : 0;
      if (!mFlags.leaveTracking) mFlags.leaveTracking = mQueue.TrackLeave() ? 1 : 0;
      return;
    case kMsgMouseHover:
      // The hover just delivered used up the request, so a new one is made at once.
      mFlags.hoverTracking = mQueue.TrackHover() ? 1 : 0;
      FillPointerEvent(event, kEventMouseHover);
      return;
    case kMsgCaptureChanged:
      // Capture that passes to the main window changes nothing; passing anywhere else counts as
      // the pointer leaving, here with position 0, 0.
      if (static_cast<uintptr_t>(message.lParam) == kMainWindow)
        FillEvent(event, kEventNothing);
      else
        FillEvent(event, kEventMouseLeave);
      return;
    default:
      FillEvent(event, kEventNothing);
      return;
  }
}

void TEventPump::MapKeyDown(const TSysMessage& message, TEvent& event) {
  const int flags = ModifierFlags(message);
  const int key = static_cast<int>(message.wParam & 0xFFFF);
  // Insert only as Shift+Insert (paste).
  if (key == kVirtualKeyInsert && (flags & ~kEventFlagExtended) != kEventFlagShift) {
    FillEvent(event, kEventNothing);
    return;
  }
  FillEvent(event, kEventKeyDown, 0, 0, TranslateKey(key), flags);
}

void TEventPump::MapSysKeyDown(const TSysMessage& message, TEvent& event) {
  const int key = static_cast<int>(message.wParam & 0xFFFF);
  if (key == kVirtualKeyEnter) {
    if (mHost.IsHosted() && !mHost.IsContainerMode()) {
      FillEvent(event, kEventNothing);
      return;
    }
    if (mHost.IsContainerMode())
      mHost.SetFullscreen(!mHost.IsFullscreen());
    else
      mHost.SetDisplayFullScreen(!mHost.IsDisplayFullScreen());
    FillEvent(event, kEventFullScreenToggle, 0, 0, mHost.IsDisplayFullScreen() ? 1 : 0);
    return;
  }
  if (key == kVirtualKeyF1) {
    mHost.ToggleDebugOverlay();
    FillEvent(event, kEventNothing);
    return;
  }
  // The key stays a virtual-key code here: Alt with the up arrow reports 38, not kKeyUp.
  FillEvent(event, kEventKeyDown, 0, 0, key, kEventFlagAlt | ModifierFlags(message));
}

void TEventPump::MapChar(const TSysMessage& message, TEvent& event) {
  const uint32_t unit = static_cast<uint32_t>(message.wParam);
  if (!mHost.IsUtf8Mode()) {
    FillEvent(event, kEventChar, 0, 0, static_cast<int>(unit), ModifierFlags(message));
    return;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    mHighSurrogate = static_cast<uint16_t>(unit);
    FillEvent(event, kEventNothing);
    return;
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    // A second half with no first half before it is dropped.
    if (!mHighSurrogate) {
      FillEvent(event, kEventNothing);
      return;
    }
    // Halves 0xD83D and 0xDE00 give 0x10000 + 61 * 1024 + 512 = 0x1F600.
    const int codePoint = 0x10000 + (mHighSurrogate - 0xD800) * 1024 + static_cast<int>(unit - 0xDC00);
    mHighSurrogate = 0;
    FillEvent(event, kEventUnicodeChar, 0, 0, codePoint);
    return;
  }
  FillEvent(event, kEventUnicodeChar, 0, 0, static_cast<int>(unit));
}

void TEventPump::MapMouseButton(const TSysMessage& message, TEvent& event) {
  const uint32_t id = message.message;
  if (mFlags.activatedByClick && !mHost.IsMovieLocked()) {
    // The release ends the watch but is itself still tested: after activation at 1000, a release
    // at 1300 is dropped, and a press at 1350 gets through.
    if (IsButtonUp(id)) mFlags.activatedByClick = 0;
    if (mHost.GetTimer() - mFlags.activationTime < kActivationClickMs) {
      FillEvent(event, kEventNothing);
      return;
    }
  }
  if (mHost.HasMovieInput()) {
    FillEvent(event, kEventNothing);
    return;
  }
  // A press takes the capture so that its release is received even outside the window; the wheel
  // has no release to end one.
  if (IsButtonUp(id))
    mQueue.ReleaseCapture();
  else if (id != kMsgMouseWheel)
    mQueue.SetCapture(mHost.HasHostWindow());

  const int keyFlags = MouseKeyFlags(message.wParam);
  switch (id) {
    case kMsgLButtonDown:
      FillPointerEvent(event, kEventLeftDown, 0, keyFlags);
      return;
    case kMsgLButtonUp:
      FillPointerEvent(event, kEventLeftUp);
      return;
    case kMsgRButtonDown:
      FillPointerEvent(event, kEventMouseButton, kMouseRightDown, keyFlags);
      return;
    case kMsgRButtonUp:
      FillPointerEvent(event, kEventMouseButton, kMouseRightUp);
      return;
    case kMsgMButtonDown:
      FillPointerEvent(event, kEventMouseButton, kMouseMiddleDown, keyFlags);
      return;
    case kMsgMButtonUp:
      FillPointerEvent(event, kEventMouseButton, kMouseMiddleUp);
      return;
    case kMsgMouseWheel: {
      // The wheel step is the signed upper half of wParam: 0xFF88 there is -120, so back; a step
      // of 0 also counts as back.
      const int16_t step = static_cast<int16_t>((message.wParam >> 16) & 0xFFFF);
      FillPointerEvent(event, kEventMouseButton, step > 0 ? kMouseWheelForward : kMouseWheelBack,
                       keyFlags);
      return;
    }
    default:  // first or second extra button
      if (message.wParam & kMouseKeyExtra1)
        FillPointerEvent(event, kEventMouseButton, kMouseExtra1Down);
      else if (message.wParam & kMouseKeyExtra2)
        FillPointerEvent(event, kEventMouseButton, kMouseExtra2Down);
      else
        FillEvent(event, kEventNothing);
      return;
  }
}

// Takes the position from the host at the time of the call, not from the message.
void TEventPump::FillPointerEvent(TEvent& event, int type, int code, int flags) {
  int x = 0;
  int y = 0;
  mHost.GetMousePosition(x, y);
  FillEvent(event, type, x, y, code, flags);
}
