// ctest-labels: pixel cursor
// The program's pointer on the OpenGL device drawing headless (64 x 48): it shows in the
// presented picture (the front buffer) at the mouse position less its hot spot and never stays
// in the back buffer; colour-key and alpha pictures, the overlay switch, hiding, the system
// pointer of a hosted program, full-screen frames that start from the presented picture, and a
// device loss.
#include <gtest/gtest.h>

#include "core/platform/config.h"
#include "core/platform/platform.h"
#include "core/render/asset.h"
#include "core/render/directx.h"
#include "core/render/texture.h"
#include "tests/core/render/display_test_util.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/core/render/texture_test_util.h"

namespace {

constexpr int kW = 64, kH = 48;
constexpr uint32_t kBlue = 0xFF0000FFu, kRed = 0xFFFF0000u, kWhite = 0xFFFFFFFFu;

// 4 x 4: magenta (the key) in the top-left pixel, red elsewhere.
uint32_t KeyedArrow(int x, int y) { return x == 0 && y == 0 ? 0xFFFF00FFu : 0xFFFF0000u; }
// 2 x 1: white at alpha 128, then fully transparent.
uint32_t HalfWhite(int x, int) { return x == 0 ? 0x80FFFFFFu : 0x00000000u; }

class CursorPixels : public testing::Test {
 protected:
  void SetUp() override { Start(false); }
  void Start(bool fullScreen, float hostedScale = 0.0f) {
    mEnv.mouseX = 10;
    mEnv.mouseY = 20;
    if (hostedScale > 0.0f) {
      mEnv.hosted = mEnv.external = true;
      mEnv.scale = hostedScale;
    }
    SetDisplayEnvironment(&mEnv);
    SetDisplayDeviceFactory(nullptr);  // the OpenGL device, headless
    mFiles.Add("cur/arrow.png", EncodePng(4, 4, false, KeyedArrow));
    mFiles.Add("cur/half.png", EncodePng(2, 1, true, HalfWhite));
    mRenderer = TRenderer::Instance();
    mHandler = TDisplayHandler::Instance();
    mHandler->SetDisplay(kW, kH, fullScreen, false, false, hostedScale > 0.0f);
    ASSERT_TRUE(mHandler->IsActive());
    mRenderer->ResetClipRect(TRect(0, 0, kW, kH));
    mArrow = TTexture::GetSimple("cur/arrow.png");
    mHalf = TTexture::Get("cur/half.png", TTexture::kGetAlpha);
    ASSERT_TRUE(mArrow && mArrow->GetSurface());
    ASSERT_TRUE(mHalf && mHalf->GetSurface());
  }
  void TearDown() override {
    mArrow.reset();
    mHalf.reset();
    TRenderer::Destroy();
    SetDisplayEnvironment(nullptr);
    SetConfig("activex", "");
  }
  TDisplayDevice& Device() { return *mHandler->GetDevice(); }
  TDXContext& Context() { return *mHandler->GetContext(); }
  // A frame that fills the screen with the colour and presents.
  void Frame(uint32_t argb, bool keepPrevious = false) {
    ASSERT_TRUE(mRenderer->BeginDraw(keepPrevious));
    if (argb) {
      TColor c(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f, (argb & 255) / 255.0f, 1.0f);
      mRenderer->FillRect(TRect(0, 0, kW, kH), c, nullptr);
    }
    mRenderer->EndDraw(true);
  }
  std::vector<uint32_t> Front() { return Opaque(ReadPixels(Device(), Device().GetFrontBuffer())); }
  std::vector<uint32_t> Back() { return Opaque(ReadPixels(Device(), Device().GetBackBuffer())); }
  static std::vector<uint32_t> Opaque(std::vector<uint32_t> pixels) {
    EXPECT_EQ(pixels.size(), size_t(kW) * kH);
    pixels.resize(size_t(kW) * kH);
    for (uint32_t& p : pixels) p |= 0xFF000000u;
    return pixels;
  }
  static uint32_t At(const std::vector<uint32_t>& pixels, int x, int y) { return pixels[size_t(y) * kW + x]; }
  // The pixels that differ from the colour, as "x,y" texts.
  static std::vector<std::string> Marked(const std::vector<uint32_t>& pixels, uint32_t background) {
    std::vector<std::string> out;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (At(pixels, x, y) != background) out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }
  // The 15 red pixels of the arrow with its top-left at (left, top), clipped to the screen.
  static std::vector<std::string> ArrowAt(int left, int top) {
    std::vector<std::string> out;
    for (int y = top; y < top + 4; ++y)
      for (int x = left; x < left + 4; ++x)
        if ((x != left || y != top) && x >= 0 && y >= 0 && x < kW && y < kH)
          out.push_back(std::to_string(x) + "," + std::to_string(y));
    return out;
  }

  TFakeEnvironment mEnv;
  TAssetManager mAssets;
  TMemoryFiles mFiles;
  TRenderer* mRenderer = nullptr;
  TDisplayHandler* mHandler = nullptr;
  std::shared_ptr<TTexture> mArrow, mHalf;
};

TEST_F(CursorPixels, PresentedFrameShowsThePointerAtTheMouseLessTheHotSpotAndTheBackBufferDoesNot) {
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 1, 1, false));
  Frame(kBlue);
  std::vector<uint32_t> front = Front();
  // Mouse (10, 20), hot spot (1, 1): the picture's top-left at (9, 19); its magenta corner is
  // transparent.
  EXPECT_EQ(Marked(front, kBlue), ArrowAt(9, 19));
  EXPECT_EQ(At(front, 10, 20), kRed);
  EXPECT_EQ(Marked(Back(), kBlue), std::vector<std::string>());

  // The next frame draws nothing and the mouse moved: no trail of the old pointer.
  mEnv.mouseX = 12;
  mEnv.mouseY = 21;
  Frame(0);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(11, 20));
  EXPECT_EQ(Marked(Back(), kBlue), std::vector<std::string>());

  // A mouse move between frames draws nothing itself: it asks for a frame.
  int invalidates = mEnv.invalidates;
  int x = 30, y = 10;
  mHandler->UpdateMouseCursor(x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 10);
  EXPECT_GT(mEnv.invalidates, invalidates);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(11, 20));
  EXPECT_EQ(Marked(Back(), kBlue), std::vector<std::string>());
}

TEST_F(CursorPixels, PointerIsClippedAtTheEdgesAndAbsentWhenTheMouseIsOutside) {
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 0, 0, false));
  mEnv.mouseX = kW - 2;
  mEnv.mouseY = kH - 1;
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(kW - 2, kH - 1));
  mEnv.mouseX = -2;
  mEnv.mouseY = -2;
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(-2, -2));
  mEnv.mouseInside = false;
  mEnv.mouseX = mEnv.mouseY = 5;
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), std::vector<std::string>());
}

TEST_F(CursorPixels, OverlayPictureBlendsByAlphaAndClearingItBringsTheMainPointerBack) {
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 0, 0, false));
  ASSERT_TRUE(Context().SetCursorImage(mHalf, 0, 0, true));
  Frame(0xFF000000u);
  std::vector<uint32_t> front = Front();
  // White at alpha 128 over black: 255 x 128 / 255 = 128.
  EXPECT_EQ(Marked(front, 0xFF000000u), std::vector<std::string>{"10,20"});
  EXPECT_EQ(At(front, 10, 20), 0xFF808080u);
  // A new main picture while the overlay is set leaves the overlay showing.
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 1, 1, false));
  Frame(0xFF000000u);
  EXPECT_EQ(Marked(Front(), 0xFF000000u), std::vector<std::string>{"10,20"});

  ASSERT_TRUE(Context().SetCursorImage(nullptr, 0, 0, true));
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(9, 19));
}

TEST_F(CursorPixels, FramesArePresentedWhileThePictureCannotBePrepared) {
  mArrow->ReleaseDeviceData();
  EXPECT_FALSE(Context().SetCursorImage(mArrow, 0, 0, false));
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), std::vector<std::string>());
  mArrow->RestoreDeviceData();
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(10, 20));
}

TEST_F(CursorPixels, BuiltInFallbackArrowShowsWithoutItsClearBackground) {
  uint32_t size = 0;
  const unsigned char* png = SystemCursorPng(&size);
  mFiles.Add("__systemcursor__.png", TBytes(png, png + size));
  ASSERT_TRUE(Context().SetCursorImage(TTexture::Get("__systemcursor__.png"), 2, 2, false));
  Frame(kBlue);
  std::vector<uint32_t> front = Front();
  // 49 black and 69 white pixels, the tip (black) at the mouse less (2, 2).
  EXPECT_EQ(Marked(front, kBlue).size(), 118u);
  EXPECT_EQ(At(front, 8, 18), 0xFF000000u);
  EXPECT_EQ(At(front, 10, 23), kWhite);
  EXPECT_EQ(At(front, 28, 20), kBlue);
}

TEST_F(CursorPixels, HiddenPointerIsNotDrawnAndTheSystemPointerStaysOff) {
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 0, 0, false));
  mHandler->ApplyCursor();
  EXPECT_EQ(mEnv.systemCursorShown, 0);
  mHandler->ShowCursor(false);
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), std::vector<std::string>());
  EXPECT_EQ(mEnv.systemCursorShown, 0);
  mHandler->ShowCursor(true);
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(10, 20));
}

TEST_F(CursorPixels, HostedOverlayBecomesTheSystemPointer) {
  SetConfig("activex", "1");
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 0, 0, false));
  ASSERT_TRUE(Context().SetCursorImage(mHalf, 1, 0, true));
  ASSERT_EQ(mEnv.systemCursorImage.size(), 32u * 32u);
  // The picture's 2 x 1 pixels in the top-left corner, the rest transparent.
  EXPECT_EQ(mEnv.systemCursorImage[0] >> 24, 0x80u);
  EXPECT_EQ(mEnv.systemCursorImage[0] & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(mEnv.systemCursorImage[1] >> 24, 0u);
  EXPECT_EQ(mEnv.systemCursorImage[32] >> 24, 0u);
  EXPECT_EQ(mEnv.systemCursorHot[0], 1);
  EXPECT_EQ(mEnv.systemCursorHot[1], 0);
  EXPECT_EQ(mEnv.systemCursorShown, 1);
  // The system draws the pointer: the program draws none.
  Frame(kBlue);
  EXPECT_EQ(Marked(Front(), kBlue), std::vector<std::string>());
}

TEST_F(CursorPixels, PointerComesBackAfterADeviceLoss) {
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 0, 0, false));
  for (int i = 0; i < 3; ++i) Frame(kBlue);
  ASSERT_EQ(Marked(Front(), kBlue), ArrowAt(10, 20));
  Device().SimulateDeviceLoss();
  EXPECT_FALSE(mRenderer->BeginDraw(false));
  mHandler->GetData().Restore();
  ASSERT_TRUE(mHandler->IsActive());
  Frame(kWhite);
  EXPECT_EQ(Marked(Front(), kWhite), ArrowAt(10, 20));
  EXPECT_EQ(Marked(Back(), kWhite), std::vector<std::string>());
}

class FullScreenCursorPixels : public CursorPixels {
 protected:
  void SetUp() override { Start(true); }
};

TEST_F(FullScreenCursorPixels, FrameKeepingThePresentedPictureStartsWithoutThePointer) {
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 0, 0, false));
  Frame(kBlue);
  ASSERT_EQ(Marked(Front(), kBlue), ArrowAt(10, 20));
  mEnv.mouseX = 30;
  ASSERT_TRUE(mRenderer->BeginDraw(true));
  EXPECT_EQ(Marked(Back(), kBlue), std::vector<std::string>());
  mRenderer->EndDraw(true);
  EXPECT_EQ(Marked(Front(), kBlue), ArrowAt(30, 20));
}

class HostedCursorPixels : public CursorPixels {
 protected:
  void SetUp() override { Start(false, 2.0f); }
};

TEST_F(HostedCursorPixels, MousePositionIsDividedAndThePointerPlacedAtTheScaledPosition) {
  ASSERT_TRUE(Context().SetCursorImage(mArrow, 0, 0, false));
  // Window pixel (21, 41) is game position (10, 20), drawn at back-buffer pixel (20, 40) with the
  // picture unscaled.
  mEnv.mouseX = 21;
  mEnv.mouseY = 41;
  int x = 0, y = 0;
  mHandler->GetMousePosition(x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
  Frame(kBlue);
  std::vector<uint32_t> front = ReadPixels(Device(), Device().GetFrontBuffer());
  ASSERT_EQ(front.size(), size_t(4 * kW * kH));
  auto at = [&](int px, int py) { return front[size_t(py) * 2 * kW + px] | 0xFF000000u; };
  EXPECT_EQ(at(20, 40), kBlue);
  EXPECT_EQ(at(21, 40), kRed);
  EXPECT_EQ(at(23, 43), kRed);
  EXPECT_EQ(at(24, 43), kBlue);
  EXPECT_EQ(at(23, 44), kBlue);
}

}  // namespace
