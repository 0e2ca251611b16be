// Pixels kept in memory in one of the device formats, with the conversions, fills and copies that
// both device implementations share.
#pragma once

#include "core/render/displaydevice.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// A 32-bit B, G, R, A pixel as a word 0xAARRGGBB.
uint32_t PackToFormat(TDevFormat format, uint32_t argb);    // keeps each channel's top bits
uint32_t UnpackFromFormat(TDevFormat format, uint32_t value);  // widens by repeating top bits;
                                                               // alpha 255 without an alpha mask

// Clips a rectangle to (0, 0, width, height); false when nothing is left.
bool ClipDevRect(TDevRect& rect, int width, int height);

class TPixelBuffer {
 public:
  TPixelBuffer() = default;
  TPixelBuffer(TDevFormat format, int width, int height);

  TDevFormat Format() const { return mFormat; }
  int Width() const { return mWidth; }
  int Height() const { return mHeight; }
  int Pitch() const { return mPitch; }
  uint8_t* Row(int y) { return mBytes.data() + static_cast<size_t>(y) * mPitch; }
  const uint8_t* Row(int y) const { return mBytes.data() + static_cast<size_t>(y) * mPitch; }
  uint8_t* Data() { return mBytes.data(); }
  const uint8_t* Data() const { return mBytes.data(); }

  uint32_t GetRaw(int x, int y) const;
  void SetRaw(int x, int y, uint32_t value);
  uint32_t GetArgb(int x, int y) const { return UnpackFromFormat(mFormat, GetRaw(x, y)); }

  void Clear() { std::fill(mBytes.begin(), mBytes.end(), 0); }
  // Fills an already clipped rectangle with a raw value.
  void Fill(const TDevRect& rect, uint32_t value);
  // Writes B, G, R, A rows (srcPitch bytes apart) into an already clipped rectangle.
  void LoadArgb(const TDevRect& rect, const uint8_t* pixels, int srcPitch);
  // Copies src's srcRect onto dstRect (both within their buffers), nearest-pixel stretching.
  void CopyFrom(const TPixelBuffer& src, const TDevRect& srcRect, const TDevRect& dstRect);

 private:
  TDevFormat mFormat = TDevFormat::Unknown;
  int mWidth = 0, mHeight = 0, mPitch = 0;
  std::vector<uint8_t> mBytes;
};

// Checks and clips an optional rectangle against a surface size: null gives the whole surface;
// a rectangle reaching outside or empty is DDERR_INVALIDPARAMS.
TDevResult ResolveDevRect(const TDevRect* rect, int width, int height, TDevRect& out);
