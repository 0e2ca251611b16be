// "boat": the whole container bobs along two sine waves, one horizontal and one vertical, around
// the place it had when the effect was made. Runs through a distracter stop.
#pragma once

#include "game/scenes/sceneeffect.h"

class TSceneEffectBoat : public TSceneEffect {
 public:
  TSceneEffectBoat(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);

  void PreDraw() override;
  // The container's position at a step count.
  TVec2 PositionAt(uint32_t step) const;

 private:
  float mHorizontalAmplitude = 5;
  float mHorizontalSpeed = 0.9f;  // radians per second
  float mVerticalAmplitude = 4;
  float mVerticalSpeed = 2.5f;
  TVec2 mBase;
};
