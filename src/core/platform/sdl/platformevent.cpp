// The platform's event pump: the pump core on the SDL message queue, with the platform's
// condition bytes and the services around it.
#include "core/platform/commandline.h"
#include "core/platform/eventpump.h"
#include "core/platform/gamestate.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/platform/platformtime.h"
#include "core/platform/sdl/sdlmessagequeue.h"

#include <SDL.h>

// Joins the pump core to the platform from both sides: the SDL queue calls it back with window
// events and host messages, and the pump core asks it about display, sound, movies and the host.
// The services are looked up at each call and may be missing, so each answer has a value for that
// case.
class TPlatformPump : public TPumpHost, public TSdlWindowProc {
 public:
  // The flags are matched by position, so this list must keep the order TPumpFlags expects. mQueue
  // is declared before mPump because members are built in declaration order and the pump is handed
  // the queue.
  explicit TPlatformPump(TPlatformImpl& platform)
      : mPlatform(platform),
        mQueue(this),
        mPump(*this,
              TPumpFlags{platform.mActive, platform.mActivePending, platform.mAppActive,
                         platform.mAppActivePending, platform.mDisplayReadyPending, platform.mRedrawPending,
                         platform.mCloseRequested, platform.mMouseLeft, platform.mMinimized,
                         platform.mActivatedByClick, platform.mActivationTime, platform.mHoverTracking,
                         platform.mLeaveTracking},
              mQueue) {}

  void GetEvent(TEvent& event) { mPump.GetEvent(event); }

  // TSdlWindowProc
  void WindowProc(SDL_Event& event) override { mPlatform.WindowProc(event); }
  uint32_t GetMainWindowId() override {
    // SDL never gives a window the id 0, so without a window no event matches.
    return mPlatform.GetWindow() ? SDL_GetWindowID(mPlatform.GetWindow()) : 0;
  }
  void HostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    mPlatform.OnHostMessage(message, wParam, lParam);
  }

  // TPumpHost
  bool IsUtf8Mode() override { return mPlatform.IsUtf8Mode(); }
  bool IsHosted() override { return mPlatform.IsHosted(); }
  bool IsContainerMode() override { return ::IsContainerMode(); }
  bool HasHostWindow() override { return mPlatform.GetExternalWindowParent() != 0; }
  bool IsHostWindowAlive() override {
    return GetHostWindowLink()->IsWindow(mPlatform.GetExternalWindowParent());
  }
  int GetTimer() override { return mPlatform.GetTimer(); }

  void SetState(const char* key, int value) override {
    // Without a bus the state is dropped.
    if (TGameState* bus = TGameState::Get()) bus->SetState(key, value);
  }
  bool IsModalWait() override {
    TGameState* bus = TGameState::Get();
    return bus && bus->IsModalWait();
  }

  bool IsDisplayReady() override {
    TDisplayService* display = GetDisplayService();
    return display && display->IsReady();
  }
  bool IsDisplayFullScreen() override {
    TDisplayService* display = GetDisplayService();
    return display && display->IsFullScreen();
  }
  void SetDisplayFullScreen(bool fullScreen) override {
    // Goes straight to the display, while SetFullscreen below goes through the platform, which in
    // container mode asks the host instead.
    if (TDisplayService* display = GetDisplayService()) display->SetFullScreen(fullScreen);
  }
  void GetMousePosition(int& x, int& y) override {
    // Without a display service the caller gets 0, 0 rather than unset values.
    x = 0;
    y = 0;
    if (TDisplayService* display = GetDisplayService()) display->GetMousePosition(x, y);
  }
  void ResetWorkingCount() override {
    if (TDisplayService* display = GetDisplayService()) display->ResetWorkingCount();
  }
  void RestoreDisplay() override {
    if (TDisplayService* display = GetDisplayService()) display->Restore();
  }

  bool IsFullscreen() override { return mPlatform.IsFullscreen(); }
  bool SetFullscreen(bool fullScreen) override { return mPlatform.SetFullscreen(fullScreen); }
  // The full-screen window takes the front again when something else came over it.
  void BringToTop() override {
    // A minimized window is left as it is; the 50 ms sleep keeps a caller that repeats this from
    // spinning.
    if (mPlatform.mMinimized) {
      PlatformSleep(50);
      return;
    }
    SDL_Window* window = mPlatform.GetWindow();
    // A window that already has the keyboard focus is not raised again.
    if (window && SDL_GetKeyboardFocus() != window) SDL_RaiseWindow(window);
  }

  // The window manager draws only invalidated frames: the next frame shows the change.
  void ToggleDebugOverlay() override {
    if (TRendererService* renderer = GetRendererService()) renderer->ToggleDebugOverlay();
    if (TWindowManagerService* manager = mPlatform.GetWindowManager()) manager->Invalidate();
  }

  bool IsMovieLocked() override {
    TWindowManagerService* manager = mPlatform.GetWindowManager();
    return manager && manager->IsMovieLocked();
  }
  bool HasMovieInput() override {
    TWindowManagerService* manager = mPlatform.GetWindowManager();
    return manager && manager->HasMovieInput();
  }
  void AbortMovie() override {
    if (TWindowManagerService* manager = mPlatform.GetWindowManager()) manager->AbortMovie();
  }

  void UpdateSound() override {
    if (TSoundService* sound = mPlatform.GetSoundManager()) sound->Update();
  }
  void RunTasks() override { mPlatform.GetTaskList().Run(0); }
  uint32_t IdleWaitMs() override {
    TWindowManagerService* manager = mPlatform.GetWindowManager();
    // A missing window manager counts as not resting, so the wait is 1 ms. The platform's
    // constructor lowers the timer slack for these short waits.
    return manager && manager->IsResting() ? TEventPump::kRestingWaitMs : 1;
  }

 private:
  TPlatformImpl& mPlatform;
  TSdlMessageQueue mQueue;
  TEventPump mPump;
};

// Defined here because deleting the pump needs its complete type, which this file declares.
void TPlatformPumpDeleter::operator()(TPlatformPump* pump) const { delete pump; }

void TPlatformImpl::GetEvent(TEvent& event) {
  // The pump is built at the first call, since its constructor needs the finished platform object.
  // Requests from other copies are taken before the pump runs, so the window is already being
  // brought forward when its events are read.
  if (!mPump) mPump.reset(new TPlatformPump(*this));
  PollInstanceRequests();
  mPump->GetEvent(event);
}
