/*
 * Draws a push button from a still picture and a frame animation. Init sizes the window to the
 * picture and starts a 10 ms timer; OnTaskAnimate gathers the elapsed time and moves the sprite's
 * frame, and Draw chooses picture or sprite by button state. The sprite's current frame is shared:
 * the timer advances it and Draw rewinds it.
 */
#include "game/screens/secretinfbutton.h"

#include "core/render/animatedtexture.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/sprites/assetmap.h"
#include "core/render/texture.h"
#include "game/core/settings.h"

namespace {

constexpr const char* kPicture = "metamap/images/secret_informer";
constexpr const char* kAnimation = "metamap/anim/anim_anim_secret_informer";

std::shared_ptr<TTexture> Picture() {
  TSettings* settings = TSettings::Get();
  return settings ? settings->GetAssetMap()->GetTexture(kPicture) : nullptr;
}

}  // namespace

TSecretInfButton::TSecretInfButton() = default;

TSecretInfButton::~TSecretInfButton() = default;

void TSecretInfButton::Init(TWindowStyle& style) {
  TButton::Init(style);
  if (std::shared_ptr<TTexture> picture = Picture()) SetSize(picture->GetWidth(), picture->GetHeight());
  mAnimation = TAnimatedSprite::Create(0);
  mAnimation->SetTexture(TAnimatedTexture::Get(kAnimation, "", ""));
  mAnimation->SetCurrentFrame(1);
  mAccumulated = 0;
  mLastTick = 0;
  StartAnimation(10, true, false, true);
}

int TSecretInfButton::GetFrame() const { return mAnimation ? mAnimation->GetCurrentFrame() : -1; }

void TSecretInfButton::Draw() {
  std::shared_ptr<TTexture> picture = Picture();
  if (!picture) return;
  float cx = static_cast<float>(picture->GetWidth()) / 2;
  float cy = static_cast<float>(picture->GetHeight()) / 2;
  T2dDrawScope scope;
  switch (GetState()) {
    case 0:
      // Drawing state 0 rewinds the sprite, while the timer goes on advancing the frame whatever
      // the state.
      if (mAnimation) mAnimation->SetCurrentFrame(0);
      picture->DrawAt(cx, cy, 1, 1, 0, 0);
      break;
    case 1:
    case 3:
      picture->DrawAt(cx, cy, 1, 1, 0, 0);
      break;
    case 2:
      if (mAnimation) mAnimation->Draw(TDrawSpec(TVec2{cx, cy}, 1, 1, 0), -1);
      break;
    default:
      break;
  }
}

bool TSecretInfButton::OnTaskAnimate() {
  TWindowAnim* task = GetAnimTask();
  int now = task ? task->GetTime() : 0;
  // With passes 10 ms apart the sum reaches 70 on the seventh; the eighth moves the frame and
  // starts again from 0, dropping the excess.
  if (mAccumulated < kFrameWait) {
    mAccumulated += now - mLastTick;
  } else {
    // Stops on the last frame instead of wrapping: with 5 frames it stays at 4.
    if (mAnimation && mAnimation->GetCurrentFrame() + 1 < mAnimation->GetFrameCount())
      mAnimation->SetCurrentFrame(mAnimation->GetCurrentFrame() + 1);
    mAccumulated = 0;
  }
  mLastTick = now;
  return true;
}
