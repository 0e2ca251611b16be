// The audio library's run state, its part of the engine context (enginecontext.h): the sound manager
// in place and the mutex that guards it (both read by the sound thread), and the data-source
// builders registered by file extension. Only audio/*.cpp include this header.
#pragma once

#include <atomic>
#include <map>
#include <mutex>

#include "core/platform/tstring.h"

class TSoundManager;
class TSoundDataSourceBuilder;

struct TAudioState {
  TAudioState();

  std::atomic<TSoundManager*> current{nullptr};            // the last sound manager made, while it lives
  std::atomic<std::recursive_mutex*> soundMutex{nullptr};  // its mutex (LockSoundMutex)
  std::map<TString, TSoundDataSourceBuilder*> builders;    // by extension; the main thread's
};

TAudioState& AudioState();
