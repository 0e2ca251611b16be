/*
 * Paints the bottom of the modal stack: first an optional fill in the fill colour, then the window
 * manager's render target over it.
 */
#include "core/ui/screen.h"

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/ui/windowmanager.h"

TWindowClassId TScreen::ClassId() { return reinterpret_cast<TWindowClassId>(&TScreen::ClassId); }

TScreen::TScreen() {
  AddClassFlags(kWindowTargetPass);
  SetFlags(GetFlags() | kWindowOpaque);
  SetName("_screen_");
}

void TScreen::Draw() {
  TWindowManager* manager = GetWindowManager();
  TRenderer* renderer = TRenderer::Instance();
  // Never-fill wins over always-fill; with neither set, the fill happens only while this is the
  // top modal.
  if (!mNeverFill && (mAlwaysFill || (manager && manager->GetTopModal() == this))) {
    TRect viewport;
    renderer->GetViewport(viewport);
    renderer->FillRect(TRect(0, 0, viewport.Width(), viewport.Height()), mFillColor, nullptr);
  }
  if (manager)
    if (std::shared_ptr<TTexture> target = manager->GetRenderTarget()) target->Blit(0, 0, nullptr, nullptr);
}
