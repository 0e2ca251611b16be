// The display handler itself: its life, the attached device, the screen size and the options.
// Its other concerns live in the display*.cpp files beside it.
#include "core/render/dxdisplayhandler.h"

#include "core/platform/log.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/displayhandlerparts.h"
#include "core/render/renderstate.h"
#include "core/render/texture.h"

void DxErrorLine(TDevResult result, const char* source, int line) {
  // Reported before the log line is written, and only if a handler is registered.
  if (result == DDERR_OUTOFVIDEOMEMORY) {
    if (TDisplayHandler* handler = TDisplayHandler::Instance()) handler->OnOutOfVideoMemory();
  }
  Log("DX Error: %s (0x%x), File %s, Line %d", "", static_cast<unsigned>(result), source, line);
}

TDisplayHandler* CreateDisplayHandler() { return new TDisplayHandler(); }

TDisplayStatus GetDisplayStatus() {
  const TDisplayHandler* handler = RenderState().displayHandler;
  // Until a set-up, restore or loss has set brokenKnown, the broken flag says nothing, so the
  // status stays unknown.
  if (!handler || !handler->GetData().brokenKnown) return TDisplayStatus::kUnknown;
  return handler->GetData().broken ? TDisplayStatus::kBroken : TDisplayStatus::kWorking;
}

TPlatformData::TPlatformData(TDisplayHandler* owner) : handler(owner) {
  context = std::make_unique<TDXContext>(owner);
  lowMemoryVideo = LoadLowMemoryVideoSetting();
}

TPlatformData::~TPlatformData() {
  // The open target is let go while the context still exists.
  target.reset();
  context.reset();
}

// mData is built before this body runs, so Instance() does not return this handler while its
// context is being created.
TDisplayHandler::TDisplayHandler() { RenderState().displayHandler = this; }

TDisplayHandler::~TDisplayHandler() {
  // Only the registered handler clears the pointer, so destroying an older one leaves its
  // successor in place. This runs before mData is destroyed, so by then Instance() no longer
  // returns this handler.
  if (RenderState().displayHandler == this) RenderState().displayHandler = nullptr;
}

TDisplayHandler* TDisplayHandler::Instance() { return RenderState().displayHandler; }

void TDisplayHandler::AttachDevice(TDisplayDevice* device) {
  mData.device = device;
  // Stays false until IsReady confirms the new device at the end, so IsActive reports false during
  // the change and after a null device.
  mData.ready = false;
  if (!device) return;
  TDisplayModeDesc mode = device->GetDisplayMode();
  TRect whole(0, 0, mode.width, mode.height);
  mData.fullScreen = device->IsFullScreen();
  mData.viewport = mData.screen = mData.targetRegion = mData.clip = whole;
  // Saved rectangles belong to the previous display's size, so a later PopViewport must not bring
  // them back.
  mData.viewportStack.clear();
  SetBroken(false);
  mData.workingCount = 0;
  ApplyInitialState(device);
  if (IsReady()) {
    mData.bitDepth = mode.format.bitCount;
    mData.ready = true;
  }
}

void TDisplayHandler::GetScreenSize(int& width, int& height, bool& fullScreen) const {
  width = mData.screen.Width();
  height = mData.screen.Height();
  fullScreen = mData.fullScreen;
}

// ---- Options ----------------------------------------------------------------------------------

void TDisplayHandler::SetOption(const TString& name, const TString& value) {
  // Values count as on when their number is above zero: "1" and "2" are on, "0" and "-1" off.
  // Names not listed below are ignored.
  bool on = value.ToInt() > 0;
  if (name == "antialias") {
    mData.antialias = on;
    // The flag is kept even without a device; with one, the render state changes at once.
    if (mData.device) DX_CHECK(mData.device->SetRenderState(TRenderState::Antialias, on ? 2 : 0));
  } else if (name == "hint_antialias") {
    mData.hintAntialias = on;
  } else if (name == "new_subtractive") {
    mData.newSubtractive = on;
  } else if (name == "new_render_blend") {
    mData.newRenderBlend = on;
  }
}

TString TDisplayHandler::GetOption(const TString& name) const {
  auto flag = [](bool b) { return TString(b ? "1" : "0"); };
  if (name == "antialias") return flag(mData.antialias);
  if (name == "hint_antialias") return flag(mData.hintAntialias);
  if (name == "new_subtractive") return flag(mData.newSubtractive);
  // Can be read but not set: it follows the low-memory setting or a 15- or 16-bit display. A name
  // not known here gives an empty string, not "0".
  if (name == "16bitmode")
    return flag(mData.lowMemoryVideo || mData.bitDepth == 16 || mData.bitDepth == 15);
  return TString();
}

// ---- Frames, loss and restore -----------------------------------------------------------------

TTextureData* TDisplayHandler::NewTextureData() { return new TDxTextureData; }
