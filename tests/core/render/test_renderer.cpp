// ctest-labels: unit render
// The renderer's front end: state guards, the clip stack, options and viewports.

#include "tests/core/render/render_test_util.h"

namespace {

using Renderer = RendererFixture;

// Checks the rules for opening and closing frames, render targets and the 2D and 3D states, then
// the clip and viewport stacks, options and target copies. A frame or target has to be open before
// 2D or 3D is entered, and the two states exclude each other. Several tests break that order on
// purpose and compare the log with the exact messages. Effects on the device are read back from
// the fixture's recording device. These zeroed vertices go only to draws that are refused, so
// their contents don't matter.
TDxVertex gQuad[4] = {};

}  // namespace

TEST_F(Renderer, DrawingOutsideAFrameIsRefusedWithItsMessages) {
  TLogCapture log;
  EXPECT_FALSE(mRenderer->Begin2d());
  EXPECT_FALSE(mRenderer->Begin3d());
  mRenderer->DrawVertices(6, TVertexSet(gQuad, 4));
  uint16_t indices[3] = {0, 1, 2};
  mRenderer->DrawIndexedVertices(4, TVertexSet(gQuad, 4), indices, 3);
  mRenderer->End2d();
  mRenderer->End3d();
  // Comparing the whole list also shows that each refused call logs exactly one line, in call
  // order.
  EXPECT_EQ(log.Lines(),
            (std::vector<std::string>{
                "ERROR: Calling Begin2d outside of a BeginDraw or BeginRenderTarget block!",
                "ERROR: Calling Begin3d outside of a BeginDraw or BeginRenderTarget block!",
                "DrawVertices called when not in Begin2d or Begin3d state",
                "DrawIndexedVertices called when not in Begin2d or Begin3d state",
                "End2d called when not in Begin2d state",
                "End3d called when not in Begin3d state",
            }));
  EXPECT_FALSE(mRenderer->IsIn2d());
  EXPECT_FALSE(mRenderer->IsDrawing());
}

TEST_F(Renderer, NestedStatesAreRefused) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  EXPECT_TRUE(mRenderer->IsDrawing());
  ASSERT_TRUE(mRenderer->Begin2d());
  TLogCapture log;
  {
    T2dDrawScope inner;  // built from a refused Begin2d: must not end the outer 2D state
    EXPECT_FALSE(inner.IsActive());
  }
  EXPECT_TRUE(mRenderer->IsIn2d());
  EXPECT_FALSE(mRenderer->Begin3d());
  // 2D has to be left before 3D can be entered; the Begin3d just above was refused for that
  // reason.
  mRenderer->End2d();
  ASSERT_TRUE(mRenderer->Begin3d());
  EXPECT_FALSE(mRenderer->Begin2d());
  EXPECT_FALSE(mRenderer->Begin3d());
  mRenderer->End3d();
  EXPECT_FALSE(mRenderer->IsIn3d());
  // The first line comes from the scope's refused Begin2d. Neither the end of that scope nor the
  // valid End2d and End3d calls add a line.
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "Begin2d called when already in Begin2d state",
                             "Begin3d called when already in Begin2d state",
                             "Begin2d called when already in Begin3d state",
                             "Begin3d called when already in Begin3d state",
                         }));
  mRenderer->EndDraw(false);
}

TEST_F(Renderer, ScopeClosesWhatItOpened) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  {
    T2dDrawScope scope;
    EXPECT_TRUE(scope.IsActive());
    EXPECT_TRUE(mRenderer->IsIn2d());
  }
  EXPECT_FALSE(mRenderer->IsIn2d());
  try {
    T2dDrawScope scope;
    // Unwinding destroys the scope before the handler is entered, so 2D is already closed when the
    // exception is caught.
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(mRenderer->IsIn2d());
  mRenderer->EndDraw(false);
}

TEST_F(Renderer, EndingAStateAfterTheFrameStillEndsIt) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  mRenderer->EndDraw(false);
  EXPECT_FALSE(mRenderer->IsDrawing());
  TLogCapture log;
  // EndDraw doesn't close the 2D state. End2d still has to clear it, though it logs an error, or
  // the Begin3d in the next frame would be refused as already in 2D.
  mRenderer->End2d();
  EXPECT_FALSE(mRenderer->IsIn2d());
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin3d());
  mRenderer->EndDraw(false);
  mRenderer->End3d();
  EXPECT_FALSE(mRenderer->IsIn3d());
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             "ERROR: Calling End2d after EndDraw or EndRenderTarget!",
                             "Calling End3d after EndDraw or EndRenderTarget!",
                         }));
}

TEST_F(Renderer, FrameRefusedWithoutAUsableDevice) {
  // A broken handler shows up both in the display status and as a refused frame, and the refused
  // frame leaves IsDrawing false.
  mHandler->MarkBroken();
  EXPECT_EQ(GetDisplayStatus(), TDisplayStatus::kBroken);
  EXPECT_FALSE(mRenderer->BeginDraw(false));
  EXPECT_FALSE(mRenderer->IsDrawing());
  // The old pointer belongs to the destroyed renderer, so it has to be fetched again before use.
  TRenderer::Destroy();
  mRenderer = TRenderer::Instance();  // a new renderer has no device yet
  EXPECT_FALSE(mRenderer->BeginDraw(false));
}

TEST_F(Renderer, ClipStackKeepsItsBottomEntry) {
  TRenderer::Destroy();
  mRenderer = TRenderer::Instance();
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, 0, 0));
  mRenderer->PopClipRect();  // nothing to pop
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, 0, 0));

  mHandler = TDisplayHandler::Instance();
  // From here on the new renderer has a device whose viewport can follow the clip pushes.
  mHandler->AttachDevice(mDevice.get());
  mRenderer->PushClipRect(TRect(0, 0, kW, kH));
  mRenderer->PushClipRect(TRect(5, 6, 20, 30));
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(5, 6, 20, 30));
  TDevViewport vp = mDevice->GetViewport();
  // The device stores a size, not a right and bottom edge: 5 + 15 = 20 and 6 + 24 = 30.
  EXPECT_EQ(TRect(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height), TRect(5, 6, 20, 30));
  mRenderer->PopClipRect();
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, kW, kH));
  vp = mDevice->GetViewport();
  EXPECT_EQ(TRect(vp.x, vp.y, vp.x + vp.width, vp.y + vp.height), TRect(0, 0, kW, kH));
  // With these two there are three pops for two pushes. The first rectangle pushed stays as the
  // bottom entry, whatever the number of pops.
  mRenderer->PopClipRect();
  mRenderer->PopClipRect();
  EXPECT_EQ(mRenderer->GetClipRect(), TRect(0, 0, kW, kH));
}

TEST_F(Renderer, Options) {
  // Values are normalised before they are reported: "2" for hint_antialias reads back as "1", and
  // "-1" for new_subtractive as "0".
  struct Case {
    const char* name;
    const char* value;
    const char* reported;
  } cases[] = {
      {"antialias", "1", "1"},        {"antialias", "0", "0"},
      {"hint_antialias", "2", "1"},   {"new_subtractive", "1", "1"},
      {"new_subtractive", "-1", "0"}, {"new_render_blend", "1", ""},
      {"texture_rectangle", "1", ""}, {"fps", "0", ""},
  };
  for (const Case& c : cases) {
    mRenderer->SetOption(c.name, c.value);
    EXPECT_EQ(mRenderer->GetOption(c.name), TString(c.reported)) << c.name << "=" << c.value;
  }
  mRenderer->SetOption("antialias", "1");
  EXPECT_EQ(Rs(TRenderState::Antialias), 2u);
  mRenderer->SetOption("antialias", "0");
  EXPECT_EQ(Rs(TRenderState::Antialias), 0u);

  // "new_render_blend" takes effect although it is not reported.
  mRenderer->SetOption("new_render_blend", "1");
  // The option shows in the stage states once 2D is entered: the second colour argument is then
  // Current.
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  EXPECT_EQ(Ss(TStageState::ColorArg2), TexArg(TTexArg::Current));
  mRenderer->End2d();
  mRenderer->EndDraw(false);

  EXPECT_EQ(mRenderer->GetOption("16bitmode"), TString("0"));
  EXPECT_EQ(mRenderer->GetOption("unknown"), TString(""));
}

TEST_F(Renderer, SixteenBitDisplayIsReported) {
  // No SetOption call is involved: the answer follows from the display the fixture starts.
  Start(16);
  EXPECT_EQ(mRenderer->GetOption("16bitmode"), TString("1"));
}

TEST_F(Renderer, BadViewportKeepsTheOldOne) {
  mRenderer->PushViewport(TRect(8, 4, 40, 30));
  TRect vp;
  mRenderer->GetViewport(vp);
  EXPECT_EQ(vp, TRect(8, 4, 40, 30));
  TLogCapture log;
  // Left and right are both 20, so the width is 0.
  mRenderer->PushViewport(TRect(20, 10, 20, 25));  // empty: the device refuses it
  EXPECT_TRUE(log.Contains("Bad viewport: 20, 10, 20, 25"));
  mRenderer->GetViewport(vp);
  EXPECT_EQ(vp, TRect(8, 4, 40, 30));
  TDevViewport device = mDevice->GetViewport();
  EXPECT_EQ(TRect(device.x, device.y, device.x + device.width, device.y + device.height),
            TRect(8, 4, 40, 30));
  // One pop for each push, the refused one included, leads back to the full screen.
  mRenderer->PopViewport();
  mRenderer->PopViewport();
  mRenderer->GetViewport(vp);
  EXPECT_EQ(vp, TRect(0, 0, kW, kH));
}

TEST(ViewportRect, ClampsIntoBounds) {
  // In the second row the left and top stay at 10 and the size is cut to 64 - 10 = 54 by 48 - 10 =
  // 38. In the third, left 70 and top 50 are pulled back to the last column and row, 63 and 47,
  // which leaves one pixel.
  struct Case {
    TRect rect;
    TDevViewport want;
  } cases[] = {
      {{-5, -3, 10, 12}, {0, 0, 10, 12}},
      {{10, 10, 100, 100}, {10, 10, 54, 38}},
      {{70, 50, 90, 60}, {63, 47, 1, 1}},  // wholly right of and below the bounds
      {{30, 20, 10, 10}, {30, 20, 0, 0}},  // right and bottom raised to left and top
  };
  auto device = std::make_unique<TRecordingDevice>();
  TDisplayParams params;
  params.width = 64;
  params.height = 48;
  ASSERT_EQ(device->CreateDisplay(params), DEV_OK);
  for (const Case& c : cases) {
    TDevViewport before = device->GetViewport();
    TDevResult r = ApplyViewportRect(c.rect, device.get(), TRect(0, 0, 64, 48));
    // A wanted width of 0 marks the row the device must refuse. Its viewport is then compared with
    // the one saved before the call, not with the table.
    if (c.want.width == 0) {
      EXPECT_TRUE(DevFailed(r));
      EXPECT_EQ(device->GetViewport(), before);
    } else {
      EXPECT_EQ(r, DEV_OK);
      EXPECT_EQ(device->GetViewport(), c.want) << c.rect.left << "," << c.rect.top;
    }
  }
}

TEST_F(Renderer, TexturesAndTargets) {
  auto plain = MakeTexture(16, 16, 0);
  auto simple = MakeTexture(16, 16, TTexture::kSimple);
  mRenderer->SetTexture(plain);
  EXPECT_EQ(mRenderer->GetTexture(), plain);
  EXPECT_EQ(mDevice->GetTexture(), plain->GetSurface());
  // This also drops the plain texture set before, in the renderer and on the device alike.
  mRenderer->SetTexture(simple);  // simple textures are never drawn
  EXPECT_EQ(mRenderer->GetTexture(), nullptr);
  EXPECT_FALSE(mDevice->GetTexture());

  // Neither a frame nor a target is open here, so the refusal is due to the texture itself.
  EXPECT_FALSE(mRenderer->BeginRenderTarget(simple, 0));
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  EXPECT_FALSE(mRenderer->BeginRenderTarget(plain, 0));  // not inside a frame
  mRenderer->EndDraw(false);

  // The same texture is accepted once the frame is over, so the refusals above left no target
  // open. While the target is open the viewport is the texture's 16 x 16; ending it brings the
  // screen's back.
  ASSERT_TRUE(mRenderer->BeginRenderTarget(plain, 0));
  EXPECT_TRUE(mRenderer->IsDrawing());
  EXPECT_FALSE(mRenderer->BeginRenderTarget(plain, 0));  // nor inside a target
  TRect vp;
  mRenderer->GetViewport(vp);
  EXPECT_EQ(vp, TRect(0, 0, 16, 16));
  mRenderer->EndRenderTarget();
  EXPECT_FALSE(mRenderer->IsDrawing());
  mRenderer->GetViewport(vp);
  EXPECT_EQ(vp, TRect(0, 0, kW, kH));
}

TEST_F(Renderer, RenderTargetCopiesTheBackBufferBack) {
  // The back buffer holds 0x80112233 and the texture 0xFF445566. Mode 1 gives the back buffer's
  // pixel unchanged, and mode 0 the same with alpha 0x80 raised to 0xFF. Mode 4 keeps the
  // texture's own 445566 and only sets its alpha to 0.
  struct Case {
    int mode;
    uint32_t want;
  } cases[] = {
      {1, 0x80112233u},  // colour copy, alpha as copied
      {0, 0xFF112233u},  // colour copy, then opaque alpha
      {4, 0x00445566u},  // the pass clears the area first: alpha 0, colour kept
  };
  auto texture = MakeTexture(16, 16, TTexture::kAlpha);
  for (const Case& c : cases) {
    // Both surfaces are filled again for each row, because the pass before has changed the
    // texture. Their colours differ, so the result tells which one a pixel came from.
    mDevice->ColorFill(mDevice->GetBackBuffer(), nullptr, 0x80112233u);
    mDevice->ColorFill(texture->GetSurface(), nullptr, 0xFF445566u);
    ASSERT_TRUE(mRenderer->BeginRenderTarget(texture, c.mode));
    mRenderer->EndRenderTarget();
    // The two opposite corners show that the pass covers the whole texture.
    EXPECT_EQ(PixelAt(texture->GetSurface(), 0, 0), c.want) << c.mode;
    EXPECT_EQ(PixelAt(texture->GetSurface(), 15, 15), c.want) << c.mode;
  }
}
