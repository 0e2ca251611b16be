// A movable piece of a puzzle board: a named sprite with a home position (where it was built, or
// where SetHomePosition put it), an active flag and animated overlays attached as child sprites.
// Families keep their pieces in lists of shared handles, drag them, send them home, hit-test and
// draw them in their post-draw step; the photo sprites and adventure objects derive from it.
#pragma once

#include <list>
#include <memory>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "core/render/drawspec.h"

class TSprite;
class TAnimatedSprite;

class TPuzzleSprite {
 public:
  // A new sprite showing the image (TTexture::Get(image, 0)), at the position.
  static std::shared_ptr<TPuzzleSprite> Create(const TString& name, const TString& image, const TVec2& position);
  // Shares the sprite, or makes one without a texture when none is given.
  static std::shared_ptr<TPuzzleSprite> CreateFromSprite(const TString& name, const std::shared_ptr<TSprite>& sprite,
                                                         const TVec2& position);

  TPuzzleSprite(const TString& name, std::shared_ptr<TSprite> sprite, const TVec2& position);
  virtual ~TPuzzleSprite();
  TPuzzleSprite(const TPuzzleSprite&) = delete;
  TPuzzleSprite& operator=(const TPuzzleSprite&) = delete;

  // False when dismissed; else the sprite's own hit test (alpha at least the threshold; any pixel
  // of its rectangle when the threshold is below 0), children included.
  virtual bool HitTest(int x, int y, int threshold);
  virtual void DrawWithTransform(const TDrawSpec& spec);
  // At the sprite's own position.
  virtual void Draw();

  TString GetName() const { return mName; }
  void SetName(const TString& name) { mName = name; }
  std::shared_ptr<TSprite> GetSprite() const { return mSprite; }
  TVec2 GetPosition() const;
  void SetPosition(float x, float y);
  void SetPositionInt(int x, int y) { SetPosition(static_cast<float>(x), static_cast<float>(y)); }
  TVec2 GetHomePosition() const;
  // Stores a new home; the piece does not move.
  void SetHomePosition(float x, float y);
  void ReturnHome();
  // The two scale entries back to 1; position and rotation terms stay.
  void ResetScale();
  // Identity: scale 1, no rotation, at (0, 0).
  void ResetTransform();
  void AddAnimation(const std::shared_ptr<TAnimatedSprite>& overlay);
  void ClearAnimations();
  // For a piece that reached its place: inactive, overlays gone, sprite hidden.
  void Dismiss();
  bool IsActive() const { return mActive; }
  const std::list<std::shared_ptr<TAnimatedSprite>>& GetAnimations() const { return mOverlays; }

 private:
  TString mName;
  std::shared_ptr<TSprite> mSprite;
  TDrawSpec mRestSpec;
  bool mActive = true;
  std::list<std::shared_ptr<TAnimatedSprite>> mOverlays;
};
