#include "core/audio/soundmutex.h"

#include <atomic>

#include "core/audio/audiostate.h"
#include "core/platform/testseams.h"

namespace {

TAudioState gState;

}  // namespace

TAudioState& AudioState() { return gState; }

void LockSoundMutex(std::recursive_mutex& mutex) {
  if (mutex.try_lock()) return;
  if (TSoundMutexWaitHook hook = TestSeams().soundMutexWait.Get()) hook();
  mutex.lock();
}

void SetSoundMutex(std::recursive_mutex* mutex) { gState.soundMutex.store(mutex); }

void LockSoundMutex() {
  if (std::recursive_mutex* mutex = gState.soundMutex.load()) LockSoundMutex(*mutex);
}

void UnlockSoundMutex() {
  if (std::recursive_mutex* mutex = gState.soundMutex.load()) mutex->unlock();
}
