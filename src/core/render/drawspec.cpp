/*
 * Builds the parameters of a draw and turns a quad into four device-ready vertices. Compose folds
 * a child's parameters into its parent's, and the resulting matrix and alpha suit
 * BuildQuadVertices. Matrices act on row vectors, so the translation sits in row 2 and the left
 * factor applies first.
 */
#include "core/render/drawspec.h"

#include <algorithm>
#include <cstring>

TDrawSpec::TDrawSpec(const TVec2& position, float alpha, float scale, int flags)
    : mAlpha(alpha), mFlags(flags) {
  if (scale != 1.0f) mTransform.Scale(scale);
  // Written after the scaling, so the position itself is not scaled.
  mTransform.m[2][0] = position.x;
  mTransform.m[2][1] = position.y;
  mTransform.m[2][2] = 1;
}

TDrawSpec TDrawSpec::Compose(const TDrawSpec& parent) const {
  TDrawSpec out = *this;
  out.mTransform = mTransform * parent.mTransform;
  out.mAlpha = mAlpha * parent.mAlpha;
  // Exclusive or lets two mirrors cancel out; the parent's source-rectangle and pivot flags are
  // not inherited.
  out.mFlags = mFlags ^ (parent.mFlags & (kMirror | kFlip));
  if (mBlendMode == -1) out.mBlendMode = parent.mBlendMode;
  return out;
}

void BuildQuadVertices(const TVec2& offset, TDxVertex out[4], TVec2 corners[4],
                       const TVec2 texCorners[2], const TMat3& transform, float alpha,
                       const TColor& color) {
  std::memset(static_cast<void*>(out), 0, 4 * sizeof(TDxVertex));
  uint8_t a = static_cast<uint8_t>(std::clamp(TruncToInt(alpha * 255.0f), 0, 255));
  auto byte = [](float v) { return static_cast<uint8_t>(TruncToInt(v * 255.0f) & 0xFF); };
  TColor32 diffuse(byte(color.r), byte(color.g), byte(color.b), a);
  const TVec2& s = texCorners[0];
  const TVec2& S = texCorners[1];
  const TVec2 uv[4] = {{s.x, s.y}, {S.x, s.y}, {S.x, S.y}, {s.x, S.y}};
  for (int i = 0; i < 4; ++i) {
    corners[i] = transform.Transform(corners[i]);
    TDxVertex& v = out[i];
    v.diffuse = diffuse;
    v.specular = TColor32(0, 0, 0, 255);
    // The offset goes only into the vertex; the caller's corners stay without it.
    v.x = corners[i].x + offset.x;
    v.y = corners[i].y + offset.y;
    v.z = 0.1f;
    v.w = 0.5f;
    v.u = uv[i].x;
    v.v = uv[i].y;
  }
}
