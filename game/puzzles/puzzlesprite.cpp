/*
 * Keeps a piece's live position in row 2 of its sprite's transform and its home in a separate copy
 * of the draw spec, so dragging changes the first and ReturnHome copies the position back from the
 * second. Overlays are held both in mOverlays and as children of the sprite, which draws them
 * along with itself. Dismiss is final: nothing here sets mActive again.
 */
#include "game/puzzles/puzzlesprite.h"

#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/texture.h"

std::shared_ptr<TPuzzleSprite> TPuzzleSprite::Create(const TString& name, const TString& image,
                                                     const TVec2& position) {
  return std::make_shared<TPuzzleSprite>(name, TSprite::Create(0, TTexture::Get(image, 0)), position);
}

std::shared_ptr<TPuzzleSprite> TPuzzleSprite::CreateFromSprite(const TString& name,
                                                               const std::shared_ptr<TSprite>& sprite,
                                                               const TVec2& position) {
  // The constructor and the other methods use mSprite unchecked, so a missing sprite is replaced
  // here.
  return std::make_shared<TPuzzleSprite>(name, sprite ? sprite : TSprite::Create(0), position);
}

TPuzzleSprite::TPuzzleSprite(const TString& name, std::shared_ptr<TSprite> sprite, const TVec2& position)
    : mName(name), mSprite(std::move(sprite)), mRestSpec(TVec2(0, 0), 1.0f, 1.0f, 0) {
  SetPosition(position.x, position.y);
  // Copied after SetPosition, so the starting point becomes the home.
  mRestSpec = mSprite->mSpec;
}

TPuzzleSprite::~TPuzzleSprite() { mOverlays.clear(); }

TVec2 TPuzzleSprite::GetPosition() const {
  return TVec2(mSprite->mSpec.mTransform.m[2][0], mSprite->mSpec.mTransform.m[2][1]);
}

void TPuzzleSprite::SetPosition(float x, float y) {
  TMat3& t = mSprite->mSpec.mTransform;
  t.m[2][0] = x;
  t.m[2][1] = y;
  t.m[2][2] = 1;
}

TVec2 TPuzzleSprite::GetHomePosition() const {
  return TVec2(mRestSpec.mTransform.m[2][0], mRestSpec.mTransform.m[2][1]);
}

void TPuzzleSprite::SetHomePosition(float x, float y) {
  mRestSpec.mTransform.m[2][0] = x;
  mRestSpec.mTransform.m[2][1] = y;
}

// Only the position goes back; scale and rotation stay as they are.
void TPuzzleSprite::ReturnHome() { SetPosition(mRestSpec.mTransform.m[2][0], mRestSpec.mTransform.m[2][1]); }

void TPuzzleSprite::ResetScale() {
  TMat3& t = mSprite->mSpec.mTransform;
  t.m[0][0] = 1;
  t.m[1][1] = 1;
}

void TPuzzleSprite::ResetTransform() { mSprite->mSpec.mTransform = TMat3(); }

void TPuzzleSprite::AddAnimation(const std::shared_ptr<TAnimatedSprite>& overlay) {
  if (!overlay) return;
  mOverlays.push_back(overlay);
  mSprite->AddChild(overlay);
}

void TPuzzleSprite::ClearAnimations() {
  mOverlays.clear();
  // Takes every child off the sprite, including any that AddAnimation did not put there.
  mSprite->RemoveAllChildren();
}

void TPuzzleSprite::Dismiss() {
  mActive = false;
  ClearAnimations();
  mSprite->SetVisible(false);
}

bool TPuzzleSprite::HitTest(int x, int y, int threshold) {
  if (!mActive) return false;
  TSprite* parent = mSprite->GetParent();
  // The point is tested in the immediate parent's space; a sprite without a parent is tested from
  // the origin at scale 1.
  TDrawSpec spec = parent ? parent->mSpec : TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, 0);
  return mSprite->HitTest(x, y, spec, threshold, -1);
}

void TPuzzleSprite::DrawWithTransform(const TDrawSpec& spec) { mSprite->Draw(spec, -1); }

void TPuzzleSprite::Draw() { mSprite->Draw(TDrawSpec(TVec2(0, 0), 1.0f, 1.0f, 0), -1); }
