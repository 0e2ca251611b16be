// The sound mutex as the data sources take it. The sound manager installs its mutex while it
// exists; without one, locking does nothing.
#pragma once

#include <mutex>

void SetSoundMutex(std::recursive_mutex* mutex);
void LockSoundMutex();
void UnlockSoundMutex();

// Holds the sound mutex for a scope.
class TSoundMutexLock {
 public:
  TSoundMutexLock() { LockSoundMutex(); }
  ~TSoundMutexLock() { UnlockSoundMutex(); }
  TSoundMutexLock(const TSoundMutexLock&) = delete;
  TSoundMutexLock& operator=(const TSoundMutexLock&) = delete;
};
