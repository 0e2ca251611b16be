/*
 * Darkens the screen except round the pointer. On each draw PostDraw reads the mouse, draws the
 * keyhole picture there and fills the rest of the 1024 x 768 screen, as laid out by Bands, with
 * translucent black.
 */
#include "game/scenes/effects/keyhole.h"

#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/core/gameglobals.h"

namespace {
constexpr int kTriangleStrip = 5;
}  // namespace

TSceneEffectKeyhole::TSceneEffectKeyhole(const TXmlNode& node, const std::shared_ptr<TSceneContainer>& container)
    : TSceneEffect(container) {
  mTextureName = ReadText(node, "texture", mTextureName);
  mTexture = LoadTexture(mTextureName);
}

// The side bands take the full height and the other two only the width between them, so no
// translucent areas overlap and darken twice. With the pointer at (512, 384) and a 200 x 100
// picture, the sides end at 412 and start at 612, and the others end at 334 and start at 434.
void TSceneEffectKeyhole::Bands(float mx, float my, float w, float h, TBand out[4]) {
  out[0] = {0, mx - w / 2, 0, 768};
  out[1] = {mx + w / 2, 1024, 0, 768};
  out[2] = {mx - w / 2, mx + w / 2, 0, my - h / 2};
  out[3] = {mx - w / 2, mx + w / 2, my + h / 2, 768};
}

void TSceneEffectKeyhole::PostDraw() {
  float mx = static_cast<float>(MousePos().x), my = static_cast<float>(MousePos().y);
  // Without a picture the size is 0: the side bands then meet at the pointer and the whole screen
  // is dark.
  float w = mTexture ? static_cast<float>(mTexture->GetWidth()) : 0;
  float h = mTexture ? static_cast<float>(mTexture->GetHeight()) : 0;
  if (mTexture) mTexture->DrawAt(mx, my, kDarkness, 1, 0, 0);
  TBand bands[4];
  Bands(mx, my, w, h, bands);
  TRenderer* renderer = TRenderer::Instance();
  TColor32 dark(0, 0, 0, static_cast<uint8_t>(kDarkness * 255));
  for (const TBand& band : bands) {
    TDxVertex vertices[4] = {};
    const float corners[4][2] = {
        {band.left, band.top}, {band.right, band.top}, {band.left, band.bottom}, {band.right, band.bottom}};
    for (int i = 0; i < 4; ++i) {
      vertices[i].x = corners[i][0];
      vertices[i].y = corners[i][1];
      vertices[i].diffuse = dark;
    }
    renderer->SetTexture(nullptr);
    renderer->SetBlendMode(0);
    renderer->DrawVertices(kTriangleStrip, TVertexSet(vertices, 4));
  }
}
