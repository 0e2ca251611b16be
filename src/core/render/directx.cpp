/*
 * Owns the display device and takes it through each set-up: the old display is released, the
 * desktop is checked, a new display is built, and the adapter's abilities are tested before the
 * set-up counts as done. A refusal at any step leaves no display behind. Set-up runs under the
 * mouse mutex, because releasing the display also drops the pointer's surfaces, and the pointer is
 * reset afterwards whatever the outcome. Accepted set-ups also add the adapter's details to a text
 * description.
 */
#include "core/render/directx.h"

#include <cmath>
#include <cstdio>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"
#include "core/render/displayenv.h"
#include "core/render/dxdisplayhandler.h"

namespace {

constexpr const char* kSourceName = "directx.cpp";

std::unique_ptr<TDisplayDevice> NewDevice() {
  if (TestSeams().displayDevice) return TestSeams().displayDevice();
  return CreateBackendDisplayDevice();
}

// Lowest byte first whatever the machine's byte order: 0x12345678 is stored as 78 56 34 12.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// The capabilities and the display mode as little-endian words, for the description's dumps.
std::vector<uint8_t> CapsBytes(const TDeviceCaps& caps) {
  std::vector<uint8_t> out;
  for (int v : {caps.maxTextureWidth, caps.maxTextureHeight, caps.maxTextureAspectRatio, caps.depthBits})
    PutWord(out, static_cast<uint32_t>(v));
  // The flags share one word, the first in the list at bit 0. With only gouraudRgb (bit 3) and
  // hardware (bit 4) set the word is 0x18, dumped as 18000000. Changing the list's order changes
  // the meaning of the dump.
  uint32_t bits = 0;
  int i = 0;
  for (bool b : {caps.squareTexturesOnly, caps.separateTextureMemories, caps.specularGouraudRgb, caps.gouraudRgb,
                 caps.hardware, caps.hardwareTransform, caps.supportsRenderDepth16, caps.supportsRenderDepth32})
    bits |= (b ? 1u : 0u) << i++;
  PutWord(out, bits);
  return out;
}

std::vector<uint8_t> ModeBytes(const TDisplayModeDesc& mode) {
  std::vector<uint8_t> out;
  for (uint32_t v : {static_cast<uint32_t>(mode.width), static_cast<uint32_t>(mode.height),
                     static_cast<uint32_t>(mode.format.bitCount), mode.format.redMask, mode.format.greenMask,
                     mode.format.blueMask, mode.format.alphaMask, static_cast<uint32_t>(mode.refreshRate)})
    PutWord(out, v);
  return out;
}

}  // namespace

void SetDisplayDeviceFactory(TDisplayDeviceFactory factory) { EditTestSeams().displayDevice = std::move(factory); }

TString HexDump(const uint8_t* bytes, size_t count) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(count * 2);
  for (size_t i = 0; i < count; ++i) {
    text.push_back(kDigits[bytes[i] >> 4]);
    text.push_back(kDigits[bytes[i] & 15]);
  }
  return TString(text.c_str());
}

// The display object keeps a bare pointer to the device, so mDevice must stay declared before
// mDisplay: it is then built first and destroyed last.
TDXContext::TDXContext(TDisplayHandler* handler)
    : mHandler(handler), mDevice(NewDevice()), mDisplay(mDevice.get()) {
  ReadDesktop();
}

TDXContext::~TDXContext() {
  // The restore-task list owns the listener, which can outlive this context; detaching it clears
  // its pointer to the context.
  if (mCursor.listener) mCursor.listener->Detach();
  if (mCursor.hardwareCursor) GetDisplayEnvironment()->SetSystemCursorImage(nullptr, 0, 0);
  ReleaseDevice();
}

// Every set-up calls this again, so values given to SetDesktopMode from outside last only until
// the next one.
void TDXContext::ReadDesktop() {
  TDesktopInfo desktop = mDevice->GetDesktop();
  SetDesktopMode(desktop.colours, desktop.width, desktop.height);
}

void TDXContext::SetDesktopMode(int colours, int width, int height) {
  mDesktopColours = colours;
  mDesktopWidth = width;
  mDesktopHeight = height;
}

void TDXContext::SetVSync(bool on) {
  // Remembered as well as passed on, because CreateLocked applies it to each new display.
  mVSync = on;
  mDevice->SetVSync(on);
}

void TDXContext::ReleaseDevice() {
  mDisplay.RestoreDisplayMode();
  // The pointer's surfaces go with the display; its pictures are prepared again for the next one.
  mCursor.saveSurface = mCursor.compositeSurface = TSurfaceHandle();
  // With the saved background gone there is nothing left to put back under the pointer, so it must
  // no longer count as drawn.
  mCursor.drawn = mCursor.shown = false;
  if (mCursor.mainImage || mCursor.overlayImage) mCursor.needsImageRestore = true;
  mDisplay.DestroyObjects();
}

TDevResult TDXContext::ClearTarget(uint32_t flags) {
  if (!mDisplay.HasDisplay()) return DDERR_INVALIDOBJECT;
  TDevViewport saved = mDevice->GetViewport();
  TDisplayModeDesc mode = mDevice->GetDisplayMode();
  TDevViewport whole;
  whole.width = mode.width;
  whole.height = mode.height;
  // The viewport covers the whole mode for the clear and is put back before the result is checked,
  // so the caller's viewport survives a failed clear too.
  mDevice->SetViewport(whole);
  TDevResult r = mDevice->Clear(flags, 0, 1.0f, 0);
  mDevice->SetViewport(saved);
  if (DevFailed(r)) DxErrorLine(r, kSourceName, __LINE__);
  return r;
}

bool TDXContext::Create(TDeviceWindow* window, bool fullScreen, int width, int height, int bpp, int flags) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  // A hosted program always gets a window, so an earlier note that windows are unavailable is
  // dropped; otherwise CreateLocked would refuse at once.
  if (env->IsHosted()) {
    fullScreen = false;
    mWindowedUnavailable = false;
  }
  std::lock_guard<std::recursive_timed_mutex> lock(mMouseMutex);
  bool created = CreateLocked(window, fullScreen, width, height, bpp, flags);
  ResetCursor();
  return created;
}

bool TDXContext::CreateLocked(TDeviceWindow* window, bool fullScreen, int width, int height, int bpp, int flags) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  bool scaled = env->IsHosted();
  float scale = env->GetViewScale();
  // The old display goes before any check, so even a set-up refused for its size ends without one.
  ReleaseDevice();
  ReadDesktop();

  if (!scaled && !fullScreen && mHandler->WindowDoesNotFit(width, height)) return false;
  // A count of -1 passes. Up to 16 colours refuses everything and is remembered for the caller; a
  // count such as 256 still allows full screen but no window.
  if (mDesktopColours != -1) {
    if (mDesktopColours <= 16) {
      mTooFewColours = true;
      return false;
    }
    if (!fullScreen) return false;
  }

  TDevResult r;
  if (fullScreen) {
    r = mDisplay.CreateFullScreenDisplay(window, width, height, bpp, flags);
  } else {
    if (mWindowedUnavailable) return false;
    int w = width, h = height;
    if (scaled) {
      // Adding 0.5 rounds to the nearest pixel: 801 at scale 1.5 is 1201.5 and becomes 1202.
      w = static_cast<int>(width * scale + 0.5f);
      h = static_cast<int>(height * scale + 0.5f);
    }
    r = mDisplay.CreateWindowedDisplay(window, nullptr, w, h, mBackBufferInVideoMemory, flags);
    // Only running out of video memory is remembered. Later windowed requests then fail without
    // trying, until a hosted set-up clears the flag.
    if (r == DDERR_OUTOFVIDEOMEMORY) mWindowedUnavailable = true;
  }
  if (DevFailed(r)) {
    DxErrorLine(r, kSourceName, __LINE__);
    return false;
  }
  mDisplayMode = mDevice->GetDisplayMode();

  // Device choice: a hardware rasteriser (software too when the view is scaled) with the mode's
  // render depth and interpolated colour.
  TDeviceCaps caps = mDevice->GetCaps();
  int depth = mDisplayMode.format.bitCount;
  bool depthOk = depth == 16 ? caps.supportsRenderDepth16 : caps.supportsRenderDepth32;
  // Scaling waives the hardware requirement but not the others. A 16-bit mode needs
  // supportsRenderDepth16, any other depth supportsRenderDepth32.
  bool qualifies = (caps.hardware || scaled) && depthOk && caps.gouraudRgb;
  if (!qualifies || caps.depthBits < 16) {
    if (!caps.hardware && !scaled) Log("TDXContext::Create failed! Could not find a hardware renderer.");
    // The display already exists here, so each refusal from this point on has to release it.
    ReleaseDevice();
    return false;
  }
  mHardwareDevice = caps.hardware;

  if (caps.maxTextureWidth < 1024 || caps.maxTextureHeight < 1024) {
    Log("TDXContext::Create - context does not support 1024x1024 textures! Failing!");
    ReleaseDevice();
    return false;
  }

  TAdapterIdentifier id = mDevice->GetAdapterIdentifier();
  char text[2048];
  // Output longer than the buffer is cut off, not overrun. The ids appear in hexadecimal and as
  // signed decimals, so ffffffff is followed by (-1).
  std::snprintf(text, sizeof text,
                "Device identifier:  \n  Driver: '%s'\n  Description: '%s'\n  Version: %x:%x\n  Vendor ID: %x (%d)\n"
                "  Device ID: %x (%d)\n  SubSys:  : %x (%d)\n  Revision:  %x (%d)\n  GUID:      %x:%x:%x:%x\n",
                id.driver.c_str(), id.description.c_str(), id.driverVersionHigh, id.driverVersionLow, id.vendorId,
                static_cast<int>(id.vendorId), id.deviceId, static_cast<int>(id.deviceId), id.subSysId,
                static_cast<int>(id.subSysId), id.revision, static_cast<int>(id.revision), id.guid[0], id.guid[1],
                id.guid[2], id.guid[3]);
  Log("%s", text);
  mDescription += text;

  // This test finds the name anywhere in the description, while the next needs the whole
  // description to be equal.
  if (id.description.find("Intel") != std::string::npos) SetConfig("brokenindexedverts", "1");
  if (id.description == "SiS Mirage 3 Graphics") mHandler->mExpandIndexedDraws = true;

  if (GetGlobalBool("largevramusage") && mHandler->mExpandIndexedDraws && IsWindowsVistaOrLater() &&
      !env->IsContainerMode() && !scaled && bpp > 16) {
    mHandler->GetData().lowMemoryVideo = true;
    // Starts over at 16 bits, releasing the display just built. The condition asks for bpp above
    // 16, so the nested call can't come here again and the recursion is one level deep.
    return CreateLocked(window, fullScreen, width, height, 16, flags);
  }

  std::vector<uint8_t> capsBytes = CapsBytes(caps), modeBytes = ModeBytes(mDisplayMode);
  mDescription += "DDCAPS: ";
  mDescription += HexDump(capsBytes.data(), capsBytes.size());
  mDescription += "\nD3DDESC: ";
  mDescription += HexDump(modeBytes.data(), modeBytes.size());
  mDescription += "\n";
  mDevice->SetVSync(mVSync);
  return true;
}
