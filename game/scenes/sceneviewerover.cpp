#include "game/scenes/sceneviewerover.h"

#include "core/render/renderer.h"
#include "game/scenes/sceneviewer.h"

TWindow* TSceneViewerOver::Create() { return new TSceneViewerOver(); }

// The window may be as small as a pixel, so that it takes no presses from the windows below; the
// top layer is drawn over the whole screen all the same.
void TSceneViewerOver::Draw() {
  if (!gSceneViewer) return;
  TRenderer* renderer = TRenderer::Instance();
  const TRect screen(0, 0, 1024, 768);
  renderer->PushViewport(screen);
  renderer->PushClipRect(screen);
  gSceneViewer->DrawOverlay();
  renderer->PopClipRect();
  renderer->PopViewport();
}
