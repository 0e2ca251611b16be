// The audio library's run state, its part of the engine context (enginecontext.h): the sound manager
// in place and the mutex that guards it (both read by the sound thread). Only audio/*.cpp include
// this header.
#pragma once

#include <atomic>
#include <mutex>

class TSoundManager;

struct TAudioState {
  TAudioState();

  std::atomic<TSoundManager*> current{nullptr};            // the last sound manager made, while it lives
  std::atomic<std::recursive_mutex*> soundMutex{nullptr};  // its mutex (LockSoundMutex)
};

TAudioState& AudioState();
