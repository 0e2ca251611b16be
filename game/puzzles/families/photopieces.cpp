/*
 * Moves the figures the player photographs along an out-and-back path, and holds, animates and
 * draws the photographs taken. Both kinds of figure take their place from PeekPosition at the
 * elapsed time of the run, and the same elapsed time decides whether a shot counts. A photo keeps
 * a picture texture and a copy of its pixels; StartAnimation sets what it is doing, Update moves
 * that on by time, and GetPlacement turns it into a place, scale and angle for DrawPhoto. Load
 * must run before a photo has a texture to draw.
 */
#include "game/puzzles/families/photopieces.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "core/render/sprite.h"
#include "core/render/texture.h"

namespace {

constexpr const char* kBurnedImage = "puzzles/pictureshot_1/images/burned_photo";
// Where a burned photo falls to: below the middle of the screen.
constexpr TVec2 kFallPoint(512, 1024);

TVec2 Mix(const TVec2& a, const TVec2& b, float s) { return TVec2(a.x * (1 - s) + b.x * s, a.y * (1 - s) + b.y * s); }

}  // namespace

// Not capped: 2010 ms of a 2000 ms run give 1.005, which is past a hit window that ends at 1.
float PeekProgress(int32_t elapsed, int32_t duration) {
  if (duration <= 0) return 1.0f;
  return static_cast<float>(elapsed) / static_cast<float>(duration);
}

TVec2 PeekPosition(const TVec2& from, const TVec2& to, int32_t elapsed, int32_t duration) {
  if (duration <= 0) return from;
  // Half a sine wave: in a run of 2000 ms the share of the way is 0 at the start, about 0.71 at
  // 500 ms, 1 at 1000 ms and 0 again at 2000 ms.
  float s = std::sin(std::numbers::pi_v<float> * PeekProgress(elapsed, duration));
  return Mix(from, to, s);
}

// Builds a throwaway sprite so that the sprite's own hit test does the work; a null texture can't
// be hit.
bool TextureHitAt(const std::shared_ptr<TTexture>& texture, const TVec2& at, const TPoint& p) {
  if (!texture) return false;
  std::shared_ptr<TSprite> sprite = TSprite::Create(0, texture);
  sprite->mSpec = TDrawSpec(at, 1.0f, 1.0f, 0);
  return sprite->HitTest(p.x, p.y, IdentitySpec(), 0, -1);
}

// ---- TPhotoSprite ------------------------------------------------------------------------------

std::shared_ptr<TPhotoSprite> TPhotoSprite::Create(const TString& name, const TString& image, const TVec2& home,
                                                   const TVec2& peak, int32_t pathMs, int32_t restMs, bool fake) {
  return std::make_shared<TPhotoSprite>(name, TSprite::Create(0, TTexture::Get(image, 0)), home, peak, pathMs, restMs,
                                        fake);
}

TPhotoSprite::TPhotoSprite(const TString& name, std::shared_ptr<TSprite> sprite, const TVec2& home, const TVec2& peak,
                           int32_t pathMs, int32_t restMs, bool fake)
    : TPuzzleSprite(name, std::move(sprite), home), mFake(fake), mPathTime(pathMs), mRestTime(restMs), mPeak(peak) {}

void TPhotoSprite::StartMove() {
  mMoving = true;
  mElapsed = 0;
  GetSprite()->SetVisible(true);
}

// Places the sprite first and adds the time afterwards, so the first step of a run shows it at its
// home. The clamp makes the last step land on the end of the path, which is home again, before the
// sprite is hidden.
bool TPhotoSprite::Update(int32_t ms) {
  if (mShot) return false;
  if (!mMoving) {
    // Counted while resting and set to 0 when a run ends, so the rest is measured from the end of
    // the last run.
    mIdleTime += ms;
    return true;
  }
  mElapsed = std::min(mElapsed, mPathTime);
  TVec2 p = PeekPosition(GetHomePosition(), mPeak, mElapsed, mPathTime);
  SetPosition(p.x, p.y);
  if (mElapsed >= mPathTime) {
    mMoving = false;
    mElapsed = 0;
    mIdleTime = 0;
    GetSprite()->SetVisible(false);
  } else {
    mElapsed += ms;
  }
  return true;
}

bool TPhotoSprite::InShotWindow() const {
  if (mShot || !mMoving || mFake) return false;
  // Both ends count: a path of 2000 ms with the default window is open from 600 ms to 2000 ms.
  float progress = PeekProgress(mElapsed, mPathTime);
  return mHitMin <= progress && progress <= mHitMax;
}

bool TPhotoSprite::CanBeShot(const TPoint& p) { return InShotWindow() && HitTest(p.x, p.y, 0); }

void TPhotoSprite::SetShot(bool shot) {
  mShot = shot;
  GetSprite()->SetVisible(false);
}

void TPhotoSprite::AddTag(const TString& word) {
  mTags.remove(word);
  mTags.push_back(word);
}

// ---- TPhotoElement -----------------------------------------------------------------------------

std::shared_ptr<TPhotoElement> TPhotoElement::Create(int kind, float x, float y, const TString& image) {
  return std::make_shared<TPhotoElement>(kind, x, y, image);
}

void TPhotoElement::Draw(float x, float y, float alpha, float scale, float rotation, int flags) {
  if (mState != 0) TGameElement::Draw(x, y, alpha, scale, rotation, flags);
}

void TPhotoElement::Draw() { Draw(mX, mY, 1.0f, 1.0f, 0.0f, 0); }

void TPhotoElement::DrawIfActive() {
  if (mState != 0) Draw();
}

TPhotoStateInfo TPhotoElement::GetStateInfo(int32_t state) const {
  auto it = mStates.find(state);
  return it == mStates.end() ? TPhotoStateInfo() : it->second;
}

void TPhotoElement::SetState(int32_t state) {
  if (state < 0) return;
  mElapsed = 0;
  mState = state;
  // A state never stored has no image, so the element is then left without a texture.
  if (state != 0) mTexture = GetStateInfo(state).image;
}

// The step that reaches the end still returns true and sets state 0; the next one returns false,
// and the puzzle counts idle time from there.
bool TPhotoElement::Update(int32_t ms) {
  if (mState == 0) return false;
  TPhotoStateInfo info = GetStateInfo(mState);
  mElapsed = std::min(mElapsed, info.duration);
  TVec2 p = PeekPosition(info.from, info.to, mElapsed, info.duration);
  SetPosition(p.x, p.y);
  // A state of no length (never stored) ends at once.
  if (mElapsed >= info.duration) {
    mElapsed = 0;
    mState = 0;
  }
  mElapsed += ms;
  return true;
}

bool TPhotoElement::InShotWindow() const {
  if (mState == 0 || mNeverHit) return false;
  TPhotoStateInfo info = GetStateInfo(mState);
  // PeekProgress reports 1 for a run of no length, which would pass as the end of a window that
  // reaches 1.
  if (info.duration <= 0) return false;
  float progress = PeekProgress(mElapsed, info.duration);
  return info.hitMin < progress && progress <= info.hitMax;
}

bool TPhotoElement::CanBeShot(const TPoint& p) { return InShotWindow() && TextureHitAt(mTexture, TVec2(mX, mY), p); }

// ---- TPhoto ------------------------------------------------------------------------------------

std::shared_ptr<TPhoto> TPhoto::Create(int kind, float slotX, float slotY, const TString& frame, const TVec2& row) {
  return std::make_shared<TPhoto>(kind, slotX, slotY, frame, row);
}

TPhoto::TPhoto(int kind, float slotX, float slotY, const TString& frame, const TVec2& row)
    : TGameElement(kind, slotX, slotY, frame), mBuffer(size_t(kPictureSize) * kPictureSize, 0u), mRow(row) {}

TPhoto::~TPhoto() {
  mPicture.reset();
  mBurned.reset();
}

void TPhoto::Load() {
  mBurned = TTexture::Get(kBurnedImage, 0);
  mPicture = TTexture::Create(kPictureSize, kPictureSize, true);
  mTexture = TTexture::Get(mTextureName, 0);
}

void TPhoto::Draw(float x, float y, float alpha, float scale, float rotation, int flags) {
  if (mVisible && mTexture) mTexture->DrawAt(x, y, alpha, scale, rotation, flags);
  if (!mShowPicture || !mPicture) return;
  float fw = mTexture ? static_cast<float>(mTexture->GetWidth()) : 0.0f;
  float fh = mTexture ? static_cast<float>(mTexture->GetHeight()) : 0.0f;
  float px = x + fw / 2 - static_cast<float>(mPicture->GetWidth()) / 2;
  float py = y + fh / 2 - static_cast<float>(mPicture->GetHeight()) / 2;
  mPicture->DrawAt(px, py, alpha, scale, rotation, flags);
}

void TPhoto::Draw(const TDrawSpec& spec) { (void)spec; }

void TPhoto::Draw() { Draw(mX, mY, 1.0f, 1.0f, 0.0f, 0); }

void TPhoto::Draw(float x, float y) {
  if (mVisible && mTexture) mTexture->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
  if (mShowPicture && mPicture) mPicture->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
}

void TPhoto::DrawBurned(float x, float y, float alpha, float scale, float rotation, int flags) {
  if (mBurned) mBurned->DrawAt(x, y, alpha, scale, rotation, flags);
}

int32_t TPhoto::GetDuration(int32_t kind) const {
  auto it = mDurations.find(kind);
  return it == mDurations.end() ? 0 : it->second;
}

// From kReturn on, s eases from 0 to 1 along a quarter sine; w swings with a period of about 3140
// ms. The return ends at scale 0.5 after two full turns, which is how a resting photo looks, so
// nothing jumps when kResting takes over. At 500 ms of the 1000 ms return s is about 0.71: the
// photo is 71% of the way to its slot, at scale 0.65.
void TPhoto::GetPlacement(TVec2& at, float& scale, float& angle) const {
  float w = std::sin(static_cast<float>(mAnimationElapsed) / 500.0f);
  float s = 0;
  int32_t duration = GetDuration(mAnimation);
  if (mAnimation >= kReturn && duration > 0)
    s = std::sin(std::numbers::pi_v<float> / 2 * static_cast<float>(mAnimationElapsed) / static_cast<float>(duration));
  TVec2 slot(mX, mY);
  switch (mAnimation) {
    case kShow:
      at = TVec2(mTarget.x, mTarget.y + 4 * w), scale = 1.0f, angle = 0;
      return;
    case kBurn:
      at = TVec2(mTarget.x, mTarget.y + 7 * w), scale = 1.0f, angle = 0;
      return;
    case kReturn:
      at = Mix(mTarget, slot, s), scale = 1 - s / 2, angle = -4 * std::numbers::pi_v<float> * s;
      return;
    case kFlyAway: {
      TVec2 p = Mix(mTarget, kFallPoint, s);
      at = TVec2(p.x + 14 * w, p.y + 7 * w), scale = 1.0f, angle = 2 * std::numbers::pi_v<float> * s;
      return;
    }
    case kPop: {
      // Update doesn't end this animation, so its time runs on past 500 ms; without this line the
      // sine would fall again and carry the photo back to its slot.
      if (mAnimationElapsed > 500) s = 1;
      TVec2 p = Mix(slot, mRow, s);
      at = TVec2(p.x, p.y + 7 * w), scale = 0.5f + s / 2, angle = 2 * std::numbers::pi_v<float> * s;
      return;
    }
    default:
      at = slot, scale = 0.5f, angle = 0;
      return;
  }
}

void TPhoto::DrawPhoto() {
  TVec2 at;
  float scale = 1, angle = 0;
  GetPlacement(at, scale, angle);
  Draw(at.x, at.y, 1.0f, scale, angle, 0);
  if (mAnimation == kBurn || mAnimation == kFlyAway) DrawBurned(at.x, at.y, 1.0f, 1.0f, angle, 0);
}

void TPhoto::StartAnimation(int32_t kind, const TVec2& target) {
  mAnimation = kind;
  mAnimationElapsed = 0;
  mTarget = target;
}

void TPhoto::Update(int32_t ms) {
  int32_t duration = GetDuration(mAnimation);
  bool over = mAnimationElapsed > duration;
  switch (mAnimation) {
    case kShow:
      if (over) StartAnimation(kReturn, mTarget);
      break;
    case kBurn:
      if (over) StartAnimation(kFlyAway, mTarget);
      break;
    case kReturn:
      if (over) StartAnimation(kResting, TVec2(0, 0));
      break;
    case kFlyAway:
      if (over) {
        // Once kBurn and kFlyAway are over, this flag alone tells a missed photo from a good one.
        mShowPicture = false;
        StartAnimation(kResting, TVec2(0, 0));
      }
      break;
    default:
      break;
  }
  mAnimationElapsed += ms;
}

void TPhoto::SavePicture() { CopyPicture(true); }

// The new texture is blank, so its content comes from the last SavePicture; before any save the
// copy holds zeros.
void TPhoto::RestorePicture() {
  mPicture.reset();
  mPicture = TTexture::Create(kPictureSize, kPictureSize, true);
  CopyPicture(false);
}

// Goes row by row because the pitch of the locked texture, counted in pixels here, may differ from
// the 256 pixels of a kept row. When the lock fails both sides stay as they were.
void TPhoto::CopyPicture(bool toBuffer) {
  if (!mPicture) return;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!mPicture->Lock(pixels, pitch)) return;
  int w = std::min(mPicture->GetWidth(), kPictureSize);
  int h = std::min(mPicture->GetHeight(), kPictureSize);
  for (int y = 0; y < h; ++y) {
    uint32_t* row = pixels + size_t(y) * pitch;
    uint32_t* kept = &mBuffer[size_t(y) * kPictureSize];
    std::memcpy(toBuffer ? kept : row, toBuffer ? row : kept, size_t(w) * sizeof(uint32_t));
  }
  mPicture->Unlock();
}
