/*
 * Window visibility here is one bit in the window's flags, read alone or up the chain of parents.
 * A sprite's opaque area is measured by drawing it into an off-screen target as large as its
 * on-screen bounds, then scanning the alpha read back.
 */
#include "game/scenes/sceneui.h"

#include <algorithm>

#include "core/particles/fxsprite.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "game/core/gameglobals.h"

void ShowWindow(TWindow* window, bool shown) {
  if (window) window->SetFlags(shown ? window->GetFlags() | kWindowShown : window->GetFlags() & ~uint32_t(kWindowShown));
}

bool IsWindowShown(const TWindow* window) { return window && (window->GetFlags() & kWindowShown); }

bool IsShownUpToModal(TWindow* window) {
  // The modal's own flag isn't tested. A null window skips the loop and counts as shown, so check
  // for null first.
  for (TWindow* w = window; w && !w->IsKindOf(TModalWindow::ClassId()); w = w->GetParent())
    if (!IsWindowShown(w)) return false;
  return true;
}

TScript* FxScript(const std::shared_ptr<TFxSprite>& sprite) { return sprite ? sprite->GetSystem().GetScript() : nullptr; }

void RunInFxScript(const std::shared_ptr<TFxSprite>& sprite, const char* text) {
  if (TScript* script = FxScript(sprite)) script->DoLuaString(text);
}

TRect OpaqueScreenRect(TSprite& sprite, const TDrawSpec& parent, int threshold) {
  TRect bounds;
  sprite.GetBounds(bounds, parent, -1);
  bounds = Intersect(bounds, TRect(0, 0, kScreenWidth, kScreenHeight));
  if (bounds.IsEmpty()) return TRect();
  std::shared_ptr<TTexture> target = TTexture::Create(bounds.Width(), bounds.Height(), true);
  TRenderer* renderer = TRenderer::Instance();
  if (!target || !renderer->BeginRenderTarget(target, 4)) return TRect();
  renderer->FillRect(TRect(0, 0, bounds.Width(), bounds.Height()), TColor(0, 0, 0, 0), nullptr);
  // Moves the bounds' corner to the target's origin: with bounds from 300,200, screen point
  // 310,205 lands on 10,5.
  TDrawSpec moved = parent;
  moved.mTransform.m[2][0] -= static_cast<float>(bounds.left);
  moved.mTransform.m[2][1] -= static_cast<float>(bounds.top);
  if (renderer->Begin2d()) {
    sprite.Draw(moved, -1);
    renderer->End2d();
  }
  renderer->EndRenderTarget();
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!target->Lock(pixels, pitch)) return TRect();
  // The box starts inside out, so the first hit sets all four sides; with no hit right stays 0 and
  // the result is empty.
  int left = bounds.Width(), top = bounds.Height(), right = 0, bottom = 0;
  for (int y = 0; y < bounds.Height(); ++y)
    for (int x = 0; x < bounds.Width(); ++x) {
      // Alpha is the top byte, and pitch counts pixels, not bytes.
      if (static_cast<int>(pixels[y * pitch + x] >> 24) < threshold) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      // Right and bottom are exclusive: a lone hit at x 4 gives 4 to 5.
      right = std::max(right, x + 1);
      bottom = std::max(bottom, y + 1);
    }
  target->Unlock();
  if (right <= left) return TRect();
  return TRect(bounds.left + left, bounds.top + top, bounds.left + right, bounds.top + bottom);
}
