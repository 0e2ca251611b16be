#include "core/platform/platformtime.h"

#include "core/platform/enginecontext.h"

#include <cerrno>
#include <ctime>

#include <atomic>

namespace {

uint64_t MonotonicMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint64_t>(ts.tv_sec) * 1000 + static_cast<uint64_t>(ts.tv_nsec) / 1000000;
}

uint32_t MonotonicSource() {
  static const uint64_t origin = MonotonicMs();
  return static_cast<uint32_t>(MonotonicMs() - origin);
}

void RealSleep(uint32_t ms) {
  timespec left{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The run's clock (a part of the engine context): its source, its sleep and the faster clock of
// SetPlatformTimeFactor (the source it speeds up, its reading when the factor was set, the time
// shown then, and the factor).
// Every field is atomic: the sound and HTTP threads read the time.
struct TPlatformClock {
  std::atomic<TTimeSourceFn> source{&MonotonicSource};
  std::atomic<TSleepFn> sleep{&RealSleep};
  std::atomic<TTimeSourceFn> scaledBase{nullptr};
  std::atomic<uint32_t> scaledFrom{0};
  std::atomic<uint32_t> scaledStart{0};
  std::atomic<uint32_t> factor{1};
};

TPlatformClock& Clock() { return Context().Part<TPlatformClock>(); }

uint32_t ScaledSource() {
  TPlatformClock& clock = Clock();
  TTimeSourceFn base = clock.scaledBase.load(std::memory_order_acquire);
  uint32_t elapsed = base() - clock.scaledFrom.load(std::memory_order_acquire);
  return clock.scaledStart.load(std::memory_order_acquire) + elapsed * clock.factor.load(std::memory_order_acquire);
}

}  // namespace

uint32_t PlatformTime() { return Clock().source.load(std::memory_order_acquire)(); }

int PlatformTimer() { return static_cast<int>(PlatformTime()); }

TTimeSourceFn SetPlatformTimeSource(TTimeSourceFn source) {
  return Clock().source.exchange(source ? source : &MonotonicSource, std::memory_order_acq_rel);
}

void SetPlatformTimeFactor(uint32_t factor) {
  TPlatformClock& clock = Clock();
  TTimeSourceFn current = clock.source.load(std::memory_order_acquire);
  TTimeSourceFn base = current == &ScaledSource ? clock.scaledBase.load(std::memory_order_acquire) : current;
  if (factor <= 1) {
    // Back to the plain source; time shown may step back to its reading, never past zero.
    clock.source.store(base, std::memory_order_release);
    return;
  }
  uint32_t now = current();
  clock.scaledBase.store(base, std::memory_order_release);
  clock.scaledFrom.store(base(), std::memory_order_release);
  clock.scaledStart.store(now, std::memory_order_release);
  clock.factor.store(factor, std::memory_order_release);
  clock.source.store(&ScaledSource, std::memory_order_release);
}

void PlatformSleep(uint32_t ms) { Clock().sleep.load(std::memory_order_acquire)(ms); }

TSleepFn SetPlatformSleep(TSleepFn sleep) {
  return Clock().sleep.exchange(sleep ? sleep : &RealSleep, std::memory_order_acq_rel);
}
