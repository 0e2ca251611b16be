/*
 * Holds what the effect kinds share: the active switch, the attribute readers and the registry
 * that maps an effect name to its creator. gKinds starts with null creators, so
 * SetSceneEffectCreator has to fill an entry before CreateSceneEffect can make that kind.
 */
#include "game/scenes/effects/sceneeffect.h"

#include "core/platform/xml.h"
#include "game/scenes/scenehost.h"

// mActive starts true, so a new effect gets no OnActivate until it has been deactivated once. The
// flag changes before the hook runs, so IsActive already gives the new state inside it.
void TSceneEffect::SetActive(bool active) {
  if (mActive == active) return;
  mActive = active;
  if (active)
    OnActivate();
  else
    OnDeactivate();
}

uint32_t TSceneEffect::Now() { return SceneStepCount(); }

int TSceneEffect::ReadInt(const TXmlNode& node, const char* key, int fallback) {
  TString value = node.GetAttribute(key);
  return value.Length() == 0 ? fallback : value.ToInt();
}

float TSceneEffect::ReadFloat(const TXmlNode& node, const char* key, float fallback) {
  TString value = node.GetAttribute(key);
  return value.Length() == 0 ? fallback : value.ToFloat();
}

bool TSceneEffect::ReadBool(const TXmlNode& node, const char* key, bool fallback) {
  TString value = node.GetAttribute(key);
  // Other non-empty text, such as "1" or "yes", reads as false and not as the fallback.
  return value.Length() == 0 ? fallback : value == TString("true");
}

TString TSceneEffect::ReadText(const TXmlNode& node, const char* key, const TString& fallback) {
  TString value = node.GetAttribute(key);
  return value.Length() == 0 ? fallback : value;
}

namespace {

// Each kind's creator goes here as its file is added.
TSceneEffectKind gKinds[] = {
    {"boat", nullptr},
    {"flash", nullptr},
    {"leaves", nullptr},
    {"signs", nullptr},
    {"chef", nullptr},
    {"belt", nullptr},
    {"rain", nullptr},
    {"smoke", nullptr},
    {"anim", nullptr},
    {"alpha", nullptr},
    {"curtains", nullptr},
    {"switch", nullptr},
    {"flour", nullptr},
    {"keyhole", nullptr},
    {"transport", nullptr},
};
constexpr int kKindCount = static_cast<int>(sizeof(gKinds) / sizeof(gKinds[0]));

}  // namespace

const TSceneEffectKind* SceneEffectKinds(int* count) {
  *count = kKindCount;
  return gKinds;
}

// Changes the one table that all later CreateSceneEffect calls read: effects already made stay as
// they are, and a null creator switches the kind off.
bool SetSceneEffectCreator(const char* name, TSceneEffectCreator creator) {
  for (TSceneEffectKind& kind : gKinds) {
    if (TString(kind.name) != TString(name)) continue;
    kind.creator = creator;
    return true;
  }
  return false;
}

std::shared_ptr<TSceneEffect> CreateSceneEffect(const TString& name, const TXmlNode& node,
                                                const std::shared_ptr<TSceneContainer>& container) {
  int count = 0;
  const TSceneEffectKind* kinds = SceneEffectKinds(&count);
  for (int i = 0; i < count; ++i) {
    if (name != TString(kinds[i].name)) continue;
    return kinds[i].creator ? kinds[i].creator(node, container) : nullptr;
  }
  return nullptr;
}
