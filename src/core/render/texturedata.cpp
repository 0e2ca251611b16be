/*
 * Decodes an image file into B, G, R, A bytes, gives it a device surface and moves pixels between
 * memory and that surface. Load drives the file route: it settles options and extensions, decodes,
 * merges an alpha image if given, then calls CreateSurface and Upload, which go by mFlags and the
 * stored sizes. CreateSurface hands drawn textures to CreateTexture and copy-only ones to
 * CreatePlain; both add the surface's bytes to the handler's total, and ReleaseSurface takes them
 * off. Restore rebuilds a surface from the stored names or, without a file, the stored size. Lock
 * must be paired with Unlock, which writes back a converted copy.
 */
#include "core/render/texturedata.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/platformsystem.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/imageprefetch.h"
#include "core/render/imagereaders.h"
#include "core/render/texture.h"

namespace {

constexpr const char* kSourceName = "dxtexturedata";
// The requested surface is larger than the device takes.
constexpr TDevResult kTooBigSize = DevCode(0x8876024Eu);

// Running out of video memory is passed on before logging: to the platform if there is one,
// otherwise to the display handler.
void DxError(TDevResult result, int line) {
  if (result == DDERR_OUTOFVIDEOMEMORY) {
    if (TPlatform* platform = GetPlatform())
      platform->OutOfVideoMemory();
    else if (TDisplayHandler* handler = TDisplayHandler::Instance())
      handler->OnOutOfVideoMemory();
  }
  Log("DX Error: %s (0x%x), File %s, Line %d", "", static_cast<unsigned>(result), kSourceName,
      line);
}

TDisplayDevice* Device() {
  TDisplayHandler* handler = TDisplayHandler::Instance();
  return handler ? handler->GetDevice() : nullptr;
}

void MarkBroken() {
  if (TDisplayHandler* handler = TDisplayHandler::Instance()) handler->MarkBrokenThrottled();
}

// The total is a running sum, so a release passes the same byte count negated.
void CountTextureMemory(int64_t bytes) {
  if (TDisplayHandler* handler = TDisplayHandler::Instance())
    handler->GetData().textureMemory += bytes;
}

bool Contains(const TString& text, const char* word) { return text.Find(word) >= 0; }

// Values below 1 count as 1, so 0 gives 1; 300 gives 512 and 256 stays 256.
int NextPowerOfTwo(int n) { return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(n, 1)))); }

// A decoded image and how its buffer is freed.
struct TDecoded {
  unsigned char* pixels = nullptr;
  // Tells the destructor which deallocator fits: PNG buffers are released with free, the JPEG and
  // JPEG-2000 ones with delete[].
  bool fromMalloc = false;
  int width = 0, height = 0, side = 0;
  bool hasAlpha = false;
  TDecoded() = default;
  // A copy would free the same buffer twice.
  TDecoded(const TDecoded&) = delete;
  TDecoded& operator=(const TDecoded&) = delete;
  ~TDecoded() {
    if (fromMalloc)
      std::free(pixels);
    else
      delete[] pixels;
  }
  bool Png(const TString& path) {
    // Set before any decoding, so that both ways out of here leave the destructor with the right
    // deallocator.
    fromMalloc = true;
    TPrefetchedImage ready;
    // A picture decoded ahead of time hands its buffer over to this object, which frees it.
    if (imageprefetch::Take(path, ready)) {
      pixels = ready.pixels;
      width = ready.width;
      height = ready.height;
      side = ready.side;
      hasAlpha = ready.hasAlpha;
      return true;
    }
    return LoadPngImage(path, pixels, width, height, side, hasAlpha);
  }
  bool Jpeg(const TString& path) { return LoadJpegImage(path, pixels, width, height, side); }
  bool Jp2(const TString& path) { return LoadJp2Image(path, pixels, width, height, side, hasAlpha); }
};

// Channel shifts of a mask: where its field starts and how many bits it has.
struct TChannel {
  int low = 0, bits = 0;
  // Mask 0xF800 gives low 11 and bits 5. An empty mask gives 0 and 0 instead of the 32 that
  // countr_zero returns for it.
  explicit TChannel(uint32_t mask)
      : low(mask ? std::countr_zero(mask) : 0), bits(std::popcount(mask)) {}
  // Keeps the top bits of the value, so a field may have at most 8: 200 in a 5-bit field at bit 11
  // becomes 25 << 11. An absent channel adds nothing.
  uint32_t Pack(uint8_t value) const {
    return bits ? (static_cast<uint32_t>(value) >> (8 - bits)) << low : 0;
  }
  // Moves the field's top bit to bit 7 and leaves the bits below the field zero, so a full 5-bit
  // field reads as 248, not 255. A field that lies too low, such as 5 blue bits at bit 0, has a
  // negative shift and goes left: 31 << 3 = 248.
  uint8_t Unpack(uint32_t pixel, uint32_t mask) const {
    int shift = low + bits - 8;
    uint32_t v = pixel & mask;
    return static_cast<uint8_t>(shift >= 0 ? v >> shift : v << -shift);
  }
};

}  // namespace

int NextPowerOfTwoMin2(int n) { return std::max(2, NextPowerOfTwo(n)); }

// Restore asks this to tell a missing file from a load that failed for another reason.
bool TextureFileExists(const TString& name) {
  TString path = name;
  int q = path.FindChar('?');
  if (q >= 0) path = path.Substr(0, q);
  return FileExists(path) || FileExists(path + ".jp2") || FileExists(path + ".png") ||
         FileExists(path + ".jpg");
}

// Rounding up wins back the pixel that halving an odd margin loses: a 99-pixel image in 128 has
// pads of 14, and 99 + 28 = 127 becomes 128.
void TTextureData::GetSurfaceSize(int& width, int& height) const {
  width = (mWidth + 2 * mPadX + 1) & ~1;
  height = (mHeight + 2 * mPadY + 1) & ~1;
}

// A name that is not found is retried by recursion with an extension added; flags set from the
// options stay in mFlags for the inner calls and even after a failure. The result speaks for the
// files and the size limit: a surface that could not be created still gives true, with GetSurface
// empty.
bool TTextureData::Load(const TString& fileName, const TString& alphaNameIn) {
  // Options after the last "?".
  TString path = fileName, options;
  int q = fileName.FindChar('?', TString::kBackwards);
  if (q >= 0) {
    options = fileName.Substr(q);
    path = fileName.Substr(0, q);
  }
  if (Contains(options, "slow")) mFlags |= kSlow | kSimple;
  if (Contains(options, "simple")) mFlags |= kSimple;
  // An explicit request for alpha outranks the decoded image, so the image's say is switched off.
  if (Contains(options, "alpha")) mFlags = (mFlags | kAlpha) & ~kAlphaFromImage;
  if (Contains(options, "mipmap")) mFlags |= kMipmap;

  if (!FileExists(path)) {
    // A name that already has an extension is not extended again, which also ends the recursion.
    // "hero?mipmap" is tried as "hero.png?mipmap", then with .jpg and .jp2.
    if (Contains(fileName, ".png") || Contains(fileName, ".jpg") || Contains(fileName, ".jp2"))
      return false;
    bool result = false;
    for (const char* ext : {".png", ".jpg", ".jp2"}) {
      result = Load(path + ext + options, alphaNameIn);
      if (result) return true;
    }
    return result;
  }
  TString alphaName = alphaNameIn;
  if (alphaName.Length() > 0 && !FileExists(alphaName)) {
    if (Contains(alphaName, ".png") || Contains(alphaName, ".jpg")) return false;
    if (Load(fileName, alphaName + ".jpg")) return true;
    return Load(fileName, alphaName + ".png");
  }

  TDecoded image;
  if (Contains(path, ".png")) {
    if (!image.Png(path)) return false;
    if (mFlags & kAlphaFromImage) mFlags = image.hasAlpha ? (mFlags | kAlpha) : (mFlags & ~kAlpha);
  } else if (Contains(path, ".jpg")) {
    // For "a.jpg" this looks for "a.mask.png". With automergemask on, an existing mask replaces
    // the alpha image passed in and forces alpha on.
    TString mask = path.Substr(0, path.Find(".jpg", TString::kBackwards)) + ".mask.png";
    if (GetGlobalBool("automergemask") && FileExists(mask)) {
      alphaName = mask;
      mFlags = (mFlags | kAlpha) & ~kAlphaFromImage;
    }
    if (!image.Jpeg(path)) return false;
  } else if (Contains(path, ".jp2")) {
    if (!image.Jp2(path)) return false;
    if (mFlags & kAlphaFromImage) mFlags = image.hasAlpha ? (mFlags | kAlpha) : (mFlags & ~kAlpha);
  } else {
    return false;
  }

  if (alphaName.Length() > 0) {
    TDecoded alpha;
    bool decoded = true;
    if (Contains(alphaName, ".png"))
      decoded = alpha.Png(alphaName);
    else if (Contains(alphaName, ".jpg"))
      decoded = alpha.Jpeg(alphaName);
    if (!decoded) return false;
    // The red byte of the alpha image becomes the alpha byte. Both buffers are side x side pixels,
    // so equal sides make the pixels line up; with unequal sides the alpha image is left out.
    if (alpha.pixels && alpha.side == image.side) {
      size_t count = size_t(image.side) * image.side;
      for (size_t i = 0; i < count; ++i) image.pixels[i * 4 + 3] = alpha.pixels[i * 4 + 2];
    }
  }

  TDisplayHandler* handler = TDisplayHandler::Instance();
  int surfaceWidth, surfaceHeight;
  // A 300 x 100 image gets 512 x 128 here; where the device wants squares, the decoder's full side
  // is used.
  if ((mFlags & kSimple) || !handler || !handler->NeedsSquareTextures()) {
    surfaceWidth = NextPowerOfTwo(image.width);
    surfaceHeight = NextPowerOfTwo(image.height);
  } else {
    surfaceWidth = surfaceHeight = image.side;
  }
  // The test is on the rounded size: 1025 pixels already count as 2048 and fail without kSlow.
  if ((surfaceWidth > 1024 || surfaceHeight > 1024) && !(mFlags & kSlow)) return false;

  // Upload takes rows of surfaceWidth pixels while the decoded rows are side pixels long, so they
  // are packed together in place. The order from the top down matters: each row moves to a lower
  // address, and no row still to be moved is overwritten.
  if (surfaceWidth < image.side) {
    for (int row = 1; row < surfaceHeight; ++row)
      std::memmove(image.pixels + size_t(row) * surfaceWidth * 4,
                   image.pixels + size_t(row) * image.side * 4, size_t(surfaceWidth) * 4);
  }

  // Kept with the options and the extension that was found, so Restore can repeat the load from
  // these names.
  mName = fileName;
  mAlphaName = alphaName;
  CreateSurface(surfaceWidth, surfaceHeight, false);
  // CreateSurface has set pads and size from the surface's measures, so the image's own values
  // must follow it. They must also precede Upload, whose locking route clips to mWidth and
  // mHeight.
  mPadX = (surfaceWidth - image.width) / 2;
  mPadY = (surfaceHeight - image.height) / 2;
  mWidth = image.width;
  mHeight = image.height;
  if (GetSurface()) Upload(surfaceWidth, surfaceHeight, image.pixels);
  return true;
}

// ---- TDxTextureData -----------------------------------------------------------------------

TDxTextureData::~TDxTextureData() {
  mLockCopy.reset();
  ReleaseSurface();
}

// Does nothing on an empty handle, so repeated calls are harmless. The bytes leave the total even
// when the device is gone.
void TDxTextureData::ReleaseSurface() {
  if (!mSurface) return;
  TDisplayDevice* device = Device();
  CountTextureMemory(-mSurfaceBytes);
  mSurfaceBytes = 0;
  if (device) device->ReleaseSurface(mSurface);
  mSurface = TSurfaceHandle();
}

void TDxTextureData::Release() { ReleaseSurface(); }

// Copies of the names are passed because Load takes references and overwrites both members. A load
// that fails although its files exist ends in MarkBroken; a missing file returns false without it.
bool TDxTextureData::Restore() {
  bool ok;
  if (mName.Length() > 0 && mAlphaName.Length() > 0) {
    TString name = mName, alphaName = mAlphaName;
    ok = Load(name, alphaName);
    if (!ok) {
      Log("TDxTextureData::Restore: Failed to restore from file %s and %s.", name.CStr(),
          alphaName.CStr());
      if (!TextureFileExists(name) || !TextureFileExists(alphaName)) return false;
    }
  } else if (mName.Length() > 0) {
    TString name = mName;
    ok = Load(name, TString());
    if (!ok) {
      Log("TDxTextureData::Restore: Failed to restore from file %s.", name.CStr());
      if (!TextureFileExists(name)) return false;
    }
  } else {
    ok = CreateSurface(mWidth, mHeight, true);
    if (!ok)
      Log("TDxTextureData::Restore: Failed to restore %dx%d texture (%d,%d)", mWidth, mHeight,
          mSurfaceWidth, mSurfaceHeight);
  }
  if (!ok) MarkBroken();
  return ok;
}

bool TDxTextureData::CreateTexture(int width, int height, int requestedWidth, int requestedHeight,
                                   TDevResult& result) {
  TDisplayDevice* device = Device();
  TSurfaceDesc screen;
  device->GetSurfaceDesc(device->GetFrontBuffer(), &screen);
  bool alpha = (mFlags & kAlpha) != 0;
  bool screen16 = screen.format.bitCount == 16;
  TDevFormat format = screen16 ? (alpha ? TDevFormat::A4R4G4B4 : TDevFormat::R5G6B5)
                               : (alpha ? TDevFormat::A8R8G8B8 : TDevFormat::X8R8G8B8);
  bool mipmaps = (mFlags & kMipmap) != 0;
  result = device->CreateSurface(TSurfaceKind::Texture, width, height, format, mipmaps, &mSurface);
  if (DevFailed(result)) return false;
  TSurfaceDesc desc;
  device->GetSurfaceDesc(mSurface, &desc);
  mSurfaceBytes = int64_t(desc.height) * desc.pitch;
  CountTextureMemory(mSurfaceBytes);
  // Pads and size come from the description, as the device decides the surface's real size.
  mPadX = (desc.width - requestedWidth) / 2;
  mPadY = (desc.height - requestedHeight) / 2;
  mSurfaceWidth = desc.width;
  mSurfaceHeight = desc.height;
  // Makes Upload fill the surface through LoadFromMemory instead of locking and packing.
  mCreatedByKit = true;
  // On a screen that is not 16-bit, a surface in another format than requested is handled like a
  // shortage of video memory, though the surface is kept and the call succeeds.
  if (desc.format.format != format && !screen16) {
    Log("D3DXCreateTexture::CreateSurface: Created a 16 bit texture when requesting 32 bits. "
        "Switching to 16 bit mode");
    TDisplayHandler::Instance()->OnOutOfVideoMemory();
  }
  return true;
}

bool TDxTextureData::CreatePlain(int width, int height, TDevResult& result) {
  TDisplayDevice* device = Device();
  TSurfaceDesc screen;
  device->GetSurfaceDesc(device->GetFrontBuffer(), &screen);
  auto create = [&](TSurfaceKind kind, TDevFormat format) {
    result = device->CreateSurface(kind, width, height, format, false, &mSurface);
    return DevSucceeded(result);
  };
  bool created = false;
  if (mFlags & kAlpha) {
    // The alpha format of the screen's depth with the most alpha bits (and a usable blue mask).
    const TDevPixelFormat* picked = nullptr;
    std::vector<TDevPixelFormat> formats = device->GetTextureFormats(screen.format.bitCount);
    for (const TDevPixelFormat& f : formats) {
      if (!f.HasAlpha() || f.bitCount != screen.format.bitCount) continue;
      // If a format with 4 alpha bits follows one with 1, it takes over; one with 8 alpha bits but
      // only 2 blue bits does not.
      if (!picked || (std::popcount(f.alphaMask) > std::popcount(picked->alphaMask) &&
                      std::popcount(f.blueMask) >= 3))
        picked = &f;
    }
    TDevFormat withAlpha =
        screen.format.bitCount == 16 ? TDevFormat::A4R4G4B4 : TDevFormat::A8R8G8B8;
    // The attempts stop at the first success. The last one uses the screen's own format, which may
    // lack alpha, hence the check below.
    created = (picked && create(TSurfaceKind::Plain, picked->format)) ||
              create(TSurfaceKind::Plain, withAlpha) || create(TSurfaceKind::Plain, withAlpha) ||
              create(TSurfaceKind::Texture, screen.format.format);
    if (created) {
      TSurfaceDesc desc;
      device->GetSurfaceDesc(mSurface, &desc);
      if (!desc.format.HasAlpha()) Log("SURFACE request FAILED to get DDPF_ALPHAPIXELS.");
    }
  } else {
    created = create(TSurfaceKind::Plain, screen.format.format);
    // A refused size would be refused again, so there is no second attempt; result tells
    // CreateSurface the cause.
    if (!created && result == kTooBigSize) return false;
    if (!created) created = create(TSurfaceKind::Plain, screen.format.format);
  }
  if (!created) return false;
  TSurfaceDesc desc;
  device->GetSurfaceDesc(mSurface, &desc);
  mSurfaceBytes = int64_t(desc.height) * desc.pitch;
  CountTextureMemory(mSurfaceBytes);
  mSurfaceWidth = desc.width;
  mSurfaceHeight = desc.height;
  return true;
}

// True does not promise a surface: a device that is not ready or a size it refuses can also give
// true, so callers must test GetSurface.
bool TDxTextureData::CreateSurface(int width, int height, bool clear) {
  int w = width, h = height;
  mPadX = mPadY = 0;
  TDisplayHandler* handler = TDisplayHandler::Instance();
  bool simple = (mFlags & kSimple) != 0;
  if (!simple && handler && handler->NeedsSquareTextures() && w != h) {
    // A 100 x 60 request gets a side of 128, with pads of 14 and 34.
    int side = std::max(NextPowerOfTwoMin2(w), NextPowerOfTwoMin2(h));
    mPadX = (side - w) / 2;
    mPadY = (side - h) / 2;
    w = h = side;
  }
  TDisplayDevice* device = Device();
  // Without a usable display only the size is noted, rounded up to powers of two, and a blank
  // texture counts as done.
  if (!device || !device->HasDisplay()) {
    mWidth = NextPowerOfTwoMin2(w);
    mHeight = NextPowerOfTwoMin2(h);
    return (mFlags & kBlank) != 0;
  }
  TDevResult result = DEV_OK;
  bool ok = true;
  if (simple) {
    ok = CreatePlain(w, h, result);
    if (!ok && result == kTooBigSize) {
      mWidth = NextPowerOfTwoMin2(width);
      mHeight = NextPowerOfTwoMin2(height);
      return (mFlags & kBlank) != 0;
    }
    if (ok && clear) Clear();
  } else if (!mSurface) {
    ok = CreateTexture(w, h, width, height, result);
  }
  mWidth = width;
  mHeight = height;
  // handler cannot be null here, because Device() found the device through it.
  if (ok || !handler->IsReady() || result == kTooBigSize) return true;
  DxError(result, __LINE__);
  Release();
  return false;
}

// Describes and locks the whole surface; a failure is logged with the caller's line.
bool TDxTextureData::LockWhole(TDisplayDevice* device, TSurfaceDesc& desc, TLockedRect& lock, int line) {
  // When this returns false the surface is not locked, so callers leave without Unlock.
  TDevResult r = device->GetSurfaceDesc(mSurface, &desc);
  if (DevSucceeded(r)) r = device->Lock(mSurface, nullptr, &lock);
  if (DevFailed(r)) {
    DxError(r, line);
    return false;
  }
  return true;
}

bool TDxTextureData::Upload(int width, int height, const uint8_t* pixels) {
  TDisplayDevice* device = Device();
  if (!mSurface || !device) return false;
  if (mCreatedByKit) {
    TDevRect rect{0, 0, width, height};
    TDevResult r = device->LoadFromMemory(mSurface, &rect, pixels, width * 4);
    if (DevFailed(r)) DxError(r, __LINE__);
    return true;
  }
  TSurfaceDesc desc;
  TLockedRect lock;
  if (!LockWhole(device, desc, lock, __LINE__)) return false;
  const TDevPixelFormat& f = desc.format;
  TChannel red(f.redMask), green(f.greenMask), blue(f.blueMask), alpha(f.alphaMask);
  bool hasAlpha = (mFlags & kAlpha) != 0;
  // 15-bit formats take 2 bytes a pixel, where 15 / 8 would give 1.
  int bytes = f.bitCount == 15 ? 2 : f.bitCount / 8;
  int rows = std::min(mHeight, desc.height), cols = std::min(mWidth, desc.width);
  if (bytes >= 2 && bytes <= 4) {
    for (int y = 0; y < rows; ++y) {
      const uint8_t* src = pixels + size_t(y) * width * 4;
      uint8_t* dst = static_cast<uint8_t*>(lock.bits) + size_t(y) * lock.pitch;
      for (int x = 0; x < cols; ++x, src += 4, dst += bytes) {
        // Without kAlpha the whole alpha mask is set, which makes the pixel opaque; a format
        // without alpha has a zero mask and gets nothing.
        uint32_t v = blue.Pack(src[0]) | green.Pack(src[1]) | red.Pack(src[2]) |
                     (hasAlpha ? alpha.Pack(src[3]) : f.alphaMask);
        std::memcpy(dst, &v, bytes);  // little-endian: the low bytes
      }
    }
  }
  TDevResult r = device->Unlock(mSurface);
  if (DevFailed(r)) {
    DxError(r, __LINE__);
    return false;
  }
  return true;
}

// Undoes Upload's packing into 0xAARRGGBB. The caller's buffer must hold mSurfaceWidth x
// mSurfaceHeight pixels; those outside the image's size are not written.
bool TDxTextureData::ReadSurface(uint32_t* out) {
  TDisplayDevice* device = Device();
  TSurfaceDesc desc;
  TLockedRect lock;
  if (!LockWhole(device, desc, lock, __LINE__)) return false;
  const TDevPixelFormat& f = desc.format;
  int bytes = f.bitCount == 15 ? 2 : f.bitCount / 8;
  bool ok = bytes >= 2 && bytes <= 4;
  if (ok) {
    TChannel red(f.redMask), green(f.greenMask), blue(f.blueMask), alpha(f.alphaMask);
    bool hasAlpha = (mFlags & kAlpha) != 0 && bytes != 3;
    int rows = std::min(mHeight, desc.height), cols = std::min(mWidth, desc.width);
    for (int y = 0; y < rows; ++y) {
      const uint8_t* src = static_cast<const uint8_t*>(lock.bits) + size_t(y) * lock.pitch;
      for (int x = 0; x < cols; ++x, src += bytes) {
        uint32_t v = 0;
        std::memcpy(&v, src, bytes);
        uint32_t a = hasAlpha ? alpha.Unpack(v, f.alphaMask) : 255u;
        out[size_t(y) * mSurfaceWidth + x] = a << 24 | uint32_t(red.Unpack(v, f.redMask)) << 16 |
                                             uint32_t(green.Unpack(v, f.greenMask)) << 8 |
                                             blue.Unpack(v, f.blueMask);
      }
    }
  }
  TDevResult r = device->Unlock(mSurface);
  if (DevFailed(r)) DxError(r, __LINE__);
  return ok;
}

bool TDxTextureData::Lock(uint32_t*& pixels, int& pitch) {
  TDisplayDevice* device = Device();
  if (!mSurface || !device) return false;
  TSurfaceDesc desc;
  if (DevFailed(device->GetSurfaceDesc(mSurface, &desc))) return false;
  const TDevPixelFormat& f = desc.format;
  // Only this exact layout can be handed out directly. Other layouts, including 32 bits without an
  // alpha mask, go through mLockCopy.
  if (f.bitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF &&
      f.alphaMask == 0xFF000000u) {
    TLockedRect lock;
    TDevResult r = device->Lock(mSurface, nullptr, &lock);
    if (DevFailed(r)) {
      DxError(r, __LINE__);
      return false;
    }
    pixels = static_cast<uint32_t*>(lock.bits);
    // The device counts the pitch in bytes: 1024 becomes 256 pixels.
    pitch = lock.pitch / 4;
    return true;
  }
  // make_unique zeroes the array, so pixels that ReadSurface skips read as 0.
  mLockCopy = std::make_unique<uint32_t[]>(size_t(mSurfaceWidth) * mSurfaceHeight);
  if (!ReadSurface(mLockCopy.get())) {
    mLockCopy.reset();
    return false;
  }
  pixels = mLockCopy.get();
  pitch = mSurfaceWidth;
  return true;
}

void TDxTextureData::Unlock() {
  TDisplayDevice* device = Device();
  if (!mSurface || !device) return;
  // No copy means that Lock locked the surface itself.
  if (!mLockCopy) {
    TDevResult r = device->Unlock(mSurface);
    if (DevFailed(r)) DxError(r, __LINE__);
    return;
  }
  bool byKit = mCreatedByKit;
  // With the flag off, Upload takes its lock-and-pack route, the counterpart of ReadSurface; the
  // flag is put back afterwards.
  mCreatedByKit = false;
  if (!Upload(mSurfaceWidth, mSurfaceHeight, reinterpret_cast<const uint8_t*>(mLockCopy.get())))
    MarkBroken();
  mCreatedByKit = byKit;
  mLockCopy.reset();
}

void TDxTextureData::Clear() {
  TDisplayDevice* device = Device();
  if (!mSurface || !device) return;
  TDevResult r = device->ColorFill(mSurface, nullptr, 0);
  // A lost surface is restored and filled once more; only the second result is then reported.
  if (r == DDERR_SURFACELOST) {
    device->RestoreSurface(mSurface);
    r = device->ColorFill(mSurface, nullptr, 0);
  }
  if (DevFailed(r)) DxError(r, __LINE__);
}

void TDxTextureData::Blit(int x, int y, const TRect* source, TTexture* target) {
  TDisplayDevice* device = Device();
  if (!mSurface) return;
  TSurfaceHandle dst = target ? target->GetSurface() : device ? device->GetBackBuffer() : TSurfaceHandle();
  if (!dst || !device) {
    MarkBroken();
    return;
  }
  TDevRect src = source ? TDevRect{source->left, source->top, source->right, source->bottom}
                        : TDevRect{0, 0, mWidth, mHeight};
  TDevRect to{x, y, x + src.Width(), y + src.Height()};
  // A hosted window shows the picture scaled: copies to the back buffer are stretched alike.
  float scale = 1.0f;
  TPlatform* platform = GetPlatform();
  if (!target && platform && platform->GetImpl() && platform->GetImpl()->GetViewportScale(scale) &&
      scale != 1.0f) {
    // Edges are scaled rather than sizes, so neighbouring copies still meet: at 1.25, x 10 to 30
    // becomes 13 to 38.
    auto scaled = [scale](int v) { return int(float(v) * scale + 0.5f); };
    to = TDevRect{scaled(to.left), scaled(to.top), scaled(to.right), scaled(to.bottom)};
  }
  TDevResult r = device->Blt(dst, &to, mSurface, &src);
  if (r == DDERR_SURFACELOST) {
    MarkBroken();
  } else if (DevFailed(r)) {
    // The flag is shared by all textures, so a failure that repeats with each copy is logged once.
    static bool logged = false;
    if (!logged) DxError(r, __LINE__);
    logged = true;
  }
}
