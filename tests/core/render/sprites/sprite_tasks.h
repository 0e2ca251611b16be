// Fake platform time and a task list for the sprites' script and effect tasks, for the lifetime
// of the object.
#pragma once

#include <cstdint>

#include "core/platform/platformtime.h"
#include "core/platform/tasks.h"
#include "core/render/sprites/animatedsprite.h"

class TSpriteTasks {
 public:
  static inline uint32_t now = 1000;
  static uint32_t Now() { return now; }

  TSpriteTasks() {
    now = 1000;
    mPrevious = SetPlatformTimeSource(&Now);
    TAnimatedSprite::SetTaskList(&list);
  }
  ~TSpriteTasks() {
    list.RemoveAll();
    TAnimatedSprite::SetTaskList(nullptr);
    SetPlatformTimeSource(mPrevious);
  }
  TSpriteTasks(const TSpriteTasks&) = delete;
  TSpriteTasks& operator=(const TSpriteTasks&) = delete;

  TTaskList list;

 private:
  TTimeSourceFn mPrevious = nullptr;
};
