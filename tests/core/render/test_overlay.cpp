// ctest-labels: unit text
// The debug overlay at the end of a frame: the panel, the text and the frame rate.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/config.h"
#include "core/platform/platformservices.h"
#include "core/platform/platformtime.h"
#include "core/render/textlayout.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "tests/core/render/render_test_util.h"

namespace {

uint32_t gNow = 0;
uint32_t Now() { return gNow; }

class Overlay : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    mPreviousTime = SetPlatformTimeSource(&Now);
    mPreviousDraw = SetVecDraw(&mDraw);
  }
  void TearDown() override {
    SetVecDraw(mPreviousDraw);
    SetPlatformTimeSource(mPreviousTime);
    SetConfig("current_sprite_count", "");
    RendererFixture::TearDown();
    GetFontManager().Clear();
  }
  void Frame() {
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->EndDraw(false);
    gNow += 10;
  }
  std::string Text() {
    const TTextLayout* text = mRenderer->GetOverlayText();
    return text ? text->GetText().CStr() : "";
  }

  TQvMiniVecDraw mDraw;
  TQvMiniVecDraw* mPreviousDraw = nullptr;
  TTimeSourceFn mPreviousTime = nullptr;
};

TEST_F(Overlay, DrawnOnlyWhileOn) {
  Frame();
  EXPECT_TRUE(mDevice->CallsStartingWith("DrawPrimitive LineList").empty());
  EXPECT_EQ(mRenderer->GetOverlayText(), nullptr);

  // Alt+F1 reaches the renderer through the platform's renderer service.
  ASSERT_NE(GetRendererService(), nullptr);
  GetRendererService()->ToggleDebugOverlay();
  EXPECT_TRUE(mRenderer->IsDebugOverlayOn());
  mDevice->ClearCalls();
  Frame();
  // An opaque black panel (300 x 64, here cut to the 64 x 48 screen), then the text in red
  // line spans.
  bool panel = false;
  int spans = 0;
  for (const TRecordedDraw& d : mDevice->Draws()) {
    if (d.type == TPrimitive::TriangleFan && d.vertices.size() == 4 &&
        d.vertices[0].diffuse == 0xFF000000u && d.vertices[2].x == 64 && d.vertices[2].y == 48)
      panel = true;
    if (d.type == TPrimitive::LineList) {
      EXPECT_TRUE(panel) << "text before the panel";
      for (const TDevVertex& v : d.vertices) EXPECT_EQ(v.diffuse & 0xFFFFFF, 0xFF0000u);
      spans += int(d.vertices.size()) / 2;
    }
  }
  EXPECT_TRUE(panel);
  EXPECT_GT(spans, 100);
  EXPECT_FALSE(mRenderer->IsIn2d());

  GetRendererService()->ToggleDebugOverlay();
  mDevice->ClearCalls();
  Frame();
  EXPECT_TRUE(mDevice->CallsStartingWith("DrawPrimitive LineList").empty());
}

TEST_F(Overlay, TextShowsFrameRateAndCounts) {
  SetConfig("current_sprite_count", "42");
  mRenderer->ToggleDebugOverlay();
  Frame();
  const std::string first = Text();
  // The process's own memory: some megabytes in use, the peak at least as much.
  const std::string head = "<br>0.000000 FPS<tab pos='150'>Sprites: 42<br>Mem: ";
  const size_t at = first.find(head);
  const size_t peakAt = first.find("<br>MaxMem: ");
  ASSERT_NE(at, std::string::npos) << first;
  ASSERT_NE(peakAt, std::string::npos) << first;
  const long inUse = std::stol(first.substr(at + head.size()));
  EXPECT_GT(inUse, 1024);
  EXPECT_GE(std::stol(first.substr(peakAt + 12)), inUse);
  EXPECT_EQ(first.rfind("Lumenforge Version ", 0), 0u);
  // The 15th frame: 15000 over the 14 intervals of 10 ms.
  for (int i = 1; i < 15; ++i) Frame();
  EXPECT_NE(Text().find("107.142860 FPS"), std::string::npos) << Text();
  EXPECT_EQ(mRenderer->GetOverlayText()->GetLineCount(), 4);
}

}  // namespace
