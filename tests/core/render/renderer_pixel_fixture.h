// A renderer drawing headless on the OpenGL device into a small back buffer, read back as pixels.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/render/dxdisplayhandler.h"
#include "core/render/renderer.h"
#include "tests/core/render/gl/device_test_util.h"

class RendererPixelFixture : public testing::Test {
 public:
  static constexpr int kW = 64, kH = 48;

 protected:
  void SetUp() override {
    mDevice = CreateGlDevice();
    TDisplayParams params;
    params.width = mWidth;
    params.height = mHeight;
    ASSERT_EQ(mDevice->CreateDisplay(params), DEV_OK);
    mRenderer = TRenderer::Instance();
    TDisplayHandler::Instance()->AttachDevice(mDevice.get());
    mRenderer->PushClipRect(TRect(0, 0, mWidth, mHeight));
  }
  void TearDown() override { TRenderer::Destroy(); }

  // The back buffer, mWidth x mHeight pixels 0xAARRGGBB, top row first.
  std::vector<uint32_t> Pixels() {
    std::vector<uint32_t> out = ReadPixels(*mDevice, mDevice->GetBackBuffer());
    EXPECT_EQ(out.size(), size_t(mWidth) * mHeight) << "the back buffer doesn't lock";
    out.resize(size_t(mWidth) * mHeight);
    return out;
  }

  // The back buffer's size: kW x kH unless a fixture's constructor picks another.
  int mWidth = kW, mHeight = kH;

  std::unique_ptr<TDisplayDevice> mDevice;
  TRenderer* mRenderer = nullptr;
};
