#include "game/scenes/sceneviewerover.h"

#include "core/render/renderer.h"
#include "core/ui/modalwindow.h"
#include "game/core/gameglobals.h"
#include "game/scenes/sceneviewer.h"

// The window may be as small as a pixel, so that it takes no presses from the windows below; the
// top layer is drawn over the whole screen all the same.
void TSceneViewerOver::Draw() {
  TSceneViewer* viewer = TSceneViewer::InScreen(GetModalParent());
  if (!viewer) return;
  TRenderer* renderer = TRenderer::Instance();
  const TRect screen(0, 0, kScreenWidth, kScreenHeight);
  renderer->PushViewport(screen);
  renderer->PushClipRect(screen);
  viewer->DrawOverlay();
  renderer->PopClipRect();
  renderer->PopViewport();
}
