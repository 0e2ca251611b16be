// "SceneViewerOver": a window a scene screen places above its other windows; drawing it draws the
// top layer of its screen's scene viewer (hint glow and effects, flying items, pop-ups, the
// five-star banner) over the whole screen.
#pragma once

#include "core/ui/window.h"

class TSceneViewerOver : public TWindow {
 public:
  LF_WINDOW_CLASS(TSceneViewerOver, TWindow)
  void Draw() override;
};
