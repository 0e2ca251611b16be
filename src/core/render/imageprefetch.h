// Decoding of PNG pictures ahead of their loading, on worker threads: a loading screen that knows
// its list names it here, and the texture loader takes each picture already decoded instead of
// decoding it on the main thread. The files are opened on the main thread when queued; the
// workers only read and decode them. At most a few decoded pictures wait to be taken.
#pragma once

#include <cstddef>
#include <vector>

#include "core/platform/tstring.h"

struct TPrefetchedImage {
  unsigned char* pixels = nullptr;  // from malloc, as LoadPngImage gives it
  int width = 0, height = 0, side = 0;
  bool hasAlpha = false;
};

namespace imageprefetch {

// Queues the PNG files of these asset names (without extension, options after "?" ignored; names
// that are not PNG pictures are left out) and starts the workers. Main thread.
void Start(const std::vector<TString>& names);

// The decoded picture of a queued path ("backgrounds/menu.png"), waiting for its worker when it is
// being decoded. False when the path wasn't queued, failed, or no worker got to it yet (it is then
// dropped from the queue: the caller decodes it itself). Main thread.
bool Take(const TString& path, TPrefetchedImage& out);

// Stops the workers and frees what wasn't taken. Main thread.
void Stop();

// Pictures queued and not yet taken or dropped.
size_t Pending();

// Waits until the workers have started nothing more they may start and finished what they
// started (tests use it to know what is decoded).
void WaitForWorkers();

}  // namespace imageprefetch
