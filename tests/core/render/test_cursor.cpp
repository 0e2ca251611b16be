// ctest-labels: unit cursor
// Pointer pictures as runs of visible pixels and their blend onto 32- and 16-bit pixels.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/render/cursor.h"

namespace {

const TDevPixelFormat kArgb = DevPixelFormat(TDevFormat::A8R8G8B8);
const TDevPixelFormat k565 = DevPixelFormat(TDevFormat::R5G6B5);

struct RunShape {
  int x, y, length;
  bool operator==(const RunShape&) const = default;
};

std::vector<RunShape> Shapes(const TCursorRuns& runs) {
  std::vector<RunShape> out;
  for (const TCursorRun& r : runs) out.push_back({r.x, r.y, static_cast<int>(r.pixels.size())});
  return out;
}

// Blends the runs onto a row-major 32-bit area filled with the background.
std::vector<uint32_t> Blend32(const TCursorRuns& runs, const TDevRect& area, uint32_t background) {
  std::vector<uint32_t> pixels(size_t(area.Width()) * area.Height(), background);
  BlendCursorRuns(runs, kArgb, reinterpret_cast<uint8_t*>(pixels.data()), area.Width() * 4, area);
  return pixels;
}

TEST(CursorRuns, MagentaAndNearMagentaAreTransparent) {
  // Row 0: key, red, green, key (pure magenta); row 1: blue, (248, 0, 248), (248, 1, 248),
  // (247, 0, 255). Only red and blue at or above 248 with green 0 count as the key.
  const uint32_t picture[] = {0xFFFF00FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFFFF00FFu,
                              0xFF0000FFu, 0xFFF800F8u, 0xFFF801F8u, 0xFFF700FFu};
  TCursorRuns runs = BuildColourKeyRuns(kArgb, picture, 4, 4, 2);
  EXPECT_EQ(Shapes(runs), (std::vector<RunShape>{{1, 0, 2}, {0, 1, 1}, {2, 1, 2}}));
  // Every kept pixel is opaque whatever its alpha byte says, and lands unchanged.
  std::vector<uint32_t> out = Blend32(runs, TDevRect{0, 0, 4, 2}, 0x00123456u);
  EXPECT_EQ(out, (std::vector<uint32_t>{0x00123456u, 0x00FF0000u, 0x0000FF00u, 0x00123456u, 0x000000FFu,
                                        0x00123456u, 0x00F801F8u, 0x00F700FFu}));
}

TEST(CursorRuns, AlphaRunsBlendByAlphaAndKeepTheTargetsAlphaByte) {
  // White at alpha 128, nothing at alpha 0, black at alpha 64, red opaque.
  const uint32_t picture[] = {0x80FFFFFFu, 0x00FFFFFFu, 0x40000000u, 0xFFFF0000u};
  TCursorRuns runs = BuildAlphaRuns(kArgb, picture, 4, 4, 1);
  EXPECT_EQ(Shapes(runs), (std::vector<RunShape>{{0, 0, 1}, {2, 0, 2}}));
  // Over 0x7F_C8C8C8: 255 x 128 + 200 x 127 = 58040 -> 227.6 -> 0xE4 (rounded);
  // 200 x 191 / 255 = 149.8 -> 0x96.
  std::vector<uint32_t> out = Blend32(runs, TDevRect{0, 0, 4, 1}, 0x7FC8C8C8u);
  EXPECT_EQ(out, (std::vector<uint32_t>{0x7FE4E4E4u, 0x7FC8C8C8u, 0x7F969696u, 0x7FFF0000u}));
}

TEST(CursorRuns, SixteenBitFieldsBlendInTheirOwnBits) {
  const uint32_t picture[] = {0xFFFFFFFFu, 0x80FFFFFFu, 0xFFF80000u};
  TCursorRuns runs = BuildAlphaRuns(k565, picture, 3, 3, 1);
  std::vector<uint16_t> pixels = {0x0000, 0x0000, 0x001F};
  BlendCursorRuns(runs, k565, reinterpret_cast<uint8_t*>(pixels.data()), 6, TDevRect{0, 0, 3, 1});
  // Opaque white fills every field; half white over black: 31 x 128 / 255 -> 16, 63 x 128 / 255
  // -> 32; opaque (248, 0, 0) replaces the blue.
  EXPECT_EQ(pixels, (std::vector<uint16_t>{0xFFFF, 16 << 11 | 32 << 5 | 16, 0xF800}));
}

TEST(CursorRuns, BlendStaysInsideTheArea) {
  // A 4 x 3 opaque white picture blended onto the area (1, 1)-(3, 3): the area holds picture
  // pixels (1, 1), (2, 1), (1, 2), (2, 2) only; the guard pixels around it stay.
  std::vector<uint32_t> picture(12, 0xFFFFFFFFu);
  TCursorRuns runs = BuildAlphaRuns(kArgb, picture.data(), 4, 4, 3);
  std::vector<uint32_t> pixels(4 * 4, 0xFF000000u);  // 2 x 2 area inside a 4 x 4 guard frame
  BlendCursorRuns(runs, kArgb, reinterpret_cast<uint8_t*>(&pixels[5]), 16, TDevRect{1, 1, 3, 3});
  std::vector<uint32_t> expected(16, 0xFF000000u);
  for (int i : {5, 6, 9, 10}) expected[size_t(i)] = 0xFFFFFFFFu;
  EXPECT_EQ(pixels, expected);
}

}  // namespace
