/*
 * Packs float colours into 32-bit words through a float to integer conversion that is defined for
 * every input.
 */
#include "core/render/color.h"

#include <cmath>

int32_t TruncToInt(float f) {
  if (std::isnan(f)) return 0;
  // As a float the constant rounds up to 2^31, the first value that no longer fits.
  if (f >= 2147483647.0f) return INT32_MAX;
  if (f <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(f);
}

TColor32 TColor32::FromColor(const TColor& c) {
  auto part = [](float v) { return static_cast<uint32_t>(TruncToInt(v * 255.0f)); };
  TColor32 out;
  out.mPacked = ((part(c.a) << 8 | part(c.r)) << 8 | part(c.g)) << 8 | part(c.b);
  return out;
}
