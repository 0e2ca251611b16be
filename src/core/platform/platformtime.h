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

// Makes the time run FACTOR times as fast as the source in place now, going on from the time it
// shows now (no jump); 1 or less puts that source back. For test runs that play in less wall time.
void SetPlatformTimeFactor(uint32_t factor);

void PlatformSleep(uint32_t ms);

// Replaces the sleep call; null restores the default. Returns the previous one.
TSleepFn SetPlatformSleep(TSleepFn sleep);
