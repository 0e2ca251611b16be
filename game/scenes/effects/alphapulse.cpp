/*
 * Draws a texture with the container's transform and an opacity worked out afresh from the scene's
 * step count. No state is kept between frames, so the pulse can't drift from the scene time.
 */
#include "game/scenes/effects/alphapulse.h"

#include <cmath>
#include <numbers>

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/scenes/scenecontainer.h"


TSceneEffectAlphaPulse::TSceneEffectAlphaPulse(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mMinAlpha = ReadFloat(node, "min_alpha", mMinAlpha);
  mMaxAlpha = ReadFloat(node, "max_alpha", mMaxAlpha);
  mPeriod = ReadPeriod(node, "duration", mPeriod);
  mAdditive = ReadBool(node, "additive", mAdditive);
  mTextureName = ReadText(node, "texture", mTextureName);
  mTexture = LoadTexture(mTextureName);
}

float TSceneEffectAlphaPulse::AlphaAt(uint32_t step) const {
  float t = static_cast<float>(step) / static_cast<float>(mPeriod) * 2 * std::numbers::pi_v<float>;
  float s = std::sin(t);
  // The sine is brought from -1..1 to 0..1 first: with the defaults step 0 gives 0.5, step 100
  // gives 0.75 and step 300 gives 0.25.
  return mMinAlpha + (mMaxAlpha - mMinAlpha) * ((s + 1) * 0.5f);
}

void TSceneEffectAlphaPulse::PostDraw() {
  if (!IsActive()) return;
  std::shared_ptr<TSceneContainer> container = GetContainer();
  if (!container) return;
  TDrawSpec spec = container->mSpec;
  spec.mAlpha = AlphaAt(Now());
  if (mAdditive) spec.mBlendMode = kBlendAdditive;
  if (mTexture) mTexture->Draw(spec);
  // Leaves the renderer on mode 0 whatever the overlay used.
  TRenderer::Instance()->SetBlendMode(0);
}
