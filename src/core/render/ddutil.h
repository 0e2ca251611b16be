// The display object of the device context: the device's display with its front and back
// buffers, full screen (a desktop-sized window showing the picture scaled) or windowed, the colour
// depth choice, presenting and the window rectangle.
#pragma once

#include <cstdint>

#include "core/render/displaydevice.h"
#include "core/render/rect.h"

class TDisplayEnvironment;

// Display flags: 4 asks for the antialiasing hint, 2 keeps the window's size and position
// (windowed), 1 has no effect here; full screen carries the display device index in the top 16
// bits (0 = the default device).
enum : int { kDisplayFlagPlain = 1, kDisplayFlagKeepWindow = 2, kDisplayFlagAntialias = 4 };

class CDisplay {
 public:
  explicit CDisplay(TDisplayDevice* device) : mDevice(device) {}
  virtual ~CDisplay() { DestroyObjects(); }
  CDisplay(const CDisplay&) = delete;
  CDisplay& operator=(const CDisplay&) = delete;

  // 0 on success, else the failing call's code.
  TDevResult CreateFullScreenDisplay(TDeviceWindow* window, int width, int height, int bpp, int flags);
  TDevResult CreateWindowedDisplay(TDeviceWindow* window, TDeviceWindow* clipperWindow, int width, int height,
                                   bool backInVideoMemory, int flags);
  // A surface of the display's device; plain off-screen when kind is not given.
  TDevResult CreateSurface(TSurfaceHandle* out, int width, int height, TDevFormat format,
                           TSurfaceKind kind = TSurfaceKind::Plain);
  TDevResult Present();
  void UpdateBounds();
  void RestoreDisplayMode() {}
  virtual TDevResult DestroyObjects();
  void GetWindowPosition(int& x, int& y);

  bool HasDisplay() const { return mDevice && mDevice->HasDisplay(); }
  TSurfaceHandle GetFrontBuffer() const { return HasDisplay() ? mDevice->GetFrontBuffer() : TSurfaceHandle(); }
  TSurfaceHandle GetBackBuffer() const { return HasDisplay() ? mDevice->GetBackBuffer() : TSurfaceHandle(); }
  bool IsWindowed() const { return mWindowed; }
  TDeviceWindow* GetWindow() const { return mWindow; }
  const TRect& GetWindowRect() const { return mWindowRect; }
  bool WasCreatedOnce() const { return mCreatedOnce; }
  // The depth a full-screen request of bpp gets, given the free video memory in bytes.
  static int ChooseBitDepth(int bpp, uint32_t freeVideoMemory);

 private:
  TDisplayDevice* mDevice;  // not owned
  TDeviceWindow* mWindow = nullptr;
  TRect mWindowRect;
  bool mWindowed = false;
  bool mCreatedOnce = false;
};
