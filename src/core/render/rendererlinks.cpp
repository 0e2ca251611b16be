/*
 * Fills the platform's table of rendering functions and supplies the service objects that forward
 * to the display handler and renderer. InstallRendererLinks only stores functions; the renderer
 * comes into being when the platform calls createRenderer, which also registers both services.
 * destroyRenderer withdraws the services before it deletes the renderer. The service objects live
 * on in the render state, so the display service looks up the handler on each call and copes with
 * its absence.
 */
#include "core/render/rendererlinks.h"

#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/render/asset.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/imageprefetch.h"
#include "core/render/renderer.h"
#include "core/render/renderstate.h"
#include "core/render/texture.h"

namespace {

// May be null, before the renderer is created or after it is destroyed. Callers look it up anew
// and must not keep the result across a renderer's lifetime.
TDisplayHandler* Handler() { return TDisplayHandler::Instance(); }

// The display handler as the platform's display service.
class TDisplayServiceLink final : public TDisplayService {
 public:
  bool IsReady() override { return Handler() && Handler()->IsReady(); }
  bool IsFullScreen() override { return Handler() && Handler()->IsFullScreen(); }
  bool SetFullScreen(bool fullScreen) override { return Handler() && Handler()->SetFullScreen(fullScreen); }
  void GetScreenSize(int& width, int& height, bool& fullScreen) override {
    // Set first, so that without a handler the caller reads a 0 x 0 windowed screen instead of
    // leftover values.
    width = height = 0;
    fullScreen = false;
    if (Handler()) Handler()->GetScreenSize(width, height, fullScreen);
  }
  void SetVSync(bool on) override {
    if (Handler()) Handler()->SetVSync(on);
  }
  void ApplyCursor() override {
    if (Handler()) Handler()->ApplyCursor();
  }
  void UpdateWindowBounds() override {
    if (Handler()) Handler()->UpdateWindowBounds();
  }
  void UpdateMouseCursor(int& x, int& y) override {
    if (Handler()) Handler()->UpdateMouseCursor(x, y);
  }
  void HideMouseCursor() override {
    if (Handler()) Handler()->HideMouseCursor();
  }
  void ReadDesktopMode() override {
    if (Handler()) Handler()->ReadDesktopMode();
  }
  void GetMousePosition(int& x, int& y) override {
    // Until the handler has a context, the position comes from the display environment.
    if (Handler() && Handler()->GetContext()) {
      Handler()->GetMousePosition(x, y);
      return;
    }
    GetDisplayEnvironment()->GetMouseInWindow(x, y);
  }
  void ResetWorkingCount() override {
    if (Handler()) Handler()->ResetWorkingCount();
  }
  // Nothing to restore before the first set-up.
  void Restore() override {
    if (Handler() && !Handler()->GetData().screen.IsEmpty()) Handler()->GetData().Restore();
  }
  // Turns edges into a size: (100, 50, 740, 530) gives 640 x 480. Without a handler both stay 0.
  void GetViewportSize(int& width, int& height) override {
    width = height = 0;
    if (!Handler()) return;
    int l, t, r, b;
    Handler()->GetViewport(l, t, r, b);
    width = r - l;
    height = b - t;
  }

};

class TRendererServiceLink final : public TRendererService {
 public:
  void ToggleDebugOverlay() override { TRenderer::Instance()->ToggleDebugOverlay(); }
};

void CreateRenderer() {
  // Must come before the registrations below: creating the renderer registers its own overlay
  // link, which SetRendererService then replaces. Links left from an earlier renderer are reused.
  TRenderer::Instance();
  TRenderLibState& state = RenderState();
  if (!state.displayLink) state.displayLink = std::make_unique<TDisplayServiceLink>();
  if (!state.rendererLink) state.rendererLink = std::make_unique<TRendererServiceLink>();
  SetDisplayService(state.displayLink.get());
  SetRendererService(state.rendererLink.get());
}

void DestroyRenderer() {
  // The decoding workers end with the renderer they load for: they read files the platform closes
  // next.
  imageprefetch::Stop();
  // Both services are withdrawn before the delete, so that callers fetching them from now on
  // cannot reach a renderer being torn down.
  SetRendererService(nullptr);
  SetDisplayService(nullptr);
  TRenderer::Destroy();
}

// Success is read from IsActive once the set-up call is over; without a handler it is false.
bool SetDisplay(int width, int height, bool fullScreen, bool hostedLayout) {
  TDisplayHandler* handler = Handler();
  if (!handler) return false;
  handler->SetDisplay(width, height, fullScreen, false, false, hostedLayout);
  return handler->IsActive();
}

}  // namespace

// The functions capture nothing and look up their target when called, so the table can be filled
// before a renderer exists.
void InstallRendererLinks(TPlatformLinks& links) {
  links.createAssetManager = [] { return new TAssetManager(); };
  links.destroyAssetManager = [](TAssetManager* manager) { delete manager; };
  links.createRenderer = CreateRenderer;
  links.destroyRenderer = DestroyRenderer;
  links.setDisplay = SetDisplay;
  // Goes through Instance, which makes a renderer if there is none, unlike the entries that test
  // Handler. With no target the rectangle is relative to the viewport and cut to it.
  links.fillRect = [](int left, int top, int right, int bottom, float r, float g, float b, float a) {
    TRenderer::Instance()->FillRect(TRect(left, top, right, bottom), TColor(r, g, b, a), nullptr);
  };
  // Also drops whatever clip rectangles were still pushed.
  links.resetClipRect = [](int width, int height) { TRenderer::Instance()->ResetClipRect(TRect(0, 0, width, height)); };
  links.testRenderTargets = [] {
    if (Handler()) Handler()->TestRenderTargets();
  };
  links.loadTexture = [](const TString& name) { return TTexture::Get(name); };
  links.setCursorTexture = [](const TTextureRef& texture, int hotX, int hotY, bool overlay) {
    if (Handler()) Handler()->SetCursorTexture(texture, hotX, hotY, overlay);
  };
  links.showCursor = [](bool show) {
    if (Handler()) Handler()->ShowCursor(show);
  };
  // Without a handler the answer is false, so a caller must not wait for true unless a display
  // exists.
  links.isFlipDone = [] { return Handler() && Handler()->IsFlipDone(); };
  links.onOutOfVideoMemory = [] {
    if (Handler()) Handler()->OnOutOfVideoMemory();
  };
}
