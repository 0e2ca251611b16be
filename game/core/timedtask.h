// Named delayed callbacks for game objects: a listener owns an alive flag that outlives it, and
// every task started for it ends silently once the flag reads 0.
#pragma once

#include <cstdint>
#include <memory>

#include "core/platform/tasks.h"
#include "core/platform/tstring.h"

using TAliveFlag = std::shared_ptr<uint8_t>;

class TGameDelayedTaskListener {
 public:
  TGameDelayedTaskListener();
  virtual ~TGameDelayedTaskListener();
  TGameDelayedTaskListener(const TGameDelayedTaskListener&) = delete;
  TGameDelayedTaskListener& operator=(const TGameDelayedTaskListener&) = delete;

  // Calls OnDelayedTask(name) after delay ms from the platform task list; with pauseAware the
  // countdown holds while the game-state value "pause" is "1". Cannot be cancelled one by one.
  void StartDelayedTask(const TString& name, int delay, bool pauseAware);
  TAliveFlag GetAliveFlag() const { return mAlive; }
  virtual void OnDelayedTask(TString name) { (void)name; }

 private:
  TAliveFlag mAlive;
  bool mLateGiven = false;  // the test switch "latetask" already held one of this listener's tasks
};

// Counts a delay down on its own clock in 10 ms ticks, then calls Fire once and ends.
class TTimedGameTask : public TAnimTask {
 public:
  TTimedGameTask(TAliveFlag alive, int delay, bool pauseAware);

  bool Animate() override;
  // Called each tick with the ms since the previous one; false stops the countdown and fires.
  virtual bool IsCounting(int elapsed) {
    (void)elapsed;
    return true;
  }
  virtual void Fire() {}

 protected:
  TClock mOwnClock;
  int mInitialDelay;
  int mRemaining;
  int mLastTick = 0;
  bool mPauseAware;
  TAliveFlag mAlive;
};

class TTimedTrigger : public TTimedGameTask {
 public:
  TTimedTrigger(TAliveFlag alive, TGameDelayedTaskListener* listener, const TString& name, int delay,
                bool pauseAware);
  void Fire() override;

 private:
  TString mName;
  TGameDelayedTaskListener* mListener;  // not owned; guarded by the alive flag
};
