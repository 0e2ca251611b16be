/*
 * Lets leaves drop through the screen as independent sprites. Update adds, moves and removes them;
 * OnClick only stamps a leaf with the step it was hit, and PostDraw turns that stamp into the
 * sound and the fading. Movement goes on while the effect is inactive, so leaves already in the
 * air still leave the screen and the list.
 */
#include "game/scenes/effects/leaves.h"

#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/render/color.h"
#include "core/render/sprite.h"
#include "core/render/texture.h"
#include "game/scenes/sceneui.h"

namespace {

// The sprite's bounding height, drawn at the origin.
float Height(TSprite& sprite) {
  TRect r;
  sprite.GetBounds(r, IdentitySpec(), -1);
  return static_cast<float>(r.bottom - r.top);
}

// min + (a random number below 100) / 100 x (max - min).
float Between(float min, float max) { return min + static_cast<float>(TSceneEffect::Random(100)) / 100 * (max - min); }
}  // namespace

TSceneEffectLeaves::TSceneEffectLeaves(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mChance = ReadFloat(node, "frequency", mChance);
  mMinGap = static_cast<uint32_t>(ReadInt(node, "distance_min", static_cast<int>(mMinGap)));
  mMaxGap = static_cast<uint32_t>(ReadInt(node, "distance_max", static_cast<int>(mMaxGap)));
  mTextures = LoadTextures(SplitList(ReadText(node, "texture", "scenefx/leaf1" ";" "scenefx/leaf2" ";" "scenefx/leaf3")));
  mSpeedMin = ReadFloat(node, "speed_min", mSpeedMin);
  mSpeedMax = ReadFloat(node, "speed_max", mSpeedMax);
  mSpinMin = ReadFloat(node, "rotation_min", mSpinMin);
  mSpinMax = ReadFloat(node, "rotation_max", mSpinMax);
  mSwayMin = ReadFloat(node, "lateral_min_amplitude", mSwayMin);
  mSwayMax = ReadFloat(node, "lateral_max_amplitude", mSwayMax);
  mSwaySpeedMin = ReadFloat(node, "lateral_min_speed", mSwaySpeedMin);
  mSwaySpeedMax = ReadFloat(node, "lateral_max_speed", mSwaySpeedMax);
  mPop = LoadSound("audio/sfx/sfx_bubble_pop");
  TSceneEffectLeaves::Reset();
}

void TSceneEffectLeaves::Reset() {
  mLastSpawn = 0;
  mFade.Reset();
  mLeaves.clear();
}

void TSceneEffectLeaves::AddLeaf() {
  TLeaf leaf;
  leaf.sprite = TSprite::Create(0, mTextures[Random(static_cast<uint32_t>(mTextures.size()))]);
  TSprite& sprite = *leaf.sprite;
  // The turn and the mirroring are set before the height is measured, because the start position
  // depends on that height.
  sprite.mSpec.mTransform.Rotate(static_cast<float>(Random()));
  if (Random() % 2 == 0) sprite.mSpec.mFlags |= TDrawSpec::kMirror;
  if (Random() % 2 == 0) sprite.mSpec.mFlags |= TDrawSpec::kFlip;
  float x = static_cast<float>(Random() & 1023);
  SetSpritePosition(sprite, x, -Height(sprite) / 2);  // just above the screen
  leaf.fallSpeed = Between(mSpeedMin, mSpeedMax);
  leaf.spin = Between(mSpinMin, mSpinMax);
  leaf.direction = Random() % 2 == 1 ? -1 : 1;
  leaf.swayAmplitude = Between(mSwayMin, mSwayMax);
  leaf.swaySpeed = Between(mSwaySpeedMin, mSwaySpeedMax);
  mLeaves.push_back(leaf);
}

void TSceneEffectLeaves::Update() {
  uint32_t now = Now();
  mFade.Update(IsActive(), now);
  if (IsActive()) {
    uint32_t gap = now - mLastSpawn;
    // Past the longest gap a leaf comes for certain; between the two gaps it takes luck. With 100
    // and 300 the first chance is at a gap of 101, and a leaf is forced at 301.
    bool spawn = gap > mMaxGap;
    if (gap > mMinGap && static_cast<float>(Random(1000)) <= mChance) spawn = true;
    if (spawn) {
      AddLeaf();
      mLastSpawn = now;
    }
  }
  float seconds = static_cast<float>(now) / 100;
  for (TLeaf& leaf : mLeaves) {
    TMat3& m = leaf.sprite->mSpec.mTransform;
    m.m[2][1] += leaf.fallSpeed;
    // At 100 steps a second a spin of 0.5 turns the leaf by pi / 200 a step, which is half a turn
    // in two seconds.
    m.Rotate(static_cast<float>(leaf.direction) * leaf.spin * std::numbers::pi_v<float> / 100);
    // The sine is added to x on each step, so it acts as a sideways speed and the amplitude is not
    // the width of the swing: amplitude 0.5 at speed 0.5 carries the leaf over about 200 pixels.
    m.m[2][0] += std::sin(seconds * leaf.swaySpeed) * leaf.swayAmplitude;
  }
  // A leaf goes once its top edge is below 768. A popped one, though faded out, stays in the list
  // until then.
  std::erase_if(mLeaves, [](const TLeaf& leaf) {
    return leaf.sprite->mSpec.mTransform.m[2][1] - Height(*leaf.sprite) / 2 > 768;
  });
}

void TSceneEffectLeaves::PostDraw() {
  uint32_t now = Now();
  for (TLeaf& leaf : mLeaves) {
    float factor = PopFactor(leaf.clickStep, now);
    // The sound waits for the first draw after the click, and popped keeps later draws from
    // repeating it.
    if (leaf.clickStep != 0 && !leaf.popped) {
      if (mPop) mPop->Play(false);
      leaf.popped = true;
    }
    leaf.sprite->mSpec.mAlpha = mFade.Value() * factor;
    leaf.sprite->Draw(IdentitySpec(), -1);
  }
}

bool TSceneEffectLeaves::OnClick(const TVec2& point) {
  if (!IsActive()) return false;
  for (TLeaf& leaf : mLeaves) {
    // A popping leaf is passed over, so the press can reach another leaf in the same spot.
    if (leaf.clickStep != 0) continue;
    if (!leaf.sprite->HitTest(TruncToInt(point.x), TruncToInt(point.y), IdentitySpec(), 1, -1)) continue;
    leaf.clickStep = Now();
    return true;
  }
  return false;
}
