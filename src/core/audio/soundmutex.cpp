#include "core/audio/soundmutex.h"

#include <atomic>

namespace {
std::atomic<std::recursive_mutex*> gSoundMutex{nullptr};
std::atomic<TSoundMutexWaitHook> gWaitHook{nullptr};
}  // namespace

void SetSoundMutexWaitHook(TSoundMutexWaitHook hook) { gWaitHook.store(hook); }

void LockSoundMutex(std::recursive_mutex& mutex) {
  if (mutex.try_lock()) return;
  if (TSoundMutexWaitHook hook = gWaitHook.load()) hook();
  mutex.lock();
}

void SetSoundMutex(std::recursive_mutex* mutex) { gSoundMutex.store(mutex); }

void LockSoundMutex() {
  if (std::recursive_mutex* mutex = gSoundMutex.load()) LockSoundMutex(*mutex);
}

void UnlockSoundMutex() {
  if (std::recursive_mutex* mutex = gSoundMutex.load()) mutex->unlock();
}
