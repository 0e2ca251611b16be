// The sound mutex as the data sources take it. The sound manager installs its mutex while it
// exists; without one, locking does nothing.
#pragma once

#include <mutex>

void SetSoundMutex(std::recursive_mutex* mutex);
void LockSoundMutex();
// Locks the mutex; when another thread holds it, calls the wait hook first, then waits.
void LockSoundMutex(std::recursive_mutex& mutex);
void UnlockSoundMutex();

// Called on the thread that is about to wait for the sound mutex (tests watch for it). Null: none.
using TSoundMutexWaitHook = void (*)();
void SetSoundMutexWaitHook(TSoundMutexWaitHook hook);

// Holds the sound mutex for a scope.
class TSoundMutexLock {
 public:
  TSoundMutexLock() { LockSoundMutex(); }
  ~TSoundMutexLock() { UnlockSoundMutex(); }
  TSoundMutexLock(const TSoundMutexLock&) = delete;
  TSoundMutexLock& operator=(const TSoundMutexLock&) = delete;
};
