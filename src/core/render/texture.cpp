/*
 * Hands out shared textures through the asset manager and draws them as quads in 2D. A lookup
 * builds a string key from the names and options, returns the cached texture if there is one, and
 * otherwise registers a new one, sets its flags and loads it. Pixel storage and device work are
 * left to the data object each texture owns. Copies between textures are refused while the
 * renderer is drawing, whereas quads need its 2D mode.
 */
#include "core/render/texture.h"

#include <algorithm>
#include <cstdint>

#include "core/platform/config.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"

TClassId TTexture::ClassId() { return reinterpret_cast<TClassId>(&TTexture::ClassId); }

TString TTexture::GetClassName() const { return "TTexture"; }

bool TTexture::IsKindOf(TClassId id) const { return id == ClassId() || TAsset::IsKindOf(id); }

TTexture::TTexture() {
  TDisplayHandler* handler = TDisplayHandler::Instance();
  // Without a display handler the texture still gets a data object, so it can be created before or
  // without a display.
  mData.reset(handler ? handler->NewTextureData() : new TDxTextureData);
}

TTexture::~TTexture() {
  // An empty name marks a texture registered under its own address. That entry has to go with the
  // object, because a later texture may be allocated at the same address and would then have the
  // same key.
  if (mData && mData->mName.Length() == 0) {
    if (TAssetManager* manager = TAssetManager::Instance()) manager->Remove(MakeBlankTextureKey(this));
  }
}

// The options are part of the key, so one image loaded with different options gives separate
// textures. Backslashes become slashes to let both spellings share an entry: a\b.png with alpha
// and mipmap gives a/b.png:a:m:tex.
TString TTexture::MakeTextureKey(const TString& name, bool alpha, bool mipmap, bool simple) {
  TString key = name;
  key.Replace("\\", "/", TString::kAll);
  if (alpha) key += ":a";
  if (mipmap) key += ":m";
  if (simple) key += ":s";
  return key + ":tex";
}

TString TTexture::MakeAlphaTextureKey(const TString& colorName, const TString& alphaName,
                                      bool mipmap, bool simple) {
  TString key = colorName + ":" + alphaName;
  if (mipmap) key += ":m";
  if (simple) key += ":s";
  return key + ":tex";
}

TString TTexture::MakeBlankTextureKey(const TTexture* texture) {
  return TString::Format("%llx:tex:r",
                         static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(texture)));
}

// Without an asset manager nothing is ever found, so each request builds a new texture.
std::shared_ptr<TTexture> TTexture::FindCached(const TString& key) {
  TAssetManager* manager = TAssetManager::Instance();
  return manager ? manager->FindAs<TTexture>(key) : nullptr;
}

// An empty key stands for a texture without a source; it is registered under its address, which is
// unique among living textures.
std::shared_ptr<TTexture> TTexture::NewRegistered(const TString& key) {
  std::shared_ptr<TTexture> texture(new TTexture);
  if (TAssetManager* manager = TAssetManager::Instance())
    manager->Register(key.Length() > 0 ? key : MakeBlankTextureKey(texture.get()), texture);
  return texture;
}

std::shared_ptr<TTexture> TTexture::Get(const TString& name, unsigned flags) {
  TString key = MakeTextureKey(name, flags & kGetAlpha, flags & kGetMipmap, false);
  if (std::shared_ptr<TTexture> found = FindCached(key)) return found;
  std::shared_ptr<TTexture> texture = NewRegistered(key);
  uint8_t& f = texture->mData->mFlags;
  // kGetAlpha wins if both alpha flags are given; with neither, kAlphaFromImage is set instead.
  // All flags are in place before Load runs.
  if (flags & kGetAlpha)
    f |= TTextureData::kAlpha;
  else if (flags & kGetNoAlpha)
    f &= ~TTextureData::kAlpha;
  else
    f |= TTextureData::kAlphaFromImage;
  if (flags & kGetMipmap)
    f |= TTextureData::kMipmap;
  else
    f &= ~TTextureData::kMipmap;
  // A failed load drops this reference and returns null, so callers must check the result.
  if (!texture->mData->Load(name, TString())) texture.reset();
  return texture;
}

std::shared_ptr<TTexture> TTexture::GetWithAlphaImage(const TString& colorName,
                                                      const TString& alphaName, bool mipmap) {
  TString key = MakeAlphaTextureKey(colorName, alphaName, mipmap, false);
  if (std::shared_ptr<TTexture> found = FindCached(key)) return found;
  std::shared_ptr<TTexture> texture = NewRegistered(key);
  uint8_t& f = texture->mData->mFlags;
  f |= TTextureData::kAlpha;
  if (mipmap) f |= TTextureData::kMipmap;
  if (!texture->mData->Load(colorName, alphaName)) texture.reset();
  return texture;
}

std::shared_ptr<TTexture> TTexture::GetSimple(const TString& name) {
  TString key = MakeTextureKey(name, false, false, true);
  if (std::shared_ptr<TTexture> found = FindCached(key)) return found;
  std::shared_ptr<TTexture> texture = NewRegistered(key);
  texture->mData->mFlags |= TTextureData::kSimple | TTextureData::kAlphaFromImage;
  if (!texture->mData->Load(name, TString())) texture.reset();
  return texture;
}

// Each call makes a new texture, since the empty key rules out sharing. Null is returned when the
// surface can't be created.
std::shared_ptr<TTexture> TTexture::Create(int width, int height, bool alpha) {
  std::shared_ptr<TTexture> texture = NewRegistered(TString());
  uint8_t& f = texture->mData->mFlags;
  if (alpha) f |= TTextureData::kAlpha;
  f |= TTextureData::kBlank;
  if (!texture->mData->CreateSurface(width, height, true)) texture.reset();
  return texture;
}

void TTexture::ReleaseDeviceData() {
  if (mData) mData->Release();
}

void TTexture::RestoreDeviceData() {
  if (mData) mData->Restore();
}

int TTexture::GetWidth() const { return mData ? mData->mWidth : 0; }
int TTexture::GetHeight() const { return mData ? mData->mHeight : 0; }

void TTexture::GetSurfaceSize(int& width, int& height) const {
  width = height = 0;
  if (mData) mData->GetSurfaceSize(width, height);
}

bool TTexture::Lock(uint32_t*& pixels, int& pitch) { return mData && mData->Lock(pixels, pitch); }

void TTexture::Unlock() {
  if (mData) mData->Unlock();
}

void TTexture::Clear() {
  if (mData) mData->Clear();
}

TString TTexture::GetSourceName() const {
  return mData ? mData->mName + "." + mData->mAlphaName : TString();
}

void TTexture::Blit(int x, int y, const TRect* source, TTexture* target) {
  if (!mData || !TDisplayHandler::Instance() || TRenderer::Instance()->IsDrawing()) return;
  TRect rect;
  if (source) {
    rect = *source;
    rect.left = std::max(rect.left, 0);
    rect.top = std::max(rect.top, 0);
    rect.right = std::min(rect.right, mData->mWidth);
    rect.bottom = std::min(rect.bottom, mData->mHeight);
  }
  mData->Blit(x, y, source ? &rect : nullptr, target);
}

void TTexture::CopyRect(int x, int y, const TRect* source, TTexture* target) {
  TDisplayHandler* handler = TDisplayHandler::Instance();
  if (!mData || !target || !handler || !handler->GetDevice() || TRenderer::Instance()->IsDrawing()) return;
  TRect src = source ? *source : TRect(0, 0, GetWidth(), GetHeight());
  // Clip to this texture, then to the target, moving the destination with the source.
  int left = std::max(src.left, 0), top = std::max(src.top, 0);
  x += left - src.left;
  y += top - src.top;
  src = TRect(left, top, std::min(src.right, GetWidth()), std::min(src.bottom, GetHeight()));
  // A negative destination moves the source edge inwards by the same amount. Copying 64 pixels to
  // x = -10 starts at source 10 and x = 0; a target 32 wide then limits the right edge to 42,
  // leaving 32 pixels.
  if (x < 0) {
    src.left -= x;
    x = 0;
  }
  if (y < 0) {
    src.top -= y;
    y = 0;
  }
  src.right = std::min(src.right, src.left + target->GetWidth() - x);
  src.bottom = std::min(src.bottom, src.top + target->GetHeight() - y);
  // Clipping can leave nothing, for instance when the destination lies wholly outside the target,
  // so this test must follow it.
  if (src.IsEmpty() || !GetSurface() || !target->GetSurface()) return;
  TDevRect from{src.left, src.top, src.right, src.bottom};
  // Both rectangles have the same size, so the copy is never stretched.
  TDevRect to{x, y, x + src.Width(), y + src.Height()};
  TDisplayDevice* device = handler->GetDevice();
  TDevResult r = device->Blt(target->GetSurface(), &to, GetSurface(), &from);
  if (DevFailed(r)) DxErrorLine(r, "texture.cpp", __LINE__);
}

void TTexture::DrawAt(float x, float y, float alpha, float scale, float rotation, int flags) {
  TDrawSpec drawSpec(TVec2(x, y), alpha, scale, flags);
  drawSpec.mTransform.Rotate(rotation);
  Draw(drawSpec);
}

void TTexture::Draw(const TDrawSpec& drawSpec) {
  if (!mData || IsSimple() || !TDisplayHandler::Instance()) return;
  TRenderer* renderer = TRenderer::Instance();
  if (!renderer->IsIn2d()) return;
  TSourceRect src = (drawSpec.mFlags & TDrawSpec::kUseSourceRect)
                        ? drawSpec.mSourceRect
                        : TSourceRect{0, 0, mData->mWidth, mData->mHeight};
  float w = float(src.right - src.left), h = float(src.bottom - src.top);
  // Corners are measured from the pivot, which makes it the point the transform turns and scales
  // about. By default that is the middle: a 64 by 32 source spans (-32, -16) to (32, 16).
  TVec2 pivot = (drawSpec.mFlags & TDrawSpec::kUsePivot) ? drawSpec.mPivot : TVec2(w / 2, h / 2);
  TVec2 corners[4] = {TVec2(0, 0) - pivot, TVec2(w, 0) - pivot, TVec2(w, h) - pivot,
                      TVec2(0, h) - pivot};
  // Only positions are swapped while texture coordinates stay with their corner index, so the
  // image turns over within the same area, even with an off-centre pivot.
  if (drawSpec.mFlags & TDrawSpec::kFlip) {
    std::swap(corners[0].y, corners[2].y);
    std::swap(corners[1].y, corners[3].y);
  }
  if (drawSpec.mFlags & TDrawSpec::kMirror) {
    std::swap(corners[0].x, corners[1].x);
    std::swap(corners[2].x, corners[3].x);
  }
  // Coordinates are fractions of the surface, which can be larger than the image: 100 pixels of a
  // 128 wide surface end at 0.78. The minimum of 1 prevents a division by zero.
  float sw = float(std::max(mData->mSurfaceWidth, 1)), sh = float(std::max(mData->mSurfaceHeight, 1));
  TVec2 tex[2] = {TVec2(src.left / sw, src.top / sh), TVec2(src.right / sw, src.bottom / sh)};
  TDxVertex vertices[4];
  BuildQuadVertices(TVec2(0, 0), vertices, corners, tex, drawSpec.mTransform, drawSpec.mAlpha, drawSpec.mColor);

  TRect clip = renderer->GetClipRect();
  if (renderer->SoftwareTextureCulling() && clip.right > clip.left) {
    TRect viewport;
    renderer->GetViewport(viewport);
    // The clip rectangle is shifted to the viewport's corner before it is compared with the
    // vertices: clip left 110 with viewport left 100 becomes 10.
    float left = float(clip.left - viewport.left), right = float(clip.right - viewport.left);
    float top = float(clip.top - viewport.top), bottom = float(clip.bottom - viewport.top);
    float minX = vertices[0].x, maxX = minX, minY = vertices[0].y, maxY = minY;
    for (const TDxVertex& v : vertices) {
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    // The test uses the box around all four vertices, so a turned quad may pass without being
    // visible, but none that overlaps the clip area is dropped. Touching edges count as overlap.
    if (maxX < left || minX > right || maxY < top || minY > bottom) return;
  }
  renderer->SetTexture(std::static_pointer_cast<TTexture>(weak_from_this().lock()));
  // A blend mode of -1 leaves the renderer's current mode in force.
  if (drawSpec.mBlendMode != -1) renderer->SetBlendMode(drawSpec.mBlendMode);
  renderer->DrawVertices(6, TVertexSet(vertices, 4));
}
