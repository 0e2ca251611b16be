// What the display back end needs of the platform around it: the window and its activation
// state, hosting, time, notices for the player and the run, the restore tasks, cursors and the
// window manager. The program's environment reads the live platform (GetPlatform); tests install a
// scripted one so that no box blocks and no exit ends the test.
#pragma once

#include <cstdint>

#include "core/platform/systemnotice.h"
#include "core/render/rect.h"

struct TDeviceWindow;
class TTask;

// What the display tells the platform: a box for the player (when title is set), then what follows
// it. The platform shows the box and has the runner end the run (code -1) or posts the quit
// (code 0); the renderer itself does neither.
using TDisplayNotice = TSystemNotice;

class TDisplayEnvironment {
 public:
  virtual ~TDisplayEnvironment() = default;

  virtual bool HasPlatform() = 0;
  virtual TDeviceWindow* GetWindow() = 0;
  // Activation: mActive, mAppActivePending, mAppActive, mMinimized of the platform.
  virtual bool IsActive() = 0;
  virtual bool IsAppActivePending() = 0;
  virtual bool IsAppActive() = 0;
  virtual bool IsMinimized() = 0;
  virtual bool IsForeground() = 0;

  // Hosting: mHosted, the "--axtest" layout, mExternalWindowParent, and the view scale
  // (mViewportScaleX; scaled exactly when hosted).
  virtual bool IsHosted() = 0;
  virtual bool IsHostLayoutTest() = 0;
  virtual bool HasExternalWindowParent() = 0;
  virtual bool IsExternalWindowAlive() = 0;
  virtual float GetViewScale() = 0;
  virtual bool IsContainerMode() = 0;
  virtual bool IsTravoEdition() = 0;

  virtual uint32_t GetTimer() = 0;
  virtual void Sleep(int ms) = 0;
  virtual void Notify(const TDisplayNotice& notice) = 0;

  // The event pump's "display set-up finished" condition.
  virtual void SetDisplayReadyPending() = 0;
  virtual void RunRestoreTasks() = 0;
  // TPlatform::RestoreCursors.
  virtual void RestoreCursors() = 0;
  // TPlatform::SetCursor with an empty image: the system-cursor fallback.
  virtual void SelectSystemCursor() = 0;
  virtual bool HasWindowManager() = 0;
  virtual bool IsMovieLocked() = 0;
  virtual void InvalidateWindows() = 0;

  // Window placement, in screen pixels. False when there is no window.
  virtual bool GetWindowRect(TRect& rect) = 0;
  // The monitor nearest to the rectangle: its whole area or its work area.
  virtual bool GetMonitorArea(const TRect& rect, bool workArea, TRect& area) = 0;
  virtual void MoveWindow(int x, int y) = 0;
  // Shows the window; activate also makes it the active window.
  virtual void ShowWindow(bool activate) = 0;
  // The mouse position in window pixels.
  virtual void GetMouseInWindow(int& x, int& y) = 0;
  // The mouse is over the window.
  virtual bool IsMouseInWindow() = 0;

  // The restore-task list takes the task (and deletes it when it ends).
  virtual void AddRestoreTask(TTask* task) = 0;
  // The system's own pointer: shown or hidden, and its picture (32 x 32 pixels 0xAARRGGBB with
  // the hot spot; null goes back to the system's arrow). False when no picture could be made.
  virtual void ShowSystemCursor(bool show) = 0;
  virtual bool SetSystemCursorImage(const uint32_t* pixels, int hotX, int hotY) = 0;
};

// The installed environment; the program's own when none was installed.
TDisplayEnvironment* GetDisplayEnvironment();
// Null restores the program's own.
void SetDisplayEnvironment(TDisplayEnvironment* environment);

// The program's own environment over the live platform (render/gl/platform_env.cpp).
TDisplayEnvironment* PlatformDisplayEnvironment();

// Window placement flags of FitRectOnMonitor and PlaceWindow.
enum : int { kPlaceCentre = 1, kPlaceWorkArea = 2 };
// The rectangle moved onto the area: centred (kPlaceCentre) or pulled inside it; unchanged when
// the area is smaller than the rectangle in either direction.
TRect FitRectOnArea(const TRect& rect, const TRect& area, int flags);
// Moves the main window onto its monitor (work area with kPlaceWorkArea) without resizing it.
void PlaceWindow(TDisplayEnvironment& environment, int flags);
