/*
 * Shows one texture as a window and keeps the window's size in step with it. Init reads the style,
 * picks and loads the texture and hands it to SetTexture, which resizes the window; a quarter turn
 * resizes it too. Draw turns the stored scale, alpha, flip flags and turn into one draw call. The
 * setters that change the picture invalidate the window manager so that it is drawn again.
 */
#include "core/ui/image.h"

#include <cmath>

#include "core/platform/platform.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/texturedata.h"
#include "core/script/windowstyle.h"
#include "core/ui/windowmanager.h"

namespace {

void InvalidateScreen() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

int RoundHalfUp(float value) { return static_cast<int>(value + 0.5f); }

}  // namespace

TImage::TImage(bool targetPass) {
  if (targetPass) AddClassFlags(kWindowTargetPass);
  SetFlags(GetFlags() | kWindowOpaque);
}

TWindow* TImage::Create() { return new TImage(true); }

// Works from the unturned texture size: 101 pixels at scale 0.5 give 50.5, rounded to 51. A
// quarter turn swaps the sides, so a 200 by 100 picture gets a window 100 wide and 200 high.
// Without a texture the old size stays.
void TImage::Resize() {
  if (!mTexture) return;
  int w = RoundHalfUp(static_cast<float>(mTexture->GetWidth()) * mScale);
  int h = RoundHalfUp(static_cast<float>(mTexture->GetHeight()) * mScale);
  if (mTurned)
    SetSize(h, w);
  else
    SetSize(w, h);
}

void TImage::SetTexture(std::shared_ptr<TTexture> texture, float scale) {
  mTexture = std::move(texture);
  mScale = scale;
  Resize();
  InvalidateScreen();
}

void TImage::SetAlpha(float alpha) {
  mAlpha = alpha;
  // Opaque needs both full alpha and a texture without an alpha channel; the texture is the one
  // held at the time of this call.
  bool opaque = alpha == 1.0f && mTexture && !mTexture->HasAlpha();
  SetFlags(opaque ? GetFlags() | kWindowOpaque : GetFlags() & ~kWindowOpaque);
  InvalidateScreen();
}

void TImage::SetRotate(bool turned) {
  if (turned == mTurned) return;
  mTurned = turned;
  Resize();
  InvalidateScreen();
}

void TImage::SetFlipFlags(int flags) {
  mFlipFlags = flags;
  InvalidateScreen();
}

void TImage::Init(TWindowStyle& style) {
  TString image = style.GetString("image", "");
  TString mask = style.GetString("mask", "");
  float scale = static_cast<float>(style.GetNumber("scale", 1.0));
  bool alpha = style.GetBool("alpha", false);
  bool mipmap = style.GetBool("mipmap", false);
  if (style.GetBool("hflip", false)) mFlipFlags |= TDrawSpec::kMirror;
  if (style.GetBool("vflip", false)) mFlipFlags |= TDrawSpec::kFlip;
  if (style.GetBool("rotate", false)) mTurned = true;
  unsigned flags = 0;
  if (alpha) {
    SetFlags(GetFlags() & ~kWindowOpaque);
    flags |= 2;
  }
  if (mipmap) flags |= 1;
  std::shared_ptr<TTexture> texture;
  if (image.Length() != 0 && mask.Length() != 0)
    texture = TTexture::GetWithAlphaImage(image, mask, mipmap);
  else if (image.Length() != 0)
    texture = TTexture::Get(image, flags);
  // An explicit scale other than 1 wins over autoscale. The height ratio is used when it enlarges,
  // otherwise the width ratio: a 512x384 texture on a 1024x768 display gets 2, a 2048x1536 one
  // gets 0.5.
  if (texture && scale == 1.0f && style.GetBool("autoscale", false)) {
    int width = 1024, height = 768;
    bool fullScreen = false;
    if (TPlatform* platform = GetPlatform()) platform->GetDisplayMode(width, height, fullScreen);
    float sx = texture->GetWidth() ? static_cast<float>(width) / static_cast<float>(texture->GetWidth()) : 1.0f;
    float sy = texture->GetHeight() ? static_cast<float>(height) / static_cast<float>(texture->GetHeight()) : 1.0f;
    scale = sy > 1.0f ? sy : sx;
  }
  SetTexture(texture, scale);
  TWindow::Init(style);
}

void TImage::Draw() {
  if (!mTexture) return;
  T2dDrawScope scope;
  TDrawSpec spec(TVec2{0, 0}, mAlpha, mScale, mFlipFlags | TDrawSpec::kUsePivot);
  if (mTurned) {
    // Turning about the bottom-left corner puts that corner at the window's origin, so the turned
    // picture fills the swapped size set by Resize.
    spec.mPivot = TVec2{0, static_cast<float>(mTexture->GetHeight())};
    spec.mTransform.Rotate(static_cast<float>(M_PI / 2));
  }
  mTexture->Draw(spec);
}
