// ctest-labels: pixel rendertarget
// Render targets on the OpenGL device drawing headless (64 x 48 back buffer): what each mode
// copies back, the alpha pass, targets larger than the screen, the 16-bit read-back, the
// pixel-centre calibration and its answer kept for the next start, and texture-to-texture copies
// read back on the CPU.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/platform/file.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/render/renderer_pixel_fixture.h"

namespace {

using TexturePtr = std::shared_ptr<TTexture>;

class RenderTargets : public RendererPixelFixture {
 protected:
  TexturePtr Make(int w, int h, bool alpha, uint32_t fill) {
    TexturePtr t = TTexture::Create(w, h, alpha);
    EXPECT_TRUE(t && t->GetSurface());
    if (t) mDevice->ColorFill(t->GetSurface(), nullptr, fill);
    return t;
  }
  uint32_t Texel(const TexturePtr& t, int x, int y) {
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (!t->Lock(pixels, pitch)) {
      ADD_FAILURE() << "the texture doesn't lock";
      return 0;
    }
    uint32_t v = pixels[y * pitch + x];
    t->Unlock();
    return v;
  }
  // Opens a target, fills the rectangle with the colour as a drawn quad, closes the target.
  void DrawInto(const TexturePtr& t, int mode, const TRect& rect, const TColor& colour) {
    ASSERT_TRUE(mRenderer->BeginRenderTarget(t, mode));
    mRenderer->FillRect(rect, colour, nullptr);
    mRenderer->EndRenderTarget();
  }
};

TEST_F(RenderTargets, PictureThenAlphaPass) {
  mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 1, 1), nullptr);  // blue back buffer
  TexturePtr t = Make(32, 16, true, 0x40102030u);
  // Mode 1: the drawn picture over the back buffer's content is copied; the rest of the texture
  // keeps its own pixels.
  DrawInto(t, 1, TRect(4, 2, 8, 6), TColor(1, 0, 0, 1));
  EXPECT_EQ(Texel(t, 4, 2) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Texel(t, 7, 5) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Texel(t, 8, 5) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(Texel(t, 31, 15) & 0xFFFFFF, 0x0000FFu);

  // Mode 4: coverage becomes alpha, colour stays what mode 1 left.
  DrawInto(t, 4, TRect(0, 0, 6, 16), TColor(1, 1, 1, 1));
  EXPECT_EQ(Texel(t, 4, 2), 0xFFFF0000u);
  EXPECT_EQ(Texel(t, 5, 15), 0xFF0000FFu);
  EXPECT_EQ(Texel(t, 6, 2), 0x00FF0000u);
  EXPECT_EQ(Texel(t, 31, 0), 0x000000FFu);
}

TEST_F(RenderTargets, ModesZeroAndTwoMakeAlphaOpaque) {
  TexturePtr t = Make(16, 16, true, 0x20336699u);
  // Mode 2 starts from the texture's own picture: nothing drawn keeps the colour.
  DrawInto(t, 2, TRect(0, 0, 8, 16), TColor(0, 1, 0, 1));
  EXPECT_EQ(Texel(t, 0, 0), 0xFF00FF00u);
  EXPECT_EQ(Texel(t, 8, 0), 0xFF336699u);
  // Mode 0 copies what the back buffer holds.
  mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(1, 1, 1, 1), nullptr);
  DrawInto(t, 0, TRect(0, 0, 1, 1), TColor(1, 0, 0, 1));
  EXPECT_EQ(Texel(t, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(Texel(t, 15, 15), 0xFFFFFFFFu);
}

TEST_F(RenderTargets, OnlyThePartOnTheScreenIsCopied) {
  TexturePtr t = Make(128, 64, true, 0xFF123456u);
  mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1), nullptr);
  DrawInto(t, 1, TRect(0, 0, 128, 64), TColor(1, 1, 0, 1));
  EXPECT_EQ(Texel(t, 63, 47), 0xFFFFFF00u);
  EXPECT_EQ(Texel(t, 64, 0), 0xFF123456u);
  EXPECT_EQ(Texel(t, 0, 48), 0xFF123456u);
  // The viewport is the screen's again.
  TRect viewport;
  mRenderer->GetViewport(viewport);
  EXPECT_EQ(viewport, TRect(0, 0, kW, kH));
}

TEST_F(RenderTargets, SixteenBitReadBackShiftsEachChannelToTheTop) {
  TRenderer::Destroy();
  mDevice = CreateGlDevice();
  TDisplayParams params;
  params.width = kW;
  params.height = kH;
  params.bitsPerPixel = 16;
  ASSERT_EQ(mDevice->CreateDisplay(params), DEV_OK);
  mRenderer = TRenderer::Instance();
  TDisplayHandler::Instance()->AttachDevice(mDevice.get());
  mRenderer->PushClipRect(TRect(0, 0, kW, kH));
  // A 5-6-5 texture keeps 5 and 6 bits, so the read-back values come through its lock unchanged.
  TexturePtr t = Make(8, 8, false, 0);
  // 5-6-5 pixels: red 0xF800 >> 8, green 0x07E0 >> 3, blue 0x001F << 3.
  mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0xF81Fu);
  TDisplayHandler::Instance()->CopyBackBufferToTexture(*t, TRect(0, 0, 8, 8));
  EXPECT_EQ(Texel(t, 0, 0), 0xFFF800F8u);
  mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0x07E0u);
  TDisplayHandler::Instance()->CopyBackBufferToTexture(*t, TRect(0, 0, 8, 8));
  EXPECT_EQ(Texel(t, 7, 7), 0xFF00FC00u);
  // The alpha pass reads red: 0xF800 gives 0xF8, which a 4-4-4-4 texture keeps as 0xF0.
  TexturePtr a = Make(8, 8, true, 0);
  mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0xF800u);
  TDisplayHandler::Instance()->CopyBackBufferAlphaToTexture(*a);
  EXPECT_EQ(Texel(a, 3, 3) >> 24, 0xF0u);
  mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0x7800u);
  TDisplayHandler::Instance()->CopyBackBufferAlphaToTexture(*a);
  EXPECT_EQ(Texel(a, 3, 3) >> 24, 0x70u);
}

TEST_F(RenderTargets, CalibrationKeepsTexelsOnWholePixels) {
  TDisplayHandler* handler = TDisplayHandler::Instance();
  handler->GetData().texelOffset = 0.3f;
  handler->TestRenderTargets();
  EXPECT_TRUE(handler->GetData().calibrated);
  // Pixel centres at integer coordinates: half a pixel back is the first offset that maps a
  // texture's corner texels onto the corner pixels.
  EXPECT_FLOAT_EQ(handler->GetData().texelOffset, -0.5f);
  // The screen is cleared afterwards.
  std::vector<uint32_t> pixels = Pixels();
  EXPECT_EQ(pixels[0], 0xFF000000u);
  EXPECT_EQ(pixels[kW * kH - 1], 0xFF000000u);
  // Once per run.
  handler->GetData().texelOffset = 0.1f;
  handler->TestRenderTargets();
  EXPECT_FLOAT_EQ(handler->GetData().texelOffset, 0.1f);
}

// The answer is kept in the user folder with the renderer and driver; a start that finds them
// unchanged takes it without drawing (the red screen stays), any other file is calibrated over.
TEST_F(RenderTargets, CalibrationKeptForTheSameRendererOnly) {
  filetest::TempFolder folder("calibration");
  ClearFileSystem();
  SetDataFolders(folder.Path().string().c_str(), "", "");
  const auto file = folder.Path() / "calibration.xml";
  TDisplayHandler* handler = TDisplayHandler::Instance();
  auto calibrate = [&] {
    handler->GetData().calibrated = false;
    handler->GetData().texelOffset = 0.3f;
    mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0xFFFF0000u);
    handler->TestRenderTargets();
    return Pixels()[0] == 0xFFFF0000u;  // true: nothing was drawn
  };
  EXPECT_FALSE(calibrate());
  EXPECT_FLOAT_EQ(handler->GetData().texelOffset, -0.5f);
  const std::string kept = filetest::ReadDisk(file);
  TAdapterIdentifier id = mDevice->GetAdapterIdentifier();
  ASSERT_FALSE(id.description.empty());
  EXPECT_NE(kept.find(id.description), std::string::npos) << kept;
  EXPECT_NE(kept.find("Step=\"0\""), std::string::npos) << kept;

  EXPECT_TRUE(calibrate());
  EXPECT_FLOAT_EQ(handler->GetData().texelOffset, -0.5f);
  // The kept step is what the start takes: step 3 is 0.3 past -0.5.
  auto withStep = [&](const char* step) {
    std::string text = kept;
    text.replace(text.find("Step=\"0\""), 8, std::string("Step=\"") + step + "\"");
    return text;
  };
  filetest::WriteFile(file, withStep("3"));
  EXPECT_TRUE(calibrate());
  EXPECT_NEAR(handler->GetData().texelOffset, -0.2f, 1e-6);

  std::string otherDriver = kept;
  otherDriver.replace(otherDriver.find("Driver=\"") + 8, 0, "x");
  const std::string calibratedOver[] = {otherDriver, withStep("12"), withStep("-1"), withStep("a"), withStep(""),
                                        "<Calibration", ""};
  for (const std::string& text : calibratedOver) {
    filetest::WriteFile(file, text);
    EXPECT_FALSE(calibrate()) << text;
    EXPECT_FLOAT_EQ(handler->GetData().texelOffset, -0.5f) << text;
    EXPECT_EQ(filetest::ReadDisk(file), kept) << text;
  }
  ClearFileSystem();
}

TEST_F(RenderTargets, CopyRectCopiesClippedPixelsWithAlpha) {
  TexturePtr source = Make(8, 8, true, 0);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(source->Lock(pixels, pitch));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) pixels[y * pitch + x] = uint32_t(x * 16 + y) << 24 | 0x00804020u;
  source->Unlock();
  TexturePtr target = Make(8, 8, true, 0);
  TRect rect(1, 1, 5, 4);
  source->CopyRect(2, 3, &rect, target.get());
  EXPECT_EQ(Texel(target, 2, 3), 0x11804020u);  // source (1, 1)
  EXPECT_EQ(Texel(target, 5, 5), 0x43804020u);  // source (4, 3)
  EXPECT_EQ(Texel(target, 6, 5), 0u);
  EXPECT_EQ(Texel(target, 1, 3), 0u);
  // Clipped on both sides: (-2, -2)-(4, 4) at (4, 4) starts at source (0, 0) placed at (6, 6), and
  // only two rows and columns fit in the target.
  TexturePtr third = Make(8, 8, true, 0);
  TRect wide(-2, -2, 4, 4);
  source->CopyRect(4, 4, &wide, third.get());
  EXPECT_EQ(Texel(third, 6, 6), 0x00804020u);  // source (0, 0)
  EXPECT_EQ(Texel(third, 7, 7), 0x11804020u);  // source (1, 1)
  EXPECT_EQ(Texel(third, 5, 5), 0u);
}

}  // namespace
