/*
 * Builds and tears down the one display a device can have, full screen or windowed, and presents
 * its frames. Both creation paths first destroy the old display, then fill a parameter block and
 * hand it to the device, and they record the window and mode only on success. The mode recorded
 * then decides how the window rectangle is measured. Presenting and surface creation refuse to
 * work while no display exists.
 */
#include "core/render/ddutil.h"

#include "core/platform/log.h"
#include "core/render/displayenv.h"
#include "core/render/dxdisplayhandler.h"

namespace {

constexpr const char* kSourceName = "ddutil.cpp";
constexpr uint32_t kLowVideoMemory = 0x1000000;
// The display modes the device offers at any size, in its own order.
constexpr int kModeDepths[] = {16, 32};

}  // namespace

// An exact match wins, otherwise 16. With under 16 MiB free (0x1000000 bytes) a request above 16
// is first cut to 16. So 32 with 8 MiB free gives 16, 32 with 64 MiB gives 32, and 24 with plenty
// of memory matches neither mode and gives 16.
int CDisplay::ChooseBitDepth(int bpp, uint32_t freeVideoMemory) {
  if (freeVideoMemory < kLowVideoMemory && bpp > 16) bpp = 16;
  int chosen = 0;
  for (int depth : kModeDepths) {
    if (depth <= 14) continue;
    if (depth == bpp) return depth;
    if (chosen == 0 || depth == 16) chosen = depth;
  }
  return chosen ? chosen : bpp;
}

TDevResult CDisplay::CreateFullScreenDisplay(TDeviceWindow* window, int width, int height, int bpp, int flags) {
  DestroyObjects();
  // One display device exists: the default one (index 0); later indices find none.
  if ((flags >> 16) != 0) {
    Log("Failed to create a DirectDraw device after trying all GUIDs");
    // The message box appears only while no display was ever created; later failures are logged
    // and returned without it.
    if (!mCreatedOnce) {
      TDisplayNotice notice;
      notice.title = "Error";
      notice.text = "Sorry, but this product isn't compatible with your display. Try using a different display (for "
                    "instance, the main display in your laptop), if you have the option.";
      notice.icon = TBoxIcon::kError;
      GetDisplayEnvironment()->Notify(notice);
    }
    return DDERR_GENERIC;
  }
  int depth = ChooseBitDepth(bpp, mDevice->GetAvailableVideoMemory());
  TDisplayParams params;
  params.window = window;
  params.fullScreen = true;
  params.width = width;
  params.height = height;
  params.bitsPerPixel = depth;
  params.antialiasHint = (flags & kDisplayFlagAntialias) != 0;
  TDevResult r = mDevice->CreateDisplay(params);
  if (DevFailed(r)) {
    DxErrorLine(r, kSourceName, __LINE__);
    Log("Failed to create screen at %d bpp.", depth);
    // The retry raises the index in the top 16 bits, so flags 4 become 0x10004. The nested call
    // stops at the index check, so a failed creation reaches the caller as DDERR_GENERIC and not
    // as r.
    return CreateFullScreenDisplay(window, width, height, bpp, (flags & 0xFFFF) | (((flags >> 16) + 1) << 16));
  }
  Log("Created screen at %d bpp.", depth);
  mWindow = window;
  mWindowed = false;
  // mWindowed must be set before this call, since it selects which rectangle is read.
  UpdateBounds();
  mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0);
  mDevice->ColorFill(mDevice->GetFrontBuffer(), nullptr, 0);
  mCreatedOnce = true;
  return DEV_OK;
}

TDevResult CDisplay::CreateWindowedDisplay(TDeviceWindow* window, TDeviceWindow* clipperWindow, int width, int height,
                                           bool /*backInVideoMemory*/, int flags) {
  DestroyObjects();
  (void)clipperWindow;  // the picture always goes to the display's own window
  TDisplayParams params;
  params.window = window;
  params.fullScreen = false;
  params.width = width;
  params.height = height;
  // The requested depth has no say for a window: a desktop colour count of -1 gives 32 bits, any
  // other count 16.
  params.bitsPerPixel = mDevice->GetDesktop().colours == -1 ? 32 : 16;
  params.keepWindowLayout = (flags & kDisplayFlagKeepWindow) != 0;
  params.antialiasHint = (flags & kDisplayFlagAntialias) != 0;
  TDevResult r = mDevice->CreateDisplay(params);
  if (DevFailed(r)) {
    DxErrorLine(r, kSourceName, __LINE__);
    return r;
  }
  mWindow = window;
  mWindowed = true;
  UpdateBounds();
  mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0);
  mCreatedOnce = true;
  return DEV_OK;
}

TDevResult CDisplay::CreateSurface(TSurfaceHandle* out, int width, int height, TDevFormat format,
                                   TSurfaceKind kind) {
  if (!HasDisplay()) return DDERR_INVALIDPOINTER;
  if (!out) return DDERR_INVALIDPARAMS;
  if (format == TDevFormat::Unknown) format = mDevice->GetDisplayMode().format.format;
  return mDevice->CreateSurface(kind, width, height, format, false, out);
}

TDevResult CDisplay::Present() {
  if (!HasDisplay()) return DDERR_INVALIDPOINTER;
  // Repeats without a pause while the device is still drawing. A lost surface ends the loop: both
  // buffers are restored, but the frame is not presented again and the caller gets
  // DDERR_SURFACELOST.
  for (;;) {
    TDevResult r = mDevice->Present();
    if (r == DDERR_SURFACELOST) {
      mDevice->RestoreSurface(mDevice->GetFrontBuffer());
      mDevice->RestoreSurface(mDevice->GetBackBuffer());
      return r;
    }
    if (r != DDERR_WASSTILLDRAWING) return r;
  }
}

void CDisplay::UpdateBounds() {
  if (mWindowed) {
    TRect rect;
    // If the window rectangle can't be read, the last known one stays.
    if (GetDisplayEnvironment()->GetWindowRect(rect)) mWindowRect = rect;
    return;
  }
  TDesktopInfo desktop = mDevice->GetDesktop();
  mWindowRect = TRect(0, 0, desktop.width, desktop.height);
}

TDevResult CDisplay::DestroyObjects() {
  if (mDevice) mDevice->DestroyDisplay();
  return DEV_OK;
}

void CDisplay::GetWindowPosition(int& x, int& y) {
  UpdateBounds();
  x = mWindowRect.left;
  y = mWindowRect.top;
}
