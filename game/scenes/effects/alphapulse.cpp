#include "game/scenes/effects/alphapulse.h"

#include <cmath>

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/scenes/scenecontainer.h"

namespace {
constexpr float kPi = 3.1415927f;
constexpr int kAdditiveBlend = 2;
}  // namespace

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
  float t = static_cast<float>(step) / static_cast<float>(mPeriod) * 2 * kPi;
  float s = std::sin(t);
  return mMinAlpha + (mMaxAlpha - mMinAlpha) * ((s + 1) * 0.5f);
}

void TSceneEffectAlphaPulse::PostDraw() {
  if (!IsActive()) return;
  std::shared_ptr<TSceneContainer> container = GetContainer();
  if (!container) return;
  TDrawSpec spec = container->mSpec;
  spec.mAlpha = AlphaAt(Now());
  if (mAdditive) spec.mBlendMode = kAdditiveBlend;
  if (mTexture) mTexture->Draw(spec);
  TRenderer::Instance()->SetBlendMode(0);
}
