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

TEST_F(TextSprite, TurnedParentTurnsTheTextAboutTheBoxCentre) {
  auto s = TTextSprite::Create(40, 20, 1 | 4, nullptr, 16, TColor(1, 1, 1, 1), 0);
  s->SetText("Ab");
  TDrawSpec parent = IdentitySpec();
  parent.mTransform.Rotate(float(M_PI / 2));
  parent.mTransform.m[2][0] = 30;
  parent.mTransform.m[2][1] = 25;
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  mDevice->ClearCalls();
  s->Draw(parent, -1);
  mRenderer->End2d();
  mRenderer->EndDraw(false);
  ASSERT_EQ(s->GetLayout()->GetLineCount(), 1);
  // The 40 x 20 box turned a quarter about its centre at (30, 25): 20 wide, 40 high.
  int vertices = 0;
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (const TRecordedDraw& d : mDevice->Draws()) {
    if (d.type != TPrimitive::LineList) continue;
    for (const TDevVertex& v : d.vertices) {
      ++vertices;
      minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
    }
  }
  EXPECT_GT(vertices, 20);
  EXPECT_GE(minX, 30 - 11.0f);
  EXPECT_LE(maxX, 30 + 11.0f);
  EXPECT_GE(minY, 25 - 21.0f);
  EXPECT_LE(maxY, 25 + 21.0f);
  EXPECT_GT(maxY - minY, maxX - minX);  // the line of text runs downwards
}

}  // namespace
