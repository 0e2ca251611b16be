// "smoke": a particle script ("scenefx/smoke.lua" unless "particleslua" names another) at a fixed
// place of the screen ("xpos", "ypos"), with the scene file's speeds, rate, lifetimes, scales,
// alpha and picture as its globals; a distracter stop tells it "gActive" false, its end true.
#pragma once

#include "game/scenes/effects/particleeffect.h"

class TSceneEffectSmoke : public TSceneEffectActiveParticles {
 public:
  static constexpr const char* kDefaultScript = "scenefx/smoke.lua";

  TSceneEffectSmoke(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container);
  // The script "particleslua" names when it is a ".lua" file name inside the game's folders, else
  // the default.
  static TString ScriptName(const TXmlNode& node);
};
