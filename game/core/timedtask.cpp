#include "game/core/timedtask.h"

#include <algorithm>

#include "core/platform/config.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"

namespace {
constexpr int kTickMs = 10;
constexpr int kMaxLateMs = 60000;

// Test runs only (setting "latetask", NAME:MS): the delayed task NAME comes MS ms late (at most a
// minute), as on a computer too busy to run it in time, so a run can put events in that order.
// A listener's first start of NAME is late; its later starts (a task that tries again) are not.
int LateBy(const TString& name) {
  TString late = GetConfig("latetask");
  int colon = late.FindChar(':');
  if (colon <= 0 || late.Substr(0, colon) != name) return 0;
  return std::clamp(late.Substr(colon + 1).ToInt(), 0, kMaxLateMs);
}
}  // namespace

TGameDelayedTaskListener::TGameDelayedTaskListener() : mAlive(std::make_shared<uint8_t>(1)) {}

TGameDelayedTaskListener::~TGameDelayedTaskListener() { *mAlive = 0; }

void TGameDelayedTaskListener::StartDelayedTask(const TString& name, int delay, bool pauseAware) {
  TPlatform* platform = GetPlatform();
  if (platform == nullptr) return;
  int late = mLateGiven ? 0 : LateBy(name);
  if (late > 0) mLateGiven = true;
  platform->AddTask(new TTimedTrigger(mAlive, this, name, delay + late, pauseAware));
}

TTimedGameTask::TTimedGameTask(TAliveFlag alive, int delay, bool pauseAware)
    : mInitialDelay(delay), mRemaining(delay), mPauseAware(pauseAware), mAlive(std::move(alive)) {
  SetClock(&mOwnClock);
  mOwnClock.Resume();
  Schedule(kTickMs, true, false, true);
}

bool TTimedGameTask::Animate() {
  if (!mAlive || *mAlive == 0) return false;
  if (mPauseAware) {
    TGameState* bus = TGameState::Get();
    if (bus != nullptr && bus->GetState("pause") == TString("1")) return true;
  }
  int now = mOwnClock.GetTime();
  int elapsed = now - mLastTick;
  if (IsCounting(elapsed) && mRemaining > 0) {
    mRemaining -= elapsed;
    mLastTick = now;
    return true;
  }
  Fire();
  return false;
}

TTimedTrigger::TTimedTrigger(TAliveFlag alive, TGameDelayedTaskListener* listener, const TString& name, int delay,
                             bool pauseAware)
    : TTimedGameTask(std::move(alive), delay, pauseAware), mName(name), mListener(listener) {}

void TTimedTrigger::Fire() {
  if (mListener != nullptr) mListener->OnDelayedTask(mName);
}
