/*
 * Implements vector arithmetic and the row-vector matrices that transform points and project
 * scenes. Dot products and matrix products are summed in double and rounded to float at the end,
 * which limits accumulated error. Lengths build on Dot, and the in-place Rotate and Scale build on
 * MultiplyLinear, so they leave a matrix's translation alone, unlike the full operator*.
 */
#include "core/platform/vecmath.h"

#include <cmath>

// constinit guarantees the value exists before dynamic initialisers in other source files run.
constinit const TVec2 gPhotoEndPoint(512.0f, 1024.0f);

TVec2::TVec2(const TVec3& v) : x(v.x), y(v.y) {}

TVec2& TVec2::operator+=(const TVec2& o) {
  x += o.x;
  y += o.y;
  return *this;
}

TVec2& TVec2::operator-=(const TVec2& o) {
  x -= o.x;
  y -= o.y;
  return *this;
}

TVec2& TVec2::operator*=(float s) {
  x *= s;
  y *= s;
  return *this;
}

float TVec2::LengthSquared() const { return Dot(*this, *this); }
float TVec2::Length() const { return std::sqrt(LengthSquared()); }

// Exact comparison without tolerance; a vector holding NaN differs even from itself.
bool operator==(const TVec2& a, const TVec2& b) { return a.x == b.x && a.y == b.y; }
bool operator!=(const TVec2& a, const TVec2& b) { return !(a == b); }
TVec2 operator+(const TVec2& a, const TVec2& b) { return TVec2(a.x + b.x, a.y + b.y); }
TVec2 operator-(const TVec2& a, const TVec2& b) { return TVec2(a.x - b.x, a.y - b.y); }
TVec2 operator*(const TVec2& v, float s) { return TVec2(v.x * s, v.y * s); }
float Dot(const TVec2& a, const TVec2& b) {
  // A product of two floats is exact in double, so rounding starts with the sum.
  return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y);
}

TVec3& TVec3::operator+=(const TVec3& o) {
  x += o.x;
  y += o.y;
  z += o.z;
  return *this;
}

TVec3& TVec3::operator-=(const TVec3& o) {
  x -= o.x;
  y -= o.y;
  z -= o.z;
  return *this;
}

TVec3& TVec3::operator*=(float s) {
  x *= s;
  y *= s;
  z *= s;
  return *this;
}

float TVec3::LengthSquared() const { return Dot(*this, *this); }
float TVec3::Length() const { return std::sqrt(LengthSquared()); }

TVec3 operator+(const TVec3& a, const TVec3& b) { return TVec3(a.x + b.x, a.y + b.y, a.z + b.z); }
TVec3 operator-(const TVec3& a, const TVec3& b) { return TVec3(a.x - b.x, a.y - b.y, a.z - b.z); }
TVec3 operator*(const TVec3& v, float s) { return TVec3(v.x * s, v.y * s, v.z * s); }
float Dot(const TVec3& a, const TVec3& b) {
  return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                            static_cast<double>(a.z) * b.z);
}

void TMat3::Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
                float m21, float m22) {
  const float v[3][3] = {{m00, m01, m02}, {m10, m11, m12}, {m20, m21, m22}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r][c] = v[r][c];
}

TVec2 TMat3::Transform(const TVec2& p) const {
  // Row 2 adds the translation. The third column is not read, so no perspective divide takes
  // place.
  double x = static_cast<double>(p.x) * m[0][0] + static_cast<double>(p.y) * m[1][0] + m[2][0];
  double y = static_cast<double>(p.x) * m[0][1] + static_cast<double>(p.y) * m[1][1] + m[2][1];
  return TVec2(static_cast<float>(x), static_cast<float>(y));
}

TMat3 operator*(const TMat3& a, const TMat3& b) {
  // A separate result lets a caller assign the product back to either operand.
  TMat3 out;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      double sum = 0;
      for (int k = 0; k < 3; ++k) sum += static_cast<double>(a.m[i][k]) * b.m[k][j];
      out.m[i][j] = static_cast<float>(sum);
    }
  }
  return out;
}

TMat3 TMat3::MultiplyLinear(const TMat3& a, const TMat3& b) {
  // Starting from a copy of a keeps its translation and third column; b contributes just its
  // upper-left 2 x 2 part.
  TMat3 out = a;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 2; ++j) {
      out.m[i][j] = static_cast<float>(static_cast<double>(a.m[i][0]) * b.m[0][j] +
                                       static_cast<double>(a.m[i][1]) * b.m[1][j]);
    }
  }
  return out;
}

TMat3 TMat3::Rotation(float radians) {
  float c = std::cos(radians), s = std::sin(radians);
  TMat3 out;
  // The point (1, 0) maps to (cos, sin), so a quarter turn takes the x axis onto the y axis.
  out.Set(c, s, 0, -s, c, 0, 0, 0, 1);
  return out;
}

void TMat3::Rotate(float radians) { *this = MultiplyLinear(*this, Rotation(radians)); }

void TMat3::Scale(float sx, float sy) {
  TMat3 scale;
  scale.Set(sx, 0, 0, 0, sy, 0, 0, 0, 1);
  *this = MultiplyLinear(*this, scale);
}

void TMat3::Scale(float s) { Scale(s, s); }

float TMat4::Get(int r, int c) const {
  const TVec4& v = row[r];
  // A column other than 0, 1 or 2 yields w, and r must be 0 to 3 because it indexes row directly.
  return c == 0 ? v.x : c == 1 ? v.y : c == 2 ? v.z : v.w;
}

void TMat4::SetPerspective(float nearZ, float farZ, float fov, float factor, const TVec2& offset) {
  // The cotangent of half the angle, in radians; fov must not be 0.
  float c = std::cos(fov / 2) / std::sin(fov / 2);
  // Depth runs from 0 at nearZ to 1 at farZ after the divide by w, so the two must differ. With 1
  // and 101 depth is 1.01, and z = 101 gives (102.01 - 1.01) / 101 = 1.
  float depth = farZ / (farZ - nearZ);
  // An offset of exactly 1 or -1 would divide by zero, so a fixed value is used; 0.5 gives -1
  // here.
  float m20 = std::fabs(offset.x) == 1.0f ? -10000.0f : -offset.x / (1 - std::fabs(offset.x));
  float m21 = std::fabs(offset.y) == 1.0f ? -10000.0f : offset.y / (1 - std::fabs(offset.y));
  row[0] = TVec4(c * factor, 0, 0, 0);
  row[1] = TVec4(0, c, 0, 0);
  // The final 1 copies z into w. As m20 and m21 are also multiplied by z, the divide turns them
  // into a constant shift of the picture.
  row[2] = TVec4(m20, m21, depth, 1);
  row[3] = TVec4(0, 0, -nearZ * depth, 0);
}
