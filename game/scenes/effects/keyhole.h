// "keyhole": the scene seen through a keyhole that follows the mouse: the keyhole picture at the
// pointer and four dark rectangles around it. Drawn whether active or not.
#pragma once

#include "core/render/rect.h"
#include "game/scenes/sceneeffect.h"

class TSceneEffectKeyhole : public TSceneEffect {
 public:
  static constexpr float kDarkness = 0.85f;

  TSceneEffectKeyhole(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;

  // Left, right, top and bottom of one dark rectangle; right may fall left of left near an edge.
  struct TBand {
    float left, right, top, bottom;
  };
  // The four rectangles for the pointer at (mx, my) and a w x h keyhole: left of it, right of
  // it, above it and below it.
  static void Bands(float mx, float my, float w, float h, TBand out[4]);

 private:
  TString mTextureName = "scenefx/keyhole";
  std::shared_ptr<TTexture> mTexture;
};
