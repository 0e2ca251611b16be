// ctest-labels: unit math
#include <gtest/gtest.h>

#include <cmath>

#include "core/platform/vecmath.h"

namespace {

// Checks the vector and matrix types against figures that can be worked out by hand. Points are
// row vectors: a matrix keeps its translation in the third row, and in a product the left matrix
// acts first. Results that pass through sine, cosine or division are compared with a tolerance,
// the rest exactly.
constexpr float kPi = 3.14159265358979f;

void ExpectNear(const TVec2& got, float x, float y, const char* what) {
  EXPECT_NEAR(got.x, x, 1e-5f) << what;
  EXPECT_NEAR(got.y, y, 1e-5f) << what;
}

TEST(Vectors, Arithmetic) {
  EXPECT_EQ(TVec2(), TVec2(0, 0));
  TVec4 zero;
  EXPECT_EQ(zero.x + zero.y + zero.z + zero.w, 0.0f);

  TVec2 a(1, 2), b(3, -4);
  EXPECT_EQ(a + b, TVec2(4, -2));
  EXPECT_EQ(a - b, TVec2(-2, 6));
  EXPECT_EQ(a * 2.5f, TVec2(2.5f, 5));
  EXPECT_EQ(-a, TVec2(-1, -2));
  EXPECT_EQ(Dot(a, b), -5.0f);
  EXPECT_EQ(b.LengthSquared(), 25.0f);
  EXPECT_EQ(b.Length(), 5.0f);
  TVec2 c = a;
  c += b;
  c -= TVec2(1, 1);
  c *= 2;
  // (1, 2) + (3, -4) = (4, -2), less (1, 1) is (3, -3), doubled (6, -6).
  EXPECT_EQ(c, TVec2(6, -6));
  // Equality has no tolerance: a difference of one ten-millionth already makes two vectors
  // unequal.
  EXPECT_NE(TVec2(0.1f, 0), TVec2(0.1000001f, 0));
  EXPECT_NE(TVec2(1, 2), TVec2(1, 3));

  TVec3 p(1, 2, 2), q(TVec2(3, 4), 5);
  EXPECT_EQ(TVec2(q), TVec2(3, 4));
  EXPECT_EQ(p.Length(), 3.0f);
  EXPECT_EQ(Dot(p, q), 21.0f);
  TVec3 r = (p + q) * 2 - TVec3(1, 1, 1);
  EXPECT_EQ(r.x, 7);
  EXPECT_EQ(r.y, 11);
  EXPECT_EQ(r.z, 13);
  r += p;
  r -= q;
  r *= 0.5f;
  // (7, 11, 13) + (1, 2, 2) - (3, 4, 5) = (5, 9, 10), and half of that is (2.5, 4.5, 5).
  EXPECT_EQ(r.LengthSquared(), 2.5f * 2.5f + 4.5f * 4.5f + 5 * 5);
}

TEST(Matrices, TransformFollowsRowVectors) {
  TMat3 m;
  ExpectNear(m.Transform(TVec2(3, 4)), 3, 4, "identity");
  // Set takes its values row by row, so x adds up the first column and y the second.
  m.Set(1, 2, 0, 3, 4, 0, 5, 6, 1);
  ExpectNear(m.Transform(TVec2(1, 1)), 1 + 3 + 5, 2 + 4 + 6, "general");
}

TEST(Matrices, RotationAndScaleKeepTranslation) {
  struct Case {
    const char* what;
    TMat3 m;
    TVec2 in;
    float x, y;
  };
  auto translated = [](float tx, float ty) {
    TMat3 t;
    t.Set(1, 0, 0, 0, 1, 0, tx, ty, 1);
    return t;
  };
  TMat3 scaled = translated(5, 7);
  // Only the linear part is scaled: (1, 1) becomes (2, 3) and then moves by (5, 7) to (7, 10).
  // Scaling the translation too would give (12, 24).
  scaled.Scale(2, 3);
  TMat3 uniform = translated(5, 7);
  uniform.Scale(4);
  TMat3 rotated = translated(5, 7);
  rotated.Rotate(kPi / 2);
  TMat3 scaledThenRotated = translated(5, 7);
  scaledThenRotated.Scale(2);
  scaledThenRotated.Rotate(kPi / 2);
  TMat3 rotatedThenScaled = translated(5, 7);
  rotatedThenScaled.Rotate(kPi / 2);
  rotatedThenScaled.Scale(2, 1);
  // A later call acts after the earlier ones but before the translation. Rotating and then scaling
  // by (2, 1) takes (0, 1) to (-1, 0), then (-2, 0), then (3, 7).
  const Case cases[] = {
      {"rotation of 90", TMat3::Rotation(kPi / 2), TVec2(1, 0), 0, 1},
      {"rotation of 90, y", TMat3::Rotation(kPi / 2), TVec2(0, 1), -1, 0},
      {"scale on translation", scaled, TVec2(1, 1), 7, 10},
      {"uniform scale", uniform, TVec2(1, -1), 9, 3},
      {"rotate on translation", rotated, TVec2(1, 0), 5, 8},
      {"scale then rotate", scaledThenRotated, TVec2(1, 0), 5, 9},
      {"rotate then scale", rotatedThenScaled, TVec2(1, 0), 5, 8},
      {"rotate then scale, y", rotatedThenScaled, TVec2(0, 1), 3, 7},
  };
  for (const Case& c : cases) ExpectNear(c.m.Transform(c.in), c.x, c.y, c.what);
}

TEST(Matrices, Products) {
  TMat3 a, b = TMat3::Rotation(kPi / 2);
  a.Set(2, 0, 0, 0, 2, 0, 10, 0, 1);  // scale 2 then move by (10, 0)
  b.m[2][0] = 100;
  b.m[2][1] = 200;
  // Full product: a first, then b.
  ExpectNear((a * b).Transform(TVec2(1, 0)), 100, 212, "a then b");
  // b turns (1, 0) into (0, 1) and moves it to (100, 201); a doubles that and adds 10 to x.
  ExpectNear((b * a).Transform(TVec2(1, 0)), 210, 402, "b then a");
  // Linear product keeps a's translation only.
  TMat3 lin = TMat3::MultiplyLinear(a, b);
  // Doubled to (2, 0), turned to (0, 2), then moved by a's (10, 0); b's (100, 200) plays no part.
  ExpectNear(lin.Transform(TVec2(1, 0)), 10, 2, "linear");
  ExpectNear(lin.Transform(TVec2(0, 0)), 10, 0, "linear origin");
  EXPECT_EQ(lin.m[2][2], 1.0f);
}

TEST(Matrices, Perspective) {
  struct Case {
    TVec2 offset;
    float m20, m21;
  };
  // The cells follow offset / (1 - |offset|), negated for x: 0.25 gives 0.25 / 0.75 = 1/3. At 1 or
  // -1 the divisor is zero, and the cell is -10000 whatever the sign.
  const Case cases[] = {
      {TVec2(0, 0), 0, 0},           {TVec2(0.5f, 0.5f), -1, 1},
      {TVec2(-0.5f, -0.5f), 1, -1},  {TVec2(1, 0.25f), -10000, 1.0f / 3},
      {TVec2(-1, -1), -10000, -10000},
  };
  for (const Case& c : cases) {
    TMat4 m;
    // Near 1 and far 101 give 101 / (101 - 1) for the depth scale and the same value, negated, for
    // the depth offset. Half of the 90 degree angle has a tangent of 1, so the y scale is 1 and
    // the x scale is the 0.75 passed in.
    m.SetPerspective(1, 101, kPi / 2, 0.75f, c.offset);
    const float expect[4][4] = {{0.75f, 0, 0, 0},
                                {0, 1, 0, 0},
                                {c.m20, c.m21, 101.0f / 100, 1},
                                {0, 0, -101.0f / 100, 0}};
    for (int r = 0; r < 4; ++r)
      for (int col = 0; col < 4; ++col)
        EXPECT_NEAR(m.Get(r, col), expect[r][col], 1e-5f)
            << "cell " << r << col << " offset " << c.offset.x << "," << c.offset.y;
  }
  TMat4 narrow;
  narrow.SetPerspective(2, 10, kPi / 3, 1, TVec2());
  // The tangent of 30 degrees is 1 / sqrt(3). The depth offset below is -(2 * 10) / (10 - 2) =
  // -2.5.
  EXPECT_NEAR(narrow.Get(1, 1), std::sqrt(3.0f), 1e-5f);
  EXPECT_NEAR(narrow.Get(3, 2), -2.5f, 1e-5f);
}

TEST(Matrices, DefaultsAndSelfAssignment) {
  TMat4 id;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(id.Get(r, c), r == c ? 1.0f : 0.0f);

  TMat3 m = TMat3::Rotation(0.3f);
  // A translation on top of the rotation, so a self-assignment that lost or reset a cell would
  // show.
  m.m[2][0] = 4;
  TMat3 before = m;
  TMat3& self = m;
  m = self;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(m.m[r][c], before.m[r][c]);
  TVec2 v(1.5f, -2);
  TVec2& vs = v;
  v = vs;
  EXPECT_EQ(v, TVec2(1.5f, -2));
}

TEST(Vectors, PhotoEndPoint) { EXPECT_EQ(gPhotoEndPoint, TVec2(512.0f, 1024.0f)); }

}  // namespace
