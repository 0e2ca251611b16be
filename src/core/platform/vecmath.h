// Single-precision vectors and row-vector matrices.
#pragma once

struct TVec3;

struct TVec2 {
  float x = 0, y = 0;

  constexpr TVec2() = default;
  constexpr TVec2(float x_, float y_) : x(x_), y(y_) {}
  explicit TVec2(const TVec3& v);

  TVec2& operator+=(const TVec2& o);
  TVec2& operator-=(const TVec2& o);
  TVec2& operator*=(float s);
  TVec2 operator-() const { return TVec2(-x, -y); }
  float LengthSquared() const;
  float Length() const;
};

bool operator==(const TVec2& a, const TVec2& b);
bool operator!=(const TVec2& a, const TVec2& b);
TVec2 operator+(const TVec2& a, const TVec2& b);
TVec2 operator-(const TVec2& a, const TVec2& b);
TVec2 operator*(const TVec2& v, float s);
float Dot(const TVec2& a, const TVec2& b);

struct TVec3 {
  float x = 0, y = 0, z = 0;

  constexpr TVec3() = default;
  constexpr TVec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr TVec3(const TVec2& v, float z_) : x(v.x), y(v.y), z(z_) {}

  TVec3& operator+=(const TVec3& o);
  TVec3& operator-=(const TVec3& o);
  TVec3& operator*=(float s);
  float LengthSquared() const;
  float Length() const;
};

TVec3 operator+(const TVec3& a, const TVec3& b);
TVec3 operator-(const TVec3& a, const TVec3& b);
TVec3 operator*(const TVec3& v, float s);
float Dot(const TVec3& a, const TVec3& b);

// Also a colour: r, g, b, a in x, y, z, w.
struct TVec4 {
  float x = 0, y = 0, z = 0, w = 0;

  constexpr TVec4() = default;
  constexpr TVec4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
};

// 3 x 3, row-major. A point (x, y) is the row (x, y, 1) multiplied on the left; row 2 is
// the translation.
struct TMat3 {
  float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

  void Set(float m00, float m01, float m02, float m10, float m11, float m12, float m20,
           float m21, float m22);
  TVec2 Transform(const TVec2& p) const;

  // Linear parts multiplied (a first, then b); a's translation kept.
  static TMat3 MultiplyLinear(const TMat3& a, const TMat3& b);
  static TMat3 Rotation(float radians);

  // Follow the linear part by a rotation or scale; the translation stays.
  void Rotate(float radians);
  void Scale(float sx, float sy);
  void Scale(float s);
};

// Full product: with row vectors a is applied first, then b.
TMat3 operator*(const TMat3& a, const TMat3& b);

// 4 x 4, row-major rows, row-vector convention.
struct TMat4 {
  TVec4 row[4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  float Get(int r, int c) const;
  // Left-handed perspective projection; factor scales x (height / width).
  void SetPerspective(float nearZ, float farZ, float fov, float factor, const TVec2& offset);
};

// End point of the photo's fly-out animation.
extern const TVec2 gPhotoEndPoint;
