/*
 * Opens and closes two curtains by squeezing their width along a sine wave of the scene's step
 * count. The constructor fixes their places at full width, Update sets scale and x from those, and
 * PostDraw and CoversAt use the sprites as Update left them. The active state isn't consulted, so
 * they move and show regardless of it.
 */
#include "game/scenes/effects/curtains.h"

#include <cmath>
#include <numbers>

#include "core/render/sprite.h"
#include "core/render/texture.h"

namespace {

float TextureWidth(const std::shared_ptr<TTexture>& texture) {
  return texture ? static_cast<float>(texture->GetWidth()) : 0;
}
}  // namespace

TSceneEffectCurtains::TSceneEffectCurtains(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mX = ReadFloat(node, "xpos", mX);
  mY = ReadFloat(node, "ypos", mY);
  mDuration = ReadPeriod(node, "duration", mDuration);
  std::shared_ptr<TTexture> left = LoadTexture("scenefx/curtain_left");
  std::shared_ptr<TTexture> right = LoadTexture("scenefx/curtain_right");
  mLeft = TSprite::Create(0, left);
  mRight = TSprite::Create(0, right);
  mLeftWidth = TextureWidth(left);
  float rightWidth = TextureWidth(right);
  float leftHeight = left ? static_cast<float>(left->GetHeight()) : 0;
  mLeftRestX = mX + mLeftWidth * 0.5f;
  // With mX 0 and both widths 200 the centres are 100 and 300, so the closed curtains meet at 200.
  mRightRestX = mX + mLeftWidth * 0.5f + rightWidth;
  mLeft->mSpec.mTransform.m[2][0] = mLeftRestX;
  mRight->mSpec.mTransform.m[2][0] = mRightRestX;
  // Both hang from the same top edge: the left curtain's height places the right one too.
  mLeft->mSpec.mTransform.m[2][1] = mY + leftHeight * 0.5f;
  mRight->mSpec.mTransform.m[2][1] = mY + leftHeight * 0.5f;
}

float TSceneEffectCurtains::ScaleAt(uint32_t step) const {
  float theta = static_cast<float>(step) / static_cast<float>(mDuration) * 2 * std::numbers::pi_v<float> - (std::numbers::pi_v<float> / 2);
  float u = (std::sin(theta) + 1) * 0.5f;
  // Step 0 gives 1, closed; half a period later it is 0.1, so a strip always remains.
  return (1 - u) * 0.9f + 0.1f;
}

void TSceneEffectCurtains::Update() {
  float s = ScaleAt(Now());
  // The left curtain keeps its left edge; the right one moves by the left one's width too.
  float shift = (1 - s) * mLeftWidth * 0.5f;
  mLeft->mSpec.mTransform.m[0][0] = s;
  // At scale 0.5 and width 200 the shift is 50: the left curtain's centre goes from 100 to 50 and
  // it spans 0 to 100.
  mLeft->mSpec.mTransform.m[2][0] = mLeftRestX - shift;
  mRight->mSpec.mTransform.m[0][0] = s;
  mRight->mSpec.mTransform.m[2][0] = mRightRestX + shift;
}

void TSceneEffectCurtains::PostDraw() {
  mLeft->Draw(IdentitySpec(), -1);
  mRight->Draw(IdentitySpec(), -1);
}

bool TSceneEffectCurtains::CoversAt(const TVec2& point) {
  return SolidAt(mLeft->GetTexture(), mLeft->mSpec, point) || SolidAt(mRight->GetTexture(), mRight->mSpec, point);
}
