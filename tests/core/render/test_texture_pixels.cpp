// ctest-labels: pixel textures
// Textures drawn on the OpenGL device drawing headless: exact pixels read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/platform/config.h"
#include "core/render/asset.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "tests/core/render/renderer_pixel_fixture.h"
#include "tests/core/render/texture_test_util.h"

namespace {

// Draws small in-memory textures onto a black frame and compares the pixels read back with values
// computed for each position. DrawOnBlack fills the screen, draws one texture between BeginDraw
// and EndDraw and returns the frame as rows of kW pixels. One test demands bit-exact placement,
// the other checks that a mask image's red channel ends up as alpha, within one colour step.
constexpr int kW = RendererPixelFixture::kW, kH = RendererPixelFixture::kH;
constexpr uint32_t kBlack = 0xFF000000u;

uint32_t White(int, int) { return 0xFFFFFFFFu; }
// For the 8 x 8 mask red runs from 0 to 7 * 30 + 7 * 3 = 231, so it never spills out of its byte,
// and no two pixels share a value: a shifted or flipped mask shows.
uint32_t MaskRed(int x, int y) { return 0xFF000000u | uint32_t(x * 30 + y * 3) << 16; }

class TexturePixels : public RendererPixelFixture {
 protected:
  void TearDown() override {
    SetConfig("automergemask", "");
    RendererPixelFixture::TearDown();
  }

  // Black screen, then the texture drawn with its top-left corner at (x, y).
  std::vector<uint32_t> DrawOnBlack(const std::shared_ptr<TTexture>& t, int x, int y) {
    mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1), nullptr);
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    {
      T2dDrawScope scope;
      // DrawAt takes the centre: a 6 x 5 texture at (10, 7) is drawn at (13, 9.5), which puts its
      // edges on whole pixels.
      t->DrawAt(x + t->GetWidth() / 2.0f, y + t->GetHeight() / 2.0f, 1, 1, 0, 0);
    }
    mRenderer->EndDraw(false);
    return Pixels();
  }

  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST_F(TexturePixels, PngLandsExactlyAtIntegerPositions) {
  mFiles.Add("tex/p.png", EncodePng(6, 5, false));
  std::shared_ptr<TTexture> t = TTexture::Get("tex/p.png");
  ASSERT_TRUE(t);
  struct {
    int x, y;
  } cases[] = {{0, 0}, {10, 7}, {58, 43}};
  for (auto c : cases) {
    std::vector<uint32_t> pixels = DrawOnBlack(t, c.x, c.y);
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool inside = x >= c.x && x < c.x + 6 && y >= c.y && y < c.y + 5;
        ASSERT_EQ(pixels[y * kW + x], inside ? Gradient(x - c.x, y - c.y) : kBlack)
            << x << "," << y << " drawn at " << c.x << "," << c.y;
      }
  }
}

TEST_F(TexturePixels, JpegMaskRedBecomesAlpha) {
  mFiles.Add("tex/w.jpg", EncodeJpeg(8, 8, White));
  mFiles.Add("tex/w.mask.png", EncodePng(8, 8, false, MaskRed));
  SetConfig("automergemask", "1");
  std::shared_ptr<TTexture> t = TTexture::Get("tex/w.jpg");
  ASSERT_TRUE(t);
  ASSERT_TRUE(t->HasAlpha());
  std::vector<uint32_t> pixels = DrawOnBlack(t, 20, 10);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      // White blended over black by the mask's red.
      int want = int(MaskRed(x, y) >> 16 & 0xFF);
      // The test draws at (20, 10), so mask pixel (1, 2), red 36, is read at (21, 12).
      uint32_t p = pixels[(10 + y) * kW + 20 + x];
      for (int shift : {0, 8, 16})
        ASSERT_LE(std::abs(int(p >> shift & 0xFF) - want), 1) << x << "," << y;
    }
}
