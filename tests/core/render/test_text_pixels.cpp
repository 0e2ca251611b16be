// ctest-labels: pixel text
// Text drawn on the OpenGL device headless, through the rasteriser's calibrated line spans, against
// the same paragraph written by the rasteriser into a texture.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "tests/core/platform/filetest.h"
#include "tests/core/render/gl/device_test_util.h"

namespace {

constexpr int kW = 480, kH = 96;
constexpr uint32_t kBackground = 0xFF102030u;

class TextPixels : public testing::Test {
 protected:
  void SetUp() override {
    mDevice = CreateGlDevice();
    TDisplayParams params;
    params.width = kW;
    params.height = kH;
    ASSERT_EQ(mDevice->CreateDisplay(params), DEV_OK);
    mRenderer = TRenderer::Instance();
    TDisplayHandler::Instance()->AttachDevice(mDevice.get());
    mRenderer->PushClipRect(TRect(0, 0, kW, kH));
    mPrevious = SetVecDraw(nullptr);
    CreateVecDraw();
    const char* build = std::getenv("LF_BINARY_DIR");
    ASSERT_NE(build, nullptr);
    mFont = std::string("::") + build + "/assets/fonts/komika.mvec";
  }
  void TearDown() override {
    DestroyVecDraw();
    SetVecDraw(mPrevious);
    GetFontManager().Clear();
    TRenderer::Destroy();
  }

  std::unique_ptr<TDisplayDevice> mDevice;
  TRenderer* mRenderer = nullptr;
  TQvMiniVecDraw* mPrevious = nullptr;
  std::string mFont;
};

TEST_F(TextPixels, ScreenMatchesTheTexturePath) {
  TVecFont* font = GetFontManager().GetFont(mFont.c_str());
  ASSERT_GT(font->GetCount(), 200);
  ASSERT_NE(font->FindGlyph('W'), -1);
  TTextLayout* layout = TTextLayout::Create(
      "Find <b>every</b> <font color='#ffc040'>hidden</font> <i>object</i>, <u>quick</u>!<br>"
      "<outline color='#000000' size='1.5'>Level 7</outline> \xE2\x80\x94 "
      "<a id='go' color='#40ff40'>the attic</a> \xC3\xA9t\xC3\xA9",
      kW, kH, 0, mFont.c_str(), 28, TColor(1, 1, 1, 1));
  ASSERT_EQ(layout->GetLineCount(), 2);

  // On the screen.
  mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1), nullptr);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  {
    T2dDrawScope scope;
    ASSERT_TRUE(scope.IsActive());
    DrawTextInRect(layout, TRect(0, 0, kW, kH), 1, 0, 1, nullptr);
  }
  mRenderer->EndDraw(false);
  std::vector<uint32_t> screen = ReadPixels(*mDevice, mDevice->GetBackBuffer());
  ASSERT_EQ(screen.size(), size_t(kW) * kH);

  // Into a texture of the same background.
  std::shared_ptr<TTexture> target = TTexture::Create(kW, kH, true);
  ASSERT_TRUE(target);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  ASSERT_TRUE(target->Lock(pixels, pitch));
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) pixels[size_t(y) * pitch + x] = kBackground;
  target->Unlock();
  DrawTextInRect(layout, TRect(0, 0, kW, kH), 1, 0, 1, target);
  ASSERT_TRUE(target->Lock(pixels, pitch));
  // The device rounds each blend, the texture path truncates: a pixel under one span differs by
  // at most 1, under two spans (a bold or outline stroke below the fill) by at most 2.
  int lit = 0, beyondOne = 0, worst = 0;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      uint32_t t = pixels[size_t(y) * pitch + x], s = screen[size_t(y) * kW + x];
      if ((t & 0xFFFFFF) != (kBackground & 0xFFFFFF)) ++lit;
      int d = 0;
      for (int shift = 0; shift < 24; shift += 8)
        d = std::max(d, std::abs(int((t >> shift) & 0xFF) - int((s >> shift) & 0xFF)));
      if (d > 2) ADD_FAILURE() << "pixel " << x << "," << y << " texture " << std::hex << t << " screen " << s;
      beyondOne += d > 1;
      worst = std::max(worst, d);
      if (worst > 2) break;
    }
  }
  target->Unlock();
  EXPECT_GT(lit, 1500);  // two lines of 28-pixel text
  EXPECT_LE(worst, 2);
  EXPECT_LT(beyondOne * 100, lit);
  TTextLayout::Delete(layout);
}

TEST_F(TextPixels, SelfTestFindsSpanOffsets) {
  // A span from pixel x to x + 1 lights exactly pixel x: the probe passed for one combination.
  TQvMiniVecDraw* draw = GetVecDraw();
  ASSERT_NE(draw, nullptr);
  EXPECT_EQ(draw->GetBatchCapacity(), TQvMiniVecDraw::kBatchSize);
  float start = draw->GetStartOffset(), end = draw->GetEndOffset(), y = draw->GetYOffset();
  EXPECT_TRUE(start >= -1 && start <= -0.25f) << start;
  EXPECT_TRUE(end >= -1 && end <= 0.75f) << end;
  EXPECT_TRUE(y >= 0 && y <= 0.75f) << y;
}

// The self test's answer is kept with the renderer and driver; a start on the same ones takes it
// without drawing, any other file is tested over.
TEST_F(TextPixels, SelfTestAnswerKeptForTheSameRendererOnly) {
  filetest::TempFolder folder("spans");
  ClearFileSystem();
  SetDataFolders(folder.Path().string().c_str(), "", "");
  const auto file = folder.Path() / "calibration.xml";
  auto retest = [] {
    DestroyVecDraw();
    SetVecDraw(nullptr);
    CreateVecDraw();
    return GetVecDraw();
  };
  TQvMiniVecDraw* draw = retest();
  const float start = draw->GetStartOffset(), end = draw->GetEndOffset(), y = draw->GetYOffset();
  const std::string kept = filetest::ReadDisk(file);
  ASSERT_NE(kept.find("SpanProbe=\""), std::string::npos) << kept;
  ASSERT_NE(kept.find("SpanBatch=\"256\""), std::string::npos) << kept;

  // Probe 5: start 0 / 4 - 1, end 5 / 4 - 1, y 0 / 4; with the smaller batch.
  std::string other = kept;
  size_t at = other.find("SpanProbe=\"");
  other.replace(at, other.find('"', at + 11) + 1 - at, "SpanProbe=\"5\"");
  other.replace(other.find("SpanBatch=\"256\""), 15, "SpanBatch=\"64\"");
  filetest::WriteFile(file, other);
  draw = retest();
  EXPECT_FLOAT_EQ(draw->GetStartOffset(), -1.0f);
  EXPECT_FLOAT_EQ(draw->GetEndOffset(), 0.25f);
  EXPECT_FLOAT_EQ(draw->GetYOffset(), 0.0f);
  EXPECT_EQ(draw->GetBatchCapacity(), 64);

  std::string otherDriver = other;
  otherDriver.replace(otherDriver.find("Driver=\"") + 8, 0, "x");
  filetest::WriteFile(file, otherDriver);
  draw = retest();
  EXPECT_FLOAT_EQ(draw->GetStartOffset(), start);
  EXPECT_FLOAT_EQ(draw->GetEndOffset(), end);
  EXPECT_FLOAT_EQ(draw->GetYOffset(), y);
  EXPECT_EQ(draw->GetBatchCapacity(), TQvMiniVecDraw::kBatchSize);
  EXPECT_EQ(filetest::ReadDisk(file), kept);
  ClearFileSystem();
}

}  // namespace
