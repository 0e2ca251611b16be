/*
 * Wakes a blocked message wait by pushing an empty SDL user event every 250 ms, from
 * StartWakeTimer, which needs an existing window, until StopWakeTimer.
 */
#include "core/platform/platform.h"
#include "core/platform/sdl/platformimpl.h"

#include <SDL.h>

namespace {

constexpr uint32_t kWakeIntervalMs = 250;

// The wake-up timer only has to make the message wait return.
uint32_t WakeUp(uint32_t interval, void*) {
  SDL_Event event{};
  event.type = SDL_USEREVENT;
  SDL_PushEvent(&event);
  // SDL repeats the timer with the returned interval; returning 0 would cancel it.
  return interval;
}

}  // namespace

void TPlatform::StartWakeTimer() {
  if (mWakeTimer || !static_cast<TPlatformImpl*>(mImpl)->GetWindow()) return;
  if (!mTimerStarted) {
    if (SDL_InitSubSystem(SDL_INIT_TIMER) != 0) return;
    mTimerStarted = 1;
  }
  mWakeTimer = SDL_AddTimer(kWakeIntervalMs, &WakeUp, nullptr);
}

void TPlatform::StopWakeTimer() {
  if (mWakeTimer) SDL_RemoveTimer(mWakeTimer);
  mWakeTimer = 0;
  if (mTimerStarted) SDL_QuitSubSystem(SDL_INIT_TIMER);
  mTimerStarted = 0;
}
