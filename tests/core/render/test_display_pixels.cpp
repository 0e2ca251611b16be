// ctest-labels: pixel display
// A hosted window scaled by 2 on the OpenGL device (headless): the back buffer has twice the
// picture's size, and fills inside and outside a frame land on the scaled pixels.
#include <gtest/gtest.h>

#include "tests/core/render/display_test_util.h"
#include "tests/core/render/gl/device_test_util.h"

namespace {

constexpr uint32_t kRed = 0xFFFF0000u, kBlack = 0xFF000000u;

class HostedScaling : public testing::Test {
 protected:
  void SetUp() override {
    mEnv.hosted = mEnv.external = true;
    mEnv.scale = 2.0f;
    SetDisplayEnvironment(&mEnv);
    SetDisplayDeviceFactory(nullptr);  // the OpenGL device, headless without a window
    mRenderer = TRenderer::Instance();
    mHandler = TDisplayHandler::Instance();
    mHandler->SetDisplay(64, 48, false, false, false, true);
    ASSERT_TRUE(mHandler->IsActive());
    mRenderer->ResetClipRect(TRect(0, 0, 64, 48));
  }
  void TearDown() override {
    TRenderer::Destroy();
    SetDisplayEnvironment(nullptr);
  }
  TDisplayDevice& Device() { return *mHandler->GetDevice(); }
  uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * 128 + x] | 0xFF000000u; }

  TFakeEnvironment mEnv;
  TRenderer* mRenderer = nullptr;
  TDisplayHandler* mHandler = nullptr;
};

TEST_F(HostedScaling, BackBufferIsScaledAndScreenIsNot) {
  TDisplayModeDesc mode = Device().GetDisplayMode();
  EXPECT_EQ(mode.width, 128);
  EXPECT_EQ(mode.height, 96);
  int w = 0, h = 0;
  bool full = true;
  mHandler->GetScreenSize(w, h, full);
  EXPECT_EQ(w, 64);
  EXPECT_EQ(h, 48);
  EXPECT_FALSE(full);
}

TEST_F(HostedScaling, FillsLandOnScaledPixels) {
  // Outside a frame: a colour fill of (8, 4, 16, 12) covers (16, 8, 32, 24) of the back buffer.
  mRenderer->FillRect(TRect(8, 4, 16, 12), TColor(1, 0, 0, 1), nullptr);
  std::vector<uint32_t> pixels = ReadPixels(Device(), Device().GetBackBuffer());
  ASSERT_EQ(pixels.size(), 128u * 96u);
  EXPECT_EQ(At(pixels, 16, 8), kRed);
  EXPECT_EQ(At(pixels, 31, 23), kRed);
  EXPECT_EQ(At(pixels, 15, 8), kBlack);
  EXPECT_EQ(At(pixels, 32, 23), kBlack);
  EXPECT_EQ(At(pixels, 16, 24), kBlack);

  // Inside a frame: the quad fill goes through the scaled viewport.
  mRenderer->FillRect(TRect(0, 0, 64, 48), TColor(0, 0, 0, 1), nullptr);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mRenderer->FillRect(TRect(20, 10, 30, 20), TColor(1, 0, 0, 1), nullptr);
  mRenderer->EndDraw(false);
  pixels = ReadPixels(Device(), Device().GetBackBuffer());
  EXPECT_EQ(At(pixels, 40, 20), kRed);
  EXPECT_EQ(At(pixels, 59, 39), kRed);
  EXPECT_EQ(At(pixels, 39, 20), kBlack);
  EXPECT_EQ(At(pixels, 60, 39), kBlack);
  EXPECT_EQ(At(pixels, 40, 40), kBlack);
}

TEST_F(HostedScaling, ViewportIsScaledAndKeptInsideTheScreen) {
  TDevViewport viewport;
  EXPECT_EQ(ApplyViewportRect(TRect(10, 5, 70, 30), &Device(), TRect(0, 0, 64, 48)), DEV_OK);
  viewport = Device().GetViewport();
  // (10, 5) to (64, 30) once clamped, then doubled.
  EXPECT_EQ(viewport.x, 20);
  EXPECT_EQ(viewport.y, 10);
  EXPECT_EQ(viewport.width, 108);
  EXPECT_EQ(viewport.height, 50);
}

}  // namespace
