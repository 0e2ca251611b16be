// ctest-labels: pixel windows
// The frame pass drawing a root screen, filled child windows and modals with real pixels.

#include "core/ui/screen.h"
#include "tests/core/render/renderer_pixel_fixture.h"
#include "tests/core/ui/ui_test_util.h"

namespace {

// Fills its whole client area with one colour.
class TFill : public TWindow {
 public:
  TFill(TRect rect, TColor color) : mColor(color) {
    SetPosition(rect.left, rect.top);
    SetSize(rect.Width(), rect.Height());
  }
  void Draw() override { TRenderer::Instance()->FillRect(GetClientRect(), mColor, nullptr); }

 private:
  TColor mColor;
};

constexpr uint32_t kBlack = 0xFF000000, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00, kRed = 0xFFFF0000,
                   kGreen = 0xFF00FF00, kGrey = 0xFF808080;

class ScreenPixels : public ManagerOn<RendererPixelFixture> {
 protected:
  void SetUp() override {
    ManagerOn::SetUp();
    mScreen = AddScreen(true);
  }
  std::vector<uint32_t> Frame() {
    gFakeNow += 100;
    mManager->Invalidate();
    mManager->DrawFrame();
    return Pixels();
  }

  TScreen* mScreen = nullptr;
};

// The colour expected at (x, y) from a list of rectangles painted in order over a background.
uint32_t Expected(int x, int y, uint32_t background, std::initializer_list<std::pair<TRect, uint32_t>> paints) {
  uint32_t c = background;
  for (auto& p : paints)
    if (RectContains(p.first, {x, y})) c = p.second;
  return c;
}

}  // namespace

TEST_F(ScreenPixels, RootFillsChildrenAndModalsDrawnBottomUp) {
  // Root children: blue first (behind), yellow over it.
  mScreen->AddChild(new TFill(TRect(4, 4, 20, 20), TColor(0, 0, 1, 1)), false);
  mScreen->AddChild(new TFill(TRect(12, 12, 28, 28), TColor(1, 1, 0, 1)), false);
  // A modal with a red window at (36, 4), covered by a smaller modal at (40, 8) holding green.
  auto* lower = new TModalWindow();
  mManager->PushModal(lower);
  lower->AddChild(new TFill(TRect(36, 4, 56, 24), TColor(1, 0, 0, 1)), false);
  auto* upper = new TModalWindow();
  mManager->PushModal(upper);
  upper->SetPosition(40, 8);
  upper->SetSize(20, 20);
  upper->AddChild(new TFill(TRect(2, 2, 12, 40), TColor(0, 1, 0, 1)), false);  // clipped to 20 high
  std::vector<uint32_t> px = Frame();
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t want = Expected(x, y, kBlack,
                               {{TRect(4, 4, 20, 20), kBlue},
                                {TRect(12, 12, 28, 28), kYellow},
                                {TRect(36, 4, 56, 24), kRed},
                                {TRect(42, 10, 52, 28), kGreen}});
      if (px[static_cast<size_t>(y) * kW + x] != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << px[static_cast<size_t>(y) * kW + x]
                      << " want " << want;
    }
  EXPECT_EQ(wrong, 0);

  // A full-screen opaque modal on top: nothing below it is drawn.
  auto* cover = new TModalWindow();
  mManager->PushModal(cover);
  cover->SetPosition(-40, -8);  // pushed inside the 20 x 20 modal at (40, 8)
  cover->SetSize(kW, kH);
  auto* grey = new TFill(TRect(0, 0, kW, kH), TColor(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
  cover->AddChild(grey, false);
  grey->SetFlags(grey->GetFlags() | kWindowOpaque);
  ASSERT_TRUE(cover->HasFlag(kWindowOpaque));
  px = Frame();
  EXPECT_EQ(px[static_cast<size_t>(10) * kW + 10], kGrey);
  EXPECT_EQ(px[static_cast<size_t>(12) * kW + 45], kGrey);
}
