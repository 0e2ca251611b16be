#include "core/render/gl/alpha_shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

TAlphaShape AnalyseAlpha(const TPixelBuffer& pixels) {
  TAlphaShape shape;
  TDevFormat format = pixels.Format();
  if (format != TDevFormat::A8R8G8B8 && format != TDevFormat::A4R4G4B4) {
    shape.empty = pixels.Width() == 0 || pixels.Height() == 0;
    shape.maxX = static_cast<float>(pixels.Width());
    shape.maxY = static_cast<float>(pixels.Height());
    shape.maxSum = shape.maxX + shape.maxY;
    shape.minDiff = -shape.maxY;
    shape.maxDiff = shape.maxX;
    return shape;
  }
  // Per row: the first and last texel with alpha, then the bounds from those two alone (x + y and
  // x - y are extreme at a row's ends).
  int minX = 0, maxX = 0, minY = 0, maxY = 0, minSum = 0, maxSum = 0, minDiff = 0, maxDiff = 0;
  // A8R8G8B8 texels hold their alpha in the top byte as stored: read straight from the row
  // (large pictures are analysed on their first draw, the start's among them).
  const bool direct = format == TDevFormat::A8R8G8B8;
  for (int y = 0; y < pixels.Height(); ++y) {
    int first = -1, last = -1;
    const uint8_t* row = pixels.Row(y);
    for (int x = 0; x < pixels.Width(); ++x) {
      uint32_t alpha;
      if (direct) {
        uint32_t texel;
        std::memcpy(&texel, row + static_cast<size_t>(x) * 4, 4);
        alpha = texel >> 24;
      } else {
        alpha = pixels.GetArgb(x, y) >> 24;
      }
      if (alpha != 255) shape.opaque = false;
      if (alpha == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first < 0) continue;
    if (shape.empty) {
      shape.empty = false;
      minX = first, maxX = last, minY = maxY = y;
      minSum = first + y, maxSum = last + y, minDiff = first - y, maxDiff = last - y;
      continue;
    }
    minX = std::min(minX, first), maxX = std::max(maxX, last), maxY = y;
    minSum = std::min(minSum, first + y), maxSum = std::max(maxSum, last + y);
    minDiff = std::min(minDiff, first - y), maxDiff = std::max(maxDiff, last - y);
  }
  if (shape.empty) return shape;
  // Texel (x, y) covers the square (x, y)-(x + 1, y + 1).
  shape.minX = static_cast<float>(minX), shape.maxX = static_cast<float>(maxX + 1);
  shape.minY = static_cast<float>(minY), shape.maxY = static_cast<float>(maxY + 1);
  shape.minSum = static_cast<float>(minSum), shape.maxSum = static_cast<float>(maxSum + 2);
  shape.minDiff = static_cast<float>(minDiff - 1), shape.maxDiff = static_cast<float>(maxDiff + 1);
  return shape;
}

namespace {

// Keeps the part of the polygon where a * s + b * t <= c.
int ClipHalfPlane(const TTexelPoint* in, int count, float a, float b, float c, TTexelPoint* out) {
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const TTexelPoint& p = in[i];
    const TTexelPoint& q = in[(i + 1) % count];
    float dp = a * p.s + b * p.t - c, dq = a * q.s + b * q.t - c;
    if (dp <= 0) out[n++] = p;
    if ((dp < 0 && dq > 0) || (dp > 0 && dq < 0)) {
      float k = dp / (dp - dq);
      out[n++] = {p.s + k * (q.s - p.s), p.t + k * (q.t - p.t)};
    }
  }
  return n;
}

}  // namespace

int ShapeOutline(const TAlphaShape& shape, float margin, float s0, float t0, float s1, float t1,
                 std::array<TTexelPoint, 12>& out) {
  if (shape.empty) return 0;
  float left = std::max(std::min(s0, s1), shape.minX - margin);
  float right = std::min(std::max(s0, s1), shape.maxX + margin);
  float top = std::max(std::min(t0, t1), shape.minY - margin);
  float bottom = std::min(std::max(t0, t1), shape.maxY + margin);
  if (left >= right || top >= bottom) return 0;
  std::array<TTexelPoint, 12> a{}, b{};
  a[0] = {left, top}, a[1] = {right, top}, a[2] = {right, bottom}, a[3] = {left, bottom};
  int n = 4;
  float m2 = 2 * margin;
  n = ClipHalfPlane(a.data(), n, -1, -1, -(shape.minSum - m2), b.data());  // s + t >= minSum
  n = ClipHalfPlane(b.data(), n, 1, 1, shape.maxSum + m2, a.data());       // s + t <= maxSum
  n = ClipHalfPlane(a.data(), n, -1, 1, -(shape.minDiff - m2), b.data());  // s - t >= minDiff
  n = ClipHalfPlane(b.data(), n, 1, -1, shape.maxDiff + m2, out.data());   // s - t <= maxDiff
  return n >= 3 ? n : 0;
}

float PolygonArea2(const TTexelPoint* points, int count) {
  float area = 0;
  for (int i = 0; i < count; ++i) {
    const TTexelPoint& p = points[i];
    const TTexelPoint& q = points[(i + 1) % count];
    area += p.s * q.t - q.s * p.t;
  }
  return area;
}
