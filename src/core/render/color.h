// Float and packed colours.
#pragma once

#include <cstdint>

struct TColor {
  float r = 0, g = 0, b = 0, a = 0;

  constexpr TColor() = default;
  constexpr TColor(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const TColor&) const = default;
};

// A << 24 | R << 16 | G << 8 | B; in memory the bytes B, G, R, A.
class TColor32 {
 public:
  constexpr TColor32() = default;
  constexpr TColor32(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
      : mPacked(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b)) {}

  // Each component times 255, truncated, combined without clamping or masking: a component
  // above 1 spills into the byte above.
  static TColor32 FromColor(const TColor& c);

  void SetPacked(uint32_t packed) { mPacked = packed; }
  constexpr uint32_t GetPacked() const { return mPacked; }

  uint8_t GetAlpha() const { return GetByte(3); }
  uint8_t GetRed() const { return GetByte(2); }
  uint8_t GetGreen() const { return GetByte(1); }
  uint8_t GetBlue() const { return GetByte(0); }
  void SetAlpha(uint8_t v) { SetByte(3, v); }
  void SetRed(uint8_t v) { SetByte(2, v); }
  void SetGreen(uint8_t v) { SetByte(1, v); }
  void SetBlue(uint8_t v) { SetByte(0, v); }

  bool operator==(const TColor32&) const = default;

 private:
  uint8_t GetByte(int i) const { return uint8_t(mPacked >> (8 * i)); }
  void SetByte(int i, uint8_t v) {
    mPacked = (mPacked & ~(0xFFu << (8 * i))) | uint32_t(v) << (8 * i);
  }

  uint32_t mPacked = 0;
};

// f truncated toward zero as a 32-bit integer; NaN gives 0 and values beyond the range stop at
// its ends.
int32_t TruncToInt(float f);
