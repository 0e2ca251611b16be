/*
 * Drives a container along a path with a small state machine. Update counts steps in mCounter
 * against mLength; Leg gives the position in a moving state and, at its end, enters the next
 * state, after which Update restarts the count. A stop sets mReturning and adds to the host's
 * count of returns. Once active again, the transport finishes its round, takes itself off that
 * count and holds until the count reads 0, when Reset starts it afresh.
 */
#include "game/scenes/effects/transport.h"

#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/platform/xml.h"
#include "core/render/texture.h"
#include "game/scenes/scene.h"
#include "game/scenes/scenecontainer.h"
#include "game/scenes/scenehost.h"
#include "game/scenes/sceneui.h"


TSceneEffectTransport::TSceneEffectTransport(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  TVec2 at;
  TRect bounds;
  if (container) {
    at = TVec2(container->mSpec.mTransform.m[2][0], container->mSpec.mTransform.m[2][1]);
    bounds = container->GetLoadedBounds();
  }
  // By default the path runs from where the whole container is just left of the screen to where
  // it is just right of it (the bounds are in scene pixels, the container at its place).
  float beginX = ReadFloat(node, "begin_x", at.x - static_cast<float>(bounds.right));
  float beginY = ReadFloat(node, "begin_y", at.y);
  float middleX = ReadFloat(node, "middle_x", at.x);
  float middleY = ReadFloat(node, "middle_y", at.y);
  // With the container at x 300 and bounds from 250 to 400, the path begins at -100 (right edge at
  // 0) and ends at 1074 (left edge at 1024).
  float endX = ReadFloat(node, "end_x", at.x + 1024 - static_cast<float>(bounds.left));
  float endY = ReadFloat(node, "end_y", at.y);
  mDuration = ReadInt(node, "duration", mDuration);
  mDurationRandom = ReadInt(node, "duration_random", mDurationRandom);
  mDelay = ReadInt(node, "delay", mDelay);
  mDelayRandom = ReadInt(node, "delay_random", mDelayRandom);
  mStayOut = ReadInt(node, "stay_out", mStayOut);
  mStayOutRandom = ReadInt(node, "stay_out_random", mStayOutRandom);
  mStayMiddle = ReadInt(node, "stay_middle", mStayMiddle);
  mStayMiddleRandom = ReadInt(node, "stay_middle_random", mStayMiddleRandom);
  mXFloat = ReadFloat(node, "x_float", mXFloat);
  mYFloat = ReadFloat(node, "y_float", mYFloat);
  mXFloatFrequency = ReadFloat(node, "x_float_frequency", mXFloatFrequency);
  mYFloatFrequency = ReadFloat(node, "y_float_frequency", mYFloatFrequency);
  mClickable = ReadBool(node, "clickable", mClickable);
  mClock = ReadBool(node, "doclock", mClock);
  mBegin = TVec2(beginX, beginY);
  mMiddle = TVec2(middleX, middleY);
  mEnd = TVec2(endX, endY);
  if (mClock) mClockPicture = LoadTexture("sceneui/distracter_timeout");
  mPopSound = LoadSound("audio/sfx/sfx_bubble_pop");
  Reset();
}

uint32_t TSceneEffectTransport::Varied(int n, int r) {
  uint32_t base = static_cast<uint32_t>(n);
  return r > 0 ? base + Random(static_cast<uint32_t>(r)) : base;
}

void TSceneEffectTransport::Reset() {
  mState = kWaiting;
  mCounter = 0;
  mLength = Varied(mDelay, mDelayRandom);
  mReturning = false;
  mClickStep = 0;
  MoveTo(mBegin);
}

void TSceneEffectTransport::Enter(TState state, uint32_t length) {
  mState = state;
  mLength = length;
}

// Once the length has run out it returns the end point itself, so a count that jumps past the
// length, as it can when a stop adds 6 a step, doesn't overshoot the path.
TVec2 TSceneEffectTransport::Leg(TVec2 from, TVec2 to, float eased, TState next, int stay, int stayRandom) {
  if (mCounter < mLength) return from + (to - from) * eased;
  Enter(next, Varied(stay, stayRandom));
  return to;
}

void TSceneEffectTransport::MoveTo(TVec2 at) {
  std::shared_ptr<TSceneContainer> container = GetContainer();
  if (!container) return;
  SetSpritePosition(*container, at);
}

void TSceneEffectTransport::Update() {
  TState before = mState;
  ++mCounter;
  bool middleStay = HasMiddleStay();
  if (!IsActive()) {
    // Stand still at the resting place; run through the other states six times as fast.
    TState rest = middleStay ? kStaying : kWaiting;
    if (mState == rest)
      --mCounter;
    else
      mCounter += 5;
  } else if (mReturning && mState == kWaiting) {
    --mCounter;
    TSceneHost* host = GetSceneHost();
    if (!host || host->GetTransportReturnsCopy() == 0) {
      Reset();
      return;
    }
    // This branch runs again on later steps of the hold; the flag keeps the transport from being
    // taken off the count twice.
    if (!mReported) {
      host->AddTransportReturn(-1);
      mReported = true;
    }
  }

  bool moved = false;
  TVec2 at;
  float f = mLength > 0 ? static_cast<float>(mCounter) / static_cast<float>(mLength) : 1;
  switch (mState) {
    case kWaiting:
      if (mCounter >= mLength) {
        // Undoes a pop before the new round: alpha is full again and OnClick no longer refuses a
        // press for it.
        mClickStep = 0;
        if (std::shared_ptr<TSceneContainer> container = GetContainer()) container->mSpec.mAlpha = 1;
        if (middleStay)
          Enter(kEntering, Varied(mDuration / 2, mDurationRandom / 2));
        else
          Enter(kCrossing, Varied(mDuration, mDurationRandom));
      }
      break;
    case kCrossing:
      moved = true;
      at = Leg(mBegin, mEnd, f, kWaiting, mStayOut, mStayOutRandom);
      break;
    case kEntering:
      moved = true;
      // The sine starts fast and slows towards the middle point: half the time covers about 0.71
      // of the way. The cosine of kLeaving mirrors it, with about 0.29 at half time.
      at = Leg(mBegin, mMiddle, std::sin(f * (std::numbers::pi_v<float> / 2)), kStaying, mStayMiddle, mStayMiddleRandom);
      break;
    case kStaying:
      if (mCounter >= mLength) Enter(kLeaving, Varied(mDuration / 2, mDurationRandom / 2));
      break;
    case kLeaving:
      moved = true;
      at = Leg(mMiddle, mEnd, 1 - std::cos(f * (std::numbers::pi_v<float> / 2)), kWaiting, mStayOut, mStayOutRandom);
      break;
  }
  // Done after the switch, since Leg and the waits still compare the old count with the old
  // length.
  if (mState != before) mCounter = 0;

  uint32_t now = Now();
  if (moved) {
    float seconds = static_cast<float>(now) / 100;
    // Bobbing follows Now(), at 100 steps to the second, and not the state's own count: at
    // frequency 10 one full swing takes about 63 steps.
    at.x += mXFloat * std::sin(seconds * mXFloatFrequency);
    at.y += mYFloat * std::sin(seconds * mYFloatFrequency);
    MoveTo(at);
  }
  std::shared_ptr<TSceneContainer> container = GetContainer();
  // At alpha 0 the fade is over and is left alone until the next departure sets 1; meanwhile the
  // popped container keeps travelling unseen.
  if (container && mClickStep != 0 && container->mSpec.mAlpha > 0) container->mSpec.mAlpha = PopFactor(mClickStep, now);
}

void TSceneEffectTransport::PostDraw() {
  if (!mClock || mState != kWaiting) return;
  // Update leaves kWaiting on the step the counter reaches the length, so this difference can't
  // wrap below 0.
  DrawSceneCountdown(mClockPicture.get(), mLength - mCounter);
}

bool TSceneEffectTransport::OnClick(const TVec2& point) {
  // A nonzero mClickStep marks a container already popped, which takes no second click in the same
  // round.
  if (!mClickable || !IsActive() || mClickStep != 0) return false;
  std::shared_ptr<TSceneContainer> container = GetContainer();
  if (!container) return false;
  int x = static_cast<int>(std::floor(point.x)), y = static_cast<int>(std::floor(point.y));
  if (!container->HitTest(x, y, IdentitySpec(), -1, -1)) return false;
  mClickStep = Now();
  ++mPops;
  if (mPopSound) mPopSound->Play(false);
  return true;
}

void TSceneEffectTransport::OnDeactivate() {
  mReturning = true;
  mReported = false;
  if (TSceneHost* host = GetSceneHost()) host->AddTransportReturn(1);
}
