/*
 * Hands the scene file's settings to the rain script and starts it; from there the base classes
 * draw it and pass on changes of the active flag.
 */
#include "game/scenes/effects/rain.h"

namespace {

const TSceneEffectParticles::TKeyGlobal kKeys[] = {
    {"start_x", "dStartX", false},     {"end_x", "dEndX", false},
    {"start_y", "dStartY", false},     {"end_y", "dEndY", false},
    {"speed_x", "dSpeedX", false},     {"speed_y", "dSpeedY", false},
    {"random_x", "dRandomX", false},   {"random_y", "dRandomY", false},
    {"random_rotation", "dRandomRotation", false}, {"emit_speed", "dEmitSpeed", false},
    {"texture", "dTextureName", true},
};

}  // namespace

TSceneEffectRain::TSceneEffectRain(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffectActiveParticles(container) {
  // The globals go in first so that they are already set when the script starts.
  SetGlobals(node, kKeys, static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0])));
  StartScript("scenefx/rain.lua");
}
