// What the platform calls in the subsystems around it: the display handler, the window manager,
// the sound manager, the renderer, the portal host window and the HTTP client. Each subsystem
// implements its interface and registers itself (or a factory) here; tests register fakes.
#pragma once

#include "core/platform/platformhooks.h"
#include "core/platform/tstring.h"

#include <cstdint>

// The display back end. Registered while it exists; null before the first display set-up.
class TDisplayService {
 public:
  virtual ~TDisplayService() = default;

  virtual bool IsReady() = 0;
  virtual bool IsFullScreen() = 0;
  virtual bool SetFullScreen(bool fullScreen) = 0;
  virtual void GetScreenSize(int& width, int& height, bool& fullScreen) = 0;
  virtual void SetVSync(bool on) = 0;

  // Cursor and window services of the window procedure.
  virtual void ApplyCursor() = 0;
  virtual void UpdateWindowBounds() = 0;
  // Draws the software pointer at x, y (-1, -1: at the current mouse position) and writes back
  // the position used.
  virtual void UpdateMouseCursor(int& x, int& y) = 0;
  virtual void HideMouseCursor() = 0;
  virtual void ReadDesktopMode() = 0;

  // Used by the event pump.
  virtual void GetMousePosition(int& x, int& y) = 0;  // game coordinates
  virtual void ResetWorkingCount() = 0;
  virtual void Restore() = 0;  // tries to restore a lost or missing display
  virtual void GetViewportSize(int& width, int& height) = 0;
};

void SetDisplayService(TDisplayService* display);
TDisplayService* GetDisplayService();

// The window manager, owned by the platform (made by the registered factory).
class TWindowManagerService {
 public:
  virtual ~TWindowManagerService() = default;

  virtual void Invalidate() = 0;
  virtual bool IsMovieLocked() = 0;      // a movie covers the window
  virtual bool HasMovieInput() = 0;      // the movie takes the input
  virtual void AbortMovie() = 0;         // stops a playing movie of the window script, if any
  // No frame waits to be drawn and none was drawn for a while: the idle pass may wait longer.
  virtual bool IsResting() { return false; }
};

// The sound manager, owned by the platform (made by the registered factory).
class TSoundService : public TVolumeControl {
 public:
  // True on success or when already initialised.
  virtual bool Init() = 0;
  virtual void Update() = 0;
  // False pauses every active stream, true resumes them.
  virtual void SetActive(bool active) = 0;
};

// The renderer. Registered while it exists.
class TRendererService {
 public:
  virtual ~TRendererService() = default;
  virtual void ToggleDebugOverlay() = 0;
};

void SetRendererService(TRendererService* renderer);
TRendererService* GetRendererService();

// A host program's window, given by "-wnd=".
using THostHandle = uintptr_t;

class THostWindowLink {
 public:
  virtual ~THostWindowLink() = default;
  virtual bool IsWindow(THostHandle window) = 0;
  virtual intptr_t SendMessage(THostHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
  virtual int GetClientWidth(THostHandle window) = 0;
  // Minimises the top-level window that holds the window.
  virtual void MinimizeTopLevel(THostHandle window) = 0;
  // The foreground window is this window or one of its ancestors.
  virtual bool IsForegroundChain(THostHandle window) = 0;
  // The next message the host sent to the game's window; false when none is waiting.
  virtual bool TakeMessage(uint32_t& message, uintptr_t& wParam, intptr_t& lParam) {
    (void)message;
    (void)wParam;
    (void)lParam;
    return false;
  }
};

// Never null: without a registered link, the built-in one knows no host windows.
THostWindowLink* GetHostWindowLink();
// Null restores the built-in link.
void SetHostWindowLink(THostWindowLink* link);

// Asynchronous HTTP request.
class THttpClient {
 public:
  enum : int { kRunning = 0, kDone = 1, kFailed = 2, kFileNotOpened = 3 };

  virtual ~THttpClient() = default;
  // An empty output file keeps the reply in memory. Clears body and parameters.
  virtual void SetUrl(const TString& url, bool post, const TString& outputFile) = 0;
  virtual void AddParam(const TString& name, const TString& value) = 0;
  virtual void Send(bool flag) = 0;
  virtual int GetStatus() = 0;
};

// Factories the platform uses to make the objects it owns; the program installs them before
// the platform is built. A missing factory makes nothing.
struct TPlatformFactories {
  TWindowManagerService* (*windowManager)() = nullptr;
  TSoundService* (*soundManager)() = nullptr;
  THttpClient* (*httpClient)() = nullptr;
};

void SetPlatformFactories(const TPlatformFactories& factories);
const TPlatformFactories& GetPlatformFactories();

// A new HTTP client, or null when none is installed.
THttpClient* CreateHttpClient();
