/*
 * Places a text layout in the sprite tree: the parent's transform is composed with the sprite's
 * own and broken down into a position, scale and angle for the layout, which draws the text
 * itself. The sprite owns its layout from construction to destruction. Setting the alignment
 * changes both the layout's flags and the origin that drawing later uses as pivot.
 */
#include "core/render/textsprite.h"

#include <cmath>
#include <numbers>

#include "core/render/texture.h"

TClassId TTextSprite::ClassId() { return reinterpret_cast<TClassId>(&TTextSprite::ClassId); }

TTextSprite::TTextSprite(unsigned width, unsigned height, int layer)
    : TSprite(layer), mWidth(width), mHeight(height),
      mLayout(TTextLayout::Create("", int(width), int(height), 0, "__DEFAULT", 10, TColor(0, 0, 0, 1))) {
  mLayout->mSpriteRule = true;
}

TTextSprite::~TTextSprite() { TTextLayout::Delete(mLayout); }

std::shared_ptr<TTextSprite> TTextSprite::Create(unsigned width, unsigned height, int flags,
                                                 const char* fontName, int size, const TColor& color,
                                                 int layer) {
  std::shared_ptr<TTextSprite> sprite(new TTextSprite(width, height, layer));
  sprite->SetColor(color);
  if (flags != 0) sprite->SetAlignment(flags);
  // A null or empty name keeps the default font given in the constructor.
  if (fontName && *fontName) sprite->SetFont(fontName);
  sprite->SetFontSize(size);
  return sprite;
}

void TTextSprite::SetAlignment(int flags) {
  mFlags = flags;
  mLayout->SetAlignment(flags);
  // Centring wins when both bits of an axis are set. A box 200 wide gets origin x 100 for flag 1,
  // 200 for flag 2 and 0 for neither.
  mOrigin.x = (flags & 1) ? float(mWidth) / 2 : (flags & 2) ? float(mWidth) : 0;
  mOrigin.y = (flags & 4) ? float(mHeight) / 2 : (flags & 8) ? float(mHeight) : 0;
}

void TTextSprite::Draw(const TDrawSpec& parent, int depth) {
  if (!mVisible) return;
  TDrawSpec spec = mSpec.Compose(parent);
  DrawChildren(spec, depth, true);
  if (mTexture) mTexture->Draw(spec);
  const float (&m)[3][3] = spec.mTransform.m;
  TVec2 position(m[2][0] - mOrigin.x, m[2][1] - mOrigin.y);
  // Scale and angle both come from the first matrix row alone: (0, 2) gives scale 2 and 90
  // degrees.
  float scale = std::sqrt(m[0][0] * m[0][0] + m[0][1] * m[0][1]);
  float angle = float(std::atan2(m[0][1], m[0][0]) * 180.0 / std::numbers::pi);
  mLayout->SetRotation(angle, int(mOrigin.x), int(mOrigin.y));
  // The box's height limit scales with the text, or a scaled parent would lose its lines.
  mLayout->Draw(position, int(float(mHeight) * scale + 0.5f), scale, mLineSpacing, spec.mAlpha, nullptr);
  DrawChildren(spec, depth, false);
}

bool TTextSprite::HitTest(int x, int y, const TDrawSpec& parent, int, int depth) {
  TRect bounds;
  GetBounds(bounds, parent, depth);
  return bounds.left <= x && x < bounds.right && bounds.top <= y && y < bounds.bottom;
}
