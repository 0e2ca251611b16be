// The slider: a rail of three texture pieces (top, stretched middle, bottom) and a thumb image
// dragged along it; its value runs from 0 to 1 and it reports to its parent with slider messages.
#pragma once

#include <memory>

#include "core/render/drawspec.h"
#include "core/ui/window.h"

class TImage;
class TTexture;

class TSlider : public TWindow {
 public:
  TSlider();
  ~TSlider() override;

  LF_WINDOW_CLASS(TSlider, TWindow)
  void Init(TWindowStyle& style) override;
  void Draw() override;
  bool OnMouseDown(const TPoint& p) override;
  bool OnMouseUp(const TPoint& p) override;
  bool OnMouseMove(const TPoint& p) override;
  bool OnMouseLeave() override;

  float GetValue() const { return mValue; }
  // Clamped to 0..1 (NaN counts as 0); sends kSliderValChanged unless silent.
  void SetValue(float value, bool silent);
  void PlaceThumb();
  void UpdateThickness();
  void SetRails(std::shared_ptr<TTexture> top, std::shared_ptr<TTexture> middle, std::shared_ptr<TTexture> bottom);
  void SetThumbImages(std::shared_ptr<TTexture> thumb, std::shared_ptr<TTexture> rollover);
  void SetHorizontal(bool horizontal) { mHorizontal = horizontal; }
  void SetYOffset(int offset) { mYOffset = offset; }
  void SetScale(float scale) { mScale = scale; }
  bool IsHorizontal() const { return mHorizontal; }
  bool IsDragging() const { return mDragging != 0; }
  TImage* GetThumb() const { return mThumb; }
  int GetThickness() const { return mThickness; }
  int RailLength() const { return mHorizontal ? Width() : Height(); }

  // Writes the six vertices of one rail piece; returns its length along the rail (0 without a
  // texture).
  int BuildRailPiece(const TTexture* texture, int offset, bool stretch, TDxVertex out[6]) const;

 private:
  void Send(int kind);
  TRect ThumbRect() const;
  void ShowThumb(bool rollover);

  int mDragging = 0;
  bool mInitialised = false;
  TImage* mThumb;
  std::shared_ptr<TTexture> mThumbTexture, mRolloverTexture;
  std::shared_ptr<TTexture> mRailTop, mRailMiddle, mRailBottom;
  float mValue = 0;
  float mScale = 1.0f;
  int mYOffset = 0;
  int mThickness = 0;
  bool mHorizontal = false;
};
