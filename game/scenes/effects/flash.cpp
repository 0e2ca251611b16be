/*
 * Lights a flash on a random step once the least gap since the last one has passed. Update plays
 * the sound and stamps mLastFlash; PostDraw works out the brightness from that stamp alone, so a
 * flash under way finishes even after the effect is made inactive.
 */
#include "game/scenes/effects/flash.h"

#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/scenes/scenecontainer.h"

namespace {
constexpr int kAdditive = 2;
}  // namespace

TSceneEffectFlash::TSceneEffectFlash(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container), mSpec(TVec2(0, 0), 1, 1, 0) {
  mChance = ReadFloat(node, "frequency", mChance);
  mMinGap = static_cast<uint32_t>(ReadInt(node, "min_distance", static_cast<int>(mMinGap)));
  mTexture = LoadTexture(ReadText(node, "texture", "scenefx/flash"));
  if (container) mSpec = container->mSpec;
  mSpec.mBlendMode = kAdditive;
  for (int i = 1; i <= 4; ++i) mSounds.push_back(LoadSound(TString::Format("audio/sfx/efx_scene_flash%d", i)));
  TSceneEffectFlash::Reset();
}

// The subtraction wraps below zero and the unsigned difference in Update undoes this: with a draw
// of 200 and a gap of 300, flashes are allowed once the step count passes 100.
void TSceneEffectFlash::Reset() {
  // A random head start, so the first flash may come before a whole gap has passed.
  mLastFlash = 0 - Random(mMinGap);
}

void TSceneEffectFlash::Update() {
  if (!IsActive()) return;
  uint32_t now = Now();
  if (now - mLastFlash <= mMinGap) return;
  if (!(mChance > static_cast<float>(Random(100)))) return;
  const std::shared_ptr<TSound>& sound = mSounds[Random(4)];
  if (sound) sound->Play(false);
  mLastFlash = now;
}

// Falls fast at first and then flattens out: 1 at d = 0, about 0.29 at 9, 0 at 18.
float TSceneEffectFlash::AlphaAt(uint32_t d) {
  if (d >= kLength) return 0;
  return 1 - std::sin(static_cast<float>(d) / kLength * (std::numbers::pi_v<float> / 2));
}

void TSceneEffectFlash::PostDraw() {
  uint32_t d = Now() - mLastFlash;
  if (d <= kLength && mTexture) {
    mSpec.mAlpha = AlphaAt(d);
    mTexture->Draw(mSpec);
  }
  TRenderer::Instance()->SetBlendMode(0);
}
