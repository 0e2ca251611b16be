// The pieces of the photo-shot puzzles: figures that run out from a hiding place to a peak point
// and back (a puzzle sprite, or a game element with numbered states), and the photograph the
// player takes, with its captured picture and its five animations.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "core/render/rect.h"
#include "game/core/gameelement.h"
#include "game/puzzles/puzzlesprite.h"

class TTexture;

// One out-and-back run: the centre at elapsed ms of a run of duration ms, sine eased, at `from`
// at both ends and at `to` half-way. A run of 0 ms (or less) stays at `from`.
TVec2 PeekPosition(const TVec2& from, const TVec2& to, int32_t elapsed, int32_t duration);
// Progress of a run, 0 to 1; 1 for a run of no length.
float PeekProgress(int32_t elapsed, int32_t duration);
// True when p lies on the texture's box centred at the point `at`: with alpha threshold 0 a
// transparent pixel of the box counts too, so a shot close beside a figure's outline is good (the
// viewfinder, wider than any figure, still takes in some of it).
bool TextureHitAt(const std::shared_ptr<TTexture>& texture, const TVec2& at, const TPoint& p);

class TPhotoSprite : public TPuzzleSprite {
 public:
  static std::shared_ptr<TPhotoSprite> Create(const TString& name, const TString& image, const TVec2& home,
                                              const TVec2& peak, int32_t pathMs, int32_t restMs, bool fake);
  TPhotoSprite(const TString& name, std::shared_ptr<TSprite> sprite, const TVec2& home, const TVec2& peak,
               int32_t pathMs, int32_t restMs, bool fake);

  void StartMove();
  // One step of the path; false only once the sprite was shot.
  bool Update(int32_t ms);
  // A model on its way, not shot, inside its hit window: a photo on it now counts.
  bool InShotWindow() const;
  bool CanBeShot(const TPoint& p);
  // Hides the sprite whatever the flag.
  void SetShot(bool shot);
  // Removes the word where it is and appends it.
  void AddTag(const TString& word);
  // Null when there is none.
  const std::list<TString>* GetTags() const { return mTags.empty() ? nullptr : &mTags; }

  bool IsShot() const { return mShot; }
  bool IsMoving() const { return mMoving; }
  bool IsFake() const { return mFake; }
  bool IsHintQueued() const { return mHintQueued; }
  void SetHintQueued(bool queued) { mHintQueued = queued; }
  int32_t GetElapsed() const { return mElapsed; }
  int32_t GetPathTime() const { return mPathTime; }
  int32_t GetIdleTime() const { return mIdleTime; }
  int32_t GetRestTime() const { return mRestTime; }
  TVec2 GetPeak() const { return mPeak; }
  void SetHitWindow(float minimum, float maximum) {
    mHitMin = minimum;
    mHitMax = maximum;
  }
  float GetHitMin() const { return mHitMin; }
  float GetHitMax() const { return mHitMax; }

 private:
  std::list<TString> mTags;
  bool mHintQueued = false;
  bool mShot = false;
  bool mMoving = false;
  bool mFake;
  int32_t mElapsed = 0;
  int32_t mPathTime;
  int32_t mIdleTime = 0;
  int32_t mRestTime;
  TVec2 mPeak;
  float mHitMin = 0.3f;
  float mHitMax = 1.0f;
};

// One numbered state of a photo element: a run from `from` to `to` and back, its picture and the
// part of its progress in which a photo counts (above min, up to max).
struct TPhotoStateInfo {
  int32_t duration = 0;
  TVec2 from;
  TVec2 to;
  float unused = 0;
  float hitMin = 0;
  float hitMax = 0;
  std::shared_ptr<TTexture> image;
};

class TPhotoElement : public TGameElement {
 public:
  static std::shared_ptr<TPhotoElement> Create(int kind, float x, float y, const TString& image);
  TPhotoElement(int kind, float x, float y, const TString& image) : TGameElement(kind, x, y, image) {}

  using TGameElement::Draw;
  // Only while visible and a state runs.
  void Draw(float x, float y, float alpha, float scale, float rotation, int flags) override;
  void Draw() override;
  void DrawIfActive();

  void SetStateInfo(int32_t state, const TPhotoStateInfo& info) { mStates[state] = info; }
  // A copy; all zeros with no image for a state never stored.
  TPhotoStateInfo GetStateInfo(int32_t state) const;
  // Negative numbers are ignored; 0 stops the element and keeps its picture.
  void SetState(int32_t state);
  // False in state 0; else one step of the run.
  bool Update(int32_t ms);
  // A state runs, inside its hit window, and the element may be hit.
  bool InShotWindow() const;
  bool CanBeShot(const TPoint& p);

  int32_t GetState() const { return mState; }
  int32_t GetElapsed() const { return mElapsed; }
  bool IsNeverHit() const { return mNeverHit; }
  void SetNeverHit(bool never) { mNeverHit = never; }

 private:
  int32_t mState = 0;
  std::map<int32_t, TPhotoStateInfo> mStates;
  int32_t mElapsed = 0;
  bool mNeverHit = false;
};

class TPhoto : public TGameElement {
 public:
  static constexpr int kPictureSize = 256;
  enum Animation : int32_t { kResting = 0, kShow = 1, kBurn = 2, kReturn = 3, kFlyAway = 4, kPop = 5 };

  static std::shared_ptr<TPhoto> Create(int kind, float slotX, float slotY, const TString& frame, const TVec2& row);
  TPhoto(int kind, float slotX, float slotY, const TString& frame, const TVec2& row);
  ~TPhoto() override;

  // Burned image, a blank 256 x 256 picture with alpha, the frame.
  void Load() override;
  using TGameElement::Draw;
  // The frame at (x, y) when visible; the picture, when shown, centred on the frame.
  void Draw(float x, float y, float alpha, float scale, float rotation, int flags) override;
  void Draw(const TDrawSpec& spec) override;
  void Draw() override;
  void Draw(float x, float y) override;
  // The photo as its animation places it.
  void DrawPhoto();
  void DrawBurned(float x, float y, float alpha, float scale, float rotation, int flags);

  void StartAnimation(int32_t kind, const TVec2& target);
  // Advances and chains the animations: 1 -> 3 -> 0, 2 -> 4 -> 0 (picture hidden).
  void Update(int32_t ms);
  void SetShowPicture(bool show) { mShowPicture = show; }
  bool IsPictureShown() const { return mShowPicture; }
  const std::shared_ptr<TTexture>& GetPictureTexture() const { return mPicture; }
  // Keeps a copy of the picture's pixels, to survive a lost display device.
  void SavePicture();
  // A new picture texture filled from the copy.
  void RestorePicture();

  int32_t GetAnimation() const { return mAnimation; }
  int32_t GetAnimationElapsed() const { return mAnimationElapsed; }
  TVec2 GetTarget() const { return mTarget; }
  TVec2 GetRowPoint() const { return mRow; }
  int32_t GetDuration(int32_t kind) const;
  // Where DrawPhoto puts the photo's centre now, with its scale and angle.
  void GetPlacement(TVec2& at, float& scale, float& angle) const;
  const std::vector<uint32_t>& GetSavedPixels() const { return mBuffer; }

 private:
  // The picture's pixels into the copy (toBuffer) or the copy into the picture, row by row.
  void CopyPicture(bool toBuffer);

  std::shared_ptr<TTexture> mPicture;
  std::vector<uint32_t> mBuffer;
  std::shared_ptr<TTexture> mBurned;
  bool mShowPicture = false;
  int32_t mAnimation = kResting;
  int32_t mAnimationElapsed = 0;
  TVec2 mTarget;
  TVec2 mRow;
  std::map<int32_t, int32_t> mDurations{{1, 3000}, {2, 2000}, {3, 1000}, {4, 1000}, {5, 500}};
};
