// Tasks that move a window along a straight line with an eased speed, on their own clock in
// 10 ms ticks; each ends silently once its owner's alive flag reads 0.
#pragma once

#include <memory>

#include "core/platform/tasks.h"
#include "game/core/timedtask.h"

class TWindow;
class TSound;

// Moves once from the start to the end; an easing angle above pi/2 overshoots and settles back.
class TGenericWindowMovement : public TAnimTask {
 public:
  TGenericWindowMovement(TAliveFlag alive, TWindow* window, int x0, int y0, int x1, int y1, int duration,
                         int initialDelay, float angle);

  bool Animate() override;
  virtual void UpdatePosition();

 protected:
  TAliveFlag mAlive;
  TWindow* mWindow;  // not owned; guarded by the alive flag
  int mX0, mY0, mX1, mY1;
  int mInitialDelay;
  int mDelayElapsed = 0;
  int mDuration;
  int mElapsed = 0;
  float mAngle;
  int mTargetX, mTargetY;  // the end as given
  TClock mOwnClock;
  int mLastTick = 0;
};

// Slides in, stands, slides back; plays a notification sound when it starts moving.
class TBoomerangWindowMovement : public TGenericWindowMovement {
 public:
  TBoomerangWindowMovement(TAliveFlag alive, TWindow* window, int x0, int y0, int x1, int y1, int duration,
                           int initialDelay, int standTime, float angle);

  bool Animate() override;

 private:
  enum { kWaiting, kMoving, kStanding };
  int mStandTime;
  int mTotalTime = 0;
  int mPhaseTime = 0;
  int mPhase = kWaiting;
  std::shared_ptr<TSound> mSound;
};
