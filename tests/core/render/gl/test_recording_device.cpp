// ctest-labels: unit device
// The recording fake of the display device, and the pixel conversions both devices share.
#include "core/render/gl/pixel_buffer.h"
#include "core/render/gl/recording_device.h"
#include "tests/core/render/gl/device_test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

// Each fixture test starts on a fresh windowed 32 x 16 display with an empty call log. The tests
// drive the device, then compare the text log, the kept draws and the surface pixels with values
// worked out by hand. The pixel format test at the end needs no device.
class RecordingDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    TDisplayParams params;
    params.width = 32;
    params.height = 16;
    ASSERT_EQ(device.CreateDisplay(params), DEV_OK);
    // Cleared last, so that index 0 and the exact ElementsAre lists count from the test's own
    // first call.
    device.ClearCalls();
  }
  TRecordingDevice device;
};

TEST_F(RecordingDevice, RecordsStatesByName) {
  device.SetRenderState(TRenderState::SrcBlend, DevValue(TBlend::SrcAlpha));
  device.SetRenderState(TRenderState::BlendEnable, 1);
  device.SetRenderState(TRenderState::AlphaFunc, DevValue(TCmpFunc::GreaterEqual));
  device.SetRenderState(TRenderState::TextureFactor, 0xFFFFFFFFu);
  device.SetStageState(TStageState::ColorArg1, TexArg(TTexArg::Texture, true));
  device.SetStageState(TStageState::ColorOp, DevValue(TTexOp::SelectArg1));
  device.SetStageState(TStageState::AddressU, DevValue(TAddress::Mirror));
  EXPECT_THAT(device.Calls(),
              ElementsAre("SetRenderState SrcBlend SrcAlpha", "SetRenderState BlendEnable 1",
                          "SetRenderState AlphaFunc GreaterEqual", "SetRenderState TextureFactor FFFFFFFF",
                          "SetStageState ColorArg1 Texture|AlphaReplicate", "SetStageState ColorOp SelectArg1",
                          "SetStageState AddressU Mirror"));
  // The log holds names, but the state itself reads back as the raw number that was set.
  EXPECT_EQ(device.GetRenderState(TRenderState::SrcBlend), DevValue(TBlend::SrcAlpha));
  EXPECT_EQ(device.GetStageState(TStageState::ColorOp), DevValue(TTexOp::SelectArg1));
}

TEST_F(RecordingDevice, KeepsDrawsAndRefusesThemOutsideAScene) {
  auto q = Quad(0, 0, 4, 4, 0xFF102030u);
  // A refused draw still enters the call log, with its result code appended, but not Draws(). That
  // is why Draws() holds two entries below while the indexed draw is the third "Draw" line, at
  // index 2.
  EXPECT_EQ(device.DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4),
            D3DERR_SCENE_NOT_IN_SCENE);
  ASSERT_EQ(device.BeginScene(), DEV_OK);
  // The refused second BeginScene leaves the first scene open, so the draws that follow succeed.
  EXPECT_EQ(device.BeginScene(), D3DERR_SCENE_IN_SCENE);
  ASSERT_EQ(device.DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4), DEV_OK);
  // The quad's four corners as two triangles sharing the diagonal from 0 to 2.
  const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
  ASSERT_EQ(device.DrawIndexedPrimitive(TPrimitive::TriangleList, TVertexLayout::Transformed, q.data(), 4,
                                        indices, 6),
            DEV_OK);
  ASSERT_EQ(device.EndScene(), DEV_OK);
  ASSERT_EQ(device.Draws().size(), 2u);
  EXPECT_EQ(device.Draws()[0].vertices[2].x, 4.0f);
  EXPECT_EQ(device.Draws()[0].vertices[2].diffuse, 0xFF102030u);
  EXPECT_TRUE(device.Draws()[0].indices.empty());
  EXPECT_EQ(device.Draws()[1].indices.size(), 6u);
  EXPECT_EQ(device.Draws()[1].layout, TVertexLayout::Transformed);
  EXPECT_EQ(device.CallsStartingWith("Draw")[2], "DrawIndexedPrimitive TriangleList Transformed 4 6");
  EXPECT_EQ(device.Calls()[0], "DrawPrimitive TriangleFan Lit 4 -> 887602F9");
}

TEST_F(RecordingDevice, SurfacesHoldPixels) {
  TSurfaceHandle texture, plain;
  ASSERT_EQ(device.CreateSurface(TSurfaceKind::Texture, 4, 2, TDevFormat::A8R8G8B8, false, &texture), DEV_OK);
  ASSERT_EQ(device.CreateSurface(TSurfaceKind::Plain, 4, 2, TDevFormat::R5G6B5, false, &plain), DEV_OK);
  const uint32_t pixels[8] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 1, 2, 3, 4};
  // The pitch is in bytes: 4 pixels of 4 bytes make 16.
  ASSERT_EQ(device.LoadFromMemory(texture, nullptr, pixels, 16), DEV_OK);
  // Null rectangles mean the whole surface. The copy also converts: full red becomes 31 << 11 =
  // 0xF800, full green 63 << 5 = 0x07E0, full blue 31 = 0x001F.
  ASSERT_EQ(device.Blt(plain, nullptr, texture, nullptr), DEV_OK);
  TLockedRect locked;
  ASSERT_EQ(device.Lock(plain, nullptr, &locked), DEV_OK);
  const auto* raw = static_cast<const uint16_t*>(locked.bits);
  EXPECT_EQ(raw[0], 0xF800u);
  EXPECT_EQ(raw[1], 0x07E0u);
  EXPECT_EQ(raw[2], 0x001Fu);
  ASSERT_EQ(device.Unlock(plain), DEV_OK);
  // Right and bottom are exclusive: x 1 and 2 of row 0 are filled, so pixel 2 changes and pixel 3
  // stays white.
  TDevRect r{1, 0, 3, 1};
  ASSERT_EQ(device.ColorFill(texture, &r, 0x12345678u), DEV_OK);
  EXPECT_EQ(ReadPixels(device, texture)[2], 0x12345678u);
  EXPECT_EQ(ReadPixels(device, texture)[3], 0xFFFFFFFFu);
  // Present shows the back buffer on the front buffer.
  ASSERT_EQ(device.ColorFill(device.GetBackBuffer(), nullptr, 0xFF445566u), DEV_OK);
  ASSERT_EQ(device.Present(), DEV_OK);
  EXPECT_EQ(ReadPixels(device, device.GetFrontBuffer())[0], 0xFF445566u);
  EXPECT_EQ(device.SetTexture(plain), DDERR_INVALIDPARAMS);  // plain surfaces are not textures
  ASSERT_EQ(device.ReleaseSurface(texture), DEV_OK);
  TSurfaceDesc desc;
  EXPECT_EQ(device.GetSurfaceDesc(texture, &desc), DDERR_INVALIDOBJECT);
  EXPECT_EQ(device.CallsStartingWith("CreateSurface")[0], "CreateSurface Texture 4x2 A8R8G8B8 = " +
                                                              std::to_string(texture.id));
}

TEST_F(RecordingDevice, ForcedResultsAndLoss) {
  // A forced result is used up by one call: the second Present succeeds, and its log line carries
  // no code.
  device.FailNext("Present", DDERR_SURFACELOST);
  EXPECT_EQ(device.Present(), DDERR_SURFACELOST);
  EXPECT_EQ(device.Present(), DEV_OK);
  EXPECT_THAT(device.Calls(), ElementsAre("Present -> 887601C2", "Present"));

  device.SimulateDeviceLoss();
  EXPECT_EQ(device.BeginScene(), DDERR_SURFACELOST);
  EXPECT_EQ(device.IsSurfaceLost(device.GetBackBuffer()), DDERR_SURFACELOST);
  device.SetCooperativeLevel(DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(device.TestCooperativeLevel(), DDERR_NOEXCLUSIVEMODE);
  // Unlike a forced result, the loss lasts until the surfaces are restored.
  ASSERT_EQ(device.RestoreAllSurfaces(), DEV_OK);
  EXPECT_EQ(device.BeginScene(), DEV_OK);
}

TEST_F(RecordingDevice, FullScreenLetterboxMapsBack) {
  // The desktop size must be set before CreateDisplay, which fits the picture to it.
  device.SetDesktop({1280, 1024, -1, 75});
  TDisplayParams params;
  params.fullScreen = true;
  ASSERT_EQ(device.CreateDisplay(params), DEV_OK);
  TPresentTransform t = device.GetPresentTransform();
  // The smaller of 1280 / 1024 = 1.25 and 1024 / 768 = 1.33. The picture is then 960 high, leaving
  // (1024 - 960) / 2 = 32 above it.
  EXPECT_FLOAT_EQ(t.scale, 1.25f);
  EXPECT_EQ(t.offsetX, 0);
  EXPECT_EQ(t.offsetY, 32);
  int x = 0, y = 0;
  t.WindowToPicture(640, 32, x, y);
  EXPECT_EQ(x, 512);
  EXPECT_EQ(y, 0);
  // The picture's last window pixel: 1279 / 1.25 = 1023.2 and (991 - 32) / 1.25 = 767.2, both cut
  // to whole pixels.
  t.WindowToPicture(1279, 991, x, y);
  EXPECT_EQ(x, 1023);
  EXPECT_EQ(y, 767);
  EXPECT_EQ(device.GetDisplayMode().refreshRate, 75);
}

TEST(PixelFormats, PackAndUnpack) {
  struct Case {
    TDevFormat format;
    // Unpacking need not give back argb. X8R8G8B8 returns alpha as FF, and A4R4G4B4 doubles each
    // digit, E to EE. In R5G6B5, green 0x80 packs to 32 and returns as 32 << 2 | 32 >> 4 = 0x82.
    uint32_t argb, packed, unpacked;
  } cases[] = {
      {TDevFormat::A8R8G8B8, 0x80123456u, 0x80123456u, 0x80123456u},
      {TDevFormat::X8R8G8B8, 0x80123456u, 0x00123456u, 0xFF123456u},
      {TDevFormat::A4R4G4B4, 0xF0E0D0C0u, 0xFEDCu, 0xFFEEDDCCu},
      {TDevFormat::R5G6B5, 0x00FF8040u, 0xFC08u, 0xFFFF8242u},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PackToFormat(c.format, c.argb), c.packed) << DevName(c.format);
    // Starts from the hand-packed value, not PackToFormat's result, so a packing error can't hide
    // or cause an unpacking one.
    EXPECT_EQ(UnpackFromFormat(c.format, c.packed), c.unpacked) << DevName(c.format);
  }
}

}  // namespace
