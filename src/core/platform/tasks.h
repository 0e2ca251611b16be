// Pausable clocks, timed tasks and the task lists that run them.
#pragma once

#include <cstdint>
#include <list>

// Millisecond clock on the platform timer; paused until its first Resume, which starts it at 0.
class TClock {
 public:
  TClock() = default;
  virtual ~TClock() = default;

  int GetTime() const;
  int SetTime(int value);  // keeps the paused state
  int Resume();            // the length of the pause that ended, 0 when not paused
  bool Pause();            // true when already paused
  void Reset();            // paused at 0

 private:
  uint8_t mPaused = 1;
  uint8_t mStarted = 0;
  int mStart = 0;        // platform time when last set
  int mBase = 0;         // clock value at that moment
  int mFrozen = 0;       // value while paused
  int mPausedTotal = 0;  // time spent paused since last set
};

// Runs from program start; the portal handler reads and pauses it (the platform's state holds it).
TClock& PortalClock();

class TTask {
 public:
  virtual ~TTask() = default;
  virtual bool Ready(int mode) {
    (void)mode;
    return true;
  }
  // False when the task is finished: its list deletes it.
  virtual bool Run() = 0;
};

// Task run at times of a clock (the platform timer when it has none). Due when built.
class TAnimTask : public TTask {
 public:
  explicit TAnimTask(TClock* clock = nullptr);

  bool Ready(int mode) override;
  bool Run() override;
  // One step of the task; false ends it.
  virtual bool Animate() = 0;

  int GetTime() const;
  int Schedule(int delay, bool repeat, bool fromNow, bool catchUp);
  int TimeSinceDue() const;  // -1 when unscheduled
  void Unschedule();
  // Moves the task to another clock (null: the platform timer) keeping the time it has left.
  void SetClock(TClock* clock);

 protected:
  uint8_t mDrawPass = 0;  // ready in the frame pass (mode 1)
  int mNextRun;           // clock time of the next run; -1 when unscheduled
  int mInterval = 0;      // 0: no repeat
  uint8_t mFromNow = 0;
  uint8_t mCatchUp = 0;
  TClock* mClock;  // not owned
};

// Tasks run in order, one pass per Run. Tasks may add and remove tasks (themselves included)
// during a pass. Finished tasks and cleared lists delete their tasks; Remove does not.
class TTaskList {
 public:
  TTaskList() = default;
  ~TTaskList();
  TTaskList(const TTaskList&) = delete;
  TTaskList& operator=(const TTaskList&) = delete;

  void Add(TTask* task);
  bool Remove(TTask* task);
  void RemoveAll();
  // Mode 0: ordinary pass; mode 1: frame pass.
  void Run(int mode);

 private:
  static bool Contains(const std::list<TTask*>& list, const TTask* task);

  uint8_t mRunning = 0;
  std::list<TTask*> mActive;
  std::list<TTask*> mPendingRemove;
  std::list<TTask*> mPendingDelete;
};
