/*
 * Locks through one shared mutex pointer in the audio state, where null makes lock and unlock do
 * nothing. Both load the pointer anew, so it must not change inside a locked scope. A lock tries
 * first, so only real contention runs the wait hook.
 */
#include "core/audio/soundmutex.h"

#include <atomic>

#include "core/audio/audiostate.h"
#include "core/platform/enginecontext.h"
#include "core/platform/testseams.h"

TAudioState::TAudioState() { RequirePlatformParts(); }

TAudioState& AudioState() { return Context().Part<TAudioState>(); }

void LockSoundMutex(std::recursive_mutex& mutex) {
  if (mutex.try_lock()) return;
  if (TSoundMutexWaitHook hook = TestSeams().soundMutexWait.Get()) hook();
  mutex.lock();
}

void SetSoundMutex(std::recursive_mutex* mutex) { AudioState().soundMutex.store(mutex); }

void LockSoundMutex() {
  if (std::recursive_mutex* mutex = AudioState().soundMutex.load()) LockSoundMutex(*mutex);
}

void UnlockSoundMutex() {
  if (std::recursive_mutex* mutex = AudioState().soundMutex.load()) mutex->unlock();
}
