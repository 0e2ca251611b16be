/*
 * Moves the container before it is drawn, by offsets from the place stored at construction. That
 * place is never read again from the moved container, so the offsets don't add up from frame to
 * frame.
 */
#include "game/scenes/effects/boat.h"

#include <cmath>

#include "game/scenes/scenecontainer.h"
#include "game/scenes/sceneui.h"

TSceneEffectBoat::TSceneEffectBoat(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mHorizontalAmplitude = ReadFloat(node, "horizontal_amplitude", mHorizontalAmplitude);
  mHorizontalSpeed = ReadFloat(node, "horizontal_speed", mHorizontalSpeed);
  mVerticalAmplitude = ReadFloat(node, "vertical_amplitude", mVerticalAmplitude);
  mVerticalSpeed = ReadFloat(node, "vertical_speed", mVerticalSpeed);
  if (container) mBase = TVec2(container->mSpec.mTransform.m[2][0], container->mSpec.mTransform.m[2][1]);
}

TVec2 TSceneEffectBoat::PositionAt(uint32_t step) const {
  // A hundred steps make t 1: the default vertical speed 2.5 and amplitude 4 then shift the
  // container by about 2.4 pixels.
  float t = static_cast<float>(step) / 100;
  return TVec2(mBase.x + std::sin(mHorizontalSpeed * t) * mHorizontalAmplitude,
               mBase.y + std::sin(mVerticalSpeed * t) * mVerticalAmplitude);
}

void TSceneEffectBoat::PreDraw() {
  std::shared_ptr<TSceneContainer> container = GetContainer();
  if (!container) return;
  SetSpritePosition(*container, PositionAt(Now()));
}
