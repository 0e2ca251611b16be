// Process-wide millisecond time and sleep, both replaceable (tests set the time, never sleep).
#pragma once

#include <cstdint>

using TTimeSourceFn = uint32_t (*)();
using TSleepFn = void (*)(uint32_t ms);

// Milliseconds from the current time source. The default source is monotonic and counts
// from its first reading; the value wraps after 2^32 ms.
uint32_t PlatformTime();

// The engine's timer, on which every clock and timed task runs.
int PlatformTimer();

// Replaces the time source; null restores the default. Returns the previous source.
TTimeSourceFn SetPlatformTimeSource(TTimeSourceFn source);

void PlatformSleep(uint32_t ms);

// Replaces the sleep call; null restores the default. Returns the previous one.
TSleepFn SetPlatformSleep(TSleepFn sleep);
