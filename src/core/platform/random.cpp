/*
 * Mersenne Twister random numbers, with helpers that choose or parse a seed. Seeding fills the
 * state array and marks it used up; Next rebuilds the whole array when it runs out and otherwise
 * scrambles one word per call. Equal seeds give equal sequences.
 */
#include "core/platform/random.h"

#include <cstdlib>
#include <optional>

#include "core/platform/testseams.h"

namespace {

constexpr int kShift = 397;
constexpr uint32_t kMatrixA = 0x9908B0DFu;
constexpr uint32_t kUpperMask = 0x80000000u;
constexpr uint32_t kLowerMask = 0x7FFFFFFFu;

}  // namespace

TRandom::TRandom() : mState{}, mIndex(kStateSize + 1) {
  static const uint32_t kDefaultWords[4] = {0xD4C4CF4Bu, 0x3E2019A7u, 0xE6489797u, 0x5746FCB5u};
  SeedArray(kDefaultWords, 4);
}

void TRandom::Seed(uint32_t seed) {
  mState[0] = seed;
  for (int i = 1; i < kStateSize; ++i) {
    uint32_t prev = mState[i - 1];
    mState[i] = 1812433253u * (prev ^ (prev >> 30)) + static_cast<uint32_t>(i);
  }
  mIndex = kStateSize;
}

void TRandom::SeedArray(const uint32_t* words, int count) {
  Seed(19650218u);
  if (count <= 0 || words == nullptr) {
    // An empty key still mixes the state once with a zero key word.
    static const uint32_t kZero = 0;
    words = &kZero;
    count = 1;
  }
  int i = 1;
  int j = 0;
  // Runs for the longer of state and key, so no key word is left out.
  for (int k = (kStateSize > count ? kStateSize : count); k > 0; --k) {
    uint32_t prev = mState[i - 1];
    mState[i] = (mState[i] ^ ((prev ^ (prev >> 30)) * 1664525u)) + words[j] + static_cast<uint32_t>(j);
    ++i;
    ++j;
    if (i >= kStateSize) {
      // Carries the last word to the front, so that mState[i - 1] continues the chain at i = 1.
      mState[0] = mState[kStateSize - 1];
      i = 1;
    }
    if (j >= count) j = 0;
  }
  for (int k = kStateSize - 1; k > 0; --k) {
    uint32_t prev = mState[i - 1];
    mState[i] = (mState[i] ^ ((prev ^ (prev >> 30)) * 1566083941u)) - static_cast<uint32_t>(i);
    ++i;
    if (i >= kStateSize) {
      mState[0] = mState[kStateSize - 1];
      i = 1;
    }
  }
  // One nonzero word is enough to avoid the all-zero state, which would yield only zeros.
  mState[0] = 0x80000000u;
  mIndex = kStateSize;
}

void TRandom::Regenerate() {
  // Works in place and must go upwards: later words are built from words already renewed in this
  // pass.
  for (int k = 0; k < kStateSize; ++k) {
    uint32_t y = (mState[k] & kUpperMask) | (mState[(k + 1) % kStateSize] & kLowerMask);
    mState[k] = mState[(k + kShift) % kStateSize] ^ (y >> 1) ^ ((y & 1u) ? kMatrixA : 0u);
  }
  mIndex = 0;
}

uint32_t TRandom::Next() {
  if (mIndex >= kStateSize) Regenerate();
  uint32_t y = mState[mIndex++];
  y ^= y >> 11;
  y ^= (y << 7) & 0x9D2C5680u;
  y ^= (y << 15) & 0xEFC60000u;
  y ^= y >> 18;
  return y;
}

double TRandom::NextDouble() {
  uint32_t a = Next() >> 5;
  uint32_t b = Next() >> 6;
  // Joins 27 and 26 random bits into 53, as a * 2^26 + b, and divides by 2^53, giving 0 up to but
  // not including 1.
  return (a * 67108864.0 + b) * (1.0 / 9007199254740992.0);
}

uint32_t GetStartSeed(uint32_t nowMs) {
  if (TestSeams().startSeed) return *TestSeams().startSeed;
  // The product wraps at 32 bits. For 100 ms, 862700 % 104729 gives 24868.
  return (nowMs * 8627u) % 104729u;
}

// Draws twelve std::rand values, so the result depends on std::srand and moves the C sequence on.
void SeedFromCRandom(TRandom& random) {
  uint32_t words[4];
  for (uint32_t& word : words) {
    uint32_t a = static_cast<uint32_t>(std::rand());
    uint32_t b = static_cast<uint32_t>(std::rand());
    uint32_t c = static_cast<uint32_t>(std::rand());
    word = a * 8u * b + (c >> 3);
  }
  random.SeedArray(words, 4);
}

std::optional<uint32_t> ParseSeed(const char* text) {
  if (text == nullptr || *text == 0) return std::nullopt;
  uint64_t value = 0;
  for (const char* c = text; *c != 0; ++c) {
    if (*c < '0' || *c > '9') return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(*c - '0');
    // Checking after each digit keeps the 64-bit value from overflowing: "4294967295" passes,
    // "4294967296" doesn't.
    if (value > UINT32_MAX) return std::nullopt;
  }
  return static_cast<uint32_t>(value);
}
