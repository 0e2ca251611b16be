// What the scene draws over its sprite tree: the end transition, the distracter flash and
// countdown, the tutorial spotlight; and the description cards rebuilt after a display restore.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/particles/fxsprite.h"
#include "core/render/renderer.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "game/core/gameglobals.h"
#include "game/core/settings.h"
#include "game/scenes/scene.h"
#include "game/scenes/sceneelement.h"

namespace {

float F(double v) { return static_cast<float>(v); }

}  // namespace

// Fills a rectangle with one colour using the current blend mode, which the caller must set. The
// corners run top-left, top-right, bottom-left, bottom-right, not around the edge, and
// DrawVertices depends on that order. The texture is cleared so that one left bound earlier
// doesn't show in the fill.
void SceneRectQuad(const TRect& rect, const TColor& color) {
  TRenderer* renderer = TRenderer::Instance();
  TColor32 c = TColor32::FromColor(color);
  TDxVertex v[4] = {};
  const int corners[4][2] = {{rect.left, rect.top}, {rect.right, rect.top}, {rect.left, rect.bottom}, {rect.right, rect.bottom}};
  for (int i = 0; i < 4; ++i) {
    v[i].x = static_cast<float>(corners[i][0]);
    v[i].y = static_cast<float>(corners[i][1]);
    v[i].diffuse = c;
  }
  renderer->SetTexture(nullptr);
  renderer->DrawVertices(5, TVertexSet(v, 4));
}

void SceneScreenQuad(const TColor& color, int blend) {
  TRenderer* renderer = TRenderer::Instance();
  renderer->SetBlendMode(blend);
  SceneRectQuad(TRect(0, 0, kScreenWidth, kScreenHeight), color);
  // Alpha blending is put back so that an additive fill doesn't affect what is drawn next.
  renderer->SetBlendMode(kBlendAlpha);
}

void TScene::Draw(const TDrawSpec& parent, int depth) {
  mDrawn = true;
  // From count 50 the sprite tree is left out, as the transition picture's ramp has reached 1 by
  // then. The overlays follow from back to front, so their order matters.
  if (mEndCounter < 50) TSprite::Draw(parent, depth);
  DrawEndTransition();
  DrawDistracterFlash();
  DrawDistracterCountdown();
  DrawTutorialSpotlight();
}

// Everything here is a function of mEndCounter, with 0 meaning no transition. The picture ramps up
// to count 50, where the first white flash also peaks at 0.5, covering the moment the scene stops
// being drawn. A second white builds additively after 300, about 0.71 at 350, and an alpha-blended
// one joins from 351. The min calls hold both at full strength from 400 on.
void TScene::DrawEndTransition() {
  uint32_t c = mEndCounter;
  if (c == 0) return;
  if (mTransitionPicture)
    mTransitionPicture->DrawAt(512, 384, c < 50 ? F(1 - std::cos(c / 50.0 * std::numbers::pi / 2)) : 1, 1, 0, 0);
  if (c < 100) SceneScreenQuad(TColor(1, 1, 1, F(0.5 * std::sin(c / 100.0 * std::numbers::pi))), kBlendAdditive);
  if (mStarTransition) mStarTransition->Draw(IdentitySpec(), -1);
  if (c > 300) SceneScreenQuad(TColor(1, 1, 1, F(std::sin(std::min(c - 300.0, 100.0) / 100.0 * std::numbers::pi / 2))), kBlendAdditive);
  if (c >= 351) SceneScreenQuad(TColor(1, 1, 1, F(std::sin(std::min(c - 350.0, 50.0) / 50.0 * std::numbers::pi / 2))), kBlendAlpha);
}

void TScene::DrawDistracterFlash() {
  if (mDistracterCountdown == 0) return;
  // Steps since the distracter began: the flash starts at 0.5, is about 0.15 after 100 steps and
  // ends after 199. A countdown above its start value gives a negative number and no flash.
  int since = mDistracterStart - mDistracterCountdown;
  if (since < 0 || since > 199) return;
  SceneScreenQuad(TColor(1, 1, 1, F(0.5 * (1 - std::sin(since / 200.0 * std::numbers::pi / 2)))), kBlendAdditive);
}

TString SceneCountdownText(uint32_t steps) {
  // A shown second is 100 steps, with the remainder dropped: 7550 steps read 1:15 and 99 read
  // 0:00.
  return TString::Format("%u:%02u", steps / 6000, steps % 6000 / 100);
}

TSceneCountdownLayout SceneCountdownLayout(const TTexture* picture) {
  // A plate in the top-left corner: the clock on its left in a 48-pixel square, the time beside it.
  TSceneCountdownLayout layout;
  layout.plate = TRect(6, 6, 170, 62);
  float size = picture ? static_cast<float>(std::max(picture->GetWidth(), picture->GetHeight())) : 0;
  // Fits the longer side into 48 pixels, so a 96 by 64 picture is scaled by 0.5. Centred on 36, 34
  // it spans 12 to 60 across, clear of the digits at 64. A null or zero-sized picture gets scale
  // 1, avoiding a division by zero.
  layout.clockScale = size > 0 ? 48 / size : 1;
  layout.clock = TVec2(36, 34);
  layout.digits = TRect(64, 14, 164, 54);
  return layout;
}

void DrawSceneCountdown(TTexture* picture, uint32_t steps) {
  TSceneCountdownLayout at = SceneCountdownLayout(picture);
  TRenderer::Instance()->SetBlendMode(kBlendAlpha);
  SceneRectQuad(at.plate, TColor(1, 0.97f, 0.88f, 0.85f));
  if (picture) picture->DrawAt(at.clock.x, at.clock.y, 1, at.clockScale, 0, 0);
  TTextLayout* layout = TTextLayout::Create(SceneCountdownText(steps), at.digits.Width(), at.digits.Height(),
                                            TTextLayout::kCenterX | TTextLayout::kCenterY, "fonts/komika.mvec", 28,
                                            TColor(0.403f, 0.129f, 0.188f, 1));
  // Without a layout the plate and clock remain, just without the time. A layout that was created
  // belongs to this function and must be deleted after drawing.
  if (!layout) return;
  DrawTextInRect(layout, at.digits, 1, 0, 1, nullptr);
  TTextLayout::Delete(layout);
}

TString TScene::CountdownText() const {
  // Clamped before the cast, since a negative count would turn into a huge unsigned one.
  return SceneCountdownText(static_cast<uint32_t>(std::max(mDistracterCountdown, 0)));
}

void TScene::DrawDistracterCountdown() {
  if (mEndCounter != 0 || mDistracterCountdown == 0) return;
  DrawSceneCountdown(mCountdownPicture.get(), static_cast<uint32_t>(std::max(mDistracterCountdown, 0)));
}

void TScene::DrawTutorialSpotlight() {
  TSettings* settings = TSettings::Get();
  if (!settings || settings->GetCurrentTutorialPass() != 2) return;
  // Only over the lesson's object still to be found: never a darkened scene with nothing lit.
  std::shared_ptr<TSceneElement> element = PendingTutorialElement();
  if (!element) return;
  SceneScreenQuad(TColor(0, 0, 0, 0.55f), kBlendAlpha);
  TSprite* container = element->GetParent();
  // Drawn a second time over the dark fill, which makes it look lit. The call bypasses the tree,
  // so the container's spec has to be passed in for the element to land on its usual place.
  element->Draw(container ? container->mSpec : IdentitySpec(), -1);
}

void TScene::RebuildDescriptionCards() {
  // Only the elements listed in mCategories[1] are rebuilt here.
  for (const std::shared_ptr<TSceneElement>& element : mCategories[1]) element->BuildDescriptionCard();
}
