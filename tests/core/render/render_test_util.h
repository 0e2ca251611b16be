// The renderer on a device with a 64 x 48 display, for the renderer's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/recording_device.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

// Gives each test a fresh recording device with the renderer singleton attached to it, so a test
// can drive the renderer and then read state, draws and pixels back from mDevice. SetUp starts at
// 32 bits per pixel, and a test may call Start again with another depth. A derived fixture that
// overrides SetUp or TearDown has to call these versions too.
class RendererFixture : public testing::Test {
 protected:
  static constexpr int kW = 64, kH = 48;

  void SetUp() override { Start(32); }
  void TearDown() override {
    TRenderer::Destroy();
    SetConfig("brokenindexedverts", "");
  }

  void Start(int bitsPerPixel) {
    // Destroyed first, since the assignment below frees the device that a previous Start attached.
    TRenderer::Destroy();
    mDevice = std::make_unique<TRecordingDevice>();
    TDisplayParams params;
    params.width = kW;
    params.height = kH;
    params.bitsPerPixel = bitsPerPixel;
    ASSERT_EQ(mDevice->CreateDisplay(params), DEV_OK);
    mRenderer = TRenderer::Instance();
    mHandler = TDisplayHandler::Instance();
    mHandler->AttachDevice(mDevice.get());
    mRenderer->PushClipRect(TRect(0, 0, kW, kH));
  }

  uint32_t Rs(TRenderState s) const { return mDevice->GetRenderState(s); }
  uint32_t Ss(TStageState s) const { return mDevice->GetStageState(s); }

  // One 32-bit pixel of a surface, read through a lock.
  uint32_t PixelAt(TSurfaceHandle surface, int x, int y) {
    TLockedRect lock;
    if (mDevice->Lock(surface, nullptr, &lock) != DEV_OK) {
      ADD_FAILURE() << "the surface doesn't lock";
      return 0;
    }
    uint32_t v;
    // Rows lie pitch bytes apart, which need not be width * 4: with a pitch of 256, pixel (3, 2)
    // is at 2 * 256 + 3 * 4 = 524.
    std::memcpy(&v, static_cast<const uint8_t*>(lock.bits) + y * lock.pitch + x * 4, 4);
    mDevice->Unlock(surface);
    return v;
  }

  // A blank texture; kSimple among the flags marks it simple after creation.
  std::shared_ptr<TTexture> MakeTexture(int w, int h, uint8_t flags) {
    std::shared_ptr<TTexture> texture = TTexture::Create(w, h, flags & TTexture::kAlpha);
    EXPECT_TRUE(texture && texture->GetSurface());
    if (texture) texture->GetData()->mFlags |= flags & TTexture::kSimple;
    return texture;
  }

  std::unique_ptr<TRecordingDevice> mDevice;
  TRenderer* mRenderer = nullptr;
  TDisplayHandler* mHandler = nullptr;
};
