// The image asset, as far as the renderer and the display handler use it: its kind, its size and
// its device surface.
#pragma once

#include "core/render/asset.h"
#include "core/render/gl/device.h"

class TTexture : public TAsset {
 public:
  // Texture-data flags.
  enum : uint8_t { kAlpha = 0x02, kSimple = 0x10 };

  static TClassId ClassId();
  static std::shared_ptr<TTexture> Cast(const std::shared_ptr<TAsset>& asset) {
    return AssetCast<TTexture>(asset);
  }

  TString GetClassName() const override;
  bool IsKindOf(TClassId id) const override;

  int GetWidth() const { return mWidth; }
  int GetHeight() const { return mHeight; }
  bool HasAlpha() const { return (mFlags & kAlpha) != 0; }
  // A plain surface that is only copied, never drawn or drawn into.
  bool IsSimple() const { return (mFlags & kSimple) != 0; }
  // The device surface, empty while the texture has none.
  TSurfaceHandle GetSurface() const { return mSurface; }

 protected:
  TTexture() = default;

  int mWidth = 0, mHeight = 0;
  uint8_t mFlags = 0;
  TSurfaceHandle mSurface;
};
