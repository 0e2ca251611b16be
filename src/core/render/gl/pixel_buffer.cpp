/*
 * Converts, fills, clips and copies pixels held in memory in 16-bit and 32-bit layouts. The
 * channel masks from DevPixelFormat drive the conversions: each channel is shifted by what its
 * mask says, with 0xAARRGGBB as the common form between two formats. TPixelBuffer keeps its rows
 * packed without padding. Its pixel and rectangle methods take coordinates as they come, so a
 * rectangle must already lie inside the buffer, which ClipDevRect or ResolveDevRect can settle
 * beforehand.
 */
#include "core/render/gl/pixel_buffer.h"

#include <algorithm>
#include <bit>
#include <cstring>

TDevPixelFormat DevPixelFormat(TDevFormat format) {
  TDevPixelFormat f;
  f.format = format;
  switch (format) {
    case TDevFormat::A8R8G8B8:
      f.bitCount = 32; f.alphaMask = 0xFF000000u; f.redMask = 0xFF0000u; f.greenMask = 0xFF00u; f.blueMask = 0xFFu;
      break;
    case TDevFormat::X8R8G8B8:
      f.bitCount = 32; f.redMask = 0xFF0000u; f.greenMask = 0xFF00u; f.blueMask = 0xFFu;
      break;
    case TDevFormat::A4R4G4B4:
      f.bitCount = 16; f.alphaMask = 0xF000u; f.redMask = 0x0F00u; f.greenMask = 0x00F0u; f.blueMask = 0x000Fu;
      break;
    case TDevFormat::R5G6B5:
      f.bitCount = 16; f.redMask = 0xF800u; f.greenMask = 0x07E0u; f.blueMask = 0x001Fu;
      break;
    case TDevFormat::Unknown:
      break;
  }
  return f;
}

int DevBytesPerPixel(TDevFormat format) { return DevPixelFormat(format).bitCount / 8; }

namespace {

// Places the top bits of an 8-bit channel into a mask's field.
uint32_t PackChannel(uint32_t c8, uint32_t mask) {
  // For c8 = 0xFF and mask 0xF800 there are 5 bits at shift 11: 0xFF >> 3 is 31, and 31 << 11
  // gives 0xF800.
  if (mask == 0) return 0;
  int bits = std::popcount(mask);
  int shift = std::countr_zero(mask);
  return ((c8 >> (8 - bits)) << shift) & mask;
}

// Widens a mask's field to 8 bits by repeating its top bits.
uint32_t UnpackChannel(uint32_t value, uint32_t mask) {
  // The mask must not be zero, because a field of 0 bits would never advance the loop below.
  // UnpackFromFormat tests the alpha mask for this reason. A 5-bit 0x12 gives 0x90 in the first
  // round and 0x12 >> 2 = 4 in the second, so 0x94; full fields widen to 0xFF.
  int bits = std::popcount(mask);
  uint32_t c = (value & mask) >> std::countr_zero(mask);
  uint32_t out = 0;
  for (int filled = 0; filled < 8; filled += bits) {
    int shift = 8 - filled - bits;
    out |= shift >= 0 ? c << shift : c >> -shift;
  }
  return out & 0xFF;
}

}  // namespace

uint32_t PackToFormat(TDevFormat format, uint32_t argb) {
  TDevPixelFormat f = DevPixelFormat(format);
  return PackChannel(argb >> 24, f.alphaMask) | PackChannel((argb >> 16) & 0xFF, f.redMask) |
         PackChannel((argb >> 8) & 0xFF, f.greenMask) | PackChannel(argb & 0xFF, f.blueMask);
}

uint32_t UnpackFromFormat(TDevFormat format, uint32_t value) {
  TDevPixelFormat f = DevPixelFormat(format);
  if (f.bitCount == 0) return 0;
  uint32_t a = f.alphaMask ? UnpackChannel(value, f.alphaMask) : 0xFF;
  return a << 24 | UnpackChannel(value, f.redMask) << 16 | UnpackChannel(value, f.greenMask) << 8 |
         UnpackChannel(value, f.blueMask);
}

bool ClipDevRect(TDevRect& r, int width, int height) {
  // The rectangle is changed even when the answer is false, and may then have left beyond right.
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, width);
  r.bottom = std::min(r.bottom, height);
  return r.left < r.right && r.top < r.bottom;
}

TDevResult ResolveDevRect(const TDevRect* rect, int width, int height, TDevRect& out) {
  if (!rect) {
    out = {0, 0, width, height};
    return DEV_OK;
  }
  // A given rectangle is accepted unchanged or refused, never trimmed. It is copied before the
  // test, so out holds the refused rectangle after a failure.
  out = *rect;
  if (out.left < 0 || out.top < 0 || out.right > width || out.bottom > height || out.left >= out.right ||
      out.top >= out.bottom)
    return DDERR_INVALIDPARAMS;
  return DEV_OK;
}

// mBytes is sized from mPitch, so mPitch must stay declared before it in the class. A 10 x 4
// R5G6B5 buffer has a pitch of 20 and 80 zeroed bytes.
TPixelBuffer::TPixelBuffer(TDevFormat format, int width, int height)
    : mFormat(format), mWidth(width), mHeight(height), mPitch(width * DevBytesPerPixel(format)),
      mBytes(static_cast<size_t>(mPitch) * height, 0) {}

uint32_t TPixelBuffer::GetRaw(int x, int y) const {
  const uint8_t* p = Row(y);
  if (DevBytesPerPixel(mFormat) == 4) {
    // memcpy reads the pixel without needing an aligned address or a cast of the byte pointer.
    uint32_t v;
    std::memcpy(&v, p + x * 4, 4);
    return v;
  }
  uint16_t v;
  std::memcpy(&v, p + x * 2, 2);
  return v;
}

void TPixelBuffer::SetRaw(int x, int y, uint32_t value) {
  uint8_t* p = Row(y);
  if (DevBytesPerPixel(mFormat) == 4) {
    std::memcpy(p + x * 4, &value, 4);
  } else {
    // Only the low 16 bits are kept, so value must already be packed for this format.
    uint16_t v = static_cast<uint16_t>(value);
    std::memcpy(p + x * 2, &v, 2);
  }
}

void TPixelBuffer::Fill(const TDevRect& r, uint32_t value) {
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) SetRaw(x, y, value);
}

void TPixelBuffer::LoadArgb(const TDevRect& r, const uint8_t* pixels, int srcPitch) {
  const size_t width = static_cast<size_t>(r.right - r.left);
  // This return precedes every use of width, which would be a huge unsigned number for a reversed
  // rectangle.
  if (r.right <= r.left) return;
  if (mFormat == TDevFormat::A8R8G8B8) {
    // The stored layout is the source's: whole rows at once.
    for (int y = r.top; y < r.bottom; ++y)
      std::memcpy(Row(y) + static_cast<size_t>(r.left) * 4, pixels + static_cast<size_t>(y - r.top) * srcPitch,
                  width * 4);
    return;
  }
  // Each channel's field worked out once, not per pixel.
  struct TField {
    uint32_t mask;
    int bits, shift;
    explicit TField(uint32_t m) : mask(m), bits(std::popcount(m)), shift(m ? std::countr_zero(m) : 0) {}
    // Same arithmetic as PackChannel; the two must stay in step, or uploads and PackToFormat would
    // give different pixels.
    uint32_t Pack(uint32_t c8) const { return mask ? ((c8 >> (8 - bits)) << shift) & mask : 0; }
  };
  const TDevPixelFormat f = DevPixelFormat(mFormat);
  const TField a(f.alphaMask), red(f.redMask), green(f.greenMask), blue(f.blueMask);
  const bool wide = f.bitCount == 32;
  for (int y = r.top; y < r.bottom; ++y) {
    const uint8_t* src = pixels + static_cast<size_t>(y - r.top) * srcPitch;
    uint8_t* dst = Row(y) + static_cast<size_t>(r.left) * (wide ? 4 : 2);
    for (size_t x = 0; x < width; ++x) {
      uint32_t argb;
      std::memcpy(&argb, src + x * 4, 4);
      uint32_t value = a.Pack(argb >> 24) | red.Pack((argb >> 16) & 0xFF) | green.Pack((argb >> 8) & 0xFF) |
                       blue.Pack(argb & 0xFF);
      if (wide) {
        std::memcpy(dst + x * 4, &value, 4);
      } else {
        uint16_t v = static_cast<uint16_t>(value);
        std::memcpy(dst + x * 2, &v, 2);
      }
    }
  }
}

void TPixelBuffer::CopyFrom(const TPixelBuffer& src, const TDevRect& s, const TDevRect& d) {
  int sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
  bool same = src.mFormat == mFormat;
  // Equal formats and sizes need no per-pixel work, and memmove allows source and destination to
  // overlap within a row.
  if (same && sw == dw && sh == dh) {
    // Nothing to convert or stretch: whole rows at once (textures are copied so as they load).
    const size_t bytes = static_cast<size_t>(DevBytesPerPixel(mFormat));
    for (int y = 0; y < dh; ++y)
      std::memmove(Row(d.top + y) + static_cast<size_t>(d.left) * bytes,
                   src.Row(s.top + y) + static_cast<size_t>(s.left) * bytes, static_cast<size_t>(dw) * bytes);
    return;
  }
  for (int y = 0; y < dh; ++y) {
    // Scales the row index down to a source row; the 64-bit product cannot overflow. Stretching 2
    // rows to 4 reads rows 0, 0, 1, 1, and shrinking 4 to 2 reads 0 and 2.
    int sy = s.top + static_cast<int>(static_cast<int64_t>(y) * sh / dh);
    for (int x = 0; x < dw; ++x) {
      int sx = s.left + static_cast<int>(static_cast<int64_t>(x) * sw / dw);
      uint32_t v = src.GetRaw(sx, sy);
      // Equal formats pass the raw value through, so no bits change; otherwise the pixel goes
      // through 0xAARRGGBB.
      SetRaw(d.left + x, d.top + y, same ? v : PackToFormat(mFormat, UnpackFromFormat(src.mFormat, v)));
    }
  }
}
