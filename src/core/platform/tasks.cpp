/*
 * Implements pausable clocks, tasks that come due on them, and lists that run the tasks and delete
 * the finished ones. A list's Run asks each task whether it is ready; a TAnimTask answers from its
 * clock, books its next time and then calls Animate. Tasks may change the list during a pass, so
 * removals asked for then wait on pending lists until it ends.
 */
#include "core/platform/tasks.h"

#include <algorithm>
#include <vector>

#include "core/platform/platformstate.h"
#include "core/platform/platformtime.h"

namespace {

// Differences of clock values wrap instead of overflowing.
int Diff(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }
int Sum(int a, int b) { return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }

}  // namespace

TClock& PortalClock() { return PlatformState().portalClock; }

int TClock::GetTime() const {
  if (mPaused) return mFrozen;
  // Set to 0 at platform time 1000 with 200 spent paused since, the clock reads 300 at 1500.
  return Diff(Sum(mBase, Diff(PlatformTimer(), mStart)), mPausedTotal);
}

int TClock::SetTime(int value) {
  mStart = PlatformTimer();
  mBase = mFrozen = value;
  mPausedTotal = 0;
  return value;
}

int TClock::Resume() {
  if (!mPaused) return 0;
  // Cleared first so that GetTime below gives the running value: frozen at 300 and now reading
  // 500, the pause was 200, and subtracting it resumes the clock at 300.
  mPaused = 0;
  if (!mStarted) {
    mStarted = 1;
    SetTime(0);
    return 0;
  }
  int paused = Diff(GetTime(), mFrozen);
  mPausedTotal = Sum(mPausedTotal, paused);
  return paused;
}

bool TClock::Pause() {
  if (mPaused) return true;
  // Read before the flag is set, since a paused GetTime only returns mFrozen.
  mFrozen = GetTime();
  mPaused = 1;
  return false;
}

void TClock::Reset() {
  SetTime(0);
  mPaused = 1;
}

TAnimTask::TAnimTask(TClock* clock) : mClock(clock) { mNextRun = GetTime(); }

int TAnimTask::GetTime() const { return mClock ? mClock->GetTime() : PlatformTimer(); }

bool TAnimTask::Ready(int mode) {
  if (mode == 1) return mDrawPass != 0;
  return mNextRun != -1 && Diff(GetTime(), mNextRun) >= 0;
}

bool TAnimTask::Run() {
  int now = GetTime();
  // Far behind: restart the schedule from the present instead of replaying it.
  if (Diff(now, mNextRun) > 1000) mNextRun = GetTime();
  bool result;
  // Catching up with interval 100, due at 1000 and now 1250, takes three steps and leaves the next
  // run at 1300.
  do {
    // Booked before Animate, so a Schedule or Unschedule made there stands. Unscheduling also ends
    // the loop, as -1 is the largest unsigned value.
    mNextRun = Sum(mFromNow ? now : mNextRun, mInterval);
    result = Animate();
    // Without a forward interval the next run time never passes now: such a task runs once.
  } while (result && mCatchUp && mInterval > 0 &&
           static_cast<uint32_t>(mNextRun) < static_cast<uint32_t>(now));
  return result;
}

int TAnimTask::Schedule(int delay, bool repeat, bool fromNow, bool catchUp) {
  mFromNow = fromNow;
  mCatchUp = catchUp;
  // An unscheduled task has no due time to build on, so its delay counts from now.
  mNextRun = Sum(fromNow || mNextRun == -1 ? GetTime() : mNextRun, delay);
  mInterval = repeat ? delay : 0;
  return delay;
}

int TAnimTask::TimeSinceDue() const { return mNextRun == -1 ? -1 : Diff(GetTime(), mNextRun); }

void TAnimTask::Unschedule() {
  mNextRun = -1;
  mDrawPass = 0;
}

void TAnimTask::SetClock(TClock* clock) {
  if (mNextRun == -1) {
    mClock = clock;
    return;
  }
  int left = Diff(mNextRun, GetTime());
  mClock = clock;
  mNextRun = Sum(GetTime(), left);
}

TTaskList::~TTaskList() { RemoveAll(); }

bool TTaskList::Contains(const std::list<TTask*>& list, const TTask* task) {
  return std::find(list.begin(), list.end(), task) != list.end();
}

void TTaskList::Add(TTask* task) { mActive.push_back(task); }

bool TTaskList::Remove(TTask* task) {
  if (!Contains(mActive, task)) return false;
  if (mRunning) {
    if (!Contains(mPendingRemove, task)) mPendingRemove.push_back(task);
  } else {
    mActive.remove(task);
  }
  return true;
}

void TTaskList::RemoveAll() {
  if (mRunning) {
    // Tasks already removed in this pass stay with their owners.
    for (TTask* task : mActive) {
      if (Contains(mPendingRemove, task)) continue;
      mPendingRemove.push_back(task);
      if (!Contains(mPendingDelete, task)) mPendingDelete.push_back(task);
    }
    return;
  }
  // Empty the lists first: deleted tasks may call back into this list.
  std::list<TTask*> active, removed, doomed;
  active.swap(mActive);
  removed.swap(mPendingRemove);
  doomed.swap(mPendingDelete);
  std::vector<TTask*> victims;
  for (TTask* task : active) {
    if (!Contains(removed, task)) victims.push_back(task);
  }
  for (TTask* task : doomed) {
    if (std::find(victims.begin(), victims.end(), task) == victims.end()) victims.push_back(task);
  }
  for (TTask* task : victims) delete task;
}

void TTaskList::Run(int mode) {
  mRunning = 1;
  for (auto it = mActive.begin(); it != mActive.end();) {
    // Taken before the task runs, because erasing the task invalidates its iterator.
    auto next = std::next(it);
    TTask* task = *it;
    if (!Contains(mPendingRemove, task) && task->Ready(mode) && !task->Run()) {
      mActive.erase(it);
      // Without this, a task that cleared the list and then finished would be deleted twice.
      mPendingDelete.remove(task);
      mPendingRemove.remove(task);  // a later task at the same address must not be hit
      delete task;
    }
    it = next;
  }
  // Cleared before the pending removals, so that Remove takes tasks out of the active list instead
  // of queuing them again.
  mRunning = 0;
  std::list<TTask*> removed, doomed;
  removed.swap(mPendingRemove);
  for (TTask* task : removed) Remove(task);
  doomed.swap(mPendingDelete);
  for (TTask* task : doomed) delete task;
}
