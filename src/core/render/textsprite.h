// A sprite that draws a text layout in a fixed box at its place, moved, scaled, turned and faded
// with the sprite tree. The text counts for neither bounds nor hits.
#pragma once

#include <memory>

#include "core/platform/vecmath.h"
#include "core/render/sprite.h"
#include "core/render/textlayout.h"

class TTextSprite : public TSprite {
 public:
  static TClassId ClassId();
  static std::shared_ptr<TTextSprite> Create(unsigned width, unsigned height, int flags,
                                             const char* fontName, int size, const TColor& color,
                                             int layer);
  ~TTextSprite() override;

  TString GetClassName() const override { return "TTextSprite"; }
  bool IsKindOf(TClassId id) const override { return id == ClassId() || TSprite::IsKindOf(id); }
  void Draw(const TDrawSpec& parent, int depth) override;
  // Bounds of the own texture and the children only; a hit is a point inside them.
  bool HitTest(int x, int y, const TDrawSpec& parent, int threshold, int depth) override;

  void SetText(const TString& text) { mLayout->SetText(text); }
  void SetFont(const char* name) { mLayout->SetFont(name); }
  void SetFontSize(int size) { mLayout->SetFontSize(size); }
  void SetColor(const TColor& color) { mLayout->SetColor(color); }
  // Places the box's alignment point (its origin) on the sprite's position.
  void SetAlignment(int flags);
  const TVec2& GetOrigin() const { return mOrigin; }
  TTextLayout* GetLayout() const { return mLayout; }
  int mLineSpacing = 0;

 protected:
  TTextSprite(unsigned width, unsigned height, int layer);

 private:
  unsigned mWidth, mHeight;
  int mFlags = 0;
  TVec2 mOrigin;
  TTextLayout* mLayout;
};
