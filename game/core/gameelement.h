// Light drawable objects of the mini-puzzles: a picture centred on a point, or a frame animation
// at a point that plays its "DoAnim" function. The owning puzzle loads, draws and hit-tests them.
#pragma once

#include <memory>

#include "core/platform/tstring.h"
#include "core/render/drawspec.h"
#include "core/render/rect.h"
#include "core/ui/window.h"

class TTexture;
class TAnimatedSprite;

// What every element has: an id, a point and whether it is shown.
class TElementPlace {
 public:
  TElementPlace(int id, float x, float y) : mId(id), mX(x), mY(y) {}

  int GetId() const { return mId; }
  float GetX() const { return mX; }
  float GetY() const { return mY; }
  bool IsVisible() const { return mVisible; }
  void SetVisible(bool visible) { mVisible = visible; }

 protected:
  int mId;
  float mX, mY;
  bool mVisible = true;
};

class TGameElement : public TElementPlace {
 public:
  TGameElement(int id, float x, float y, const TString& textureName);
  virtual ~TGameElement();

  virtual void Load();
  virtual void Draw(float x, float y, float alpha, float scale, float rotation, int flags);
  virtual void Draw(const TDrawSpec& spec);
  virtual void Draw();
  virtual void Draw(float x, float y);
  // A zoom-in fade for t from 0 (transparent, double size) to 1; drawn even when hidden.
  virtual void DrawAppearing(float t);
  virtual TRect GetRect();
  // threshold < 0: the bounding rectangle only; otherwise the pixel under the point.
  virtual bool HitTest(const TPoint& point, int threshold);

  void SetPosition(float x, float y) {
    mX = x;
    mY = y;
  }
  // A hidden element that still answers hit tests (the puzzles' invisible targets).
  bool IsHitWhenHidden() const { return mHitWhenHidden; }
  void SetHitWhenHidden(bool hit) { mHitWhenHidden = hit; }
  const std::shared_ptr<TTexture>& GetTexture() const { return mTexture; }

 protected:
  TString mTextureName;
  std::shared_ptr<TTexture> mTexture;
  bool mHitWhenHidden = false;
};

class TAnimGameElement : public TElementPlace {
 public:
  TAnimGameElement(int id, float x, float y, const TString& animationName);
  virtual ~TAnimGameElement();

  virtual void Load();
  virtual void Draw();
  virtual void Draw(float x, float y);
  // Tests the point against the sprite placed at the origin: the element's position is not added.
  virtual bool HitTest(const TPoint& point, int threshold);
  virtual void DoAnim();

  const std::shared_ptr<TAnimatedSprite>& GetSprite() const { return mSprite; }

 protected:
  TString mAnimationName;
  std::shared_ptr<TAnimatedSprite> mSprite;
};

std::shared_ptr<TGameElement> CreateGameElement(int id, float x, float y, const TString& textureName);
std::shared_ptr<TAnimGameElement> CreateAnimGameElement(int id, float x, float y, const TString& animationName);
