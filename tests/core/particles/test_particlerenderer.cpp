// ctest-labels: unit particles
// The particle collection and the 2D particle renderer on the recording device.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/particles/particlesystem.h"
#include "core/platform/config.h"
#include "core/platform/testseams.h"
#include "core/render/animatedtexture.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/texture_test_util.h"

namespace {

// Checks how live particles turn into vertices, indices and render states, on a device that
// records calls instead of drawing. The fixture's tests load a system from a script text,
// sometimes write floats straight into a particle, and read back what Draw recorded. The pointer
// Draw returns lies in the device's record, which the next Draw clears, so a test must finish with
// it before drawing again. The one test without the fixture works on the slot collection alone, in
// storage it owns itself.
class ParticleRendererTest : public RendererFixture {
 protected:
  TTestSeamsScope mSeams;  // the seams this fixture fills, put back at its end
  void SetUp() override {
    RendererFixture::SetUp();
    mSeams->particleSeed = 5;
  }
  void TearDown() override {
    SetConfig("animatedparticles", "");
    RendererFixture::TearDown();
  }

  // One draw of the system; returns the recorded draw, or null.
  const TRecordedDraw* Draw(TLuaParticleSystem& s, const TVec3& offset = TVec3(0, 0, 0)) {
    // Earlier draws must go first, since a result is returned only when exactly one draw is on
    // record; none and several both give null.
    mDevice->ClearCalls();
    EXPECT_TRUE(mRenderer->BeginDraw(false));
    {
      // The inner block makes the 2D scope end before EndDraw runs.
      T2dDrawScope scope;
      s.Draw(offset);
    }
    mRenderer->EndDraw(false);
    return mDevice->Draws().size() == 1 ? &mDevice->Draws()[0] : nullptr;
  }

  // Needs at least one live particle, as front() on an empty list is undefined.
  float* First(TLuaParticleSystem& s) { return s.GetCollection().GetLive().front(); }

  TAssetManager mAssets;
  TMemoryFiles mFiles;
};

}  // namespace

TEST(ParticleCollection, RetiredSlotsAreReusedFirst) {
  float storage[30];
  TParticleCollection c;
  // Three slots of 10 floats fill the array of 30 exactly; the stride comes back in bytes, 10 x 4
  // = 40.
  c.Resize(3, 10, storage);
  EXPECT_EQ(c.GetStride(), 40);
  float* a = c.Create();
  float* b = c.Create();
  float* d = c.Create();
  EXPECT_EQ(a, storage);
  EXPECT_EQ(b, storage + 10);
  EXPECT_EQ(d, storage + 20);
  EXPECT_EQ(c.Create(), nullptr);
  // Retire takes a position in the live list, not a particle pointer. The second entry is b, so
  // b's slot heads the free list and the next Create hands it out.
  c.Retire(std::next(c.GetLive().begin()));
  EXPECT_EQ(c.GetFree().front(), b);
  EXPECT_EQ(c.GetCount(), 2);
  EXPECT_EQ(c.Create(), b);
  EXPECT_EQ(c.GetLive().back(), b);  // appended at the end of the live list
}

TEST_F(ParticleRendererTest, QuadCornersColourAndAlpha) {
  mFiles.Add("fx/dot.png", EncodePng(32, 16, true));
  TLuaParticleSystem s;
  ASSERT_TRUE(s.LoadSpec("SetNumParticles(2); SetTexture('fx/dot.png'); CreateParticles(1)"));
  float* p = First(s);
  p[0] = 100;
  p[1] = 100;
  const TRecordedDraw* d = Draw(s);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->vertices.size(), 4u);
  // The 32 x 16 picture is centred on (100, 100) and moved by half a pixel: left is 100 - 16 - 0.5
  // = 83.5, top is 100 - 8 - 0.5 = 91.5.
  const float want[4][2] = {{83.5f, 91.5f}, {115.5f, 91.5f}, {83.5f, 107.5f}, {115.5f, 107.5f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(d->vertices[size_t(i)].x, want[i][0]) << i;
    EXPECT_FLOAT_EQ(d->vertices[size_t(i)].y, want[i][1]) << i;
  }
  EXPECT_EQ(d->indices, (std::vector<uint16_t>{0, 1, 2, 1, 3, 2}));
  EXPECT_EQ(d->vertices[0].diffuse, 0xFFFFFFFFu);

  // Up (1, 0): a quarter turn clockwise, 16 wide and 32 high; its top edge faces right.
  p[2] = 1;
  p[3] = 0;
  d = Draw(s);
  ASSERT_TRUE(d);
  EXPECT_FLOAT_EQ(d->vertices[0].x, 107.5f);  // top-left corner of the picture
  EXPECT_FLOAT_EQ(d->vertices[0].y, 83.5f);
  EXPECT_FLOAT_EQ(d->vertices[3].x, 91.5f);  // bottom-right
  EXPECT_FLOAT_EQ(d->vertices[3].y, 115.5f);

  // Alpha 0.5 of an opaque colour is 127; components outside 0..1 are clamped.
  s.SetAlpha(0.5f);
  p[5] = 2;
  p[6] = -1;
  p[7] = 0.5f;
  p[8] = 1;
  d = Draw(s);
  ASSERT_TRUE(d);
  // The bytes are alpha, red, green, blue: 1 x 0.5 gives 7F, 2 is clamped to FF, -1 to 00, and 0.5
  // x 255 = 127.5 is cut to 7F.
  EXPECT_EQ(d->vertices[0].diffuse, 0x7FFF007Fu);
}

TEST_F(ParticleRendererTest, AnimatedFramesBrokenIndicesAndGrowth) {
  mFiles.Add("fx/sheet.png", EncodePng(64, 8, true));
  std::string xml = "<sequence><img name=\"sheet.png\"/><framelist>";
  for (int i = 0; i < 4; ++i) xml += "<frame x=\"" + std::to_string(8 * i) + "\" y=\"0\" w=\"8\" h=\"8\"/>";
  xml += "</framelist></sequence>";
  mFiles.Add("fx/anim.xml", TBytes(xml.begin(), xml.end()));
  TLuaParticleSystem s;
  ASSERT_TRUE(s.LoadSpec("SetNumParticles(10); SetTexture('fx/anim'); CreateParticles(3)"));
  ASSERT_TRUE(TAnimatedTexture::Cast(static_cast<T2dParticleRenderer*>(s.GetRenderer())->GetTexture()));
  // Slot 9 picks the frame and its fraction is dropped, so 2.7 shows frame 2, which spans x 16 to
  // 24.
  First(s)[9] = 2.7f;
  const TRecordedDraw* d = Draw(s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->vertices.size(), 12u);
  EXPECT_EQ(d->indices.size(), 18u);
  int sw, sh;
  static_cast<T2dParticleRenderer*>(s.GetRenderer())->GetTexture()->GetSurfaceSize(sw, sh);
  EXPECT_FLOAT_EQ(d->vertices[0].u, 16.0f / float(sw));  // frame 2 starts at x 16
  EXPECT_FLOAT_EQ(d->vertices[3].u, 24.0f / float(sw));
  EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 80);  // room for 2 x 10 particles

  // Two triangles per particle without an index array (the device layer then numbers the
  // vertices in order itself).
  SetConfig("brokenindexedverts", "1");
  TLuaParticleSystem broken;
  ASSERT_TRUE(broken.LoadSpec("SetNumParticles(3); CreateParticles(3)"));
  d = Draw(broken);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->vertices.size(), 18u);
  for (size_t i = 0; i < 18; ++i) EXPECT_EQ(d->indices.at(i), i);
  // These are the corners 0, 1, 2, 1, 3, 2 written out in full: the left corners 0 and 2 have u 0,
  // the right ones 1 and 3 have u 1.
  const float u6[6] = {0, 1, 0, 1, 1, 0};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(d->vertices[i].u, u6[i]) << i;
}

TEST_F(ParticleRendererTest, SharedArraysGrowToTwiceTheCapacity) {
  TLuaParticleSystem small;
  ASSERT_TRUE(small.LoadSpec("SetNumParticles(5); CreateParticles(1)"));
  Draw(small);
  EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 40);  // 10 particles
  TLuaParticleSystem same;
  // Ten particles fit the 40 vertices left behind by the smaller system's draw, so nothing grows;
  // eleven do not fit, and give 11 x 2 x 4 = 88.
  ASSERT_TRUE(same.LoadSpec("SetNumParticles(10); CreateParticles(1)"));
  Draw(same);
  EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 40);
  TLuaParticleSystem grown;
  ASSERT_TRUE(grown.LoadSpec("SetNumParticles(11); CreateParticles(1)"));
  Draw(grown);
  EXPECT_EQ(T2dParticleRenderer::GetVertexCapacity(), 88);  // 22 particles
}

TEST_F(ParticleRendererTest, OneDrawPerSystemAndTheBlendModeIsReset) {
  TLuaParticleSystem s;
  ASSERT_TRUE(s.LoadSpec("SetNumParticles(50); SetBlendMode(kBlendAdditiveAlpha); CreateParticles(50)"));
  const TRecordedDraw* d = Draw(s);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->vertices.size(), 200u);
  std::vector<std::string> dest = mDevice->CallsStartingWith("SetRenderState DestBlend");
  ASSERT_GE(dest.size(), 2u);
  // The additive mode has to be set for the draw and put back after it, so the last two changes of
  // this state are compared in order.
  EXPECT_EQ(dest[dest.size() - 2], "SetRenderState DestBlend One");
  EXPECT_EQ(dest.back(), "SetRenderState DestBlend InvSrcAlpha");
  // No live particles: nothing drawn.
  TLuaParticleSystem empty;
  ASSERT_TRUE(empty.LoadSpec("SetNumParticles(5)"));
  EXPECT_FALSE(Draw(empty));
  // A null from Draw could also mean several draws, so the record itself is checked.
  EXPECT_TRUE(mDevice->Draws().empty());
}
