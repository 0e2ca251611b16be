/*
 * Slides signs in from the left, right and bottom edges and out again. Reset builds three fixed
 * places, each a holder sprite on its edge with the sign as its child. Update lets signs appear in
 * free places and moves those in use, and PostDraw and OnClick work from that state. While
 * inactive no new signs come, but those in view finish their slide.
 */
#include "game/scenes/effects/signs.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/render/color.h"
#include "core/render/sprite.h"
#include "core/render/texture.h"
#include "game/scenes/sceneui.h"


TSceneEffectSigns::TSceneEffectSigns(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mChance = ReadInt(node, "frequency", mChance);
  mMinGap = static_cast<uint32_t>(ReadInt(node, "distance_min", static_cast<int>(mMinGap)));
  mMaxGap = static_cast<uint32_t>(ReadInt(node, "distance_max", static_cast<int>(mMaxGap)));
  mTextures = LoadTextures(SplitList(ReadText(node, "texture", "scenefx/sign1" ";" "scenefx/sign2")));
  mAmplitudeMin = ReadFloat(node, "lateral_amplitude_min", mAmplitudeMin);
  mAmplitudeMax = ReadFloat(node, "lateral_amplitude_max", mAmplitudeMax);
  mDurationMin = ReadDuration(node, "duration_min", mDurationMin);
  mDurationMax = ReadDuration(node, "duration_max", mDurationMax);
  TSceneEffectSigns::Reset();
}

void TSceneEffectSigns::Reset() {
  mSigns.clear();
  // These are the middles of the left, right and bottom edges. The turn makes the holder's upward
  // direction point into the screen, so one movement in the holder's own coordinates serves all
  // three.
  const struct {
    float x, y, turn;
  } edges[3] = {{0, 384, (std::numbers::pi_v<float> / 2)}, {1024, 384, -(std::numbers::pi_v<float> / 2)}, {512, 768, 0}};
  for (const auto& edge : edges) {
    TSign s;
    s.sign = TSprite::Create(0);
    s.sign->SetVisible(false);
    s.holder = TSprite::Create(0);
    SetSpritePosition(*s.holder, edge.x, edge.y);
    if (edge.turn != 0) s.holder->mSpec.mTransform.Rotate(edge.turn);
    s.holder->AddChild(s.sign);
    mSigns.push_back(s);
  }
  mLastAppearance = 0;
}

void TSceneEffectSigns::Appear(TSign& s, uint32_t now) {
  std::shared_ptr<TTexture> texture = mTextures[Random(static_cast<uint32_t>(mTextures.size()))];
  s.sign->SetTexture(texture);
  s.sign->SetVisible(true);
  s.inUse = true;
  // No range of centres below one pixel: the centre is 0.
  int range = mAmplitudeMax >= 1 ? TruncToInt(mAmplitudeMax) : 0;
  s.centre = range > 0 ? static_cast<float>(Random(static_cast<uint32_t>(range))) - mAmplitudeMax / 2 : 0;
  s.depth = -(texture ? static_cast<float>(texture->GetHeight()) : 0) / 2;
  s.start = now;
  // An empty or reversed range gives its lower bound; a life lasts at least one step.
  float spread = static_cast<float>(std::max(0, mDurationMax - mDurationMin));
  int duration = mDurationMin + static_cast<int>(static_cast<float>(Random(1000)) / 1000 * spread);
  // Update divides by the duration, so it must not be 0.
  s.duration = static_cast<uint32_t>(std::max(1, duration));
  mLastAppearance = now;
  s.clickStep = 0;
  s.amplitude = mAmplitudeMin + static_cast<float>(Random(1000)) / 1000 * (mAmplitudeMax - mAmplitudeMin);
}

void TSceneEffectSigns::Update() {
  uint32_t now = Now();
  for (TSign& s : mSigns) {
    if (!IsActive()) break;
    if (s.inUse) continue;
    // Appear sets mLastAppearance to now, which makes both tests fail for the remaining places, so
    // two signs do not come up on the same step.
    bool appear = now > mLastAppearance + mMaxGap;
    if (now > mLastAppearance + mMinGap && static_cast<int>(Random(10000)) < mChance) appear = true;
    if (appear) Appear(s, now);
  }
  for (TSign& s : mSigns) {
    if (!s.inUse) continue;
    uint32_t d = now - s.start;
    if (d > s.duration) {
      s.inUse = false;
      s.sign->SetVisible(false);
      continue;
    }
    float a = static_cast<float>(d) / static_cast<float>(s.duration) * std::numbers::pi_v<float>;
    // depth is minus half the picture's height. For a height of 200, y goes from 100, just outside
    // the edge, to -100, fully in view at half the life, and back to 100, while x drifts from
    // centre - amplitude / 2 to centre + amplitude / 2.
    SetSpritePosition(*s.sign, s.centre - std::cos(a) * s.amplitude / 2, s.depth * (2 * std::sin(a) - 1));
  }
}

float TSceneEffectSigns::AlphaAt(uint32_t clickStep, uint32_t now) {
  // A step of 0 means not clicked. A sign faded by a click stays in use until its life ends, so
  // its place remains taken.
  if (clickStep == 0) return 1;
  uint32_t d = now - clickStep;
  return d < kClickFade ? 1 - static_cast<float>(d) / kClickFade : 0;
}

void TSceneEffectSigns::PostDraw() {
  uint32_t now = Now();
  for (TSign& s : mSigns) s.holder->Draw(TDrawSpec(TVec2(0, 0), AlphaAt(s.clickStep, now), 1, 0), -1);
}

bool TSceneEffectSigns::OnClick(const TVec2& point) {
  if (!IsActive()) return false;
  for (TSign& s : mSigns) {
    if (!s.inUse || s.clickStep != 0) continue;
    // The sign is tested directly and not through its parent, so the holder's position and turn
    // have to be supplied here.
    TDrawSpec holder = s.holder->mSpec.Compose(IdentitySpec());
    if (!s.sign->HitTest(TruncToInt(point.x), TruncToInt(point.y), holder, 1, -1)) continue;
    s.clickStep = Now();
    return true;
  }
  return false;
}
