/*
 * Two step-counted animations, each moving a sprite of its own. Every Step call advances one
 * stage, and past a limit the sprite is taken off its parent while the animation object still
 * holds it. A message needs Init before its first Step, since Step uses the root sprite untested.
 */
#include "game/scenes/sceneanims.h"

#include <cmath>
#include <numbers>

#include "core/particles/fxsprite.h"
#include "core/render/sprite.h"
#include "core/render/textsprite.h"
#include "core/render/texture.h"
#include "game/scenes/scenehost.h"
#include "game/scenes/sceneui.h"

namespace {

constexpr uint32_t kGrowSteps = 80;
constexpr uint32_t kFadeFrom = 50;
constexpr uint32_t kDetachAfter = 100;
constexpr float kMessageGoneY = -65;
constexpr float kMessageDetachY = -62.5f;

}  // namespace

// ---- Found animation ----

TSceneFoundAnim::TSceneFoundAnim(const std::shared_ptr<TSprite>& item, TSprite* scene, bool particles)
    : mSaved(IdentitySpec()) {
  mCopy = TSprite::Create(0);
  TDrawSpec spec = item->mSpec;
  // The copy hangs under the scene instead of the item's container, so the container's placement
  // is folded in here to keep it at the same spot.
  if (TSprite* container = item->GetParent()) spec = spec.Compose(container->mSpec);
  mSaved = spec;
  mCopy->mSpec = spec;
  if (particles) {
    TSceneHost* host = GetSceneHost();
    mParticles = TFxSprite::Create(0, "sceneui/foundparticle.lua", host ? host->GetEffectTask() : nullptr);
    if (mParticles) mCopy->AddChild(mParticles);
  }
  mCopy->AddChild(TSprite::Create(0, item->GetTexture()));
  if (scene) scene->AddChild(mCopy);
}

bool TSceneFoundAnim::IsDetached() const { return mCopy->GetParent() == nullptr; }

void TSceneFoundAnim::Step() {
  uint32_t c = mStepCount;
  // Starting again from the saved transform keeps the scaling from piling up. The factor runs from
  // 1 at count 0 to 2 at count 80, while alpha falls from 1 at 50 to 0 at 80.
  mCopy->mSpec.mTransform = mSaved.mTransform;
  if (c <= kGrowSteps) {
    mCopy->mSpec.mTransform.Scale(static_cast<float>(2 - std::cos(c / 80.0 * std::numbers::pi / 2)));
    if (c >= kFadeFrom) mCopy->mSpec.mAlpha = static_cast<float>(std::cos((c - 50.0) / 30.0 * std::numbers::pi / 2));
  }
  if (c > kDetachAfter) {
    if (TSprite* parent = mCopy->GetParent()) parent->RemoveChild(mCopy);
  }
  ++mStepCount;
}

// ---- Gossip bubble ----

void TSceneMessage::Init(const TString& iconId, const TString& text) {
  mIconId = iconId;
  mText = text;
  mStepCount = 0;
  mRoot = TSprite::Create(0);
  SetSpritePosition(*mRoot, kStartX, kStartY);
  mBuilt = false;
  Build();
}

void TSceneMessage::Build() {
  if (mBuilt || !mRoot) return;
  std::shared_ptr<TSprite> background = TSprite::Create(0, TTexture::Get("sceneui/message"));
  SetSpritePosition(*background, -5.5f, 0);
  mRoot->AddChild(background);
  std::shared_ptr<TSprite> icon = TSprite::Create(0, TTexture::Get(TString::Format("scenes/cards/in_%s", mIconId.CStr())));
  SetSpritePosition(*icon, 87, 0);
  mRoot->AddChild(icon);
  std::shared_ptr<TTextSprite> text =
      TTextSprite::Create(150, 90, 5, "fonts/candara.mvec", 14, TColor(0, 0, 0, 1), 0);
  if (text) {
    text->SetText(mText);
    SetSpritePosition(*text, -37.4f, 5);
    mRoot->AddChild(text);
  }
  mBuilt = true;
}

void TSceneMessage::Step() {
  if (!mBuilt) Build();
  ++mStepCount;
  if (mStepCount > kSteps) mTargetY = kMessageGoneY;
  float& y = mRoot->mSpec.mTransform.m[2][1];
  // Each step covers a thirtieth of the remaining way: from -61 towards 239 the first move is 10.
  // The target is approached but not reached, so the detach height lies short of kMessageGoneY.
  y += (mTargetY - y) / 30;
  if (y < kMessageDetachY) {
    if (TSprite* parent = mRoot->GetParent()) parent->RemoveChild(mRoot);
  }
}
