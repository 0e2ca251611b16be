// ctest-labels: pixel widgets
// The image window's quarter turn, mirror and flip with real pixels.

#include "core/render/asset.h"
#include "core/render/texture.h"
#include "core/ui/image.h"
#include "core/ui/screen.h"
#include "tests/core/render/renderer_pixel_fixture.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/core/ui/ui_test_util.h"

namespace {

constexpr int kImageW = 4, kImageH = 2;

// Every pixel of the picture has its own colour.
uint32_t Distinct(int x, int y) {
  return 0xFF000000u | uint32_t(40 + x * 60) << 16 | uint32_t(40 + y * 150) << 8 | 0x10u;
}

class ImagePixels : public ManagerOn<RendererPixelFixture> {
 protected:
  void SetUp() override {
    ManagerOn::SetUp();
    TScreen* screen = AddScreen(true);
    mFiles.Add("pic.png", EncodePng(kImageW, kImageH, false, &Distinct));
    mImage = new TImage(true);
    mImage->SetTexture(TTexture::Get("pic.png"), 1.0f);
    mImage->SetPosition(10, 6);
    screen->AddChild(mImage, false);
  }
  // Draws a frame and compares the whole picture with source(x, y) inside the window's rect.
  void Check(const char* what, uint32_t (*source)(int x, int y)) {
    gFakeNow += 100;
    mManager->Invalidate();
    mManager->DrawFrame();
    std::vector<uint32_t> px = Pixels();
    TRect r = mImage->GetScreenRect();
    int wrong = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t want = RectContains(r, {x, y}) ? source(x - r.left, y - r.top) : 0xFF000000u;
        uint32_t got = px[static_cast<size_t>(y) * kW + x];
        if (got != want && ++wrong <= 4)
          ADD_FAILURE() << what << " at " << x << "," << y << ": " << std::hex << got << " want " << want;
      }
    EXPECT_EQ(wrong, 0) << what;
  }

  TAssetManager mAssets;
  TMemoryFiles mFiles;
  TImage* mImage = nullptr;
};

}  // namespace

TEST_F(ImagePixels, TurnMirrorAndFlip) {
  Check("plain", [](int x, int y) { return Distinct(x, y); });
  mImage->SetFlipFlags(1);
  Check("mirror", [](int x, int y) { return Distinct(kImageW - 1 - x, y); });
  mImage->SetFlipFlags(2);
  Check("flip", [](int x, int y) { return Distinct(x, kImageH - 1 - y); });
  mImage->SetFlipFlags(0);
  mImage->SetRotate(true);
  ASSERT_EQ(mImage->GetRect(), TRect(10, 6, 12, 10));
  // A quarter turn clockwise: the picture's bottom-left corner lands at the window's origin.
  Check("turned", [](int x, int y) { return Distinct(y, kImageH - 1 - x); });
}
