// What a texture's alpha lets the device leave out when drawing it: whether every texel is opaque,
// and an octagon in texel space outside which every texel is fully transparent.
#pragma once

#include "core/render/gl/pixel_buffer.h"

#include <array>

struct TAlphaShape {
  bool opaque = true;  // every texel has alpha 255 (or the format has no alpha)
  bool empty = true;   // no texel has alpha above 0
  // Over the unit squares of the texels with alpha above 0: the bounds of x, y, x + y and x - y.
  float minX = 0, maxX = 0, minY = 0, maxY = 0;
  float minSum = 0, maxSum = 0, minDiff = 0, maxDiff = 0;
};

TAlphaShape AnalyseAlpha(const TPixelBuffer& pixels);

struct TTexelPoint {
  float s, t;
};

// The shape grown by `margin` texels along each axis and cut to the rectangle (s0, t0)-(s1, t1):
// a convex polygon of up to 12 corners in order, returned as the count (0: nothing is left).
int ShapeOutline(const TAlphaShape& shape, float margin, float s0, float t0, float s1, float t1,
                 std::array<TTexelPoint, 12>& out);

// Twice the signed area of a polygon.
float PolygonArea2(const TTexelPoint* points, int count);
