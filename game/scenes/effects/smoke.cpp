#include "game/scenes/effects/smoke.h"

#include "core/particles/fxsprite.h"
#include "game/scenes/sceneui.h"

namespace {

const TSceneEffectParticles::TKeyGlobal kKeys[] = {
    {"speed_x", "dSpeedX", false},
    {"speed_y", "dSpeedY", false},
    {"emit_speed", "dEmitSpeed", false},
    {"duration", "dDuration", false},
    {"duration_variation", "dDurationVariation", false},
    {"min_scale", "dMinScale", false},
    {"max_scale", "dMaxScale", false},
    {"alpha", "dAlpha", false},
    {"texture", "dTextureName", true},
};

}  // namespace

TSceneEffectSmoke::TSceneEffectSmoke(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffectActiveParticles(container) {
  SetSpritePosition(*GetSprite(), ReadFloat(node, "xpos", 0), ReadFloat(node, "ypos", 0));
  SetGlobals(node, kKeys, static_cast<int>(sizeof(kKeys) / sizeof(kKeys[0])));
  StartScript(ScriptName(node));
}

TString TSceneEffectSmoke::ScriptName(const TXmlNode& node) {
  // Only the name of a ".lua" file inside the game's folders: the particle system runs any other
  // text as script code, and a path may not climb out or start at a root.
  TString name = ReadText(node, "particleslua", kDefaultScript);
  int length = name.Length();
  bool file = length > 4 && name.Substr(length - 4) == TString(".lua");
  bool inside = name.Find("..") < 0 && name.FindChar(':') < 0 && name.FindChar('\\') < 0 && name.CStr()[0] != '/';
  return file && inside ? name : TString(kDefaultScript);
}
