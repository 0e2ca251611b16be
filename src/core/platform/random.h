#pragma once

#include <cstdint>
#include <optional>

// MT19937 random generator (32-bit Mersenne Twister).
class TRandom {
 public:
  static constexpr int kStateSize = 624;

  // Seeded with the engine's fixed default words.
  TRandom();

  void Seed(uint32_t seed);
  void SeedArray(const uint32_t* words, int count);

  uint32_t Next();
  // [0, 1) with 53-bit resolution from two outputs.
  double NextDouble();

 private:
  void Regenerate();

  uint32_t mState[kStateSize];
  int mIndex;
};

// Value handed to srand() at start-up: the injected seed when one is set, else
// (nowMs * 8627 mod 2^32) mod 104729.
uint32_t GetStartSeed(uint32_t nowMs);
// Tests fix the start seed (the seam startSeed) so that the whole seeding chain repeats.

// Re-seeds a generator with four words, each rand() * 8 * rand() + (rand() >> 3).
void SeedFromCRandom(TRandom& random);

// The test switch "seed": decimal digits naming a number from 0 to 4294967295, else nothing.
std::optional<uint32_t> ParseSeed(const char* text);
