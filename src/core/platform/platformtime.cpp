#include "core/platform/platformtime.h"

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

std::atomic<TTimeSourceFn> gTimeSource{&MonotonicSource};
std::atomic<TSleepFn> gSleep{&RealSleep};

// The faster clock: the source it speeds up, its reading when the factor was set, the time shown
// then, and the factor.
std::atomic<TTimeSourceFn> gScaledBase{nullptr};
std::atomic<uint32_t> gScaledFrom{0};
std::atomic<uint32_t> gScaledStart{0};
std::atomic<uint32_t> gFactor{1};

uint32_t ScaledSource() {
  TTimeSourceFn base = gScaledBase.load(std::memory_order_acquire);
  uint32_t elapsed = base() - gScaledFrom.load(std::memory_order_acquire);
  return gScaledStart.load(std::memory_order_acquire) + elapsed * gFactor.load(std::memory_order_acquire);
}

}  // namespace

uint32_t PlatformTime() { return gTimeSource.load(std::memory_order_acquire)(); }

int PlatformTimer() { return static_cast<int>(PlatformTime()); }

TTimeSourceFn SetPlatformTimeSource(TTimeSourceFn source) {
  return gTimeSource.exchange(source ? source : &MonotonicSource, std::memory_order_acq_rel);
}

void SetPlatformTimeFactor(uint32_t factor) {
  TTimeSourceFn current = gTimeSource.load(std::memory_order_acquire);
  TTimeSourceFn base = current == &ScaledSource ? gScaledBase.load(std::memory_order_acquire) : current;
  if (factor <= 1) {
    // Back to the plain source; time shown may step back to its reading, never past zero.
    gTimeSource.store(base, std::memory_order_release);
    return;
  }
  uint32_t now = current();
  gScaledBase.store(base, std::memory_order_release);
  gScaledFrom.store(base(), std::memory_order_release);
  gScaledStart.store(now, std::memory_order_release);
  gFactor.store(factor, std::memory_order_release);
  gTimeSource.store(&ScaledSource, std::memory_order_release);
}

void PlatformSleep(uint32_t ms) { gSleep.load(std::memory_order_acquire)(ms); }

TSleepFn SetPlatformSleep(TSleepFn sleep) {
  return gSleep.exchange(sleep ? sleep : &RealSleep, std::memory_order_acq_rel);
}
