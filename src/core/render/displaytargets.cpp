// Render targets: drawing into a texture, and the back buffer read back into one (any of the
// 15-, 16-, 24- and 32-bit layouts converted to 32-bit pixels).
#include "core/render/dxdisplayhandler.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/platform/log.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/displayhandlerparts.h"
#include "core/render/texture.h"

// ---- Render targets ---------------------------------------------------------------------------

bool TDisplayHandler::ViewScale(float& scale) const {
  // Set before either early return, so a caller such as SwitchRenderTarget can ignore the result
  // and still divide by the scale.
  scale = 1.0f;
  if (mData.unscaled) return false;
  TDisplayEnvironment* env = GetDisplayEnvironment();
  if (!env->IsHosted()) return false;
  scale = env->GetViewScale();
  return true;
}

// Drawing goes to the back buffer; the texture receives the picture only in EndRenderTarget.
// Success leaves the target, the unscaled flag and one pushed viewport for that call to undo. A
// missing surface is caught before any of them is set.
bool TDisplayHandler::BeginRenderTarget(const std::shared_ptr<TTexture>& texture, int mode) {
  TDisplayDevice* device = mData.device;
  if (!device || mData.broken || !texture) return false;
  if (!texture->GetSurface()) {
    MarkBroken();
    return false;
  }
  mData.targetMode = mode;
  mData.target = texture;
  WaitForFlip();
  // Must come before PushViewport, because ApplyViewportRect asks ViewScale: a hosted scale of 0.5
  // would shrink a 256-pixel target to 128 pixels.
  mData.unscaled = true;
  PushViewport(0, 0, texture->GetWidth(), texture->GetHeight());
  // Taken from the member and not from the texture size, since SetViewport puts the previous
  // rectangle back when the device refuses the new one.
  mData.targetRegion = mData.viewport;
  GetDisplayEnvironment()->InvalidateWindows();
  // Undoes the steps above. The flag is cleared before PopViewport so that the restored viewport
  // gets the hosted scale again.
  auto fail = [this] {
    mData.target.reset();
    mData.unscaled = false;
    PopViewport();
    return false;
  };
  if (mode == 2 || mode == 3) {
    // Modes 2 and 3 draw on top of the texture's present pixels, so these are copied to the back
    // buffer first. The area must fit both: a 1024 by 512 texture on an 800 by 600 screen gives
    // 800 by 512.
    TDevRect area{0, 0, std::min(mData.targetRegion.right, mData.screen.right),
                  std::min(mData.targetRegion.bottom, mData.screen.bottom)};
    TDevResult r = device->Blt(device->GetBackBuffer(), &area, texture->GetSurface(), &area);
    if (DevFailed(r)) {
      DX_ERROR(r);
      Log("BeginRenderTarget failed because of the above DX error.");
      return fail();
    }
  }
  // Mode 4 starts from a zero fill because the back buffer is later read as alpha, where zero
  // means transparent.
  if (mode == 4)
    FillRect(0, 0, texture->GetWidth(), texture->GetHeight(), TColor(0, 0, 0, 0), nullptr);
  WaitForFlip();
  if (!BeginDraw(false)) return fail();
  return true;
}

void TDisplayHandler::EndRenderTarget() {
  // Cleared before PopViewport, so the viewport that comes back is set with the hosted scale.
  mData.unscaled = false;
  if (!mData.target) return;
  // This second reference keeps the texture alive until the copy is done, whatever happens to
  // mData.target meanwhile.
  std::shared_ptr<TTexture> texture = mData.target;
  EndDraw(false);
  PopViewport();
  TRect region(0, 0, std::min(mData.targetRegion.right, mData.screen.right),
               std::min(mData.targetRegion.bottom, mData.screen.bottom));
  mData.targetRegion = mData.screen;
  TDisplayDevice* device = mData.device;
  if (device && !region.IsEmpty()) {
    if (mData.targetMode != 4) {
      bool copied = false;
      // Only a 32-bit display is blitted straight into the texture; other depths, and a blit that
      // fails, take the pixel-by-pixel conversion below.
      if (device->GetDisplayMode().format.bitCount == 32) {
        TSurfaceHandle surface = texture->GetSurface();
        if (!surface) {
          MarkBroken();
          mData.target.reset();
          return;
        }
        TDevRect area{region.left, region.top, region.right, region.bottom};
        TDevResult r = device->Blt(surface, &area, device->GetBackBuffer(), &area);
        if (DevFailed(r)) DX_ERROR(r);
        copied = DevSucceeded(r);
      }
      if (!copied) CopyBackBufferToTexture(*texture, region);
      // The conversion writes alpha 0xFF inside the region only; this also covers a blitted
      // picture and the rest of the texture. Mode 1 keeps the alpha that the copy left.
      if (mData.targetMode != 1) ForceOpaqueAlpha(*texture);
    } else {
      CopyBackBufferAlphaToTexture(*texture);
    }
  }
  mData.target.reset();
}

namespace {

// The channel under the mask moved so that its top bit lands in bit 7.
uint32_t MaskToByte(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 0;
  int low = std::countr_zero(mask);
  // Red in a 5-6-5 layout has mask 0xF800: 11 + 5 - 8 shifts right by 8, and full red becomes
  // 0xF8. Blue, mask 0x1F, gives -3 and so shifts left by 3, also reaching 0xF8. The low bits stay
  // zero, so a full 5-bit channel reads as 248.
  int shift = low + std::popcount(mask) - 8;
  uint32_t v = pixel & mask;
  return (shift >= 0 ? v >> shift : v << -shift) & 0xFF;
}

uint32_t ReadPixel(const uint8_t* p, int bits) {
  switch (bits) {
    case 15:
    case 16:
      return static_cast<uint32_t>(p[0] | p[1] << 8);
    case 24:
      return static_cast<uint32_t>(p[0] | p[1] << 8 | p[2] << 16);
    case 32: {
      uint32_t v;
      // Copying the bytes avoids any demand on the alignment of p.
      std::memcpy(&v, p, 4);
      return v;
    }
    default:
      return 0;
  }
}

// Locks the whole surface for reading; false (the failure logged) when it can't be.
bool LockWhole(TDisplayDevice* device, TSurfaceHandle surface, TSurfaceDesc& desc, TLockedRect& lock) {
  TDevResult r = device->GetSurfaceDesc(surface, &desc);
  // Skipped when the description fails, so false means there is nothing to unlock, while true
  // leaves the caller owing one Unlock.
  if (DevSucceeded(r)) r = device->Lock(surface, nullptr, &lock);
  if (DevFailed(r)) DX_ERROR(r);
  return DevSucceeded(r);
}

}  // namespace

void TDisplayHandler::CopyBackBufferToTexture(TTexture& texture, const TRect& region) {
  TDisplayDevice* device = mData.device;
  if (!device) return;
  TSurfaceHandle back = device->GetBackBuffer();
  TSurfaceDesc desc;
  TLockedRect lock;
  if (!LockWhole(device, back, desc, lock)) return;
  int bits = desc.format.bitCount;
  // Never past the back buffer, which a scaled view makes smaller than the picture.
  int w = std::min({region.Width(), texture.GetWidth(), desc.width});
  int h = std::min({region.Height(), texture.GetHeight(), desc.height});
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if ((bits == 15 || bits == 16 || bits == 24 || bits == 32) && texture.Lock(pixels, pitch)) {
    const TDevPixelFormat& f = desc.format;
    // 15 / 8 would give 1, but a 15-bit pixel takes two bytes.
    int bytes = bits == 15 ? 2 : bits / 8;
    for (int y = 0; y < h; ++y) {
      // The surface's pitch counts bytes, the texture's pitch counts 32-bit pixels.
      const uint8_t* row = static_cast<const uint8_t*>(lock.bits) + y * lock.pitch;
      for (int x = 0; x < w; ++x) {
        uint32_t p = ReadPixel(row + x * bytes, bits);
        pixels[y * pitch + x] = 0xFF000000u | MaskToByte(p, f.redMask) << 16 | MaskToByte(p, f.greenMask) << 8 |
                                MaskToByte(p, f.blueMask);
      }
    }
    texture.Unlock();
  }
  // Also reached when the depth is not handled or the texture can't be locked, so the back buffer
  // is released either way.
  device->Unlock(back);
}

// Replaces only the alpha byte and keeps the texture's colour: 0xFF336699 with a channel value of
// 0x80 becomes 0x80336699. Pixels beyond the back buffer's size are not touched.
void TDisplayHandler::CopyBackBufferAlphaToTexture(TTexture& texture) {
  TDisplayDevice* device = mData.device;
  if (!device || !texture.HasAlpha()) return;
  TSurfaceHandle back = device->GetBackBuffer();
  TSurfaceDesc desc;
  TLockedRect lock;
  if (!LockWhole(device, back, desc, lock)) return;
  int bits = desc.format.bitCount;
  int bytes = bits == 15 ? 2 : bits / 8;
  int w = std::min(texture.GetWidth(), desc.width), h = std::min(texture.GetHeight(), desc.height);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (texture.Lock(pixels, pitch)) {
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = static_cast<const uint8_t*>(lock.bits) + y * lock.pitch;
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = row + x * bytes;
        // A 32-bit pixel gives its first byte, the 15-, 16- and 24-bit ones the channel under the
        // red mask, and other depths 0.
        uint32_t alpha = bits == 32 ? p[0] : (bits == 15 || bits == 16 || bits == 24)
                                                 ? MaskToByte(ReadPixel(p, bits), desc.format.redMask)
                                                 : 0;
        uint32_t& out = pixels[y * pitch + x];
        out = (out & 0x00FFFFFFu) | alpha << 24;
      }
    }
    texture.Unlock();
  }
  device->Unlock(back);
}

void TDisplayHandler::ForceOpaqueAlpha(TTexture& texture) {
  if (!texture.HasAlpha()) return;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!texture.Lock(pixels, pitch)) return;
  for (int y = 0; y < texture.GetHeight(); ++y)
    for (int x = 0; x < texture.GetWidth(); ++x) pixels[y * pitch + x] |= 0xFF000000u;
  texture.Unlock();
}

bool TPlatformData::SwitchRenderTarget(TSurfaceHandle current, TSurfaceHandle next) {
  // Drawing always goes to the back buffer here: only the viewport follows the surface's size.
  if (current == next || !device) return true;
  TSurfaceDesc desc;
  if (DevFailed(device->GetSurfaceDesc(next, &desc))) return true;
  float scale = 1.0f;
  handler->ViewScale(scale);
  TRect saved = screen;
  // Surface pixels are turned into view units, rounded: 800 pixels at scale 0.5 make a screen 1600
  // wide, which ApplyViewportRect scales back to 800. The screen is set first because that
  // function reads it through GetScreenSize.
  screen = TRect(0, 0, static_cast<int>(static_cast<float>(desc.width) / scale + 0.5f),
                 static_cast<int>(static_cast<float>(desc.height) / scale + 0.5f));
  viewport = screen;
  TDevResult r = ApplyViewportRect(viewport, device, screen);
  if (DevFailed(r)) {
    // The old screen size returns, but the viewport becomes that whole screen and not its earlier
    // rectangle.
    screen = saved;
    DX_ERROR(r);
    Log("Bad viewport in switching render target!");
    viewport = screen;
    r = ApplyViewportRect(viewport, device, screen);
    if (DevFailed(r)) DX_ERROR(r);
  }
  return true;
}
