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

}  // namespace

uint32_t PlatformTime() { return gTimeSource.load(std::memory_order_acquire)(); }

int PlatformTimer() { return static_cast<int>(PlatformTime()); }

TTimeSourceFn SetPlatformTimeSource(TTimeSourceFn source) {
  return gTimeSource.exchange(source ? source : &MonotonicSource, std::memory_order_acq_rel);
}

void PlatformSleep(uint32_t ms) { gSleep.load(std::memory_order_acquire)(ms); }

TSleepFn SetPlatformSleep(TSleepFn sleep) {
  return gSleep.exchange(sleep ? sleep : &RealSleep, std::memory_order_acq_rel);
}
