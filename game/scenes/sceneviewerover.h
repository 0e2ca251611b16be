// "SceneViewerOver": a window a scene screen places above its other windows; drawing it draws the
// live scene viewer's top layer (hint glow and effects, flying items, pop-ups, the five-star banner)
// over the whole screen.
#pragma once

#include "core/ui/window.h"

class TSceneViewerOver : public TWindow {
 public:
  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TSceneViewerOver::Create); }
  TString GetClassName() const override { return "TSceneViewerOver"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
  void Draw() override;
};
