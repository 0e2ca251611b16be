// ctest-labels: unit render
#include <gtest/gtest.h>

#include <cstring>

#include "core/render/color.h"
#include "core/render/drawspec.h"

// Checks the value types that carry a draw from its description to its vertices, against exact
// expected numbers. Float colours are packed into 32-bit words, draw specs are built from
// position, alpha, scale and flags and then composed with a parent, and quad corners become
// vertices with texture coordinates and packed colours. The tests share no state, so their order
// does not matter. Where behaviour depends on a choice of inputs, a table holds one case per row.
TEST(ColorTest, FromColorTruncatesAndSpills) {
  struct Case {
    TColor color;
    uint32_t packed;
  } cases[] = {
      {{1, 0.5f, 0, 1}, 0xFFFF7F00u},
      {{0, 0, 0, 0}, 0x00000000u},
      {{1, 1, 1, 1}, 0xFFFFFFFFu},
      {{0.999f, 0.004f, 0.996f, 0.5f}, 0x7FFE01FDu},
      // Red 1.5 (382 = 0x17E) spills its top bit into alpha; no clamping.
      {{1.5f, 0, 0, 0}, 0x017E0000u},
      // Blue 2 (510 = 0x1FE) spills into green.
      {{0, 0, 2, 0}, 0x000001FEu},
  };
  // Each channel is multiplied by 255 and cut, not rounded: 0.999 gives 254.7 and so 0xFE, 0.5
  // gives 127.5 and so 0x7F.
  for (const Case& c : cases) {
    EXPECT_EQ(TColor32::FromColor(c.color).GetPacked(), c.packed)
        << c.color.r << " " << c.color.g << " " << c.color.b << " " << c.color.a;
  }
}

TEST(ColorTest, BytesAndLayout) {
  TColor32 zero;
  EXPECT_EQ(zero.GetPacked(), 0u);
  TColor32 c(0x12, 0x34, 0x56, 0x78);
  EXPECT_EQ(c.GetPacked(), 0x78123456u);
  EXPECT_EQ(c.GetAlpha(), 0x78);
  EXPECT_EQ(c.GetRed(), 0x12);
  EXPECT_EQ(c.GetGreen(), 0x34);
  EXPECT_EQ(c.GetBlue(), 0x56);
  uint8_t bytes[4];
  std::memcpy(bytes, &c, 4);
  EXPECT_EQ(bytes[0], 0x56);  // B, G, R, A in memory
  EXPECT_EQ(bytes[3], 0x78);
  c.SetRed(0xAB);
  c.SetAlpha(0);
  EXPECT_EQ(c.GetPacked(), 0x00AB3456u);
  c.SetBlue(0xFF);
  c.SetGreen(0x01);
  EXPECT_EQ(c.GetPacked(), 0x00AB01FFu);
  c.SetPacked(0xCAFEBABEu);
  EXPECT_EQ(c.GetRed(), 0xFE);
}

TEST(DrawSpecTest, Construction) {
  TDrawSpec plain(TVec2(10, 20), 0.5f, 1.0f, 3);
  const TMat3 identity;
  // The third row is left out of this comparison because it holds the position, (10, 20, 1),
  // checked below.
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(plain.mTransform.m[r][c], identity.m[r][c]);
  EXPECT_EQ(plain.mTransform.m[2][0], 10);
  EXPECT_EQ(plain.mTransform.m[2][1], 20);
  EXPECT_EQ(plain.mTransform.m[2][2], 1);
  EXPECT_EQ(plain.mAlpha, 0.5f);
  EXPECT_EQ(plain.mFlags, 3);
  EXPECT_EQ(plain.mBlendMode, -1);
  EXPECT_EQ(plain.mColor, TColor(1, 1, 1, 1));
  EXPECT_EQ(plain.mSourceRect, TSourceRect());
  EXPECT_EQ(plain.mPivot, TVec2(0, 0));

  // Scale comes before the move: (3, 4) doubles to (6, 8), then (1, 2) is added. Moving first
  // would give (8, 12).
  TDrawSpec scaled(TVec2(1, 2), 1, 2.0f, 0);
  EXPECT_EQ(scaled.mTransform.Transform(TVec2(3, 4)), TVec2(7, 10));
}

TEST(DrawSpecTest, ComposeTable) {
  struct Case {
    // The expected flags equal the child's flags XOR the parent's low two bits: child 4 under
    // parent 14 gives 4 ^ 2 = 6.
    int childFlags, parentFlags, flags;
    // A child's -1 means it has no mode of its own. 0 is a real mode, so it stays 0 under a parent
    // with 3.
    int childBlend, parentBlend, blend;
  } cases[] = {
      {1, 1, 0, -1, 2, 2},            // two mirrors cancel; -1 takes the parent's mode
      {2, 1, 3, 2, 4, 2},             // the child's own mode stays
      {4, 8 | 4 | 2, 6, -1, -1, -1},  // the parent's 4 and 8 do not pass on
      {8, 0, 8, 0, 3, 0},
  };
  for (const Case& c : cases) {
    TDrawSpec child(TVec2(1, 0), 0.5f, 1, c.childFlags);
    child.mBlendMode = c.childBlend;
    TDrawSpec parent(TVec2(0, 0), 0.5f, 1, c.parentFlags);
    parent.mBlendMode = c.parentBlend;
    TDrawSpec out = child.Compose(parent);
    EXPECT_EQ(out.mFlags, c.flags) << c.childFlags << " in " << c.parentFlags;
    EXPECT_EQ(out.mBlendMode, c.blend) << c.childBlend << " in " << c.parentBlend;
    EXPECT_EQ(out.mAlpha, 0.25f);
  }
}

TEST(DrawSpecTest, ComposeAppliesChildThenParentAndKeepsChildFields) {
  TDrawSpec child(TVec2(10, 0), 1, 1, 0);
  child.mColor = TColor(0.5f, 0.25f, 1, 1);
  child.mPivot = TVec2(3, 4);
  child.mSourceRect = {1, 2, 3, 4};
  TDrawSpec parent(TVec2(100, 50), 1, 2.0f, 0);
  // Zeros would wipe out the child's colour if the two were multiplied, so the equality below
  // shows that they are not.
  parent.mColor = TColor(0, 0, 0, 0);
  // The turn acts before the parent's move, so (100, 50) itself is not rotated. The angle is a
  // rounded quarter turn, hence the near comparisons.
  parent.mTransform.Rotate(1.5707964f);
  TDrawSpec out = child.Compose(parent);
  // (1, 0) -> child (11, 0) -> parent: scaled (22, 0), turned a quarter (0, 22), moved.
  TVec2 p = out.mTransform.Transform(TVec2(1, 0));
  EXPECT_NEAR(p.x, 100, 1e-4);
  EXPECT_NEAR(p.y, 72, 1e-4);
  EXPECT_EQ(out.mColor, child.mColor);
  EXPECT_EQ(out.mPivot, child.mPivot);
  EXPECT_EQ(out.mSourceRect, child.mSourceRect);
}

TEST(VertexSetTest, KindsAndCount) {
  TDxVertex v[3] = {};
  TVertexSet lit(v, 3);
  EXPECT_EQ(lit.GetKind(), 2);
  EXPECT_EQ(lit.GetCount(), 3);
  EXPECT_EQ(lit.GetVertices(), v);
  TVertexSet screen = TVertexSet::Transformed(v, 2);
  EXPECT_EQ(screen.GetKind(), 3);
  screen.SetCount(1);
  EXPECT_EQ(screen.GetCount(), 1);
  // Pins the byte layout, which a field added, moved or resized ahead of these two would change.
  EXPECT_EQ(offsetof(TDxVertex, diffuse), 16u);
  EXPECT_EQ(offsetof(TDxVertex, u), 24u);
}

TEST(QuadTest, BuildsFourVertices) {
  TDxVertex out[4];
  TVec2 corners[4] = {{0, 0}, {10, 0}, {10, 5}, {0, 5}};
  const TVec2 tex[2] = {{0.25f, 0.5f}, {0.75f, 1}};
  TMat3 m;
  m.m[2][0] = 100;
  m.m[2][1] = 200;
  // The offset (-1, -2) is added to the output alone: corner (10, 5) moves to (110, 205) and is
  // written as (109, 203).
  BuildQuadVertices(TVec2(-1, -2), out, corners, tex, m, 0.5f, TColor(1, 0.5f, 0.2f, 0));
  const float x[4] = {99, 109, 109, 99}, y[4] = {198, 198, 203, 203};
  const float u[4] = {0.25f, 0.75f, 0.75f, 0.25f}, vv[4] = {0.5f, 0.5f, 1, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[i].x, x[i]);
    EXPECT_EQ(out[i].y, y[i]);
    EXPECT_EQ(out[i].z, 0.1f);
    EXPECT_EQ(out[i].w, 0.5f);
    EXPECT_EQ(out[i].u, u[i]);
    EXPECT_EQ(out[i].v, vv[i]);
    // Colour alpha 0 plays no part: the vertex alpha is the alpha argument (127).
    EXPECT_EQ(out[i].diffuse.GetPacked(), 0x7FFF7F33u);
    EXPECT_EQ(out[i].specular.GetPacked(), 0xFF000000u);
  }
  EXPECT_EQ(corners[2], TVec2(110, 205));  // the caller's corners come back transformed
}

TEST(QuadTest, AlphaClampsAndColourKeepsLowByte) {
  struct Case {
    float alpha;
    TColor color;
    // Alpha is clamped first, so 1.5 gives 0xFF and -0.2 gives 0. An oversized red cannot spill
    // into it, unlike in FromColor.
    uint32_t diffuse;
  } cases[] = {
      {1.5f, {0, 0, 0, 1}, 0xFF000000u},
      {-0.2f, {1, 1, 1, 1}, 0x00FFFFFFu},
      {1, {1.5f, 0, 0, 1}, 0xFF7E0000u},  // 382 cut to its low byte
  };
  for (const Case& c : cases) {
    TDxVertex out[4];
    TVec2 corners[4] = {};
    const TVec2 tex[2] = {};
    BuildQuadVertices(TVec2(), out, corners, tex, TMat3(), c.alpha, c.color);
    EXPECT_EQ(out[0].diffuse.GetPacked(), c.diffuse) << c.alpha;
  }
}
