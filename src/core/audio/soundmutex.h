// The sound mutex as the data sources take it. The sound manager installs its mutex while it
// exists; without one, locking does nothing.
#pragma once

#include <mutex>

void SetSoundMutex(std::recursive_mutex* mutex);
void LockSoundMutex();
// Locks the mutex; when another thread holds it, calls the wait hook first, then waits.
void LockSoundMutex(std::recursive_mutex& mutex);
void UnlockSoundMutex();

// Tests watch for waits on the sound mutex through the seam soundMutexWait (platform/testseams.h).
using TSoundMutexWaitHook = void (*)();

// Holds the sound mutex for a scope.
class TSoundMutexLock {
 public:
  TSoundMutexLock() { LockSoundMutex(); }
  ~TSoundMutexLock() { UnlockSoundMutex(); }
  TSoundMutexLock(const TSoundMutexLock&) = delete;
  TSoundMutexLock& operator=(const TSoundMutexLock&) = delete;
};
