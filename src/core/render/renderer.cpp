/*
 * Guards the display handler with the drawing states of a frame and keeps the current texture,
 * clip stack and frame rate. Clients open a frame or a render target, then a 2D or a 3D block, and
 * only inside such a block are vertices forwarded. The flags in TState record what the handler
 * accepted, so a failed begin leaves its block closed. EndDraw also updates the frame rate and
 * draws the debug overlay. The single instance is held in the render state, created on demand and
 * removed by Destroy.
 */
#include "core/render/renderer.h"

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/platformservices.h"
#include "core/platform/platformtime.h"
#include "core/platform/versionblock.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderstate.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"

namespace {

// The event pump's way to the renderer (Alt+F1).
class TRendererLink : public TRendererService {
 public:
  // Reads the pointer directly, because Instance would create a renderer just to toggle its
  // overlay.
  void ToggleDebugOverlay() override {
    if (RenderState().renderer) RenderState().renderer->ToggleDebugOverlay();
  }
};
}  // namespace

TRenderer::TRenderer() : mState(std::make_unique<TState>()), mDisplay(CreateDisplayHandler()) {}

// The handler goes first; the state's texture reference and overlay text are released only after
// it.
TRenderer::~TRenderer() {
  mDisplay.reset();
  mState.reset();
}

// The pointer is stored only once the constructor has finished, so nothing run by the constructor
// may call Instance. The link object is made once and reused by later renderers, but it is
// registered again for each of them.
TRenderer* TRenderer::Instance() {
  if (!RenderState().renderer) {
    RenderState().renderer = new TRenderer();
    if (!RenderState().overlayLink) RenderState().overlayLink = std::make_unique<TRendererLink>();
    SetRendererService(RenderState().overlayLink.get());
  }
  return RenderState().renderer;
}

void TRenderer::Destroy() {
  // Another service may have been registered since; only the renderer's own link is withdrawn
  // here.
  if (GetRendererService() == RenderState().overlayLink.get()) SetRendererService(nullptr);
  delete RenderState().renderer;
  RenderState().renderer = nullptr;
}

// The culling setting is read once here, so a change during the frame has no effect until the next
// begin. When the handler refuses, inDraw is false and Begin2d and Begin3d are refused too.
bool TRenderer::BeginDraw(bool keepPrevious) {
  mState->softwareCulling = GetGlobalBool("softwaretextureculling");
  mState->inDraw = mDisplay->BeginDraw(keepPrevious);
  return mState->inDraw;
}

void TRenderer::EndDraw(bool present) {
  TState& s = *mState;
  uint32_t now = static_cast<uint32_t>(PlatformTimer());
  s.frameTimes[s.frameIndex] = now;
  s.frameIndex = (s.frameIndex + 1) % 15;
  // The rate is renewed once per round of 15 stamps. When the index wraps to 0, slot 0 still holds
  // the round's first stamp and now is its last. The unsigned subtraction stays right when the
  // timer passes 2^32 in between.
  if (s.frameIndex == 0) {
    uint32_t span = now - s.frameTimes[0];
    s.fps = static_cast<float>(15000.0 / span);
  }
  // The overlay opens a 2D block, which BeginState permits only while drawing, so it must come
  // before inDraw is cleared and the handler ends the frame.
  if (s.overlayOn) DrawOverlay();
  s.inDraw = false;
  mDisplay->EndDraw(present);
}

void TRenderer::TLayoutDeleter::operator()(TTextLayout* layout) const { TTextLayout::Delete(layout); }

void TRenderer::DrawOverlay() {
  TState& s = *mState;
  if (!s.overlayText)
    s.overlayText.reset(TTextLayout::Create("", 512, 512, 0, nullptr, 16, TColor(1, 0, 0, 1)));
  int mem = GetMemoryInUse(), peak = GetPeakMemoryInUse();
  int tex = GetConfig("texture_ram_allocated").ToInt();
  int maxTex = GetConfig("max_texture_ram_allocated").ToInt();
  int sprites = GetConfig("current_sprite_count").ToInt();
  const uint16_t* v = GetProgramVersionBlock().fileVersion;
  TString text = TString::Format(
      "Lumenforge Version %d.%d.%d.%d<br>%f FPS<tab pos='150'>Sprites: %d<br>Mem: %dkB"
      "<tab pos='150'>TexMem: %dkB<br>MaxMem: %dkB<tab pos='150'>MaxTexMem: %dkB<br>",
      v[0], v[1], v[2], v[3], double(s.fps), sprites, mem / 1024, tex / 1024, peak / 1024,
      maxTex / 1024);
  // False when the client left a 2D or 3D block open. The overlay then draws inside that block and
  // leaves it open, as only a block begun here is ended here.
  bool began = Begin2d();
  FillRect(TRect(0, 0, 300, 64), TColor(0, 0, 0, 0), nullptr);
  s.overlayText->SetText(text);
  DrawTextInRect(s.overlayText.get(), TRect(0, 0, 512, 512), 1, 0, 1, nullptr);
  if (began) End2d();
}

// The shared path of Begin2d and Begin3d. The flag is a reference into TState and takes the
// handler's own answer. The two blocks exclude each other and do not nest: a second begin is
// logged and returns false, leaving the first block open.
bool TRenderer::BeginState(const char* name, bool& flag, bool (TDisplayHandler::*begin)()) {
  if (mState->in2d) {
    Log("%s called when already in Begin2d state", name);
  } else if (mState->in3d) {
    Log("%s called when already in Begin3d state", name);
  } else if (!IsDrawing()) {
    Log("ERROR: Calling %s outside of a BeginDraw or BeginRenderTarget block!", name);
  } else {
    flag = (mDisplay.get()->*begin)();
    return flag;
  }
  return false;
}

bool TRenderer::Begin2d() { return BeginState("Begin2d", mState->in2d, &TDisplayHandler::Begin2d); }

void TRenderer::End2d() {
  if (!mState->in2d) {
    Log("End2d called when not in Begin2d state");
    return;
  }
  // Only logged: the block is still closed, so that neither the flag nor the handler stays in 2D.
  if (!IsDrawing()) Log("ERROR: Calling End2d after EndDraw or EndRenderTarget!");
  mDisplay->End2d();
  mState->in2d = false;
}

bool TRenderer::Begin3d() { return BeginState("Begin3d", mState->in3d, &TDisplayHandler::Begin3d); }

void TRenderer::End3d() {
  if (!mState->in3d) {
    Log("End3d called when not in Begin3d state");
    return;
  }
  if (!IsDrawing()) Log("Calling End3d after EndDraw or EndRenderTarget!");
  mDisplay->End3d();
  mState->in3d = false;
}

bool TRenderer::BeginRenderTarget(std::shared_ptr<TTexture> texture, int mode) {
  // Targets cannot be nested or opened within a frame. A null texture is not refused here but goes
  // on to the handler.
  if ((texture && texture->IsSimple()) || mState->inDraw || mState->inRenderTarget) return false;
  mState->softwareCulling = GetGlobalBool("softwaretextureculling");
  bool r = mDisplay->BeginRenderTarget(texture, mode);
  mState->inRenderTarget = r;
  // Setting inDraw as well lets the drawing checks treat a target like a frame.
  mState->inDraw = r;
  return r;
}

void TRenderer::EndRenderTarget() {
  mDisplay->EndRenderTarget();
  mState->inRenderTarget = false;
  mState->inDraw = false;
}

void TRenderer::DrawVertices(int type, const TVertexSet& set) {
  if (!mState->in2d && !mState->in3d) {
    Log("DrawVertices called when not in Begin2d or Begin3d state");
    return;
  }
  mDisplay->DrawVertices(type, set);
}

void TRenderer::DrawIndexedVertices(int type, const TVertexSet& set, const uint16_t* indices,
                                    int count) {
  if (!mState->in2d && !mState->in3d) {
    Log("DrawIndexedVertices called when not in Begin2d or Begin3d state");
    return;
  }
  mDisplay->DrawIndexedVertices(type, set, indices, count);
}

// With viewport (100, 50, 400, 350), the rectangle (0, 0, 500, 20) moves to (100, 50, 600, 70) and
// is cut to (100, 50, 400, 70). One wholly outside reaches the handler as (0, 0, 0, 0). With a
// target the rectangle is passed unchanged.
void TRenderer::FillRect(const TRect& rect, const TColor& color,
                         const std::shared_ptr<TTexture>& target) {
  TRect r = rect;
  if (!target) {
    TRect viewport;
    GetViewport(viewport);
    r = Intersect(TRect(r.left + viewport.left, r.top + viewport.top, r.right + viewport.left,
                        r.bottom + viewport.top),
                  viewport);
  }
  mDisplay->FillRect(r.left, r.top, r.right, r.bottom, color, target);
}

// A simple texture counts as none, so GetTexture returns null after it. The stored reference keeps
// the current texture alive until it is replaced.
void TRenderer::SetTexture(std::shared_ptr<TTexture> texture) {
  if (texture && texture->IsSimple()) texture.reset();
  mState->texture = std::move(texture);
  mDisplay->SetTexture(mState->texture);
}

void TRenderer::SetBlendMode(int mode) { mDisplay->SetBlendMode(mode); }

void TRenderer::SetCullMode(int mode) { mDisplay->SetCullMode(mode); }

void TRenderer::SetTextureFilter(int mode) { mDisplay->SetTextureFilter(mode); }

bool TRenderer::NeedsSquareTextures() const { return mDisplay->NeedsSquareTextures(); }

void TRenderer::GetViewport(TRect& out) const {
  mDisplay->GetViewport(out.left, out.top, out.right, out.bottom);
}

void TRenderer::PushViewport(const TRect& rect) {
  mDisplay->PushViewport(rect.left, rect.top, rect.right, rect.bottom);
}

void TRenderer::PopViewport() { mDisplay->PopViewport(); }

// The rectangle is used as given, not cut to the one below it; a caller that wants nested clipping
// intersects it with GetClipRect first.
void TRenderer::PushClipRect(const TRect& rect) {
  mState->clipStack.push_back(rect);
  mDisplay->SetClipRect(rect);
}

void TRenderer::PopClipRect() {
  // With one entry left there is nothing to return to, so a surplus pop changes nothing.
  if (mState->clipStack.size() < 2) return;
  mState->clipStack.pop_back();
  mDisplay->SetClipRect(mState->clipStack.back());
}

void TRenderer::ResetClipRect(const TRect& rect) {
  mState->clipStack.assign(1, rect);
  mDisplay->SetClipRect(rect);
}

TRect TRenderer::GetClipRect() const {
  return mState->clipStack.empty() ? TRect() : mState->clipStack.back();
}

void TRenderer::SetOption(const TString& name, const TString& value) {
  mDisplay->SetOption(name, value);
}

TString TRenderer::GetOption(const TString& name) const { return mDisplay->GetOption(name); }

T2dDrawScope::T2dDrawScope() : mActive(TRenderer::Instance()->Begin2d()) {}

// Inside a block that was already open mActive is false, so a nested scope leaves the outer block
// to its owner.
T2dDrawScope::~T2dDrawScope() {
  if (mActive) {
    TRenderer::Instance()->End2d();
    mActive = false;
  }
}
