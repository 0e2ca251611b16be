/*
 * Wraps one effect sprite and the script it runs. A subclass calls SetGlobals, then StartScript,
 * and after that RunScript whenever the running script must be told something.
 */
#include "game/scenes/effects/particleeffect.h"

#include "core/particles/fxsprite.h"
#include "core/platform/xml.h"
#include "core/script/script.h"

TSceneEffectParticles::TSceneEffectParticles(const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container), mSprite(TFxSprite::Create(0, TString())) {}

TSceneEffectParticles::~TSceneEffectParticles() = default;

void TSceneEffectParticles::SetGlobals(const TXmlNode& node, const TKeyGlobal* table, int count) {
  TScript* script = mSprite->GetSystem().GetScript();
  if (!script) return;
  for (int i = 0; i < count; ++i) {
    TString value = node.GetAttribute(table[i].key);
    // An absent or empty attribute leaves the global untouched instead of setting it to 0 or an
    // empty text.
    if (value.Length() == 0) continue;
    if (table[i].text)
      script->SetGlobalString(table[i].global, value);
    else
      script->SetGlobalNumber(table[i].global, value.ToFloat());
  }
}

void TSceneEffectParticles::StartScript(const TString& script) { mSprite->Start(script, nullptr, false); }

void TSceneEffectParticles::RunScript(const char* text) {
  // Text sent while the sprite has no script is dropped without an error.
  if (TScript* script = mSprite->GetSystem().GetScript()) script->DoLuaString(text);
}

void TSceneEffectParticles::PostDraw() { mSprite->Draw(TDrawSpec(TVec2(0, 0), 1, 1, 0), -1); }
