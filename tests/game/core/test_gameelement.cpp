// ctest-labels: unit shell
#include "game/core/gameelement.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/render/texture.h"
#include "tests/core/render/render_test_util.h"

namespace {

// An element given its texture directly, as Load would from a file.
class TTestElement : public TGameElement {
 public:
  TTestElement(float x, float y, std::shared_ptr<TTexture> texture) : TGameElement(7, x, y, "unused") {
    mTexture = std::move(texture);
  }
};

class GameElements : public RendererFixture {
 protected:
  struct TQuad {
    float left, top, right, bottom;
    int alpha;
  };
  // The quads drawn by draw, in screen pixels, with their vertex alpha.
  template <class F>
  std::vector<TQuad> Drawn(F draw) {
    mDevice->ClearCalls();
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    {
      T2dDrawScope scope;
      draw();
    }
    mRenderer->EndDraw(false);
    std::vector<TQuad> quads;
    for (const TRecordedDraw& d : mDevice->Draws()) {
      TQuad q{1e9f, 1e9f, -1e9f, -1e9f, int(d.vertices[0].diffuse >> 24)};
      for (const TDevVertex& v : d.vertices) {
        q.left = std::min(q.left, v.x);
        q.top = std::min(q.top, v.y);
        q.right = std::max(q.right, v.x);
        q.bottom = std::max(q.bottom, v.y);
      }
      quads.push_back(q);
    }
    return quads;
  }
};

TEST_F(GameElements, RectanglesRoundOutwardsAroundTheCentre) {
  struct Case {
    int w, h;
    float x, y;
    TRect expected;
  };
  const Case cases[] = {
      {101, 51, 100.5f, 100.5f, TRect(50, 75, 151, 126)},
      {16, 8, 10, 10, TRect(2, 6, 18, 14)},
      {3, 3, 0.25f, -0.25f, TRect(-2, -2, 2, 2)},
  };
  for (const Case& c : cases) {
    TTestElement element(c.x, c.y, MakeTexture(c.w, c.h, 0));
    element.SetVisible(false);  // hidden elements still measure
    TRect r = element.GetRect();
    EXPECT_EQ(r.left, c.expected.left) << c.w << "x" << c.h;
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
  }
}

TEST_F(GameElements, PopInDrawsFromDoubleSizeAndTransparentToNormal) {
  TTestElement element(32, 24, MakeTexture(16, 8, TTexture::kAlpha));
  struct Case {
    float t;
    float scale;
    int alpha;
  };
  // scale 2 - sin((2 - t) pi/2), alpha sin(t pi/2) (x 255, truncated in the vertex colour)
  const Case cases[] = {{0.0f, 2.0f, 0}, {0.5f, 1.2929f, 180}, {1.0f, 1.0f, 255}};
  element.SetVisible(false);  // pop-in draws hidden elements too
  for (const Case& c : cases) {
    std::vector<TQuad> quads = Drawn([&] { element.DrawAppearing(c.t); });
    ASSERT_EQ(quads.size(), 1u) << c.t;
    EXPECT_NEAR(quads[0].right - quads[0].left, 16 * c.scale, 0.05f) << c.t;
    EXPECT_NEAR(quads[0].bottom - quads[0].top, 8 * c.scale, 0.05f) << c.t;
    EXPECT_NEAR((quads[0].left + quads[0].right) / 2, 32, 0.6f);
    EXPECT_NEAR(quads[0].alpha, c.alpha, 1) << c.t;
  }
  EXPECT_TRUE(Drawn([&] { element.Draw(); }).empty());
  element.SetVisible(true);
  std::vector<TQuad> plain = Drawn([&] { element.Draw(); });
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_NEAR(plain[0].right - plain[0].left, 16, 0.05f);
  EXPECT_EQ(plain[0].alpha, 255);
}

TEST_F(GameElements, HitTestsTheRectangleOrThePixelAndNeverWhenHidden) {
  TTestElement element(20, 20, MakeTexture(10, 10, TTexture::kAlpha));  // fully transparent
  EXPECT_TRUE(element.HitTest(TPoint{20, 20}, -1));
  EXPECT_TRUE(element.HitTest(TPoint{16, 24}, -1));
  EXPECT_FALSE(element.HitTest(TPoint{26, 20}, -1));
  EXPECT_FALSE(element.HitTest(TPoint{20, 20}, 128));  // the pixel under the point is transparent
  element.SetVisible(false);
  EXPECT_FALSE(element.HitTest(TPoint{20, 20}, -1));
  element.SetHitWhenHidden(true);  // an invisible target: hit, still not drawn
  EXPECT_TRUE(element.HitTest(TPoint{20, 20}, -1));
  EXPECT_TRUE(Drawn([&] { element.Draw(); }).empty());

  // Before any texture: nothing drawn, an empty rectangle at the centre, no hit.
  TGameElement empty(1, 5, 5, "missing");
  EXPECT_TRUE(Drawn([&] { empty.Draw(); }).empty());
  TRect r = empty.GetRect();
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.right, 5);
  EXPECT_FALSE(empty.HitTest(TPoint{5, 5}, -1));
}

}  // namespace
