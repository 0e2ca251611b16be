// The image window: one texture drawn at the window's top-left, scaled, faded, mirrored, flipped
// or turned a quarter turn clockwise, with the window sized to the picture.
#pragma once

#include <memory>

#include "core/ui/window.h"

class TTexture;

class TImage : public TWindow {
 public:
  explicit TImage(bool targetPass);

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TImage::Create); }
  TString GetClassName() const override { return "TImage"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }
  void Init(TWindowStyle& style) override;
  void Draw() override;

  void SetTexture(std::shared_ptr<TTexture> texture, float scale);
  const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }
  void SetAlpha(float alpha);
  void SetRotate(bool turned);
  void SetFlipFlags(int flags);
  float GetScale() const { return mScale; }
  float GetAlpha() const { return mAlpha; }
  int GetFlipFlags() const { return mFlipFlags; }
  bool IsTurned() const { return mTurned; }

 private:
  void Resize();

  std::shared_ptr<TTexture> mTexture;
  float mScale = 1.0f;
  float mAlpha = 1.0f;
  int mFlipFlags = 0;
  bool mTurned = false;
};
