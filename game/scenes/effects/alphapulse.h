// "alpha": one texture laid over the container, its opacity swinging along a sine wave between
// two alphas; with additive blending it reads as a pulsing glow. Hidden while inactive.
#pragma once

#include "game/scenes/sceneeffect.h"

class TSceneEffectAlphaPulse : public TSceneEffect {
 public:
  TSceneEffectAlphaPulse(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PostDraw() override;
  // The overlay's alpha at a step count.
  float AlphaAt(uint32_t step) const;

 private:
  float mMinAlpha = 0.25f;
  float mMaxAlpha = 0.75f;
  int mPeriod = 400;
  bool mAdditive = false;
  TString mTextureName = "scenefx/flash";
  std::shared_ptr<TTexture> mTexture;
};
