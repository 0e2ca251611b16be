// The device side of a texture: the surface holding its pixels, where they came from, and how to
// create, fill, lock, copy, drop and rebuild it.
#pragma once

#include <cstdint>
#include <memory>

#include "core/platform/tstring.h"
#include "core/render/displaydevice.h"
#include "core/render/rect.h"

class TTexture;

class TTextureData {
 public:
  // Flags.
  enum : uint8_t {
    kAlpha = 0x02,           // the texture has an alpha channel
    kAlphaFromImage = 0x04,  // the decoded image decides kAlpha
    kMipmap = 0x08,          // build mip levels
    kSimple = 0x10,          // plain surface in the screen's format, only copied
    kSlow = 0x20,            // no 1024 limit
    kBlank = 0x80,           // no file
  };

  TTextureData() = default;
  TTextureData(const TTextureData&) = delete;
  TTextureData& operator=(const TTextureData&) = delete;
  virtual ~TTextureData() = default;

  virtual void Release() = 0;
  virtual bool Restore() = 0;
  // Writes pixels (B, G, R, A bytes, a pitch of width x 4 bytes) into the surface.
  virtual bool Upload(int width, int height, const uint8_t* pixels) = 0;
  virtual bool CreateSurface(int width, int height, bool clear) = 0;
  virtual void Blit(int x, int y, const TRect* source, TTexture* target) = 0;
  virtual void Clear() = 0;
  // 0xAARRGGBB pixels; pitch in pixels.
  virtual bool Lock(uint32_t*& pixels, int& pitch) = 0;
  virtual void Unlock() = 0;
  // The device surface, empty while there is none.
  virtual TSurfaceHandle GetSurface() const = 0;

  // Decodes the file (options after the last "?") and creates and fills the surface.
  bool Load(const TString& fileName, const TString& alphaName);
  // Image size plus both pads, each rounded up to even.
  void GetSurfaceSize(int& width, int& height) const;

  TString mName;       // as given to Load, options included; empty for a blank texture
  TString mAlphaName;  // alpha image in use, or empty
  int mWidth = 0, mHeight = 0;                // image size
  int mSurfaceWidth = 0, mSurfaceHeight = 0;  // the surface's real size
  int mPadX = 0, mPadY = 0;
  uint8_t mFlags = 0;
};

// Texture data on a display-device surface.
class TDxTextureData : public TTextureData {
 public:
  TDxTextureData() = default;
  ~TDxTextureData() override;

  void Release() override;
  bool Restore() override;
  bool Upload(int width, int height, const uint8_t* pixels) override;
  bool CreateSurface(int width, int height, bool clear) override;
  void Blit(int x, int y, const TRect* source, TTexture* target) override;
  void Clear() override;
  bool Lock(uint32_t*& pixels, int& pitch) override;
  void Unlock() override;
  TSurfaceHandle GetSurface() const override { return mSurface; }

 private:
  bool ReadSurface(uint32_t* out);
  bool LockWhole(TDisplayDevice* device, TSurfaceDesc& desc, TLockedRect& lock, int line);
  bool CreateTexture(int width, int height, int requestedWidth, int requestedHeight,
                     TDevResult& result);
  bool CreatePlain(int width, int height, TDevResult& result);
  void ReleaseSurface();

  TSurfaceHandle mSurface;
  int64_t mSurfaceBytes = 0;  // height x pitch, as counted in the back end's texture memory
  bool mCreatedByKit = false;
  std::unique_ptr<uint32_t[]> mLockCopy;
};

// True when the name (cut at its first "?"), or it with ".jp2", ".png" or ".jpg", exists.
bool TextureFileExists(const TString& name);
// The smallest power of two not below n, at least 2.
int NextPowerOfTwoMin2(int n);
