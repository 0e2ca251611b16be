// The device context of the display back end: it owns the display device and its display object,
// creates the display for each set-up (checks of the desktop and the adapter, the adapter's
// quirks), presents frames and keeps the facts about the adapter the rest of the back end reads.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "core/platform/tstring.h"
#include "core/render/cursor.h"
#include "core/render/ddutil.h"
#include "core/render/displaydevice.h"

class TDisplayHandler;
class TTexture;

// Makes the display device of each new context: the OpenGL device unless replaced (tests give a
// recording device). Null restores the default.
using TDisplayDeviceFactory = std::function<std::unique_ptr<TDisplayDevice>()>;
void SetDisplayDeviceFactory(TDisplayDeviceFactory factory);

// Bytes as upper-case hexadecimal digit pairs without separators.
TString HexDump(const uint8_t* bytes, size_t count);

class TDXContext {
 public:
  explicit TDXContext(TDisplayHandler* handler);
  virtual ~TDXContext();
  TDXContext(const TDXContext&) = delete;
  TDXContext& operator=(const TDXContext&) = delete;

  // Builds the display for a set-up; true on success. flags: the display flags of ddutil.h.
  bool Create(TDeviceWindow* window, bool fullScreen, int width, int height, int bpp, int flags);
  void ReleaseDevice();
  // Clears the whole render target: colour 0, depth 1, stencil 0, under the flags.
  TDevResult ClearTarget(uint32_t flags);
  // Presents the finished frame with the pointer over it; the back buffer keeps the frame
  // without the pointer.
  TDevResult PresentWithCursor();
  // Full screen: the last presented picture back into the back buffer, without the pointer.
  TDevResult CopyFrontToBack();

  // The mouse pointer (cursor.cpp). Positions are game coordinates.
  // Sets (or, with an empty texture, clears) the main or the overlay picture.
  bool SetCursorImage(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool overlay);
  // Prepares both pictures again (after a device restore).
  void RestoreMouseImage();
  // Draws the pointer at x, y (-1, -1: at the mouse position) into the back buffer when called
  // for a frame; outside a frame it only takes note of the position. x, y become the position used.
  void DrawCursor(int& x, int& y, bool fromFrame);
  // Takes the pointer off the presented picture.
  void HideCursor();
  // Turns the program's pointer (or the system pointer made for a hosted program) on or off.
  void ShowCursor(bool show);
  // The system pointer: the one made from the overlay picture when wanted, one exists and the
  // display is windowed; else none.
  void ApplyHardwareCursor(bool wanted);
  void GetMousePosition(int& x, int& y);
  // A window position as a game position.
  void WindowToGame(int& x, int& y);
  void UpdateWindowBounds();
  void ResetCursor();
  // The main picture when one is set and the pointer has a size, else empty.
  std::shared_ptr<TTexture> GetCursorTexture();
  bool IsCursorWanted() const { return mCursor.softwareWanted; }
  const TCursorState& GetCursorState() const { return mCursor; }

  TDisplayDevice* GetDevice() const { return mDevice.get(); }
  CDisplay& GetDisplay() { return mDisplay; }
  TSurfaceHandle GetFrontBuffer() const { return mDisplay.GetFrontBuffer(); }
  TSurfaceHandle GetBackBuffer() const { return mDisplay.GetBackBuffer(); }
  TDisplayModeDesc GetDisplayModeDesc() const { return mDisplayMode; }
  void SetDesktopMode(int colours, int width, int height);
  void GetWindowPosition(int& x, int& y) { mDisplay.GetWindowPosition(x, y); }
  void SetVSync(bool on);

  const TString& GetDescription() const { return mDescription; }
  bool IsHardwareDevice() const { return mHardwareDevice; }
  bool HasTooFewColours() const { return mTooFewColours; }
  bool IsWindowedUnavailable() const { return mWindowedUnavailable; }
  int GetDesktopColours() const { return mDesktopColours; }
  int GetDesktopWidth() const { return mDesktopWidth; }
  int GetDesktopHeight() const { return mDesktopHeight; }
  std::recursive_timed_mutex& GetMouseMutex() { return mMouseMutex; }

 private:
  friend class MouseTextureListener;
  bool CreateLocked(TDeviceWindow* window, bool fullScreen, int width, int height, int bpp, int flags);
  void ReadDesktop();
  bool BuildRuns(const std::shared_ptr<TTexture>& texture, bool alpha, TCursorRuns& runs);
  bool CreateCursorSurfaces();
  void ReleaseCursorSurfaces();
  bool MayDrawCursor(int x, int y);
  bool RestoreCursorBackground(TSurfaceHandle target);
  void EraseCursor(TSurfaceHandle target);
  bool MakeHardwareCursor(const std::shared_ptr<TTexture>& texture, int hotX, int hotY);
  bool HasWindowedHardwareCursor() const;
  void ReadMousePosition();

  TDisplayHandler* mHandler;
  std::unique_ptr<TDisplayDevice> mDevice;
  TString mDescription;
  CDisplay mDisplay;
  TDisplayModeDesc mDisplayMode;
  bool mHardwareDevice = false;
  bool mTooFewColours = false;
  bool mWindowedUnavailable = false;
  bool mBackBufferInVideoMemory = false;
  int mDesktopColours = -1, mDesktopWidth = 0, mDesktopHeight = 0;
  bool mVSync = true;
  std::recursive_timed_mutex mMouseMutex;
  TCursorState mCursor;
};

// Vista and XP checks of the adapter quirks; this platform counts as a recent system.
inline bool IsWindowsVistaOrLater() { return true; }
inline bool IsWindowsXPOrLater() { return true; }
