// Draw parameters, vertices and vertex sets.
#pragma once

#include "core/platform/vecmath.h"
#include "core/render/color.h"

// Source rectangle of a draw (right and bottom exclusive).
struct TSourceRect {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const TSourceRect&) const = default;
};

// Parameters of one draw, passed down the sprite tree.
struct TDrawSpec {
  enum : int { kMirror = 1, kFlip = 2, kUseSourceRect = 4, kUsePivot = 8 };

  TMat3 mTransform;  // corners to viewport pixels; row 2 is the translation
  TVec2 mPivot;      // used with kUsePivot
  TColor mColor{1, 1, 1, 1};
  float mAlpha = 1;
  TSourceRect mSourceRect;  // used with kUseSourceRect
  int mFlags = 0;
  int mBlendMode = -1;  // -1: the renderer's current mode

  TDrawSpec(const TVec2& position, float alpha, float scale, int flags);

  // These parameters placed inside the parent's: transforms chained (this one first), alphas
  // multiplied, mirror and flip combined, the parent's blend mode where this one has none.
  TDrawSpec Compose(const TDrawSpec& parent) const;
};

// The 32-byte vertex of kinds 1 to 3.
struct TDxVertex {
  float x, y, z;
  float w;  // kind 3: reciprocal of the homogeneous w; else reserved
  TColor32 diffuse;
  TColor32 specular;
  float u, v;
};
static_assert(sizeof(TDxVertex) == 32);

// The vertex of kind 0 (and any kind other than 1 to 3): unlit, with a normal.
struct TDxUnlitVertex {
  float x, y, z;
  float nx, ny, nz;
  float u, v;
};
static_assert(sizeof(TDxUnlitVertex) == 32);

// A vertex array the caller owns, with its kind: 1 and 2 lit vertices in viewport pixels, 3
// vertices already in screen space, others unlit vertices with normals.
class TVertexSet {
 public:
  TVertexSet(TDxVertex* vertices, int count) : TVertexSet(2, vertices, count) {}
  TVertexSet(int kind, void* vertices, int count)
      : mKind(kind), mVertices(vertices), mCount(count) {}
  static TVertexSet Transformed(TDxVertex* vertices, int count) {
    return TVertexSet(3, vertices, count);
  }

  void SetCount(int count) { mCount = count; }
  int GetKind() const { return mKind; }
  int GetCount() const { return mCount; }
  // The array as vertices of kinds 1 to 3, or of the other kinds.
  const TDxVertex* GetVertices() const { return static_cast<const TDxVertex*>(mVertices); }
  const TDxUnlitVertex* GetUnlitVertices() const {
    return static_cast<const TDxUnlitVertex*>(mVertices);
  }

 private:
  int mKind;
  void* mVertices;
  int mCount;
};

// Four vertices of a quad from its corners (top-left, top-right, bottom-right, bottom-left; the
// caller's array receives them transformed), the two texture corners, a transform, a vertex
// alpha and a colour whose own alpha is not used. Drawn as a triangle fan.
void BuildQuadVertices(const TVec2& offset, TDxVertex out[4], TVec2 corners[4],
                       const TVec2 texCorners[2], const TMat3& transform, float alpha,
                       const TColor& color);
