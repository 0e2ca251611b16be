// The image asset: a picture from a PNG, JPEG or JPEG-2000 file (optionally with a second image
// giving its alpha), or a blank picture drawn into by code. Shared through the asset registry.
#pragma once

#include <memory>

#include "core/render/asset.h"
#include "core/render/displaydevice.h"
#include "core/render/drawspec.h"
#include "core/render/rect.h"
#include "core/render/texturedata.h"

class TTexture : public TAsset {
 public:
  // Flags of the texture data.
  enum : uint8_t { kAlpha = TTextureData::kAlpha, kSimple = TTextureData::kSimple };
  // Flags of Get.
  enum : unsigned { kGetMipmap = 1, kGetAlpha = 2, kGetNoAlpha = 4 };

  static TClassId ClassId();
  static std::shared_ptr<TTexture> Cast(const std::shared_ptr<TAsset>& asset) {
    return AssetCast<TTexture>(asset);
  }

  // A file texture; the name may carry options after the last "?" ("slow", "simple", "alpha",
  // "mipmap"). Flags: kGetMipmap, kGetAlpha, kGetNoAlpha; without the last two the image decides.
  static std::shared_ptr<TTexture> Get(const TString& name, unsigned flags = 0);
  // A texture whose alpha is the red channel of a second image.
  static std::shared_ptr<TTexture> GetWithAlphaImage(const TString& colorName,
                                                     const TString& alphaName, bool mipmap);
  // A plain surface in the screen's format, only copied, never drawn as a texture.
  static std::shared_ptr<TTexture> GetSimple(const TString& name);
  // A blank texture, cleared.
  static std::shared_ptr<TTexture> Create(int width, int height, bool alpha);

  static TString MakeTextureKey(const TString& name, bool alpha, bool mipmap, bool simple);
  static TString MakeAlphaTextureKey(const TString& colorName, const TString& alphaName,
                                     bool mipmap, bool simple);
  static TString MakeBlankTextureKey(const TTexture* texture);

  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;
  ~TTexture() override;
  void ReleaseDeviceData() override;
  void RestoreDeviceData() override;
  // A textured quad; only in the renderer's 2D state.
  virtual void Draw(const TDrawSpec& drawSpec);
  virtual void DrawAt(float x, float y, float alpha, float scale, float rotation, int flags);
  // Copies the texture (or a part) to the back buffer or to a target texture, outside a frame.
  virtual void Blit(int x, int y, const TRect* source, TTexture* target);
  // Copies the source rectangle (null: the whole image), clipped to this texture and to the
  // target, into the target texture at (x, y), alpha included; outside frame drawing only.
  void CopyRect(int x, int y, const TRect* source, TTexture* target);
  virtual int GetWidth() const;
  virtual int GetHeight() const;

  void GetSurfaceSize(int& width, int& height) const;
  bool HasAlpha() const { return mData && (mData->mFlags & kAlpha) != 0; }
  bool IsSimple() const { return mData && (mData->mFlags & kSimple) != 0; }
  // 0xAARRGGBB pixels, pitch in pixels.
  bool Lock(uint32_t*& pixels, int& pitch);
  void Unlock();
  void Clear();
  // The file name, ".", and the alpha image's name.
  TString GetSourceName() const;
  // The device surface, empty while the texture has none.
  TSurfaceHandle GetSurface() const { return mData ? mData->GetSurface() : TSurfaceHandle(); }
  TTextureData* GetData() const { return mData.get(); }

 protected:
  TTexture();

  static std::shared_ptr<TTexture> FindCached(const TString& key);
  static std::shared_ptr<TTexture> NewRegistered(const TString& key);

  std::unique_ptr<TTextureData> mData;
};
