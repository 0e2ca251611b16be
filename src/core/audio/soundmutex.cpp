#include "core/audio/soundmutex.h"

#include <atomic>

namespace {
std::atomic<std::recursive_mutex*> gSoundMutex{nullptr};
}

void SetSoundMutex(std::recursive_mutex* mutex) { gSoundMutex.store(mutex); }

void LockSoundMutex() {
  if (std::recursive_mutex* mutex = gSoundMutex.load()) mutex->lock();
}

void UnlockSoundMutex() {
  if (std::recursive_mutex* mutex = gSoundMutex.load()) mutex->unlock();
}
