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

}  // namespace
