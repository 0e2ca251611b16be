// ctest-labels: pixel sprites
// Sprite trees drawn headless on OpenGL: exact pixels of a tree with an animated sprite at two
// clock times, and the pixel hit test through the 4 x 4 render target.
#include <gtest/gtest.h>

#include <string>

#include "core/platform/platformtime.h"
#include "core/platform/tasks.h"
#include "core/render/animatedtexture.h"
#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "tests/core/render/renderer_pixel_fixture.h"
#include "tests/core/render/sprites/sprite_tasks.h"
#include "tests/core/render/texture_test_util.h"

namespace {

constexpr int kW = RendererPixelFixture::kW, kH = RendererPixelFixture::kH;
constexpr uint32_t kBlack = 0xFF000000u, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u,
                   kBlue = 0xFF0000FFu, kWhite = 0xFFFFFFFFu;

uint32_t Red(int, int) { return kRed; }
uint32_t Green(int, int) { return kGreen; }
// Frame 0 blue, frame 1 white.
uint32_t Sheet(int x, int) { return x < 2 ? kBlue : kWhite; }
// Alphas 0, 100, 200, 240 across a white row.
uint32_t Alphas(int x, int) {
  const uint32_t a[4] = {0, 100, 200, 240};
  return a[x] << 24 | 0xFFFFFFu;
}

class SpritePixels : public RendererPixelFixture {
 protected:
  std::vector<uint32_t> DrawOnBlack(TSprite& root) {
    mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 1), nullptr);
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    {
      T2dDrawScope scope;
      root.Draw(IdentitySpec(), -1);
    }
    mRenderer->EndDraw(false);
    return Pixels();
  }

  static void Place(TSprite& s, float x, float y) {
    s.mSpec.mTransform.m[2][0] = x;
    s.mSpec.mTransform.m[2][1] = y;
  }

  TSpriteTasks mSpriteTasks;
  TTaskList& mTasks = mSpriteTasks.list;
  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST_F(SpritePixels, TreeWithAnimatedSpriteAtTwoClockTimes) {
  mFiles.Add("px/red.png", EncodePng(4, 4, true, Red));
  mFiles.Add("px/green.png", EncodePng(6, 6, true, Green));
  mFiles.Add("px/sheet.png", EncodePng(4, 2, true, Sheet));
  std::string xml =
      "<sequence><img name=\"sheet.png\"/><framelist>"
      "<frame x=\"0\" y=\"0\" w=\"2\" h=\"2\" regx=\"0\" regy=\"0\"/>"
      "<frame x=\"2\" y=\"0\" w=\"2\" h=\"2\"/></framelist></sequence>";
  mFiles.Add("px/anim.xml", TBytes(xml.begin(), xml.end()));

  // Red 4 x 4 centred on (10, 10); green 6 x 6 behind it, centred on (12, 12); the animation's
  // top-left at (18, 10).
  TSprite::TSpriteRef root = TSprite::Create(0, TTexture::Get("px/red.png"));
  Place(*root, 10, 10);
  TSprite::TSpriteRef behind = TSprite::Create(-1, TTexture::Get("px/green.png"));
  Place(*behind, 2, 2);
  root->AddChild(behind);
  std::shared_ptr<TAnimatedSprite> anim = TAnimatedSprite::Create(1);
  anim->SetTexture(TAnimatedTexture::Get("px/anim", "", ""));
  ASSERT_TRUE(anim->GetAnimatedTexture());
  Place(*anim, 8, 0);
  root->AddChild(anim);
  anim->SetCurrentFrame(0);
  anim->Play("DoAnim");

  for (int t : {0, 60}) {
    while (int(TSpriteTasks::now - 1000) < t) {
      ++TSpriteTasks::now;
      mTasks.Run(0);
    }
    std::vector<uint32_t> pixels = DrawOnBlack(*root);
    uint32_t animColour = t == 0 ? kBlue : kWhite;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        uint32_t want = kBlack;
        if (x >= 9 && x < 15 && y >= 9 && y < 15) want = kGreen;
        if (x >= 8 && x < 12 && y >= 8 && y < 12) want = kRed;
        if (x >= 18 && x < 20 && y >= 10 && y < 12) want = animColour;
        ASSERT_EQ(pixels[y * kW + x], want) << x << "," << y << " at " << t << " ms";
      }
  }
}

TEST_F(SpritePixels, PixelHitTestThresholds) {
  mFiles.Add("px/alphas.png", EncodePng(4, 1, true, Alphas));
  TSprite::TSpriteRef s = TSprite::Create(0, TTexture::Get("px/alphas.png"));
  Place(*s, 12, 20);  // pixels x 10..13 on row 19 or 20
  TRect r;
  s->GetBounds(r, IdentitySpec(), -1);
  ASSERT_EQ(r, TRect(10, 19, 14, 20));
  int y = r.top;
  struct {
    int x, threshold;
    bool hit;
  } cases[] = {
      {10, 1, false}, {11, 1, true},    {11, 200, false}, {12, 200, true},
      {13, 241, false}, {13, 240, true}, {13, 250, false}, {13, -1, true},
  };
  for (auto c : cases)
    EXPECT_EQ(s->HitTest(c.x, y, IdentitySpec(), c.threshold, -1), c.hit) << c.x << " " << c.threshold;

  // The last sprite's death releases the shared target; the next test makes it again.
  s.reset();
  EXPECT_EQ(TSprite::GetLiveCount(), 0);
  TSprite::TSpriteRef again = TSprite::Create(0, TTexture::Get("px/alphas.png"));
  Place(*again, 12, 20);
  EXPECT_TRUE(again->HitTest(12, y, IdentitySpec(), 200, -1));
}

// A picture's own alpha at a point, -1 outside its rectangle, and nothing where a turned picture's
// rectangle holds the point but its drawing does not, right after a probe of an opaque pixel.
TEST_F(SpritePixels, AlphaAtReadsThePicturesOwnAlphaAndNothingBesideATurnedOne) {
  mFiles.Add("px/alphas.png", EncodePng(4, 1, true, Alphas));
  TSprite::TSpriteRef row = TSprite::Create(0, TTexture::Get("px/alphas.png"));
  Place(*row, 12, 20);  // pixels x 10..13 on row 19
  EXPECT_EQ(row->AlphaAt(11, 19, IdentitySpec()), 100);
  EXPECT_EQ(row->AlphaAt(13, 19, IdentitySpec()), 240);
  EXPECT_EQ(row->AlphaAt(14, 19, IdentitySpec()), -1);

  mFiles.Add("px/square.png", EncodePng(4, 4, true, Red));
  TSprite::TSpriteRef turned = TSprite::Create(0, TTexture::Get("px/square.png"));
  Place(*turned, 12, 20);
  // A quarter turn's half: the square stands on a corner, its rectangle's corners outside it.
  const float c = 0.70710678f;
  turned->mSpec.mTransform.m[0][0] = c;
  turned->mSpec.mTransform.m[0][1] = c;
  turned->mSpec.mTransform.m[1][0] = -c;
  turned->mSpec.mTransform.m[1][1] = c;
  TRect r;
  turned->GetBounds(r, IdentitySpec(), 0);
  ASSERT_GE(r.right - r.left, 5);
  EXPECT_EQ(turned->AlphaAt(12, 20, IdentitySpec()), 255);
  EXPECT_EQ(turned->AlphaAt(r.left, r.top, IdentitySpec()), 0);
}
