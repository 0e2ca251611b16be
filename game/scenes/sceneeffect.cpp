/*
 * Holds what the scene effects share: the active switch, time and random numbers, attribute
 * readers, asset loading, the fade after switching off, and the table of installed kinds.
 * CreateSceneEffect looks a name up in that table and hands the node and container to the kind's
 * creator, so until InstallSceneEffectKinds has run it returns null. The random source and the
 * table are global to the program, so a change to either reaches all effects.
 */
#include "game/scenes/sceneeffect.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/audio/sound.h"
#include "core/platform/platform.h"
#include "core/platform/xml.h"
#include "core/render/sprite.h"
#include "core/render/texture.h"
#include "game/scenes/scenehost.h"

void TSceneEffect::SetActive(bool active) {
  if (mActive == active) return;
  // Set before the hook runs, so a hook that asks IsActive already sees the new state.
  mActive = active;
  if (active)
    OnActivate();
  else
    OnDeactivate();
}

uint32_t TSceneEffect::Now() { return SceneStepCount(); }

namespace {
std::function<uint32_t()> gRandomSource;
}  // namespace

void TSceneEffect::SetRandomSource(std::function<uint32_t()> source) { gRandomSource = std::move(source); }

uint32_t TSceneEffect::Random() {
  if (gRandomSource) return gRandomSource();
  return PlatformAmbientRandom();
}

// The test for 0 avoids a division by zero and takes no number from the source. Otherwise 17 with
// n = 5 gives 2.
uint32_t TSceneEffect::Random(uint32_t n) { return n == 0 ? 0 : Random() % n; }

float TSceneEffect::PopFactor(uint32_t clickStep, uint32_t now) {
  if (clickStep == 0) return 1;
  // Unsigned subtraction stays right when the step count wraps. A click 3 steps ago gives 0.7.
  uint32_t d = now - clickStep;
  return d < 10 ? 1 - static_cast<float>(d) / 10 : 0;
}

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
  // The fallback counts only for an empty value: "yes" reads as false even when the fallback is
  // true.
  return value.Length() == 0 ? fallback : value == TString("true");
}

TString TSceneEffect::ReadText(const TXmlNode& node, const char* key, const TString& fallback) {
  TString value = node.GetAttribute(key);
  return value.Length() == 0 ? fallback : value;
}

int TSceneEffect::ReadPeriod(const TXmlNode& node, const char* key, int fallback) {
  int value = ReadInt(node, key, fallback);
  // The fallback passes the same test, so a fallback of 0 also comes out as 1.
  return value == 0 ? 1 : value;
}

int TSceneEffect::ReadDuration(const TXmlNode& node, const char* key, int fallback) {
  return std::clamp(ReadInt(node, key, fallback), 0, kMaxDuration);
}

std::vector<TString> TSceneEffect::SplitList(const TString& list) {
  std::vector<TString> names;
  int start = 0;
  // "a;;b" gives "a", "" and "b". An empty list still gives one empty name, so the result has at
  // least one entry.
  for (int semicolon; (semicolon = list.FindChar(';', 0, start)) >= 0; start = semicolon + 1)
    names.push_back(list.Substr(start, semicolon - start));
  names.push_back(list.Substr(start));
  return names;
}

std::shared_ptr<TTexture> TSceneEffect::LoadTexture(const TString& name) { return TTexture::Get(name, 0); }

bool TSceneEffect::SolidAt(const std::shared_ptr<TTexture>& texture, const TDrawSpec& spec, const TVec2& point) {
  if (!texture) return false;
  std::shared_ptr<TSprite> probe = TSprite::Create(0, texture);
  probe->mSpec = spec;
  // Rounds down instead of towards zero, so -0.5 falls on pixel -1 and not on pixel 0.
  return probe->AlphaAt(static_cast<int>(std::floor(point.x)), static_cast<int>(std::floor(point.y)), IdentitySpec()) >
         kSceneSolidAlpha;
}

std::vector<std::shared_ptr<TTexture>> TSceneEffect::LoadTextures(const std::vector<TString>& names) {
  std::vector<std::shared_ptr<TTexture>> textures;
  textures.reserve(names.size());
  // One entry per name in the same order, whatever the load returns, so an index fits both lists.
  for (const TString& name : names) textures.push_back(LoadTexture(name));
  return textures;
}

std::shared_ptr<TSound> TSceneEffect::LoadSound(const TString& name) { return TSound::Get(name, true, 1000); }

bool TSceneEffectFade::Update(bool active, uint32_t now) {
  if (active) {
    if (mWasActive) return false;
    mWasActive = true;
    mFade = 1;
    return true;
  }
  if (mWasActive) {
    mWasActive = false;
    mOffStep = now;
  }
  uint32_t d = now - mOffStep;
  // 25 steps after switching off gives 0.75. The test includes step 100 because that update writes
  // the final 0; later ones leave the value alone.
  if (d <= kSteps) mFade = 1 - static_cast<float>(d) / kSteps;
  return false;
}

void TSceneEffectFade::Reset() {
  // Counts as seen active, so an effect still inactive at the next Update starts a new fade from
  // there.
  mWasActive = true;
  mFade = 1;
}

namespace {

// The installed kinds (InstallSceneEffectKinds).
TSceneEffectKinds gKinds;

// The first match wins. The pointer leads into gKinds and must not be kept across an install,
// which replaces the entries.
TSceneEffectKind* FindKind(const TString& name) {
  for (TSceneEffectKind& kind : gKinds)
    if (name == TString(kind.name)) return &kind;
  return nullptr;
}

}  // namespace

void InstallSceneEffectKinds(const TSceneEffectKinds& kinds) { gKinds = kinds; }

const TSceneEffectKinds& SceneEffectKinds() { return gKinds; }

bool SetSceneEffectCreator(const char* name, TSceneEffectCreator creator) {
  TSceneEffectKind* kind = FindKind(name);
  if (kind) kind->creator = creator;
  return kind != nullptr;
}

TSceneEffectCreator GetSceneEffectCreator(const char* name) {
  const TSceneEffectKind* kind = FindKind(name);
  return kind ? kind->creator : nullptr;
}

std::shared_ptr<TSceneEffect> CreateSceneEffect(const TString& name, const TXmlNode& node,
                                                const std::shared_ptr<TSceneContainer>& container) {
  const TSceneEffectKind* kind = FindKind(name);
  return kind && kind->creator ? kind->creator(node, container) : nullptr;
}
