// ctest-labels: unit device
// The alpha shape of a texture and the outline drawn in place of a partly transparent quad.
#include "core/render/gl/alpha_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

TPixelBuffer Buffer(TDevFormat format, int w, int h, const std::vector<uint32_t>& argb) {
  TPixelBuffer b(format, w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) b.SetRaw(x, y, PackToFormat(format, argb[static_cast<size_t>(y) * w + x]));
  return b;
}

TEST(AlphaShape, OpaqueEmptyAndBounds) {
  EXPECT_TRUE(AnalyseAlpha(Buffer(TDevFormat::A8R8G8B8, 2, 1, {0xFF102030u, 0xFFFFFFFFu})).opaque);
  EXPECT_TRUE(AnalyseAlpha(Buffer(TDevFormat::X8R8G8B8, 2, 1, {0x00102030u, 0u})).opaque);
  TAlphaShape none = AnalyseAlpha(Buffer(TDevFormat::A8R8G8B8, 2, 1, {0x00FFFFFFu, 0u}));
  EXPECT_TRUE(none.empty);
  EXPECT_FALSE(none.opaque);
  // 8 x 8 with alpha only at texels (2, 3) and (5, 3): their squares span x 2..6, y 3..4;
  // x + y from 2 + 3 to 5 + 1 + 3 + 1; x - y from 2 - (3 + 1) to 5 + 1 - 3.
  std::vector<uint32_t> texels(64, 0x00FFFFFFu);
  texels[3 * 8 + 2] = 0x01000000u;
  texels[3 * 8 + 5] = 0xFF000000u;
  TAlphaShape s = AnalyseAlpha(Buffer(TDevFormat::A8R8G8B8, 8, 8, texels));
  EXPECT_FALSE(s.opaque);
  EXPECT_FALSE(s.empty);
  EXPECT_EQ(s.minX, 2);
  EXPECT_EQ(s.maxX, 6);
  EXPECT_EQ(s.minY, 3);
  EXPECT_EQ(s.maxY, 4);
  EXPECT_EQ(s.minSum, 5);
  EXPECT_EQ(s.maxSum, 10);
  EXPECT_EQ(s.minDiff, -2);
  EXPECT_EQ(s.maxDiff, 3);
  // 4-bit alpha counts too.
  EXPECT_FALSE(AnalyseAlpha(Buffer(TDevFormat::A4R4G4B4, 1, 1, {0x10FFFFFFu})).empty);
}

TEST(AlphaShape, OutlineIsTheDiagonalBandCutToTheRectangle) {
  // Texels (0, 0) and (3, 3) of a 4 x 4: the band |s - t| <= 1 of the square, six corners, area
  // 16 - 2 * 4.5 = 7; grown by half a texel the band is |s - t| <= 2 (16 - 2 * 2 = 12).
  std::vector<uint32_t> texels(16, 0);
  texels[0] = texels[15] = 0xFF000000u;
  TAlphaShape s = AnalyseAlpha(Buffer(TDevFormat::A8R8G8B8, 4, 4, texels));
  std::array<TTexelPoint, 12> out;
  struct Case {
    float margin, s0, t0, s1, t1;
    int corners;
    float area;
  } cases[] = {
      {0, 0, 0, 4, 4, 6, 7},
      {0.5f, 0, 0, 4, 4, 6, 12},
      {0, 4, 4, 0, 0, 6, 7},      // a mirrored rectangle is the same rectangle
      {0, 0, 0, 2, 2, 6, 3},      // 4 - 2 * 0.5
      {0, 3.5f, 0, 4, 0.5f, 0, 0},  // a corner the band misses
  };
  for (const Case& k : cases) {
    int n = ShapeOutline(s, k.margin, k.s0, k.t0, k.s1, k.t1, out);
    EXPECT_EQ(n, k.corners) << k.margin << " " << k.s1;
    EXPECT_NEAR(std::fabs(PolygonArea2(out.data(), n)) / 2, k.area, 1e-4) << k.margin << " " << k.s1;
    for (int i = 0; i < n; ++i) EXPECT_LE(std::fabs(out[i].s - out[i].t), 1 + 2 * k.margin + 1e-4);
  }
  TAlphaShape empty;
  EXPECT_EQ(ShapeOutline(empty, 0.5f, 0, 0, 4, 4, out), 0);
}

}  // namespace
