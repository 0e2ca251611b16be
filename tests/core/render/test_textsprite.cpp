// ctest-labels: unit textwidgets
// The text sprite: origin from alignment, bounds without the text, a turned parent's draw.
#include <gtest/gtest.h>

#include <cmath>

#include "core/render/textsprite.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "tests/core/render/render_test_util.h"

namespace {

class TextSprite : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    mPrevious = SetVecDraw(&mDraw);
  }
  void TearDown() override {
    SetVecDraw(mPrevious);
    GetFontManager().Clear();
    RendererFixture::TearDown();
  }
  TQvMiniVecDraw mDraw;
  TQvMiniVecDraw* mPrevious = nullptr;
};

TEST_F(TextSprite, OriginFromAlignment) {
  struct Case {
    int flags;
    float x, y;
  };
  const Case cases[] = {{0, 0, 0}, {1, 20, 0}, {2, 40, 0}, {4, 0, 10}, {8, 0, 20}, {1 | 4, 20, 10}, {2 | 8, 40, 20}};
  for (const Case& c : cases) {
    auto s = TTextSprite::Create(40, 20, c.flags, nullptr, 16, TColor(1, 1, 1, 1), 0);
    EXPECT_EQ(s->GetOrigin().x, c.x) << c.flags;
    EXPECT_EQ(s->GetOrigin().y, c.y) << c.flags;
    EXPECT_TRUE(s->GetLayout()->mSpriteRule);
  }
}

TEST_F(TextSprite, TextCountsForNoBoundsAndIsNeverHit) {
  auto s = TTextSprite::Create(40, 20, 5, nullptr, 16, TColor(1, 1, 1, 1), 0);
  s->SetText("Hello");
  TRect bounds;
  s->GetBounds(bounds, IdentitySpec(), -1);
  EXPECT_TRUE(bounds.right < bounds.left || bounds.bottom < bounds.top);  // inverted: nothing
  for (int x = -20; x <= 20; x += 5) EXPECT_FALSE(s->HitTest(x, 0, IdentitySpec(), -1, -1));
}

// The extent of the glyph spans a text sprite records when drawn inside a parent turned a quarter
// and scaled, its translation (30, 25).
struct TExtent {
  int vertices = 0;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  float Width() const { return maxX - minX; }
  float Height() const { return maxY - minY; }
};

TEST_F(TextSprite, TurnedAndScaledParentTurnsTheTextAboutTheBoxCentre) {
  auto s = TTextSprite::Create(40, 20, 1 | 4, nullptr, 16, TColor(1, 1, 1, 1), 0);
  s->SetText("Ab");
  auto draw = [&](float scale) {
    TDrawSpec parent = IdentitySpec();
    parent.mTransform.Scale(scale);
    parent.mTransform.Rotate(float(M_PI / 2));
    parent.mTransform.m[2][0] = 30;
    parent.mTransform.m[2][1] = 25;
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    EXPECT_TRUE(mRenderer->Begin2d());
    mDevice->ClearCalls();
    s->Draw(parent, -1);
    mRenderer->End2d();
    mRenderer->EndDraw(false);
    TExtent e;
    for (const TRecordedDraw& d : mDevice->Draws()) {
      if (d.type != TPrimitive::LineList) continue;
      for (const TDevVertex& v : d.vertices) {
        ++e.vertices;
        e.minX = std::min(e.minX, v.x), e.maxX = std::max(e.maxX, v.x);
        e.minY = std::min(e.minY, v.y), e.maxY = std::max(e.maxY, v.y);
      }
    }
    return e;
  };
  TExtent one = draw(1);
  ASSERT_EQ(s->GetLayout()->GetLineCount(), 1);
  // The 40 x 20 box turned a quarter about its centre at (30, 25): 20 wide, 40 high.
  EXPECT_GT(one.vertices, 20);
  EXPECT_GE(one.minX, 30 - 11.0f);
  EXPECT_LE(one.maxX, 30 + 11.0f);
  EXPECT_GE(one.minY, 25 - 21.0f);
  EXPECT_LE(one.maxY, 25 + 21.0f);
  EXPECT_GT(one.Height(), one.Width());  // the line of text runs downwards

  // Scaled by 2 the text is twice as long and as tall, about the same centre.
  TExtent two = draw(2);
  EXPECT_GT(two.vertices, 20) << "the box's height limit scales too";
  EXPECT_NEAR(two.Height(), 2 * one.Height(), 0.1f * one.Height());
  EXPECT_NEAR(two.Width(), 2 * one.Width(), 0.15f * one.Width());
  EXPECT_NEAR(two.minY + two.maxY, one.minY + one.maxY, 3.0f);
  EXPECT_NEAR(two.minX + two.maxX, one.minX + one.maxX, 3.0f);
}

}  // namespace
