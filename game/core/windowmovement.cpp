#include "game/core/windowmovement.h"

#include <cmath>
#include <numbers>

#include "core/audio/sound.h"
#include "core/ui/window.h"

namespace {

constexpr int kTickMs = 10;

// (end - (1 - s) x start) / s, truncated, so that a movement whose factor ends at s lands on end.
int CorrectedEnd(int start, int end, float s) {
  if (end == start) return end;
  return static_cast<int>((static_cast<float>(end) - (1.0f - s) * static_cast<float>(start)) / s);
}

}  // namespace

TGenericWindowMovement::TGenericWindowMovement(TAliveFlag alive, TWindow* window, int x0, int y0, int x1, int y1,
                                               int duration, int initialDelay, float angle)
    : mAlive(std::move(alive)),
      mWindow(window),
      mX0(x0),
      mY0(y0),
      mX1(x1),
      mY1(y1),
      mInitialDelay(initialDelay),
      mDuration(duration),
      mAngle(angle),
      mTargetX(x1),
      mTargetY(y1) {
  SetClock(&mOwnClock);
  mOwnClock.Resume();
  if (angle > (std::numbers::pi_v<float> / 2)) {
    float s = std::sin(angle);
    mX1 = CorrectedEnd(x0, x1, s);
    mY1 = CorrectedEnd(y0, y1, s);
  }
  Schedule(kTickMs, true, false, true);
}

void TGenericWindowMovement::UpdatePosition() {
  // A move without a duration is over at once: its factor is the one at the end.
  float progress = mDuration != 0 ? static_cast<float>(mElapsed) / static_cast<float>(mDuration) : 1.0f;
  float s = std::sin(progress * mAngle);
  int x = static_cast<int>(s * static_cast<float>(mX1) + (1.0f - s) * static_cast<float>(mX0));
  int y = static_cast<int>(s * static_cast<float>(mY1) + (1.0f - s) * static_cast<float>(mY0));
  mWindow->SetPosition(x, y);
}

bool TGenericWindowMovement::Animate() {
  if (!mAlive || *mAlive == 0 || mWindow == nullptr) return false;
  // Without a duration the movement ends at its first tick and the window stays where it is.
  if (mDuration <= 0 || mElapsed == mDuration) return false;
  int now = mOwnClock.GetTime();
  int dt = now - mLastTick;
  if (mDelayElapsed < mInitialDelay) {
    mDelayElapsed += dt;
  } else {
    if (mElapsed > mDuration) mElapsed = mDuration;
    else mElapsed += dt;
    UpdatePosition();
    // The eased factor ends at sin(angle): the corrected end meets the target only up to
    // truncation, so the last step puts the window exactly on it.
    if (mElapsed == mDuration) mWindow->SetPosition(mTargetX, mTargetY);
  }
  mLastTick = now;
  return true;
}

TBoomerangWindowMovement::TBoomerangWindowMovement(TAliveFlag alive, TWindow* window, int x0, int y0, int x1, int y1,
                                                   int duration, int initialDelay, int standTime, float angle)
    : TGenericWindowMovement(std::move(alive), window, x0, y0, x1, y1, duration, initialDelay, angle),
      mStandTime(standTime),
      mSound(TSound::Get("audio/sfx/efx_mm_new_message", true, 1000)) {}

bool TBoomerangWindowMovement::Animate() {
  if (!mAlive || *mAlive == 0 || mWindow == nullptr) return false;
  if (mTotalTime > mStandTime + 2 * mDuration) return false;
  int now = mOwnClock.GetTime();
  int dt = now - mLastTick;
  switch (mPhase) {
    case kWaiting:
      if (mPhaseTime < mInitialDelay) {
        mPhaseTime += dt;
      } else {
        if (mSound) mSound->Play(false);
        mPhaseTime = 0;
        mPhase = kMoving;
      }
      break;
    case kMoving:
      if (mElapsed > mDuration) {
        mElapsed = mDuration;
        UpdatePosition();
        mPhaseTime = 0;
        mPhase = kStanding;
      } else {
        UpdatePosition();
        mElapsed += dt;
      }
      break;
    default:
      if (mPhaseTime < mStandTime) {
        mPhaseTime += dt;
      } else {
        mPhaseTime = 0;
        mElapsed = 0;
        mX1 = mX0;
        mY1 = mY0;
        mX0 = mWindow->GetRect().left;
        mY0 = mWindow->GetRect().top;
        mPhase = kMoving;
      }
      break;
  }
  mTotalTime += dt;
  mPhaseTime += dt;
  mLastTick = now;
  return true;
}
