/*
 * Loads, draws and hit-tests the puzzle elements, one kind over a texture and the other over an
 * animated sprite. The constructors only store the resource name and Load fetches the resource, so
 * an element can be placed before it is loaded. The short Draw overloads pass on to fuller ones
 * that check visibility.
 */
#include "game/core/gameelement.h"

#include <cmath>
#include <numbers>

#include "core/render/animatedtexture.h"
#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/texture.h"

namespace {


TDrawSpec SpecAt(float x, float y) { return TDrawSpec(TVec2(x, y), 1.0f, 1.0f, 0); }

}  // namespace

// Every operation needs the texture: before Load, or after a failed one, an element draws
// nothing, measures as an empty rectangle at its centre and never hits.

TGameElement::TGameElement(int id, float x, float y, const TString& textureName)
    : TElementPlace(id, x, y), mTextureName(textureName) {}

TGameElement::~TGameElement() = default;

void TGameElement::Load() { mTexture = TTexture::Get(mTextureName, 0); }

void TGameElement::Draw(float x, float y, float alpha, float scale, float rotation, int flags) {
  if (mVisible && mTexture) mTexture->DrawAt(x, y, alpha, scale, rotation, flags);
}

void TGameElement::Draw(const TDrawSpec& spec) {
  if (mVisible && mTexture) mTexture->Draw(spec);
}

void TGameElement::Draw() { Draw(mX, mY); }

void TGameElement::Draw(float x, float y) { Draw(x, y, 1.0f, 1.0f, 0.0f, 0); }

void TGameElement::DrawAppearing(float t) {
  if (!mTexture) return;
  // Both curves are quarter sine waves that slow towards the end: t 0 gives alpha 0 and scale 2, t
  // 0.5 about 0.71 and 1.29, t 1 gives 1 and 1.
  float alpha = std::sin(t * (std::numbers::pi_v<float> / 2));
  float scale = 2.0f - std::sin((2.0f - t) * (std::numbers::pi_v<float> / 2));
  mTexture->DrawAt(mX, mY, alpha, scale, 0.0f, 0);
}

TRect TGameElement::GetRect() {
  float w = mTexture ? static_cast<float>(mTexture->GetWidth()) : 0.0f;
  float h = mTexture ? static_cast<float>(mTexture->GetHeight()) : 0.0f;
  return TRect(static_cast<int>(std::floor(mX - w / 2)), static_cast<int>(std::floor(mY - h / 2)),
               static_cast<int>(std::ceil(mX + w / 2)), static_cast<int>(std::ceil(mY + h / 2)));
}

bool TGameElement::HitTest(const TPoint& point, int threshold) {
  if (!(mVisible || mHitWhenHidden) || !mTexture) return false;
  // The sprite lives for this test only; it lends its hit test and takes the element's current
  // position through its spec.
  std::shared_ptr<TSprite> sprite = TSprite::Create(0, mTexture);
  sprite->mSpec = SpecAt(mX, mY);
  return sprite->HitTest(point.x, point.y, IdentitySpec(), threshold, -1);
}

TAnimGameElement::TAnimGameElement(int id, float x, float y, const TString& animationName)
    : TElementPlace(id, x, y), mAnimationName(animationName) {}

TAnimGameElement::~TAnimGameElement() = default;

void TAnimGameElement::Load() {
  // Each Load makes a new sprite, so a repeated call replaces the old one and any animation under
  // way.
  mSprite = TAnimatedSprite::Create(0);
  mSprite->SetTexture(TAnimatedTexture::Get(mAnimationName, "", ""));
  mSprite->SetCurrentFrame(0);
}

void TAnimGameElement::Draw() { Draw(mX, mY); }

void TAnimGameElement::Draw(float x, float y) {
  if (mVisible && mSprite) mSprite->Draw(SpecAt(x, y), -1);
}

bool TAnimGameElement::HitTest(const TPoint& point, int threshold) {
  if (!mVisible || !mSprite) return false;
  return mSprite->HitTest(point.x, point.y, SpecAt(0, 0), threshold, -1);
}

void TAnimGameElement::DoAnim() {
  if (mSprite) mSprite->Play("DoAnim");
}

std::shared_ptr<TGameElement> CreateGameElement(int id, float x, float y, const TString& textureName) {
  return std::make_shared<TGameElement>(id, x, y, textureName);
}

std::shared_ptr<TAnimGameElement> CreateAnimGameElement(int id, float x, float y, const TString& animationName) {
  return std::make_shared<TAnimGameElement>(id, x, y, animationName);
}
