/*
 * Takes one figure at a time through a set of phases. Update counts the progress and, by phase,
 * waits for a start, moves the figure or turns it; Start rolls the figure, length, distance and
 * direction, and Move works out the place from the progress. FigureSpec serves both the drawing
 * and the hit test, so a click meets the figure as it is shown, even in mid-turn. Inactivity holds
 * back only new starts and clicks: a figure already out finishes its appearance.
 */
#include "game/scenes/effects/chef.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/render/color.h"
#include "core/render/sprite.h"
#include "core/render/texture.h"


TSceneEffectChef::TSceneEffectChef(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mChance = ReadInt(node, "frequency", mChance);
  mLateralMin = ReadFloat(node, "lateral_min_amplitude", mLateralMin);
  mLateralMax = ReadFloat(node, "lateral_max_amplitude", mLateralMax);
  mDurationMin = ReadDuration(node, "duration_min", mDurationMin);
  mDurationMax = ReadDuration(node, "duration_max", mDurationMax);
  mFigures = LoadTextures(SplitList(ReadText(node, "texture", "scenefx/chef1" ";" "scenefx/chef2")));
  // A turn of no steps would never end.
  mTurnTime = std::max(1, ReadPeriod(node, "switch_duration", mTurnTime));
  mMinGap = static_cast<uint32_t>(ReadInt(node, "distance_min", static_cast<int>(mMinGap)));
  mMaxGap = static_cast<uint32_t>(ReadInt(node, "distance_max", static_cast<int>(mMaxGap)));
  mTurnChance = ReadFloat(node, "switch_chance", mTurnChance);
  mPop = LoadSound("audio/sfx/sfx_bubble_pop");
  TSceneEffectChef::Reset();
}

void TSceneEffectChef::Reset() {
  mPhase = kHidden;
  mIdleSince = 0;
  mClickStep = 0;
}

void TSceneEffectChef::Start(uint32_t now) {
  (void)now;
  mFigure = mFigures[Random(static_cast<uint32_t>(mFigures.size()))];
  float h = mFigure ? static_cast<float>(mFigure->GetHeight()) : 0;
  // These are centres, half a height below and above the bottom edge: a figure 200 high goes
  // between 868 and 668.
  mHiddenY = 768 + h * 0.5f;
  mShownY = 768 - h * 0.5f;
  mProgress = 0;
  mY = mHiddenY;
  // An empty or reversed range gives its lower bound; an appearance lasts at least one step.
  int spread = mDurationMax - mDurationMin;
  int length = mDurationMin + (spread > 0 ? static_cast<int>(Random(static_cast<uint32_t>(spread))) : 0);
  mLength = static_cast<uint32_t>(std::max(1, length));
  // With 500 and 800 a roll of 500 gives 650 pixels.
  mTravel = mLateralMin + static_cast<float>(Random(1000)) / 1000 * (mLateralMax - mLateralMin);
  mClickStep = 0;
  switch (Random(3)) {
    case 0:
      mPhase = kWalkLeft;
      // A walk starts near the side it leaves, so its way leads across the screen.
      mStartX = mX = 768 + static_cast<float>(Random(250));
      mMirrored = true;
      break;
    case 1:
      mPhase = kWalkRight;
      mStartX = mX = 256 - static_cast<float>(Random(250));
      mMirrored = false;
      break;
    default:
      mPhase = kStanding;
      mStartX = mX = 102.4f + static_cast<float>(Random(819));
      mMirrored = Random() % 2 == 0;
      break;
  }
}

void TSceneEffectChef::Move(uint32_t now) {
  float t = static_cast<float>(mProgress) / static_cast<float>(mLength);
  float sideways = mPhase == kStanding ? 0 : t * mTravel;
  mX = mPhase == kWalkLeft ? mStartX - sideways : mStartX + sideways;
  // Half a sine wave: hidden at t 0 and 1, fully up at 0.5.
  mY = mHiddenY - (mHiddenY - mShownY) * std::sin(t * std::numbers::pi_v<float>);
  // The test for equality allows one roll per appearance. Turn holds the progress at this value,
  // and the first Move afterwards is already one step past it.
  if (mProgress == mLength / 2 && mTurnChance > static_cast<float>(Random(100))) {
    mTurnCounter = 0;
    mPhase = mPhase == kStanding ? kTurningStill : kTurning;
  }
  if (mProgress == mLength) {
    mPhase = kHidden;
    mIdleSince = now;
  }
}

void TSceneEffectChef::Turn() {
  ++mTurnCounter;
  --mProgress;  // held at the middle while turning
  // FigureSpec draws the figure with no width at this count, so the flip isn't seen.
  if (mTurnCounter == mTurnTime / 2) mMirrored = !mMirrored;
  if (mTurnCounter != mTurnTime) return;
  if (mPhase == kTurningStill) {
    mPhase = kStanding;
    return;
  }
  // The walk back starts where the figure stands.
  mPhase = mMirrored ? kWalkLeft : kWalkRight;
  // A walk right from 100 with travel 600 turns at 400. The start becomes 700, since 700 - 300 is
  // 400 again, and the walk ends at 100.
  mStartX += mPhase == kWalkLeft ? mTravel : -mTravel;
}

void TSceneEffectChef::Update() {
  uint32_t now = Now();
  // Counts while hidden too, without effect, as Start sets it back to 0.
  ++mProgress;
  switch (mPhase) {
    case kHidden: {
      if (!IsActive()) return;
      uint32_t gap = now - mIdleSince;
      bool start = gap > mMaxGap;
      // With the defaults the first 50 steps after an appearance stay empty, then each step has a
      // chance of 0.25 percent; beyond 250 a figure is certain.
      if (gap > mMinGap && Random(10000) < static_cast<uint32_t>(std::max(0, mChance))) start = true;
      if (start) Start(now);
      return;
    }
    case kWalkLeft:
    case kWalkRight:
    case kStanding:
      Move(now);
      return;
    default:
      Turn();
      return;
  }
}

TDrawSpec TSceneEffectChef::FigureSpec() const {
  TDrawSpec spec(TVec2(mX, mY), 1, 1, mMirrored ? TDrawSpec::kMirror : 0);
  if (mPhase == kTurning || mPhase == kTurningStill) {
    float c = static_cast<float>(mTurnCounter), s = static_cast<float>(mTurnTime);
    // The width shrinks to nothing and grows back: with 20 steps, count 5 gives 0.5, count 10
    // gives 0 and count 15 gives 0.5.
    float k = mTurnCounter < mTurnTime / 2 ? 1 - c / (s * 0.5f) : (c - static_cast<float>(mTurnTime / 2)) / (s * 0.5f);
    spec.mTransform.Scale(k, 1);
  }
  return spec;
}

void TSceneEffectChef::PostDraw() {
  if (mPhase == kHidden || !mFigure) return;
  TDrawSpec spec = FigureSpec();
  spec.mAlpha = PopFactor(mClickStep, Now());
  mFigure->Draw(spec);
}

bool TSceneEffectChef::OnClick(const TVec2& point) {
  // Nothing to hit before the first figure is chosen.
  if (!IsActive() || mClickStep != 0 || !mFigure) return false;
  std::shared_ptr<TSprite> probe = TSprite::Create(0, mFigure);
  if (!probe->HitTest(TruncToInt(point.x), TruncToInt(point.y), FigureSpec(), 1, -1)) return false;
  mClickStep = Now();
  if (mPop) mPop->Play(false);
  return true;
}
