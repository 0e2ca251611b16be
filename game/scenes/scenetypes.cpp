/*
 * Maps the type names of the scene screens to the functions that create them, in one table built
 * on the first call and handed to each caller by reference.
 */
#include "game/scenes/scenetypes.h"

#include "game/scenes/ingameload.h"
#include "game/scenes/sceneviewer.h"
#include "game/scenes/sceneviewerover.h"
#include "game/scenes/secretinformer.h"
#include "game/scenes/tutorialwindow.h"

const TGameWindowTypes& SceneWindowTypes() {
  static const TGameWindowTypes kTypes = {
      {"InGameLoadWindow", &TInGameLoadWindow::Create},
      {"SecretInformerWindow", &TSecretInformerScreen::Create},
      {"SceneViewerWindow", &TSceneViewer::Create},
      {"SceneViewerOver", &TSceneViewerOver::Create},
      {"TutorialOverlayWindow", &TTutorialWindow::Create},
  };
  return kTypes;
}
