// Tells a test whether another thread had to wait for the sound mutex: the thread either reaches
// the wait hook (blocked) or finishes its work (got through) first.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/audio/soundmutex.h"
#include "core/platform/testseams.h"

class TMutexWaitWatch {
 public:
  TMutexWaitWatch() {
    sWatch = this;
    mSeams->soundMutexWait = &Hook;
  }
  ~TMutexWaitWatch() { sWatch = nullptr; }
  TMutexWaitWatch(const TMutexWaitWatch&) = delete;
  TMutexWaitWatch& operator=(const TMutexWaitWatch&) = delete;

 private:
  TTestSeamsScope mSeams;

 public:
  // Called first by the thread watched; waits of other threads (a service thread) don't count.
  void Track() {
    std::lock_guard<std::mutex> lock(mMutex);
    mThread = std::this_thread::get_id();
  }

  // The watched thread's work is done.
  void Done() { Set(mDone); }

  // Waits for the first of the two; true when the other thread blocked before it got through.
  bool BlockedFirst() {
    std::unique_lock<std::mutex> lock(mMutex);
    mChanged.wait(lock, [&] { return mBlocked || mDone; });
    return mBlocked && !mDone;
  }

 private:
  static void Hook() { sWatch->Set(sWatch->mBlocked); }
  void Set(bool& flag) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (std::this_thread::get_id() != mThread) return;
    flag = true;
    mChanged.notify_all();
  }

  static inline TMutexWaitWatch* sWatch = nullptr;
  std::mutex mMutex;
  std::condition_variable mChanged;
  std::thread::id mThread;
  bool mBlocked = false;
  bool mDone = false;
};
