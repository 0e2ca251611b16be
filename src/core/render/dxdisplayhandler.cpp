#include "core/render/dxdisplayhandler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <mutex>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "core/platform/xml.h"
#include "core/render/asset.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace {

TDisplayHandler* gDisplayHandler = nullptr;

constexpr const char* kSourceName = "dxdisplayhandler.cpp";
constexpr int kMaxIndexedVertices = 65535;

void ToFloats(const TMat4& m, float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.Get(r, c);
}

// Channel value times its mask, truncated and kept inside the mask; NaN counts as 0.
uint32_t MaskedChannel(float value, uint32_t mask) {
  if (!(value > 0)) return 0;
  double v = std::min(static_cast<double>(value), 4294967295.0 / std::max(mask, 1u));
  return static_cast<uint32_t>(v * mask) & mask;
}


constexpr const char* kDisplaySettings = "common:display.xml";
// The pixel-centre calibration of the last start, with the GL renderer it was made on.
constexpr const char* kCalibrationFile = "user:calibration.xml";
constexpr int kCalibrationSteps = 10;

float CalibrationOffset(int step) { return static_cast<float>(step * 0.1 - 0.5); }

TString Text(const std::string& text) { return TString(text.c_str(), static_cast<int>(text.size())); }

// The step kept for this renderer and driver, or -1.
int KeptCalibrationStep(const TAdapterIdentifier& id) {
  if (id.description.empty()) return -1;
  TXmlNode document;
  if (!document.Load(kCalibrationFile)) return -1;
  const TXmlNode* node = document.FindChild("Calibration");
  if (!node || node->GetAttribute("Renderer") != Text(id.description) || node->GetAttribute("Driver") != Text(id.driver))
    return -1;
  TString text = node->GetAttribute("Step");
  if (text.Length() != 1 || text.CharAt(0) < '0' || text.CharAt(0) > '9') return -1;
  return text.CharAt(0) - '0';
}

void KeepCalibrationStep(const TAdapterIdentifier& id, int step) {
  if (id.description.empty()) return;
  TXmlNode node("Calibration");
  node.SetAttribute("Renderer", Text(id.description));
  node.SetAttribute("Driver", Text(id.driver));
  node.SetAttribute("Step", step);
  TString text = node.Write();
  SaveWholeFile(kCalibrationFile, text.CStr(), static_cast<size_t>(text.Length()));
}
constexpr const char* kTooSmallForMemory =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
    "your display settings and run again. Closing other applications might also help.";
constexpr const char* kMemoryBox =
    "You cannot run this application at your current screen resolution or bit depth (out of memory). Change "
    "your display settings and run again.";

// Window frame sizes the fit test allows for: edge, sizing frame and caption.
constexpr int kEdge = 2, kFrame = 4, kCaption = 23;

}  // namespace

void DxErrorLine(TDevResult result, const char* source, int line) {
  if (result == DDERR_OUTOFVIDEOMEMORY) {
    if (TDisplayHandler* handler = TDisplayHandler::Instance()) handler->OnOutOfVideoMemory();
  }
  Log("DX Error: %s (0x%x), File %s, Line %d", "", static_cast<unsigned>(result), source, line);
}

TDisplayHandler* CreateDisplayHandler() { return new TDisplayHandler(); }

TPlatformData::TPlatformData(TDisplayHandler* owner) : handler(owner) {
  context = std::make_unique<TDXContext>(owner);
  if (GetDisplayEnvironment()->IsContainerMode()) return;
  TXmlNode document;
  if (!document.Load(kDisplaySettings)) return;
  if (TXmlNode* settings = document.FindChild("Settings")) {
    lowMemoryVideo = settings->GetAttribute("LowMemoryVideo").ToInt() != 0;
    Log("Low memory video card setting enabled!");
  }
}

TPlatformData::~TPlatformData() {
  target.reset();
  context.reset();
}

TDisplayHandler::TDisplayHandler() { gDisplayHandler = this; }

TDisplayHandler::~TDisplayHandler() {
  if (gDisplayHandler == this) gDisplayHandler = nullptr;
}

TDisplayHandler* TDisplayHandler::Instance() { return gDisplayHandler; }

void TDisplayHandler::DxError(TDevResult result, int line) { DxErrorLine(result, kSourceName, line); }

#define DX_CHECK(call)                                      \
  do {                                                      \
    TDevResult dxResult_ = (call);                          \
    if (DevFailed(dxResult_)) DxError(dxResult_, __LINE__); \
  } while (0)

void TDisplayHandler::AttachDevice(TDisplayDevice* device) {
  mData.device = device;
  mData.ready = false;
  if (!device) return;
  TDisplayModeDesc mode = device->GetDisplayMode();
  TRect whole(0, 0, mode.width, mode.height);
  mData.fullScreen = device->IsFullScreen();
  mData.viewport = mData.screen = mData.targetRegion = mData.clip = whole;
  mData.viewportStack.clear();
  mData.broken = false;
  SetConfig("dxbroken", "0");
  mData.workingCount = 0;
  ApplyInitialState(device);
  if (IsReady()) {
    mData.bitDepth = mode.format.bitCount;
    mData.ready = true;
  }
}

void TDisplayHandler::ApplyInitialState(TDisplayDevice* device) {
  TDeviceCaps caps = device->GetCaps();
  if (caps.separateTextureMemories) mData.separateTextureMemories = true;
  if (!caps.specularGouraudRgb) mData.noSpecular = true;
  if (caps.squareTexturesOnly ||
      (caps.maxTextureAspectRatio != 0 && caps.maxTextureAspectRatio < 64))
    mData.squareTextures = true;

  auto rs = [&](TRenderState s, uint32_t v) { DX_CHECK(device->SetRenderState(s, v)); };
  auto ss = [&](TStageState s, uint32_t v) { DX_CHECK(device->SetStageState(s, v)); };
  rs(TRenderState::Ambient, 0xFFFFFFFFu);
  SetZEnable(true);
  SetZWrite(true);
  rs(TRenderState::ColorVertex, 1);
  rs(TRenderState::Lighting, 1);
  rs(TRenderState::NormalizeNormals, 1);
  for (TRenderState s :
       {TRenderState::DiffuseMaterialSource, TRenderState::AmbientMaterialSource,
        TRenderState::SpecularMaterialSource, TRenderState::EmissiveMaterialSource})
    rs(s, 0);
  rs(TRenderState::SrcBlend, DevValue(TBlend::SrcAlpha));
  rs(TRenderState::DestBlend, DevValue(TBlend::InvSrcAlpha));
  rs(TRenderState::BlendEnable, 1);
  rs(TRenderState::Wrap0, 0);
  ss(TStageState::MagFilter, DevValue(TFilter::Linear));
  ss(TStageState::MinFilter, DevValue(TFilter::Linear));
  ss(TStageState::MipFilter, DevValue(TMipFilter::Linear));
  ss(TStageState::ColorArg1, TexArg(TTexArg::Texture));
  ss(TStageState::ColorArg2, TexArg(TTexArg::Current));
  ss(TStageState::ColorOp, DevValue(TTexOp::Modulate));
  ss(TStageState::AlphaArg1, TexArg(TTexArg::Texture));
  ss(TStageState::AlphaArg2, TexArg(TTexArg::Current));
  ss(TStageState::AlphaOp, DevValue(TTexOp::Modulate));
  rs(TRenderState::AlphaTestEnable, 1);
  rs(TRenderState::AlphaRef, 1);
  rs(TRenderState::AlphaFunc, DevValue(TCmpFunc::GreaterEqual));
  rs(TRenderState::ShadeMode, DevValue(TShade::Gouraud));

  if (IsReady()) {
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
    SetPerspective(0.1f, 1000.0f, 0.7853982f, 0);
    SetAmbient(TColor(1, 1, 1, 1));
    TDevMaterial material;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = 0.5f;
    material.ambient[3] = 1;
    for (float& v : material.specular) v = 1;
    material.emissive[3] = 1;
    material.power = 1;
    DX_CHECK(device->SetMaterial(material));
  }
}

void TDisplayHandler::GetScreenSize(int& width, int& height, bool& fullScreen) const {
  width = mData.screen.Width();
  height = mData.screen.Height();
  fullScreen = mData.fullScreen;
}

// ---- Display set-up ---------------------------------------------------------------------------

void TDisplayHandler::ReadDesktopMode() {
  TDesktopInfo desktop = mData.context->GetDevice()->GetDesktop();
  mData.context->SetDesktopMode(desktop.colours, desktop.width, desktop.height);
}

bool TDisplayHandler::WindowDoesNotFit(int width, int height) const {
  const TDXContext& c = *mData.context;
  return c.GetDesktopWidth() < width + kEdge + kFrame || c.GetDesktopHeight() < height + kEdge + kFrame + kCaption;
}

void TDisplayHandler::SetVSync(bool on) { mData.context->SetVSync(on); }

bool TDisplayHandler::IsFlipDone() const {
  if (!mData.context || !mData.context->GetBackBuffer()) return false;
  return mData.context->GetDevice()->GetFlipStatus() != DDERR_WASSTILLDRAWING;
}

bool TDisplayHandler::SetFullScreen(bool fullScreen) {
  if (!fullScreen) {
    if (mData.context->GetDesktopColours() != -1 || WindowDoesNotFit(mData.screen.Width(), mData.screen.Height()) ||
        mData.context->IsWindowedUnavailable() || mData.lowMemoryVideo)
      return false;
  }
  SetDisplay(mData.screen.Width(), mData.screen.Height(), fullScreen, false, false, false);
  return true;
}

void TDisplayHandler::SetDisplay(int width, int height, bool fullScreen, bool force, bool quiet,
                                 bool hostedLayout) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  TDXContext& context = *mData.context;
  mData.ready = false;
  std::unique_lock<std::recursive_timed_mutex> lock(context.GetMouseMutex());
  if (mData.inSetDisplay) {
    env->Sleep(50);
    return;
  }
  mData.inSetDisplay = true;
  struct TLeave {
    bool& flag;
    ~TLeave() { flag = false; }
  } leave{mData.inSetDisplay};

  if (env->IsTravoEdition()) {
    fullScreen = false;
    quiet = true;
  }
  if (!env->HasPlatform()) return;
  if (env->IsMinimized()) {
    env->Sleep(100);
    return;
  }
  if (mData.lowMemoryVideo) {
    if (env->IsContainerMode()) {
      env->ShowMessageBox("Error", kTooSmallForMemory, TBoxIcon::kWarning, false);
      env->Exit(-1);
      return;
    }
    Log("SetDisplay Forcing Fullscreen (MEMORY)");
    fullScreen = true;
  }
  bool active = env->IsActive();
  if (env->IsAppActivePending()) active = env->IsActive() && env->IsAppActive();
  if (!active && !force) return;

  bool external = env->HasExternalWindowParent();
  if (env->IsHosted() && !env->IsHostLayoutTest() && external) {
    if (!env->IsExternalWindowAlive()) {
      Log("Error: mExternalWindowParent is lost, exiting!");
      env->Exit(-1);
      return;
    }
    if (!fullScreen) hostedLayout = true;
  }
  if (mData.fatal) {
    env->Exit(-1);
    return;
  }
  if (external && mData.brokenTime - env->GetTimer() < 1000u) return;
  mData.workingCount = 0;

  if (!fullScreen && context.GetDesktopColours() != -1) {
    if (external) {
      env->ShowMessageBox("Error",
                          "You cannot run this application when your video mode is 8 bits or less. Change your "
                          "display settings and run again.",
                          TBoxIcon::kWarning, false);
      env->Exit(-1);
      return;
    }
    Log("SetDisplay Forcing Fullscreen (PALLETTED)");
    fullScreen = true;
  }
  if (fullScreen == mData.fullScreen && width == mData.screen.Width() && height == mData.screen.Height() &&
      !force) {
    mData.ready = true;
    return;
  }
  if (!fullScreen) {
    bool memoryCheck = true;
    if (!env->IsContainerMode()) {
      float s = env->GetViewScale();
      if (WindowDoesNotFit(static_cast<int>(width * s), static_cast<int>(height * s))) {
        if (external) {
          env->ShowMessageBox("Error",
                              "You cannot run this application at your current screen resolution. Change your "
                              "display settings and run again.",
                              TBoxIcon::kWarning, false);
          env->Exit(-1);
          return;
        }
        Log("SetDisplay Forcing Fullscreen (SMALL)");
        fullScreen = true;
        memoryCheck = false;
      }
    }
    if (memoryCheck && context.IsWindowedUnavailable()) {
      if (external) {
        env->ShowMessageBox("Error", kMemoryBox, TBoxIcon::kWarning, false);
        env->Exit(-1);
        return;
      }
      Log("SetDisplay Forcing Fullscreen (MEMORY)");
      fullScreen = true;
    }
  }

  // Tear down the old display and make the new one.
  if (TAssetManager* assets = TAssetManager::Instance()) assets->ReleaseAll();
  env->SetDisplayReadyPending();
  mData.fullScreen = fullScreen;
  mData.viewport = mData.screen = mData.targetRegion = mData.clip = TRect(0, 0, width, height);
  mData.viewportStack.clear();
  mData.device = nullptr;
  mData.broken = false;
  SetConfig("dxbroken", "0");
  context.ReleaseDevice();
  if (mData.reconfigureLowMemory) {
    env->ShowMessageBox("Reconfiguring",
                        "Your video card doesn't have enough memory in the current mode. Changing to another "
                        "mode. This setting will be saved so you won't see this box again. This will take less "
                        "than a minute. Press OK to continue.",
                        TBoxIcon::kWarning, true);
    mData.reconfigureLowMemory = false;
  }
  int depth = mData.lowMemoryVideo ? 16 : 32;
  int flags = hostedLayout ? kDisplayFlagPlain | kDisplayFlagKeepWindow : kDisplayFlagPlain;
  if (mData.hintAntialias) flags |= kDisplayFlagAntialias;
  bool ok = context.Create(env->GetWindow(), fullScreen, width, height, depth, flags);
  while (!ok && (flags & kDisplayFlagAntialias)) {
    mData.antialias = mData.hintAntialias = false;
    flags &= ~kDisplayFlagAntialias;
    ok = context.Create(env->GetWindow(), fullScreen, width, height, depth, flags);
  }
  if (ok)
    OnSetDisplayDone(fullScreen, hostedLayout);
  else
    OnSetDisplayFailed(width, height, fullScreen, quiet, active);
}

void TDisplayHandler::OnSetDisplayFailed(int width, int height, bool fullScreen, bool quiet, bool active) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  TDXContext& context = *mData.context;
  if (context.HasTooFewColours()) {
    if (!quiet)
      env->ShowMessageBox("Error",
                          "DirectX requires that you have your screen set to 256 color mode or higher for any "
                          "DirectX application to run. Please go to your control panel and select 256 color mode "
                          "or install new video drivers to run this game. Exiting.",
                          TBoxIcon::kNone, false);
    mData.fatal = true;
    env->Exit(-1);
    return;
  }
  if (env->HasExternalWindowParent()) {
    MarkBroken();
    return;
  }
  if (mData.wasFullScreen && fullScreen) {
    MarkBroken();
    env->Sleep(150);
    return;
  }
  bool foreground = env->IsForeground();
  if (!mData.fallbackTried && (!active || !foreground)) {
    Log("SetDisplay marking DirectX Broken: %s, %s", active ? "ACTIVE" : "INACTIVE",
        foreground ? "BACKGROUND" : "FOREGROUND");
    MarkBroken();
    return;
  }
  if (!fullScreen) {
    const char* why = nullptr;
    if (context.GetDesktopColours() != -1)
      why = "Cannot run in 256 color mode or lower in a window. Switching to full screen.";
    else if (WindowDoesNotFit(width, height))
      why = "Cannot run in a window when your desktop is set to 800x600 or lower resolution. Switching to full "
            "screen.";
    else if (context.IsWindowedUnavailable())
      why = "Cannot run in a window: Insufficient video memory. Switching to full screen.";
    if (why) {
      if (!quiet) env->ShowMessageBox("Error", why, TBoxIcon::kNone, false);
      mData.fallbackTried = true;
      mData.inSetDisplay = false;
      SetDisplay(width, height, true, true, false, false);
      return;
    }
  }
  if (mData.fallbackTried) {
    Log("ERROR FALLBACK FAILED");
    env->ShowMessageBox("Error",
                        "Failed to initialize window. Please try running the game again. If that doesn't help, "
                        "try changing the screen resolution and color depth. If that fails, then your video card "
                        "does not support this game.",
                        TBoxIcon::kError, true);
    env->PostQuit(0);
    mData.fatal = true;
    return;
  }
  mData.fallbackTried = true;
  // The nested set-up must run: it is not a re-entry.
  mData.inSetDisplay = false;
  if (fullScreen) {
    SetDisplay(width, height, false, true, false, false);
    if (!quiet)
      env->ShowMessageBox("Error",
                          "Failed to initialize full screen mode. Your video card is not supported. Trying to run "
                          "in a window.",
                          TBoxIcon::kNone, false);
  } else {
    if (!quiet) env->ShowMessageBox("Error", "Failed to initialize windowed mode. Trying full screen.", TBoxIcon::kNone, false);
    SetDisplay(width, height, true, true, false, false);
  }
}

void TDisplayHandler::OnSetDisplayDone(bool fullScreen, bool hostedLayout) {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  TDXContext& context = *mData.context;
  mData.fallbackTried = false;
  if (!hostedLayout) {
    TRect rect;
    if (!fullScreen && env->GetWindowRect(rect) && rect.left == 0 && rect.top == 0) PlaceWindow(*env, kPlaceCentre);
    env->ShowWindow(fullScreen);
  }
  TDisplayDevice* device = context.GetDevice();
  mData.device = device;
  ApplyInitialState(device);

  TAssetManager* assets = TAssetManager::Instance();
  if (assets && assets->GetCount() > 0 && env->HasWindowManager() && !env->IsMovieLocked())
    context.PresentWithCursor();
  if (!IsReady()) return;
  if (!mData.systemCursorChosen && !context.GetCursorTexture()) {
    mData.systemCursorChosen = true;
    env->SelectSystemCursor();
  }
  RestoreAssets();
  env->InvalidateWindows();
  if (fullScreen) mData.wasFullScreen = true;
  SetConfig("monitorfrequency", TString::Format("%d", device->GetDisplayMode().refreshRate));
  mData.bitDepth = device->GetDisplayMode().format.bitCount;
  mData.ready = true;
}

// ---- Options ----------------------------------------------------------------------------------

void TDisplayHandler::SetOption(const TString& name, const TString& value) {
  bool on = value.ToInt() > 0;
  if (name == "antialias") {
    mData.antialias = on;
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
  if (name == "16bitmode")
    return flag(mData.lowMemoryVideo || mData.bitDepth == 16 || mData.bitDepth == 15);
  return TString();
}

// ---- Frames, loss and restore -----------------------------------------------------------------

TTextureData* TDisplayHandler::NewTextureData() { return new TDxTextureData; }

void TDisplayHandler::MarkBroken() {
  mData.brokenTime = GetDisplayEnvironment()->GetTimer();
  mData.broken = true;
  SetConfig("dxbroken", "1");
}

void TDisplayHandler::MarkBrokenThrottled() {
  uint32_t now = GetDisplayEnvironment()->GetTimer();
  if (mData.brokenTime >= now - 250u) return;
  mData.broken = true;
  SetConfig("dxbroken", "1");
  mData.brokenTime = now;
}

bool TDisplayHandler::IsReady() {
  if (mData.broken) return false;
  if (mData.device && mData.device->HasDisplay() && mData.device->GetFrontBuffer()) return true;
  MarkBroken();
  return false;
}

void TDisplayHandler::WaitForFlip() {
  TDisplayDevice* device = mData.context->GetDevice();
  while (device->GetFlipStatus() == DDERR_WASSTILLDRAWING) GetDisplayEnvironment()->Sleep(1);
}

void TDisplayHandler::RestoreAssets() {
  if (!IsReady()) {
    Log("RestoreAssets: DX broken");
    return;
  }
  TDisplayEnvironment* env = GetDisplayEnvironment();
  if (TAssetManager* assets = TAssetManager::Instance()) assets->RestoreAll();
  env->RunRestoreTasks();
  env->InvalidateWindows();
}

void TDisplayHandler::OnOutOfVideoMemory() {
  if (mData.lowMemoryVideo || !mData.device || !mData.device->GetFrontBuffer()) return;
  Log("OutOfVideoMemory triggered!");
  mData.lowMemoryVideo = true;
  MarkBroken();
  mData.reconfigureLowMemory = true;
  TXmlNode settings("Settings");
  settings.SetAttribute("LowMemoryVideo", "1");
  TString text = settings.Write();
  SaveWholeFile(kDisplaySettings, text.CStr(), static_cast<size_t>(text.Length()));
}

void TPlatformData::Restore() {
  TDisplayEnvironment* env = GetDisplayEnvironment();
  if (inRestore) {
    handler->MarkBroken();
    env->Sleep(50);
    return;
  }
  inRestore = true;
  struct TLeave {
    bool& flag;
    ~TLeave() { flag = false; }
  } leave{inRestore};
  if (env->IsMinimized()) {
    env->Sleep(100);
    return;
  }
  if (TAssetManager* assets = TAssetManager::Instance()) assets->ReleaseAll();
  int width = screen.Width(), height = screen.Height();
  if (!device || reconfigureLowMemory) {
    Log("TPlatformData::Restore: mDirectDraw NULL. Calling SetDisplay()");
    handler->SetDisplay(width, height, fullScreen, true, true, false);
    return;
  }
  TDevResult r = device->TestCooperativeLevel();
  if (DevFailed(r)) {
    for (int attempt = 0;; ++attempt) {
      if (r == DDERR_WRONGMODE) {
        handler->SetDisplay(width, height, fullScreen, true, false, false);
        return;
      }
      if (!env->IsActive()) return;
      env->Sleep(100);
      if (r == DDERR_NOEXCLUSIVEMODE) return;
      // The device owns its window: asking for exclusive mode again always succeeds.
      if (r == DDERR_EXCLUSIVEMODEALREADYSET) r = DEV_OK;
      if (attempt > 3) return;
      if (DevFailed(r)) continue;
      if (r != DEV_OK) DxErrorLine(r, kSourceName, __LINE__);
      Log("Restore: Test Cooperative level failed. Calling SetDisplay");
      handler->SetDisplay(width, height, fullScreen, true, false, false);
      return;
    }
  }
  if (workingCount < 3) {
    if (!env->IsActive()) {
      handler->MarkBroken();
      return;
    }
    Log("TPlatformData::Restore: Working count too small (%d). Calling SetDisplay()", static_cast<int>(workingCount));
    handler->SetDisplay(width, height, fullScreen, true, false, false);
    return;
  }
  workingCount = 0;
  broken = false;
  SetConfig("dxbroken", "0");
  r = device->RestoreAllSurfaces();
  if (DevSucceeded(r)) {
    handler->RestoreAssets();
    env->RestoreCursors();
    env->InvalidateWindows();
    return;
  }
  if (r == DDERR_WRONGMODE) {
    Log("Restore: RestoreAllSurfaces resulted in DDERR_WRONGMODE. Calling SetDisplay.");
  } else {
    Log("RestoreAllSurfaces failed!\n");
    DxErrorLine(r, kSourceName, __LINE__);
  }
  handler->SetDisplay(width, height, fullScreen, true, false, false);
}

bool TDisplayHandler::BeginDraw(bool keepPrevious) {
  TDisplayDevice* device = mData.device;
  if (!device || mData.broken) return false;
  if (GetGlobalBool("simulatedeviceloss")) {
    SetConfig("simulatedeviceloss", "0");
    Log("Simulating a device loss");
    device->SimulateDeviceLoss();
  }
  TSurfaceHandle front = device->GetFrontBuffer(), back = device->GetBackBuffer();
  if (device->IsSurfaceLost(front) == DDERR_SURFACELOST) {
    if (GetDisplayEnvironment()->IsForeground()) MarkBroken();
    return false;
  }
  if (device->IsSurfaceLost(back) == DDERR_SURFACELOST) return false;
  TDevResult r = device->GetFlipStatus();
  if (r == DDERR_WASSTILLDRAWING) return false;
  if (DevFailed(r)) DxError(r, __LINE__);
  if (keepPrevious && DevFailed(mData.context->GetDevice() == device ? mData.context->CopyFrontToBack()
                                                                     : device->Blt(back, nullptr, front, nullptr))) {
    MarkBroken();
    return false;
  }
  r = device->BeginScene();
  if (r == DDERR_SURFACELOST) {
    Log("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene");
    if (mData.inRestore) {
      MarkBroken();
      return false;
    }
    mData.Restore();
    if (mData.broken || !mData.device) {
      mData.inScene = false;
      return false;
    }
    device = mData.device;
    r = device->BeginScene();
    if (DevFailed(r)) {
      DxError(r, __LINE__);
      MarkBroken();
      mData.inScene = false;
      return false;
    }
  } else if (DevFailed(r)) {
    DxError(r, __LINE__);
    mData.inScene = false;
    return false;
  }
  ++mData.workingCount;
  // The depth buffer is cleared when the frame first draws in 3D: 2D frames never read it.
  mData.depthClearPending = true;
  DX_CHECK(ApplyViewportRect(Intersect(mData.viewport, mData.clip), device, mData.screen));
  mData.inScene = true;
  return true;
}

void TDisplayHandler::EndDraw(bool present) {
  TDisplayDevice* device = mData.device;
  if (!mData.inScene || !device) return;
  mData.inScene = false;
  TDevResult r = device->EndScene();
  if (r == D3DERR_SCENE_END_FAILED) {
    MarkBroken();
    return;
  }
  if (DevFailed(r)) DxError(r, __LINE__);
  if (present && DevSucceeded(r) && !GetDisplayEnvironment()->IsMovieLocked())
    r = mData.context->GetDevice() == device ? mData.context->PresentWithCursor() : device->Present();
  if (r == DDERR_SURFACELOST) {
    Log("TPlatform::EndDraw: DDERR_SURFACELOST on UpdateFrame or EndScene");
    mData.Restore();
  } else if (DevFailed(r)) {
    DxError(r, __LINE__);
    Log("TPlatform::EndDraw: Unexpected error (see above) on UpdateFrame or EndScene");
    mData.Restore();
  }
}

// ---- Render targets ---------------------------------------------------------------------------

bool TDisplayHandler::ViewScale(float& scale) const {
  scale = 1.0f;
  if (mData.unscaled) return false;
  TDisplayEnvironment* env = GetDisplayEnvironment();
  if (!env->IsHosted()) return false;
  scale = env->GetViewScale();
  return true;
}

bool TDisplayHandler::BeginRenderTarget(const std::shared_ptr<TTexture>& texture, int mode) {
  TDisplayDevice* device = mData.device;
  if (!device || mData.broken || !texture) return false;
  if (!texture->GetSurface()) {
    MarkBroken();
    return false;
  }
  mData.targetMode = mode;
  mData.target = texture;
  WaitForFlip();
  mData.unscaled = true;
  PushViewport(0, 0, texture->GetWidth(), texture->GetHeight());
  mData.targetRegion = mData.viewport;
  GetDisplayEnvironment()->InvalidateWindows();
  auto fail = [this] {
    mData.target.reset();
    mData.unscaled = false;
    PopViewport();
    return false;
  };
  if (mode == 2 || mode == 3) {
    TDevRect area{0, 0, std::min(mData.targetRegion.right, mData.screen.right),
                  std::min(mData.targetRegion.bottom, mData.screen.bottom)};
    TDevResult r = device->Blt(device->GetBackBuffer(), &area, texture->GetSurface(), &area);
    if (DevFailed(r)) {
      DxError(r, __LINE__);
      Log("BeginRenderTarget failed because of the above DX error.");
      return fail();
    }
  }
  if (mode == 4)
    FillRect(0, 0, texture->GetWidth(), texture->GetHeight(), TColor(0, 0, 0, 0), nullptr);
  WaitForFlip();
  if (!BeginDraw(false)) return fail();
  return true;
}

void TDisplayHandler::EndRenderTarget() {
  mData.unscaled = false;
  if (!mData.target) return;
  std::shared_ptr<TTexture> texture = mData.target;
  EndDraw(false);
  PopViewport();
  TRect region(0, 0, std::min(mData.targetRegion.right, mData.screen.right),
               std::min(mData.targetRegion.bottom, mData.screen.bottom));
  mData.targetRegion = mData.screen;
  TDisplayDevice* device = mData.device;
  if (device && !region.IsEmpty()) {
    if (mData.targetMode != 4) {
      bool copied = false;
      if (device->GetDisplayMode().format.bitCount == 32) {
        TSurfaceHandle surface = texture->GetSurface();
        if (!surface) {
          MarkBroken();
          mData.target.reset();
          return;
        }
        TDevRect area{region.left, region.top, region.right, region.bottom};
        TDevResult r = device->Blt(surface, &area, device->GetBackBuffer(), &area);
        if (DevFailed(r)) DxError(r, __LINE__);
        copied = DevSucceeded(r);
      }
      if (!copied) CopyBackBufferToTexture(*texture, region);
      if (mData.targetMode != 1) ForceOpaqueAlpha(*texture);
    } else {
      CopyBackBufferAlphaToTexture(*texture);
    }
  }
  mData.target.reset();
}

namespace {

// The channel under the mask moved so that its top bit lands in bit 7.
uint32_t MaskToByte(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int low = std::countr_zero(mask);
  int shift = low + std::popcount(mask) - 8;
  uint32_t v = pixel & mask;
  return (shift >= 0 ? v >> shift : v << -shift) & 0xFF;
}

uint32_t ReadPixel(const uint8_t* p, int bits) {
  switch (bits) {
    case 15:
    case 16:
      return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 24:
      return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    case 32: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default:
      return 0;
  }
}

}  // namespace

void TDisplayHandler::CopyBackBufferToTexture(TTexture& texture, const TRect& region) {
  TDisplayDevice* device = mData.device;
  if (!device) return;
  TSurfaceHandle back = device->GetBackBuffer();
  TSurfaceDesc desc;
  TLockedRect lock;
  TDevResult r = device->GetSurfaceDesc(back, &desc);
  if (DevSucceeded(r)) r = device->Lock(back, nullptr, &lock);
  if (DevFailed(r)) {
    DxError(r, __LINE__);
    return;
  }
  int bits = desc.format.bitCount;
  // Never past the back buffer, which a scaled view makes smaller than the picture.
  int w = std::min({region.Width(), texture.GetWidth(), desc.width});
  int h = std::min({region.Height(), texture.GetHeight(), desc.height});
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if ((bits == 15 || bits == 16 || bits == 24 || bits == 32) && texture.Lock(pixels, pitch)) {
    const TDevPixelFormat& f = desc.format;
    int bytes = bits == 15 ? 2 : bits / 8;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(lock.bits) + y * lock.pitch;
      for (int x = 0; x < w; ++x) {
        uint32_t p = ReadPixel(row + x * bytes, bits);
        pixels[y * pitch + x] = 0xFF000000u | MaskToByte(p, f.redMask) << 16 | MaskToByte(p, f.greenMask) << 8 |
                                MaskToByte(p, f.blueMask);
      }
    }
    texture.Unlock();
  }
  device->Unlock(back);
}

void TDisplayHandler::CopyBackBufferAlphaToTexture(TTexture& texture) {
  TDisplayDevice* device = mData.device;
  if (!device || !texture.HasAlpha()) return;
  TSurfaceHandle back = device->GetBackBuffer();
  TSurfaceDesc desc;
  TLockedRect lock;
  TDevResult r = device->GetSurfaceDesc(back, &desc);
  if (DevSucceeded(r)) r = device->Lock(back, nullptr, &lock);
  if (DevFailed(r)) {
    DxError(r, __LINE__);
    return;
  }
  int bits = desc.format.bitCount;
  int bytes = bits == 15 ? 2 : bits / 8;
  int w = std::min(texture.GetWidth(), desc.width), h = std::min(texture.GetHeight(), desc.height);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (texture.Lock(pixels, pitch)) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(lock.bits) + y * lock.pitch;
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + x * bytes;
        uint32_t alpha = bits == 32 ? p[0] : (bits == 15 || bits == 16 || bits == 24)
                                                 ? MaskToByte(ReadPixel(p, bits), desc.format.redMask)
                                                 : 0;
        uint32_t& out = pixels[y * pitch + x];
        out = (out & 0x00FFFFFFu) | alpha << 24;
      }
    }
    texture.Unlock();
  }
  device->Unlock(back);
}

void TDisplayHandler::ForceOpaqueAlpha(TTexture& texture) {
  if (!texture.HasAlpha()) return;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!texture.Lock(pixels, pitch)) return;
  for (int y = 0; y < texture.GetHeight(); ++y)
    for (int x = 0; x < texture.GetWidth(); ++x) pixels[y * pitch + x] |= 0xFF000000u;
  texture.Unlock();
}

bool TPlatformData::SwitchRenderTarget(TSurfaceHandle current, TSurfaceHandle next) {
  // Drawing always goes to the back buffer here: only the viewport follows the surface's size.
  if (current == next || !device) return true;
  TSurfaceDesc desc;
  if (DevFailed(device->GetSurfaceDesc(next, &desc))) return true;
  float scale = 1.0f;
  handler->ViewScale(scale);
  TRect saved = screen;
  screen = TRect(0, 0, static_cast<int>(static_cast<float>(desc.width) / scale + 0.5f),
                 static_cast<int>(static_cast<float>(desc.height) / scale + 0.5f));
  viewport = screen;
  TDevResult r = ApplyViewportRect(viewport, device, screen);
  if (DevFailed(r)) {
    screen = saved;
    DxErrorLine(r, kSourceName, __LINE__);
    Log("Bad viewport in switching render target!");
    viewport = screen;
    r = ApplyViewportRect(viewport, device, screen);
    if (DevFailed(r)) DxErrorLine(r, kSourceName, __LINE__);
  }
  return true;
}

void TDisplayHandler::TestRenderTargets() {
  if (mData.calibrated) return;
  mData.calibrated = true;
  // A start on the same renderer and driver takes the last start's answer.
  TAdapterIdentifier adapter;
  if (mData.device) adapter = mData.device->GetAdapterIdentifier();
  if (int step = KeptCalibrationStep(adapter); step >= 0) {
    mData.texelOffset = CalibrationOffset(step);
    mData.projectionDirty = true;
    return;
  }
  TRenderer* renderer = TRenderer::Instance();
  auto clearScreen = [&] {
    renderer->PushClipRect(mData.screen);
    renderer->FillRect(mData.screen, TColor(0, 0, 0, 1), nullptr);
    renderer->PopClipRect();
  };
  std::shared_ptr<TTexture> small = TTexture::Create(16, 16, false);
  if (!small || !small->GetSurface()) return;
  renderer->FillRect(TRect(0, 0, 16, 16), TColor(1, 1, 1, 1), small);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!small->Lock(pixels, pitch)) return clearScreen();
  pixels[0] &= 0xFF000000u;
  pixels[15 * pitch + 15] &= 0xFF000000u;
  small->Unlock();
  std::shared_ptr<TTexture> big = TTexture::Create(1024, 512, true);
  if (!big || !big->GetSurface()) return clearScreen();
  renderer->FillRect(TRect(0, 0, 512, 512), TColor(1, 0, 0, 1), big);
  if (!renderer->BeginRenderTarget(big, 0)) {
    mData.calibrated = false;
    return;
  }
  renderer->Begin2d();
  renderer->SetTextureFilter(0);
  for (int i = 0; i < kCalibrationSteps; ++i) {
    mData.texelOffset = CalibrationOffset(i);
    mData.projectionDirty = true;
    TDrawSpec spec(TVec2(static_cast<float>(16 * i), 0), 1, 1, TDrawSpec::kUsePivot);
    spec.mPivot = TVec2(0, 0);
    small->Draw(spec);
  }
  renderer->SetTextureFilter(1);
  renderer->End2d();
  renderer->EndRenderTarget();
  mData.texelOffset = CalibrationOffset(0);
  if (big->Lock(pixels, pitch)) {
    int found = 0;
    for (int i = 0; i < kCalibrationSteps; ++i) {
      if ((pixels[16 * i] & 0xFFFFFF) == 0 && (pixels[15 * pitch + 16 * i + 15] & 0xFFFFFF) == 0) {
        found = i;
        break;
      }
    }
    big->Unlock();
    mData.texelOffset = CalibrationOffset(found);
    KeepCalibrationStep(adapter, found);
  }
  mData.projectionDirty = true;
  clearScreen();
}

// ---- State sets -------------------------------------------------------------------------------

bool TDisplayHandler::Begin2d() {
  if (TDisplayDevice* d = mData.device) {
    DX_CHECK(d->SetRenderState(TRenderState::SpecularEnable, 0));
    DX_CHECK(d->SetRenderState(TRenderState::Clipping, 0));
    SetTextureAddress(3, 3);
    SetBlendMode(0);
    SetTextureFilter(1);
    SetZEnable(false);
    SetZWrite(false);
    SetCullMode(1);
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
  }
  mData.projectionDirty = true;
  return true;
}

void TDisplayHandler::End2d() {
  TRenderer::Instance()->SetTexture(nullptr);
  if (mData.device) {
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
  }
}

void TDisplayHandler::ClearDepthIfPending() {
  TDisplayDevice* device = mData.device;
  if (!mData.depthClearPending || !device) return;
  mData.depthClearPending = false;
  DX_CHECK(ApplyViewportRect(mData.screen, device, mData.screen));
  DX_CHECK(device->Clear(DevClearZBuffer, 0, 1.0f, 0));
  // Back to the drawing viewport, clip included, as the 2D projection expects it.
  DX_CHECK(ApplyViewportRect(Intersect(mData.viewport, mData.clip), device, mData.screen));
}

bool TDisplayHandler::Begin3d() {
  ClearDepthIfPending();
  if (TDisplayDevice* d = mData.device) {
    DX_CHECK(d->SetRenderState(TRenderState::SpecularEnable, mData.noSpecular ? 0 : 1));
    DX_CHECK(d->SetRenderState(TRenderState::Clipping, 1));
    SetZEnable(true);
    SetZWrite(true);
    SetBlendMode(0);
    SetTextureFilter(1);
    SetTextureAddress(1, 1);
    SetCullMode(3);
  }
  return true;
}

void TDisplayHandler::SetTextureFilter(int mode) {
  TDisplayDevice* d = mData.device;
  if (!d || (mode != 0 && mode != 1)) return;
  TFilter filter = mode == 0 ? TFilter::Point : TFilter::Linear;
  DX_CHECK(d->SetStageState(TStageState::MinFilter, DevValue(filter)));
  DX_CHECK(d->SetStageState(TStageState::MagFilter, DevValue(filter)));
  DX_CHECK(d->SetStageState(TStageState::MipFilter,
                            DevValue(mode == 0 ? TMipFilter::Point : TMipFilter::Linear)));
}

void TDisplayHandler::SetTextureAddress(int u, int v) {
  TDisplayDevice* d = mData.device;
  if (!d) return;
  auto mode = [](int m) {
    return DevValue(m == 1 ? TAddress::Wrap : m == 2 ? TAddress::Mirror : TAddress::Clamp);
  };
  DX_CHECK(d->SetStageState(TStageState::AddressU, mode(u)));
  DX_CHECK(d->SetStageState(TStageState::AddressV, mode(v)));
}

void TDisplayHandler::SetCullMode(int mode) {
  if (!mData.device) return;
  TCull cull = mode == 2 ? TCull::Clockwise : mode == 3 ? TCull::CounterClockwise : TCull::None;
  DX_CHECK(mData.device->SetRenderState(TRenderState::CullMode, DevValue(cull)));
}

void TDisplayHandler::SetShadeMode(int mode) {
  if (!mData.device) return;
  TShade shade = mode == 2 ? TShade::Gouraud : TShade::Flat;
  DX_CHECK(mData.device->SetRenderState(TRenderState::ShadeMode, DevValue(shade)));
}

void TDisplayHandler::SetZEnable(bool on) {
  if (mData.device) DX_CHECK(mData.device->SetRenderState(TRenderState::ZEnable, on));
}

void TDisplayHandler::SetZWrite(bool on) {
  if (mData.device) DX_CHECK(mData.device->SetRenderState(TRenderState::ZWriteEnable, on));
}

void TDisplayHandler::SetAmbient(const TColor& color) {
  if (mData.device)
    DX_CHECK(mData.device->SetRenderState(TRenderState::Ambient,
                                          TColor32::FromColor(color).GetPacked()));
}

void TDisplayHandler::SetWorldTransform(const TMat4& m) {
  float f[16];
  ToFloats(m, f);
  if (mData.device) DX_CHECK(mData.device->SetTransform(TTransform::World, f));
}

void TDisplayHandler::SetViewTransform(const TMat4& m) {
  float f[16];
  ToFloats(m, f);
  if (mData.device) DX_CHECK(mData.device->SetTransform(TTransform::View, f));
}

void TDisplayHandler::SetProjection(const TMat4& m) {
  float f[16];
  ToFloats(m, f);
  if (mData.device) DX_CHECK(mData.device->SetTransform(TTransform::Projection, f));
  mData.projection = m;
  mData.projectionDirty = true;
}

void TDisplayHandler::SetPerspective(float nearZ, float farZ, float fov, float aspect) {
  TDisplayDevice* d = mData.device;
  if (!d) return;
  const TRect& vp = mData.viewport;
  TRect r = Intersect(Intersect(vp, mData.screen), mData.clip);
  if (aspect == 0) aspect = static_cast<float>(r.Height()) / static_cast<float>(r.Width());
  float e = static_cast<float>(r.Height()) / static_cast<float>(vp.Height());
  if (e != 1.0f) fov = 2 * std::atan(std::tan(fov / 2) * e);
  float w = static_cast<float>(vp.Width()), h = static_cast<float>(vp.Height());
  TVec2 centre(
      static_cast<float>(r.right - vp.right) / w + static_cast<float>(r.left - vp.left) / w,
      static_cast<float>(r.bottom - vp.bottom) / h + static_cast<float>(r.top - vp.top) / h);
  mData.projection.SetPerspective(nearZ, farZ, fov, aspect, centre);
  float f[16];
  ToFloats(mData.projection, f);
  DX_CHECK(d->SetTransform(TTransform::Projection, f));
}

void TDisplayHandler::SetBlendMode(int mode) {
  mData.blendMode = mode;
  if (TDisplayDevice* d = mData.device) {
    bool alphaTarget = InAlphaTarget();
    auto blend = [&](TBlend src, TBlend dst) {
      DX_CHECK(d->SetRenderState(TRenderState::SrcBlend, DevValue(src)));
      DX_CHECK(d->SetRenderState(TRenderState::DestBlend, DevValue(dst)));
      DX_CHECK(d->SetRenderState(TRenderState::BlendEnable, 1));
    };
    switch (mode) {
      case 0:
        blend(TBlend::SrcAlpha, alphaTarget ? TBlend::One : TBlend::InvSrcAlpha);
        break;
      case 1:
        DX_CHECK(d->SetRenderState(TRenderState::BlendEnable, 0));
        break;
      case 2:
        blend(TBlend::SrcAlpha, TBlend::One);
        break;
      case 3:
        if (!alphaTarget)
          blend(TBlend::Zero, TBlend::InvSrcColor);
        else if (mData.newSubtractive)
          blend(TBlend::One, TBlend::One);
        else
          blend(TBlend::SrcAlpha, TBlend::InvSrcAlpha);
        break;
      case 4:
        blend(TBlend::Zero, TBlend::SrcColor);
        break;
      default:
        break;
    }
  }
  SetupTextureStages(mode);
}

void TDisplayHandler::SetupTextureStages(int mode) {
  TDisplayDevice* d = mData.device;
  if (!d) return;
  auto ss = [&](TStageState s, uint32_t v) { DX_CHECK(d->SetStageState(s, v)); };
  DX_CHECK(d->SetRenderState(TRenderState::TextureFactor, 0xFFFFFFFFu));
  bool newBlend = mData.newRenderBlend;
  bool factorAlpha = mode == 1 || (mode == 3 && mData.newSubtractive);
  if (InAlphaTarget()) {
    // The colour channels receive alpha values.
    if (mode == 3 && mData.newSubtractive) {
      ss(TStageState::ColorArg1, TexArg(TTexArg::TFactor));
    } else if (TRenderer::Instance()->GetTexture()) {
      ss(TStageState::ColorArg1, TexArg(TTexArg::Texture, true));
      if (newBlend) {
        ss(TStageState::ColorArg2, TexArg(TTexArg::Diffuse, true));
        ss(TStageState::ColorOp, DevValue(TTexOp::Modulate));
      }
    } else {
      ss(TStageState::ColorArg1, TexArg(TTexArg::Diffuse, true));
      if (newBlend) ss(TStageState::ColorOp, DevValue(TTexOp::SelectArg1));
    }
    if (!newBlend) ss(TStageState::ColorOp, DevValue(TTexOp::SelectArg1));
    ss(TStageState::AlphaArg1, TexArg(TTexArg::TFactor));
    ss(TStageState::AlphaOp, DevValue(TTexOp::SelectArg1));
    return;
  }
  ss(TStageState::ColorArg1, TexArg(TTexArg::Texture));
  if (newBlend) ss(TStageState::ColorArg2, TexArg(TTexArg::Current));
  ss(TStageState::ColorOp, DevValue(TTexOp::Modulate));
  if (factorAlpha) {
    ss(TStageState::AlphaArg1, TexArg(TTexArg::TFactor));
    ss(TStageState::AlphaOp, DevValue(TTexOp::SelectArg1));
  } else {
    ss(TStageState::AlphaArg1, TexArg(TTexArg::Texture));
    ss(TStageState::AlphaOp, DevValue(TTexOp::Modulate));
  }
}

void TDisplayHandler::SetTexture(const std::shared_ptr<TTexture>& texture) {
  if (!IsReady()) return;
  DX_CHECK(mData.device->SetTexture(texture ? texture->GetSurface() : TSurfaceHandle()));
  SetupTextureStages(mData.blendMode);
}

int TDisplayHandler::SetVertexFormat(int kind) {
  bool lit = kind >= 1 && kind <= 3;
  if (mData.device) DX_CHECK(mData.device->SetRenderState(TRenderState::Lighting, lit ? 0 : 1));
  if (kind == 3) return kFvfTLVertex;
  int format = lit ? kFvfLVertex : kFvfVertex;
  if (mData.projectionDirty && TRenderer::Instance()->IsIn2d()) {
    mData.projectionDirty = false;
    Set2dProjection();
  }
  return format;
}

void TDisplayHandler::Set2dProjection() {
  const TRect& vp = mData.viewport;
  const TRect& clip = mData.clip;
  double dx = std::max(clip.left - vp.left, 0), dy = std::max(clip.top - vp.top, 0);
  TRect r = Intersect(Intersect(vp, mData.screen), clip);
  double o = mData.texelOffset;
  // Scaled, the offset is in window pixels: half a window pixel, not half a picture pixel.
  float scale = 1.0f;
  if (ViewScale(scale) && scale > 0) o /= scale;
  double left = dx - o, right = dx + r.Width() - o, bottom = dy + r.Height() - o, top = dy - o;
  TMat4 m;
  m.row[0] = TVec4(static_cast<float>(2 / (right - left)), 0, 0, 0);
  m.row[1] = TVec4(0, static_cast<float>(2 / (top - bottom)), 0, 0);
  m.row[2] = TVec4(0, 0, 1, 0);
  m.row[3] = TVec4(static_cast<float>((left + right) / (left - right)),
                   static_cast<float>((top + bottom) / (bottom - top)), 0, 1);
  SetProjection(m);
}

// ---- Drawing ----------------------------------------------------------------------------------

const TDevVertex* TDisplayHandler::DeviceVertices(const TVertexSet& set, TVertexLayout& layout) {
  int count = std::max(set.GetCount(), 0);
  int kind = set.GetKind();
  std::vector<TDevVertex>& out = mData.drawVertices;
  out.resize(count);
  layout = kind == 3 ? TVertexLayout::Transformed : TVertexLayout::Lit;
  if (count == 0) return out.data();
  if (kind >= 1 && kind <= 3) {
    std::memcpy(static_cast<void*>(out.data()), set.GetVertices(), count * sizeof(TDevVertex));
    return out.data();
  }
  // Unlit vertices are lit here, as with no lights: the ambient light times the material's
  // ambient colour, plus its emissive colour, each clamped to 1; alpha is the material's diffuse
  // alpha. The device's own layouts carry their colours.
  uint32_t colour = 0xFFFFFFFFu;
  if (mData.device) {
    TColor32 ambient;
    ambient.SetPacked(mData.device->GetRenderState(TRenderState::Ambient));
    const TDevMaterial material = mData.device->GetMaterial();
    const float light[3] = {ambient.GetRed() / 255.0f, ambient.GetGreen() / 255.0f, ambient.GetBlue() / 255.0f};
    float lit[3];
    for (int c = 0; c < 3; ++c)
      lit[c] = std::clamp(material.emissive[c] + light[c] * material.ambient[c], 0.0f, 1.0f);
    colour = TColor32::FromColor(TColor(lit[0], lit[1], lit[2], std::clamp(material.diffuse[3], 0.0f, 1.0f)))
                 .GetPacked();
  }
  const TDxUnlitVertex* in = set.GetUnlitVertices();
  for (int i = 0; i < count; ++i)
    out[i] = TDevVertex{in[i].x, in[i].y, in[i].z, 0, colour, 0, in[i].u, in[i].v};
  return out.data();
}

void TDisplayHandler::DrawVertices(int type, const TVertexSet& set) {
  TDisplayDevice* d = mData.device;
  if (mData.broken || !d) return;
  if (GetGlobalBool("brokenindexedverts")) {
    int n = std::clamp(set.GetCount(), 0, kMaxIndexedVertices);
    if (!mData.indexList || mData.indexCapacity < n) {
      int capacity = mData.indexCapacity == 0 ? 1 : mData.indexCapacity;
      while (capacity < n) capacity = std::min(capacity * 2, kMaxIndexedVertices);
      mData.indexList = std::make_unique<uint16_t[]>(capacity);
      for (int i = 0; i < capacity; ++i) mData.indexList[i] = static_cast<uint16_t>(i);
      mData.indexCapacity = static_cast<uint16_t>(capacity);
    }
    DrawIndexedVertices(type, set, mData.indexList.get(), n);
    return;
  }
  SetVertexFormat(set.GetKind());
  TVertexLayout layout;
  const TDevVertex* vertices = DeviceVertices(set, layout);
  TDevResult r = d->DrawPrimitive(static_cast<TPrimitive>(type), layout, vertices,
                                  std::max(set.GetCount(), 0));
  if (r == DDERR_OUTOFVIDEOMEMORY) {
    Log("DrawVertices out of video memory");
    OnOutOfVideoMemory();
  } else if (DevFailed(r)) {
    DxError(r, __LINE__);
    MarkBroken();
  }
}

void TDisplayHandler::DrawIndexedVertices(int type, const TVertexSet& set, const uint16_t* indices,
                                          int count) {
  TDisplayDevice* d = mData.device;
  if (mData.broken || !d) return;
  SetVertexFormat(set.GetKind());
  TVertexLayout layout;
  const TDevVertex* vertices = DeviceVertices(set, layout);
  int vertexCount = std::max(set.GetCount(), 0);
  count = std::max(count, 0);
  TDevResult r;
  if (mExpandIndexedDraws) {
    std::vector<TDevVertex>& expanded = mData.expandedVertices;
    expanded.resize(count);
    r = count > 0 && !indices ? DDERR_INVALIDPARAMS : DEV_OK;
    for (int i = 0; i < count && DevSucceeded(r); ++i) {
      if (indices[i] >= vertexCount)
        r = DDERR_INVALIDPARAMS;
      else
        expanded[i] = vertices[indices[i]];
    }
    if (DevSucceeded(r))
      r = d->DrawPrimitive(static_cast<TPrimitive>(type), layout, expanded.data(), count);
  } else {
    r = d->DrawIndexedPrimitive(static_cast<TPrimitive>(type), layout, vertices, vertexCount,
                                indices, count);
  }
  if (DevFailed(r)) DxError(r, __LINE__);
}

void TDisplayHandler::FillRect(int left, int top, int right, int bottom, const TColor& color,
                               const std::shared_ptr<TTexture>& target) {
  TRenderer* renderer = TRenderer::Instance();
  if (!target && renderer->IsDrawing()) {
    bool was2d = renderer->IsIn2d(), was3d = renderer->IsIn3d();
    if (was3d) renderer->End3d();
    if (!was2d) renderer->Begin2d();
    TVec2 corners[4] = {{float(left), float(top)},
                        {float(right), float(top)},
                        {float(right), float(bottom)},
                        {float(left), float(bottom)}};
    const TVec2 tex[2] = {{0, 0}, {1, 1}};
    TDxVertex vertices[4];
    BuildQuadVertices(TVec2(float(-mData.viewport.left), float(-mData.viewport.top)), vertices,
                      corners, tex, TMat3(), InAlphaTarget() ? color.a : 1.0f, color);
    std::shared_ptr<TTexture> saved = renderer->GetTexture();
    renderer->SetTexture(nullptr);
    renderer->SetBlendMode(0);
    DrawVertices(6, TVertexSet(vertices, 4));
    renderer->SetTexture(saved);
    if (!was2d) renderer->End2d();
    if (was3d) renderer->Begin3d();
    return;
  }
  TDisplayDevice* d = mData.device;
  if (!d) return;
  TSurfaceHandle surface = target ? target->GetSurface() : d->GetBackBuffer();
  TRect bounds = target ? TRect(0, 0, target->GetWidth(), target->GetHeight())
                        : Intersect(renderer->GetClipRect(), mData.screen);
  if (!surface) return;
  TDevRect rect{std::max(left, bounds.left), std::max(top, bounds.top),
                std::min(right, bounds.right), std::min(bottom, bounds.bottom)};
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  float s = 1.0f;
  if (!target && ViewScale(s)) {
    auto scaled = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    rect = TDevRect{scaled(rect.left), scaled(rect.top), scaled(rect.right), scaled(rect.bottom)};
  }
  TSurfaceDesc desc;
  TDevResult r = d->GetSurfaceDesc(surface, &desc);
  if (DevFailed(r)) {
    DxError(r, __LINE__);
    return;
  }
  const TDevPixelFormat& f = desc.format;
  uint32_t value = MaskedChannel(color.a, f.alphaMask) + MaskedChannel(color.b, f.blueMask) +
                   MaskedChannel(color.g, f.greenMask) + MaskedChannel(color.r, f.redMask);
  DX_CHECK(d->ColorFill(surface, &rect, value));
}

// ---- Viewport and clip ------------------------------------------------------------------------

TDevResult ApplyViewportRect(const TRect& rect, TDisplayDevice* device, const TRect& bounds) {
  int l = std::max(0, rect.left), t = std::max(0, rect.top);
  int r = std::max(rect.right, l), b = std::max(rect.bottom, t);
  int w = bounds.Width(), h = bounds.Height();
  if (l >= w) l = w - 1;
  if (t >= h) t = h - 1;
  if (r > w) r = w;
  if (b > h) b = h;
  TDevViewport viewport;
  viewport.x = l;
  viewport.y = t;
  viewport.width = r - l;
  viewport.height = b - t;
  float s = 1.0f;
  TDisplayHandler* handler = TDisplayHandler::Instance();
  if (handler && handler->ViewScale(s)) {
    // A hosted window shows the picture scaled: the viewport is in window pixels.
    auto scaled = [s](float v) { return static_cast<int>(v * s + 0.5f); };
    viewport.x = scaled(static_cast<float>(viewport.x));
    viewport.y = scaled(static_cast<float>(viewport.y));
    viewport.width = scaled(static_cast<float>(viewport.width));
    viewport.height = scaled(static_cast<float>(viewport.height));
    if (s != 0) {
      int sw = 0, sh = 0;
      bool full = false;
      handler->GetScreenSize(sw, sh, full);
      if (static_cast<float>(sw) < static_cast<float>(viewport.x + viewport.width) / s)
        viewport.width = scaled(static_cast<float>(sw)) - viewport.x;
      if (static_cast<float>(sh) < static_cast<float>(viewport.y + viewport.height) / s)
        viewport.height = scaled(static_cast<float>(sh)) - viewport.y;
    }
  }
  return device->SetViewport(viewport);
}

void TDisplayHandler::GetViewport(int& left, int& top, int& right, int& bottom) const {
  left = mData.viewport.left;
  top = mData.viewport.top;
  right = mData.viewport.right;
  bottom = mData.viewport.bottom;
}

bool TDisplayHandler::ApplyViewport() {
  if (!mData.device) return false;
  TDevResult r =
      ApplyViewportRect(Intersect(mData.viewport, mData.clip), mData.device, mData.screen);
  if (DevFailed(r)) DxError(r, __LINE__);
  return DevSucceeded(r);
}

void TDisplayHandler::SetViewport(int left, int top, int right, int bottom) {
  if (!mData.device) return;
  mData.projectionDirty = true;
  TRect old = mData.viewport;
  mData.viewport = TRect(left, top, right, bottom);
  if (!ApplyViewport()) {
    Log("Bad viewport: %d, %d, %d, %d", left, top, right, bottom);
    mData.viewport = old;
  }
}

void TDisplayHandler::PushViewport(int left, int top, int right, int bottom) {
  mData.viewportStack.push_back(mData.viewport);
  SetViewport(left, top, right, bottom);
}

TDevResult TDisplayHandler::PopViewport() {
  if (mData.viewportStack.empty()) return DDERR_GENERIC;
  mData.viewport = mData.viewportStack.back();
  mData.viewportStack.pop_back();
  mData.projectionDirty = true;
  if (!mData.device) return DDERR_INVALIDOBJECT;
  return ApplyViewportRect(Intersect(mData.viewport, mData.clip), mData.device, mData.screen);
}

void TDisplayHandler::SetClipRect(const TRect& rect) {
  mData.clip = rect;
  mData.projectionDirty = true;
  ApplyViewport();
}
