// ctest-labels: unit device speed
// Pictures loaded into a surface's memory copy in each format, placed at an offset.
#include "core/render/gl/pixel_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct TCase {
  TDevFormat format;
  uint32_t packed[3];  // the three source pixels below, packed by hand
};

TEST(PixelBuffer, LoadArgbPacksEachFormatIntoItsRect) {
  // 0x80FF4020: a 0x80, r 0xFF, g 0x40, b 0x20; 0x0F123456; 0xFFFFFFFF.
  const uint32_t source[3] = {0x80FF4020u, 0x0F123456u, 0xFFFFFFFFu};
  const TCase cases[] = {
      {TDevFormat::A8R8G8B8, {0x80FF4020u, 0x0F123456u, 0xFFFFFFFFu}},
      {TDevFormat::X8R8G8B8, {0x00FF4020u, 0x00123456u, 0x00FFFFFFu}},
      // a4 r4 g4 b4: the top four bits of each channel.
      {TDevFormat::A4R4G4B4, {0x8F42u, 0x0135u, 0xFFFFu}},
      // r5 g6 b5: 0xFF>>3 = 31, 0x40>>2 = 16, 0x20>>3 = 4; 0x12>>3 = 2, 0x34>>2 = 13, 0x56>>3 = 10.
      {TDevFormat::R5G6B5, {0xFA04u, 0x11AAu, 0xFFFFu}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    // Two rows of three pixels into (1, 1)-(4, 3) of a 5 x 4 buffer; the second row reversed,
    // with a source pitch wider than a row.
    const int pitch = 3 * 4 + 8;
    std::vector<uint8_t> bytes(static_cast<size_t>(pitch) * 2, 0xEE);
    for (int x = 0; x < 3; ++x) {
      std::memcpy(&bytes[static_cast<size_t>(x) * 4], &source[x], 4);
      std::memcpy(&bytes[static_cast<size_t>(pitch + x * 4)], &source[2 - x], 4);
    }
    TPixelBuffer buffer(c.format, 5, 4);
    buffer.LoadArgb({1, 1, 4, 3}, bytes.data(), pitch);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 5; ++x) {
        uint32_t expected = 0;
        if (y == 1 && x >= 1 && x <= 3) expected = c.packed[x - 1];
        if (y == 2 && x >= 1 && x <= 3) expected = c.packed[3 - x];
        EXPECT_EQ(buffer.GetRaw(x, y), expected) << "at " << x << "," << y;
      }
    }
  }
}

// A copy between rectangles of one size and format moves whole rows; one that converts or
// stretches goes pixel by pixel. Each result against pixels worked out by hand.
TEST(PixelBuffer, CopyFromPlacesConvertsAndStretches) {
  TPixelBuffer src(TDevFormat::A8R8G8B8, 3, 2);
  const uint32_t texels[2][3] = {{0x11000001u, 0x22000002u, 0x33000003u}, {0x44000004u, 0x55000005u, 0x66000006u}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) src.SetRaw(x, y, texels[y][x]);

  // The right two columns onto (2, 1)-(4, 3) of a 4 x 3 buffer; the rest stays 0.
  TPixelBuffer same(TDevFormat::A8R8G8B8, 4, 3);
  same.CopyFrom(src, {1, 0, 3, 2}, {2, 1, 4, 3});
  const uint32_t placed[3][4] = {{0, 0, 0, 0}, {0, 0, 0x22000002u, 0x33000003u}, {0, 0, 0x55000005u, 0x66000006u}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(same.GetRaw(x, y), placed[y][x]) << x << ", " << y;

  // Converted: A8R8G8B8 0x22000002 is a 0x22, r 0, g 0, b 2: in A4R4G4B4 the top four bits of
  // each, 0x2000.
  TPixelBuffer converted(TDevFormat::A4R4G4B4, 1, 1);
  converted.CopyFrom(src, {1, 0, 2, 1}, {0, 0, 1, 1});
  EXPECT_EQ(converted.GetRaw(0, 0), 0x2000u);

  // Stretched twice as wide: each source pixel of the first row twice.
  TPixelBuffer wide(TDevFormat::A8R8G8B8, 6, 1);
  wide.CopyFrom(src, {0, 0, 3, 1}, {0, 0, 6, 1});
  const uint32_t doubled[6] = {0x11000001u, 0x11000001u, 0x22000002u, 0x22000002u, 0x33000003u, 0x33000003u};
  for (int x = 0; x < 6; ++x) EXPECT_EQ(wide.GetRaw(x, 0), doubled[x]) << x;
}

}  // namespace
