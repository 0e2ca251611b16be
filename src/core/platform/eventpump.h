// The event pump: turns window-system messages and pending platform conditions into engine
// events, one per call.
#pragma once

#include "core/platform/event.h"
#include "core/platform/sysmessage.h"

#include <cstdint>

// The platform's condition bytes that the window procedure sets and the pump reports and clears,
// and the mouse bookkeeping the two share. The platform owns them.
struct TPumpFlags {
  uint8_t& active;             // window shown
  uint8_t& activePending;      // active changed, not yet reported (toggled)
  uint8_t& appActive;          // application has the focus
  uint8_t& appActivePending;
  uint8_t& displayReadyPending;
  uint8_t& redrawPending;
  uint8_t& closeRequested;
  uint8_t& mouseLeft;
  uint8_t& minimized;
  uint8_t& activatedByClick;  // the last activation came from a click
  int32_t& activationTime;    // platform time of that click
  uint8_t& hoverTracking;     // hover request outstanding
  uint8_t& leaveTracking;     // leave request outstanding
};

// What the pump calls in the platform and the subsystems around it.
class TPumpHost {
 public:
  virtual ~TPumpHost() = default;

  virtual bool IsUtf8Mode() = 0;
  virtual bool IsHosted() = 0;
  virtual bool IsContainerMode() = 0;
  virtual bool HasHostWindow() = 0;      // a host window was given
  virtual bool IsHostWindowAlive() = 0;  // and it still exists
  virtual int GetTimer() = 0;            // platform time, ms

  // Game-state bus.
  virtual void SetState(const char* key, int value) = 0;
  virtual bool IsModalWait() = 0;

  // Display handler.
  virtual bool IsDisplayReady() = 0;
  virtual bool IsDisplayFullScreen() = 0;
  virtual void SetDisplayFullScreen(bool fullScreen) = 0;
  virtual void GetMousePosition(int& x, int& y) = 0;  // game coordinates
  virtual void ResetWorkingCount() = 0;
  virtual void RestoreDisplay() = 0;

  // The platform's full-screen state (the host's in container mode).
  virtual bool IsFullscreen() = 0;
  virtual bool SetFullscreen(bool fullScreen) = 0;
  // Full screen and active: brings the window to the top on idle passes.
  virtual void BringToTop() = 0;

  virtual void ToggleDebugOverlay() = 0;

  // Window manager: a movie covers the window; the movie takes the input; stop a playing movie.
  virtual bool IsMovieLocked() = 0;
  virtual bool HasMovieInput() = 0;
  virtual void AbortMovie() = 0;

  // Idle work: the sound manager's update, then the platform task list.
  virtual void UpdateSound() = 0;
  virtual void RunTasks() = 0;
  // How long the idle pass waits for a message (any message ends the wait).
  virtual uint32_t IdleWaitMs() { return 1; }
};

class TEventPump {
 public:
  // A click this soon after the click that activated the window is dropped.
  static constexpr int kActivationClickMs = 400;
  // The idle wait while the screen rests: a still screen costs little CPU, and input still
  // ends the wait at once.
  static constexpr uint32_t kRestingWaitMs = 25;
  // The session-ready announcement follows the load announcement of the first call this late.
  static constexpr uint32_t kStartupWaitMs = 500;

  TEventPump(TPumpHost& host, const TPumpFlags& flags, TMessageQueue& queue);

  // Fills the event; handles at most one message or one pending condition.
  void GetEvent(TEvent& event);

 private:
  bool ReportPending(TEvent& event);
  void Idle(TEvent& event);
  void MapMessage(const TSysMessage& message, TEvent& event);
  void MapKeyDown(const TSysMessage& message, TEvent& event);
  void MapSysKeyDown(const TSysMessage& message, TEvent& event);
  void MapChar(const TSysMessage& message, TEvent& event);
  void MapMouseButton(const TSysMessage& message, TEvent& event);
  void FillPointerEvent(TEvent& event, int type, int code = 0, int flags = 0);

  TPumpHost& mHost;
  TPumpFlags mFlags;
  TMessageQueue& mQueue;
  uint8_t mStarted = 0;  // 1 once the load is announced, 2 once the session is ready
  int mSessionReadyAt = 0;
  uint16_t mHighSurrogate = 0;  // first half of a character outside the basic plane
};
