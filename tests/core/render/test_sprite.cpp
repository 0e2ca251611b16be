// ctest-labels: unit sprites
// The sprite tree on the recording device: paint order, tree changes, bounds, rectangle hit tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/platform/config.h"
#include "core/render/sprite.h"
#include "tests/core/render/render_test_util.h"

namespace {

class SpriteTest : public RendererFixture {
 protected:
  void TearDown() override {
    SetConfig("hittestchildren", "");
    RendererFixture::TearDown();
  }

  // A sprite with a w x h texture whose centre sits at (x, y).
  TSprite::TSpriteRef At(int layer, float x, float y, int w = 2, int h = 2) {
    TSprite::TSpriteRef s = TSprite::Create(layer, MakeTexture(w, h, TTexture::kAlpha));
    s->mSpec.mTransform.m[2][0] = x;
    s->mSpec.mTransform.m[2][1] = y;
    return s;
  }

  // The centre x of each quad drawn by the tree, in drawing order.
  std::vector<int> PaintOrder(TSprite& root) {
    mDevice->ClearCalls();
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    {
      T2dDrawScope scope;
      root.Draw(IdentitySpec(), -1);
    }
    mRenderer->EndDraw(false);
    std::vector<int> order;
    for (const TRecordedDraw& d : mDevice->Draws()) {
      float sum = 0;
      for (const TDevVertex& v : d.vertices) sum += v.x;
      order.push_back(int(sum / float(d.vertices.size()) + 0.5f));
    }
    return order;
  }
};

}  // namespace

TEST_F(SpriteTest, NegativeLayersPaintBehindTheParentAndTiesKeepTheirOrder) {
  TSprite::TSpriteRef root = At(0, 30, 10);
  // Added out of order; x tells them apart (children are placed relative to the root): layer 3
  // at 53, 0 at 40, -1 at 20, -2 at 10, the second layer-0 child at 45.
  root->AddChild(At(3, 23, 0));
  root->AddChild(At(0, 10, 0));
  root->AddChild(At(-1, -10, 0));
  root->AddChild(At(-2, -20, 0));
  root->AddChild(At(0, 15, 0));
  EXPECT_EQ(PaintOrder(*root), (std::vector<int>{10, 20, 30, 40, 45, 53}));

  // Depth 0 draws the root only; depth 1 its children too.
  TSprite::TSpriteRef grandchild = At(0, 60, 10);
  root->GetChildren().back()->AddChild(grandchild);
  mDevice->ClearCalls();
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  {
    T2dDrawScope scope;
    root->Draw(IdentitySpec(), 0);
  }
  mRenderer->EndDraw(false);
  EXPECT_EQ(mDevice->Draws().size(), 1u);
}

TEST_F(SpriteTest, ReAddReparentAndLayerChanges) {
  TSprite::TSpriteRef a = At(0, 0, 0), b = At(0, 0, 0);
  TSprite::TSpriteRef c = At(1, 10, 0), d = At(2, 20, 0);
  a->AddChild(c);
  a->AddChild(c);
  EXPECT_EQ(a->GetChildren().size(), 1u);
  b->AddChild(c);
  EXPECT_TRUE(a->GetChildren().empty());
  EXPECT_EQ(c->GetParent(), b.get());
  EXPECT_FALSE(a->RemoveChild(c));

  b->AddChild(d);
  d->SetLayer(0);  // moves in front of c's layer 1: re-sorted
  EXPECT_EQ(b->GetChildren().front(), d);
  c->SetLayer(1);  // same value: no re-sort, the order stays
  EXPECT_EQ(b->GetChildren().front(), d);

  // A parent that dies first leaves no dangling link in a child held elsewhere.
  b.reset();
  EXPECT_EQ(c->GetParent(), nullptr);
  EXPECT_EQ(d->GetParent(), nullptr);
}

TEST_F(SpriteTest, HiddenSpritesAreNeitherDrawnNorHitButHaveBounds) {
  TSprite::TSpriteRef root = At(0, 20, 20, 10, 6);
  root->AddChild(At(1, 20, 0));
  root->SetVisible(false);
  EXPECT_TRUE(PaintOrder(*root).empty());
  TRect r;
  root->GetBounds(r, IdentitySpec(), -1);
  EXPECT_EQ(r, TRect(15, 17, 41, 23));
  EXPECT_FALSE(root->HitTest(20, 20, IdentitySpec(), -1, -1));
}

TEST_F(SpriteTest, BoundsFollowPivotSourceRectAndParentTransform) {
  TSprite::TSpriteRef parent = TSprite::Create(0);
  parent->mSpec.mTransform.Scale(2);
  parent->mSpec.mTransform.m[2][0] = 100;
  parent->mSpec.mTransform.m[2][1] = 50;
  TSprite::TSpriteRef child = At(0, 5, 0, 8, 4);
  parent->AddChild(child);
  // Centred: corners (-4,-2)..(4,2) moved by 5, scaled 2, moved by (100, 50).
  TRect r;
  parent->GetBounds(r, IdentitySpec(), -1);
  EXPECT_EQ(r, TRect(102, 46, 118, 54));
  // Depth 0: the group alone is the inverted rectangle.
  parent->GetBounds(r, IdentitySpec(), 0);
  EXPECT_EQ(r, TRect(10000000, 10000000, -10000000, -10000000));

  child->mSpec.mFlags = TDrawSpec::kUsePivot | TDrawSpec::kUseSourceRect;
  child->mSpec.mPivot = TVec2(1, 1);
  child->mSpec.mSourceRect = {0, 0, 3, 2};
  parent->GetBounds(r, IdentitySpec(), -1);
  EXPECT_EQ(r, TRect(108, 48, 114, 52));
  // Truncation toward zero on negative coordinates.
  TSprite::TSpriteRef neg = At(0, -0.5f, -0.5f, 3, 3);
  neg->GetBounds(r, IdentitySpec(), 0);
  EXPECT_EQ(r, TRect(-2, -2, 1, 1));
}

TEST_F(SpriteTest, RectangleHitTestExcludesRightAndBottomEdges) {
  TSprite::TSpriteRef s = At(0, 10, 10, 4, 4);  // covers 8..12 x 8..12
  struct {
    int x, y;
    bool hit;
  } cases[] = {{8, 8, true}, {11, 11, true}, {12, 10, false}, {10, 12, false}, {7, 10, false}};
  for (auto c : cases) EXPECT_EQ(s->HitTest(c.x, c.y, IdentitySpec(), -1, -1), c.hit) << c.x << "," << c.y;

  // A group without texture takes part only with "hittestchildren".
  TSprite::TSpriteRef group = TSprite::Create(0);
  group->AddChild(s);
  EXPECT_FALSE(group->HitTest(10, 10, IdentitySpec(), -1, -1));
  SetConfig("hittestchildren", "1");
  EXPECT_TRUE(group->HitTest(10, 10, IdentitySpec(), -1, -1));
  // Without texture and children: inverted bounds, never hit.
  EXPECT_FALSE(TSprite::Create(0)->HitTest(0, 0, IdentitySpec(), -1, -1));
}

TEST_F(SpriteTest, LiveCountIsPublishedInTheConfig) {
  int before = TSprite::GetLiveCount();
  {
    TSprite::TSpriteRef a = TSprite::Create(0), b = TSprite::Create(0);
    a->AddChild(b);
    b.reset();  // the parent's list keeps it
    EXPECT_EQ(GetConfig("current_sprite_count"), TString::Format("%d", before + 2));
  }
  EXPECT_EQ(GetConfig("current_sprite_count"), TString::Format("%d", before));
}
