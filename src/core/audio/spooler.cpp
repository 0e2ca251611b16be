/*
 * Copies PCM from a data source into buffer regions and keeps the byte position where the next
 * copy starts. Fill zeroes the region first, so bytes it cannot supply stay silent; SetPosition
 * and Rewind move the position between fills.
 */
#include "core/audio/spooler.h"

#include <algorithm>
#include <cstring>

TStreamSpooler::TStreamSpooler(std::shared_ptr<TSoundDataSource> source) : mSource(std::move(source)) {}

bool TStreamSpooler::Fill(uint32_t length, void* destination, uint32_t* written, bool loop) {
  std::memset(destination, 0, length);
  *written = 0;
  if (!mSource || length == 0) return true;
  auto* out = static_cast<uint8_t*>(destination);
  const uint64_t total = mSource->GetTotalBytes();
  uint32_t remaining = length;
  bool ended = false;
  for (;;) {
    if (ended) return false;
    const uint32_t start = mPosition;
    uint32_t chunk = remaining;
    // At position 900 of 1,000 with 400 wanted, 100 are read; looping then reads 300 from the
    // start, while otherwise Fill returns false. Reading exactly to the end still returns true,
    // and the next call finds the end.
    if (total <= UINT32_MAX && uint64_t{mPosition} + chunk > total) {
      chunk = mPosition < total ? static_cast<uint32_t>(total) - mPosition : 0;
      ended = true;
    }
    const uint32_t n = chunk > 0 ? mSource->Read(out + *written, mPosition, chunk) : 0;
    if (n < chunk) {
      chunk = n;
      ended = true;
    }
    mPosition += chunk;
    *written += chunk;
    remaining -= chunk;
    // Nothing from the very start: looping would make no progress.
    if (ended && loop && !(chunk == 0 && start == 0)) {
      ended = false;
      mPosition = 0;
    }
    if (remaining == 0) break;
  }
  return !ended;
}

void TStreamSpooler::SetPosition(float seconds) {
  if (!mSource || !(seconds > 0)) {
    mPosition = 0;
    return;
  }
  // Positions are whole 16-bit frames: 1.5 seconds at 22,050 Hz stereo is frame 33,075, byte
  // 132,300.
  const uint64_t frameBytes = 2 * static_cast<uint64_t>(std::max(mSource->GetChannels(), 1));
  const uint64_t totalFrames = std::min<uint64_t>(mSource->GetTotalBytes(), UINT32_MAX) / frameBytes;
  // Compared before converting: a time past the end could overflow the frame count.
  const double frames = static_cast<double>(seconds) * mSource->GetRate();
  const uint64_t frame = frames < static_cast<double>(totalFrames) ? static_cast<uint64_t>(frames) : totalFrames;
  mPosition = static_cast<uint32_t>(frame * frameBytes);
}

float TStreamSpooler::GetLength() { return mSource ? static_cast<float>(mSource->GetSeconds()) : 0.0f; }

void TStreamSpooler::Release() { delete this; }

void TStreamSpooler::Rewind() { SetPosition(0); }
