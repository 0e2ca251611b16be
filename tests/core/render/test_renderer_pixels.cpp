// ctest-labels: unit render pixel
// The renderer's 2D projection on the OpenGL device drawing headless: exact pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"
#include "tests/core/render/renderer_pixel_fixture.h"

namespace {

// Draws through the renderer on a headless device and compares each pixel of the screen with the
// expected black or white. Both tests fill the screen black outside a frame, open a frame, push a
// viewport and then a clip, and draw inside a T2dDrawScope. The scope closes before the pops, and
// the pops come before EndDraw. Only then are the pixels read, so spill outside the expected area
// fails as well.
constexpr int kW = RendererPixelFixture::kW, kH = RendererPixelFixture::kH;
constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu;

using RendererPixels = RendererPixelFixture;

}  // namespace

TEST_F(RendererPixels, ViewportPixelLandsOnItsScreenPixel) {
  // The last row lands on 8 + 21 = 29 in both directions, the last pixel before the clip's edge at
  // 30.
  struct Case {
    TRect viewport, clip;
    int x, y;  // viewport pixel drawn
  } cases[] = {
      {{0, 0, kW, kH}, {0, 0, kW, kH}, 0, 0},
      {{0, 0, kW, kH}, {0, 0, kW, kH}, 63, 47},
      {{10, 5, 40, 30}, {0, 0, kW, kH}, 3, 2},
      {{10, 5, 40, 30}, {20, 12, 30, 25}, 12, 9},  // clip inside the viewport
      {{0, 0, kW, kH}, {17, 9, 50, 40}, 17, 9},    // clip's top-left pixel
      {{8, 8, 56, 40}, {0, 0, 30, 30}, 21, 21},    // clip overlapping the viewport's corner
  };
  for (const Case& c : cases) {
    // Black screen by a colour fill outside the frame.
    mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1), nullptr);
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->PushViewport(c.viewport);
    mRenderer->PushClipRect(c.clip);
    {
      T2dDrawScope scope;
      ASSERT_TRUE(scope.IsActive());
      TDxVertex v[4];
      // The quad spans exactly one pixel, from its top-left corner to the next pixel's. A
      // projection half a pixel off would light a neighbour or nothing.
      TVec2 corners[4] = {{float(c.x), float(c.y)},
                          {float(c.x + 1), float(c.y)},
                          {float(c.x + 1), float(c.y + 1)},
                          {float(c.x), float(c.y + 1)}};
      const TVec2 tex[2] = {{0, 0}, {1, 1}};
      BuildQuadVertices(TVec2(), v, corners, tex, TMat3(), 1, TColor(1, 1, 1, 1));
      mRenderer->DrawVertices(6, TVertexSet(v, 4));
    }
    mRenderer->PopClipRect();
    mRenderer->PopViewport();
    mRenderer->EndDraw(false);
    std::vector<uint32_t> pixels = Pixels();
    // Only the viewport's origin moves the pixel: (3, 2) in the viewport at (10, 5) is screen
    // pixel (13, 7). The clip must not shift it.
    int sx = c.viewport.left + c.x, sy = c.viewport.top + c.y;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t want = (x == sx && y == sy) ? kWhite : kBlack;
        ASSERT_EQ(pixels[y * kW + x], want)
            << "pixel " << x << "," << y << " viewport " << c.viewport.left << "," << c.viewport.top
            << " clip " << c.clip.left << "," << c.clip.top;
      }
  }
}

TEST_F(RendererPixels, ClipCutsAQuadAtItsEdges) {
  mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1), nullptr);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mRenderer->PushViewport(TRect(4, 4, 60, 44));
  mRenderer->PushClipRect(TRect(10, 10, 20, 30));
  {
    T2dDrawScope scope;
    // Fills the whole viewport; only the clip's area may change.
    mRenderer->FillRect(TRect(0, 0, 56, 40), TColor(1, 1, 1, 0), nullptr);
  }
  mRenderer->PopClipRect();
  mRenderer->PopViewport();
  mRenderer->EndDraw(false);
  std::vector<uint32_t> pixels = Pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // Right and bottom edges are exclusive, so 10 x 20 pixels turn white. They read back opaque
      // although the fill colour has alpha 0.
      bool inside = x >= 10 && x < 20 && y >= 10 && y < 30;
      ASSERT_EQ(pixels[y * kW + x], inside ? kWhite : kBlack) << x << "," << y;
    }
}
