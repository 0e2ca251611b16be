// Integer rectangle, right and bottom exclusive.
#pragma once

#include <algorithm>
#include <cstdint>

struct TRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int32_t l, int32_t t, int32_t r, int32_t b)
      : left(l), top(t), right(r), bottom(b) {}
  constexpr int32_t Width() const { return right - left; }
  constexpr int32_t Height() const { return bottom - top; }
  constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
  bool operator==(const TRect&) const = default;
};

// The common part of two rectangles; (0, 0, 0, 0) when they do not overlap.
constexpr TRect Intersect(const TRect& a, const TRect& b) {
  TRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom));
  return r.IsEmpty() ? TRect() : r;
}
