// "rain": the particle script "scenefx/rain.lua" with the scene file's band, speeds, spreads, rate
// and drop picture as its globals; a distracter stop tells it "gActive" false, its end true.
#pragma once

#include "game/scenes/effects/particleeffect.h"

class TSceneEffectRain : public TSceneEffectActiveParticles {
 public:
  TSceneEffectRain(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);
};
