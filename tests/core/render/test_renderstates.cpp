// ctest-labels: unit render
// Device state of blending, texture stages, the 2D projection, drawing and fills.
#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/core/render/render_test_util.h"

namespace {

// Checks what the renderer leaves in the device's render states, texture stages, projection and
// recorded draws. The two table tests open a frame or an alpha target with Open, overwrite the
// states with Mark, call SetBlendMode and compare, then call Close with the same flag. Mark has to
// follow Open, because entering 2D writes some of these states itself. ToScreen repeats the
// device's transform by hand to check the projection. The remaining tests draw, fill or force a
// failure, then look at the recorded calls, the pixels or the handler's data.
class RenderStates : public RendererFixture {
 protected:
  // Marks the blend and stage states so that a change, and its absence, shows.
  void Mark() {
    // No row of the blend table expects DestColor or InvDestColor, so finding them afterwards
    // means the factors were not touched.
    mDevice->SetRenderState(TRenderState::SrcBlend, DevValue(TBlend::DestColor));
    mDevice->SetRenderState(TRenderState::DestBlend, DevValue(TBlend::InvDestColor));
    mDevice->SetRenderState(TRenderState::BlendEnable, 1);
    // Any value other than 0xFFFFFFFF will do: the tables expect SetBlendMode to write that one
    // for every mode.
    mDevice->SetRenderState(TRenderState::TextureFactor, 0x12345678u);
    for (TStageState s : {TStageState::ColorArg1, TStageState::ColorArg2, TStageState::AlphaArg1})
      mDevice->SetStageState(s, kMarkArg);
    mDevice->SetStageState(TStageState::ColorOp, DevValue(TTexOp::Disable));
    mDevice->SetStageState(TStageState::AlphaOp, DevValue(TTexOp::Disable));
  }

  // Opens a frame, or an alpha-pass render target, in 2D.
  void Open(bool alphaTarget) {
    if (alphaTarget) {
      // Kept in the fixture so that the texture stays alive after Open returns, while the target
      // is still in use.
      mTarget = MakeTexture(32, 32, TTexture::kAlpha);
      // A failed ASSERT leaves only this helper; the calling test goes on.
      ASSERT_TRUE(mRenderer->BeginRenderTarget(mTarget, 4));
    } else {
      ASSERT_TRUE(mRenderer->BeginDraw(false));
    }
    ASSERT_TRUE(mRenderer->Begin2d());
  }
  void Close(bool alphaTarget) {
    // 2D has to end before the frame or target does, or End2d logs an error.
    mRenderer->End2d();
    if (alphaTarget)
      mRenderer->EndRenderTarget();
    else
      mRenderer->EndDraw(false);
  }

  // Where a vertex at viewport position (x, y) lands on the back buffer through the device's
  // current projection and viewport (pixel centres at integers).
  TVec2 ToScreen(float x, float y) {
    float m[16];
    mDevice->GetTransform(TTransform::Projection, m);
    TDevViewport vp = mDevice->GetViewport();
    // The point is a row vector (x, y, 0, 1) times the matrix, so the translation sits in m[12]
    // and m[13], and the z row can be left out.
    float nx = x * m[0] + y * m[4] + m[12], ny = x * m[1] + y * m[5] + m[13];
    float w = x * m[3] + y * m[7] + m[15];
    nx /= w;
    ny /= w;
    // Maps -1..1 onto the viewport, with y flipped: for a viewport at 0 that is 64 wide, nx = -1
    // gives 0 and nx = 1 gives 64, while ny = 1 is the top edge.
    return TVec2(vp.x + (nx + 1) * vp.width / 2, vp.y + (1 - ny) * vp.height / 2);
  }

  // Written by Mark into three stage arguments; the stage table expects it wherever an argument
  // must stay untouched.
  static constexpr uint32_t kMarkArg = 0x3F;
  std::shared_ptr<TTexture> mTarget;
};

// This works only while no expected device value is 0. If DevValue(TBlend::Zero) were 0, the rows
// that want Zero would be read as unchanged.
constexpr uint32_t kMark = 0;  // "unchanged" in the tables below

}  // namespace

TEST_F(RenderStates, BlendTable) {
  // Mode 1 only switches blending off and leaves both factors alone; the unknown mode 7 changes
  // none of the three states. An alpha target changes the factors of two modes: mode 0 adds to the
  // destination (One instead of InvSrcAlpha), and mode 3 with new_subtractive uses One and One
  // instead of Zero and InvSrcColor.
  struct Case {
    int mode;
    bool alphaTarget, newSubtractive;
    uint32_t src, dst, enable;  // kMark: left as marked
  } cases[] = {
      {0, false, false, DevValue(TBlend::SrcAlpha), DevValue(TBlend::InvSrcAlpha), 1},
      {1, false, false, kMark, kMark, 0},
      {2, false, false, DevValue(TBlend::SrcAlpha), DevValue(TBlend::One), 1},
      {3, false, true, DevValue(TBlend::Zero), DevValue(TBlend::InvSrcColor), 1},
      {4, false, false, DevValue(TBlend::Zero), DevValue(TBlend::SrcColor), 1},
      {7, false, false, kMark, kMark, 1},
      {0, true, false, DevValue(TBlend::SrcAlpha), DevValue(TBlend::One), 1},
      {1, true, false, kMark, kMark, 0},
      {2, true, false, DevValue(TBlend::SrcAlpha), DevValue(TBlend::One), 1},
      {3, true, true, DevValue(TBlend::One), DevValue(TBlend::One), 1},
      {3, true, false, DevValue(TBlend::SrcAlpha), DevValue(TBlend::InvSrcAlpha), 1},
      {4, true, false, DevValue(TBlend::Zero), DevValue(TBlend::SrcColor), 1},
  };
  for (const Case& c : cases) {
    mRenderer->SetOption("new_subtractive", c.newSubtractive ? "1" : "0");
    Open(c.alphaTarget);
    Mark();
    mRenderer->SetBlendMode(c.mode);
    uint32_t src = c.src == kMark ? DevValue(TBlend::DestColor) : c.src;
    uint32_t dst = c.dst == kMark ? DevValue(TBlend::InvDestColor) : c.dst;
    EXPECT_EQ(Rs(TRenderState::SrcBlend), src) << c.mode << " target " << c.alphaTarget;
    EXPECT_EQ(Rs(TRenderState::DestBlend), dst) << c.mode << " target " << c.alphaTarget;
    EXPECT_EQ(Rs(TRenderState::BlendEnable), c.enable) << c.mode << " target " << c.alphaTarget;
    EXPECT_EQ(Rs(TRenderState::TextureFactor), 0xFFFFFFFFu);  // stages set up for every mode
    // The number is recorded as given, even the unknown 7, which sets no blend state.
    EXPECT_EQ(mHandler->GetData().blendMode, c.mode);
    Close(c.alphaTarget);
  }
}

TEST_F(RenderStates, TextureStageTable) {
  const uint32_t M = kMarkArg;
  const uint32_t tex = TexArg(TTexArg::Texture), texA = TexArg(TTexArg::Texture, true);
  const uint32_t difA = TexArg(TTexArg::Diffuse, true), cur = TexArg(TTexArg::Current);
  const uint32_t fac = TexArg(TTexArg::TFactor);
  const uint32_t mod = DevValue(TTexOp::Modulate), sel = DevValue(TTexOp::SelectArg1);
  // Mark leaves this same value in both operations, so a row with off expects the operation to
  // read Disable afterwards.
  const uint32_t off = DevValue(TTexOp::Disable);
  // In a normal frame new_render_blend adds Current as the second colour argument; without it that
  // argument is left alone. In an alpha target the colour comes from an alpha: the texture's if
  // one is set, otherwise the diffuse. With the option and a texture, mode 0 multiplies the two.
  // Mode 3 with new_subtractive takes its colour argument from the texture factor instead.
  struct Case {
    int mode;
    bool alphaTarget, newSubtractive, newRenderBlend, texture;
    uint32_t colorArg1, colorArg2, colorOp, alphaArg1, alphaOp;
  } cases[] = {
      // Normal drawing.
      {0, false, false, false, true, tex, M, mod, tex, mod},
      {0, false, false, true, false, tex, cur, mod, tex, mod},
      {1, false, false, false, true, tex, M, mod, fac, sel},
      {3, false, true, false, true, tex, M, mod, fac, sel},
      {3, false, false, false, true, tex, M, mod, tex, mod},
      {2, false, true, true, true, tex, cur, mod, tex, mod},
      // Drawing into an alpha target: alpha goes to the colour channels.
      {3, true, true, false, true, fac, M, sel, fac, sel},
      {3, true, true, true, true, fac, M, off, fac, sel},
      {0, true, false, true, true, texA, difA, mod, fac, sel},
      {0, true, false, false, true, texA, M, sel, fac, sel},
      {2, true, false, true, false, difA, M, sel, fac, sel},
      {4, true, false, false, false, difA, M, sel, fac, sel},
  };
  auto picture = MakeTexture(16, 16, 0);
  for (const Case& c : cases) {
    mRenderer->SetOption("new_subtractive", c.newSubtractive ? "1" : "0");
    mRenderer->SetOption("new_render_blend", c.newRenderBlend ? "1" : "0");
    Open(c.alphaTarget);
    // Set before the marks, so that the differences found below come from SetBlendMode alone. The
    // texture has to be in place by then, since the expected arguments depend on whether there is
    // one.
    mRenderer->SetTexture(c.texture ? picture : nullptr);
    Mark();
    mRenderer->SetBlendMode(c.mode);
    std::string where = "mode " + std::to_string(c.mode) + " target " +
                        std::to_string(c.alphaTarget) + " sub " + std::to_string(c.newSubtractive) +
                        " blend " + std::to_string(c.newRenderBlend) + " tex " +
                        std::to_string(c.texture);
    EXPECT_EQ(Ss(TStageState::ColorArg1), c.colorArg1) << where;
    EXPECT_EQ(Ss(TStageState::ColorArg2), c.colorArg2) << where;
    EXPECT_EQ(Ss(TStageState::ColorOp), c.colorOp) << where;
    EXPECT_EQ(Ss(TStageState::AlphaArg1), c.alphaArg1) << where;
    EXPECT_EQ(Ss(TStageState::AlphaOp), c.alphaOp) << where;
    // All ones makes an alpha selected from the factor fully opaque, as in the mode 1 row.
    EXPECT_EQ(Rs(TRenderState::TextureFactor), 0xFFFFFFFFu) << where;
    Close(c.alphaTarget);
  }
}

TEST_F(RenderStates, TwoAndThreeDimensionalStates) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  // 2D drawing relies on order alone: depth is neither tested nor written, and quads are drawn
  // whichever way they wind.
  EXPECT_EQ(Rs(TRenderState::ZEnable), 0u);
  EXPECT_EQ(Rs(TRenderState::ZWriteEnable), 0u);
  EXPECT_EQ(Rs(TRenderState::CullMode), DevValue(TCull::None));
  EXPECT_EQ(Rs(TRenderState::SpecularEnable), 0u);
  EXPECT_EQ(Ss(TStageState::AddressU), DevValue(TAddress::Clamp));
  EXPECT_EQ(Ss(TStageState::MinFilter), DevValue(TFilter::Linear));
  // Replaces the linear filtering that entering 2D has set.
  mRenderer->SetTextureFilter(0);
  EXPECT_EQ(Ss(TStageState::MagFilter), DevValue(TFilter::Point));
  EXPECT_EQ(Ss(TStageState::MipFilter), DevValue(TMipFilter::Point));
  mRenderer->SetTextureFilter(5);  // unknown: nothing changes
  EXPECT_EQ(Ss(TStageState::MagFilter), DevValue(TFilter::Point));
  mRenderer->SetCullMode(2);
  EXPECT_EQ(Rs(TRenderState::CullMode), DevValue(TCull::Clockwise));
  auto picture = MakeTexture(16, 16, 0);
  mRenderer->SetTexture(picture);
  mRenderer->End2d();
  EXPECT_EQ(mRenderer->GetTexture(), nullptr);  // leaving 2D clears the texture
  EXPECT_FALSE(mDevice->GetTexture());
  // Entering 3D sets its own states whatever 2D left behind: the Clockwise culling chosen above
  // becomes CounterClockwise, depth testing comes on, and texture addresses wrap instead of
  // clamping.
  ASSERT_TRUE(mRenderer->Begin3d());
  EXPECT_EQ(Rs(TRenderState::ZEnable), 1u);
  EXPECT_EQ(Rs(TRenderState::CullMode), DevValue(TCull::CounterClockwise));
  EXPECT_EQ(Ss(TStageState::AddressV), DevValue(TAddress::Wrap));
  mRenderer->End3d();
  mRenderer->EndDraw(false);
}

TEST_F(RenderStates, ProjectionPutsViewportPixelsOnScreenPixels) {
  struct Case {
    TRect viewport, clip;
  } cases[] = {
      {{0, 0, kW, kH}, {0, 0, kW, kH}},    {{10, 5, 40, 30}, {0, 0, kW, kH}},
      {{10, 5, 40, 30}, {20, 12, 30, 25}}, {{8, 8, 56, 40}, {0, 0, 30, 30}},
      {{0, 0, kW, kH}, {17, 9, 50, 40}},
  };
  TDxVertex quad[4] = {};
  for (const Case& c : cases) {
    ASSERT_TRUE(mRenderer->BeginDraw(false));
    mRenderer->PushViewport(c.viewport);
    // The device's viewport becomes the overlap of the two rectangles. For (10, 5, 40, 30) and
    // (20, 12, 30, 25) it starts at (20, 12) and is 10 x 13, so the projection has to make up for
    // both the shifted origin and the smaller size.
    mRenderer->PushClipRect(c.clip);
    ASSERT_TRUE(mRenderer->Begin2d());
    mRenderer->DrawVertices(6, TVertexSet(quad, 4));  // the projection is built for the draw
    for (TVec2 p : {TVec2(0, 0), TVec2(3, 2), TVec2(12, 9)}) {
      // Pixel centres are at integers, so a pixel's top-left corner lies half a pixel before it.
      // In the viewport at (10, 5), p = (3, 2) must give (12.5, 6.5), whatever the clip is.
      TVec2 s = ToScreen(p.x, p.y);
      // The corner of viewport pixel p is the corner of its screen pixel.
      EXPECT_NEAR(s.x, c.viewport.left + p.x - 0.5f, 1e-3) << c.viewport.left << "," << c.clip.left;
      EXPECT_NEAR(s.y, c.viewport.top + p.y - 0.5f, 1e-3) << c.viewport.top << "," << c.clip.top;
    }
    mRenderer->End2d();
    mRenderer->PopClipRect();
    mRenderer->PopViewport();
    mRenderer->EndDraw(false);
  }
}

TEST_F(RenderStates, ScreenSpaceDrawKeepsTheProjection) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  // The 2D projection maps 64 pixels onto a range of 2, so a scale of 2 in m[0] stands out as the
  // marker.
  float marker[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // Planted after Begin2d and before the first draw, while the projection is still waiting to be
  // built.
  mDevice->SetTransform(TTransform::Projection, marker);
  TDxVertex quad[4] = {};
  mRenderer->DrawVertices(6, TVertexSet::Transformed(quad, 4));
  float m[16];
  mDevice->GetTransform(TTransform::Projection, m);
  EXPECT_EQ(m[0], 2.0f);
  // Screen-space vertices need no projection, so the draw leaves the flag set. The next ordinary
  // draw still has to build the projection, and that is what replaces the marker below.
  EXPECT_TRUE(mHandler->GetData().projectionDirty);
  EXPECT_EQ(Rs(TRenderState::Lighting), 0u);
  mRenderer->DrawVertices(6, TVertexSet(quad, 4));
  mDevice->GetTransform(TTransform::Projection, m);
  EXPECT_NE(m[0], 2.0f);
  mRenderer->End2d();
  mRenderer->EndDraw(false);
}

TEST_F(RenderStates, IdentityIndexListForBrokenIndexedDraws) {
  SetConfig("brokenindexedverts", "1");
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  std::vector<TDxVertex> vertices(70000, TDxVertex{});
  struct Case {
    // The capacity is a power of two with a ceiling: 4 for two or three vertices and 8 for five.
    // For 40,000 the next power, 65,536, is cut to 65,535, and 70,000 gets no more than that.
    int count, capacity;
  } cases[] = {{3, 4}, {2, 4}, {5, 8}, {40000, 65535}, {70000, 65535}};
  for (const Case& c : cases) {
    // This empties the recorded draws as well, so the count of one below belongs to this row
    // alone.
    mDevice->ClearCalls();
    mRenderer->DrawVertices(4, TVertexSet(vertices.data(), c.count));
    const TPlatformData& data = mHandler->GetData();
    EXPECT_EQ(data.indexCapacity, c.capacity) << c.count;
    // Each entry equals its own position. The first, middle and last are checked over the whole
    // capacity, not just the part this draw uses.
    for (int i : {0, c.capacity / 2, c.capacity - 1}) EXPECT_EQ(data.indexList[i], i);
    // Drawn as an indexed draw over the whole set, at most 65,535 indices.
    ASSERT_EQ(mDevice->Draws().size(), 1u);
    const TRecordedDraw& draw = mDevice->Draws()[0];
    // With 70,000 vertices the whole set is still passed, but the indices stop at 65,534, which
    // fits in 16 bits.
    EXPECT_EQ(draw.vertices.size(), size_t(c.count));
    EXPECT_EQ(draw.indices.size(), size_t(std::min(c.count, 65535)));
    EXPECT_EQ(draw.indices.back(), std::min(c.count, 65535) - 1);
  }
  mRenderer->End2d();
  mRenderer->EndDraw(false);
}

TEST_F(RenderStates, ColourFillOutsideAFrame) {
  // Taken from the device, which stays alive while the renderer is destroyed and created again.
  TSurfaceHandle back = mDevice->GetBackBuffer();
  // An empty clip stack gives empty bounds.
  TRenderer::Destroy();
  mRenderer = TRenderer::Instance();
  TDisplayHandler::Instance()->AttachDevice(mDevice.get());
  mDevice->ColorFill(back, nullptr, 0xFF000000u);
  mRenderer->FillRect(TRect(0, 0, kW, kH), TColor(1, 1, 1, 1), nullptr);
  // With empty bounds nothing is filled, so the black from the device's own fill is still there.
  EXPECT_EQ(PixelAt(back, 5, 5), 0xFF000000u);

  mRenderer->PushClipRect(TRect(4, 4, 20, 20));
  mRenderer->PushViewport(TRect(2, 2, 60, 40));
  // Viewport pixels (0, 0)-(10, 10) are screen (2, 2)-(12, 12); the clip cuts it to (4, 4).
  mRenderer->FillRect(TRect(0, 0, 10, 10), TColor(1, 0.5f, 0.25f, 0.5f), nullptr);
  // Channels are scaled by 255 and cut, not rounded: 0.5 gives 127.5 and so 0x7F, 0.25 gives 63.75
  // and so 0x3F. Outside a frame the colour's alpha is written too, unlike the opaque fill inside
  // one.
  EXPECT_EQ(PixelAt(back, 4, 4), 0x7FFF7F3Fu);
  // The fill ends before screen pixel 12, so (11, 11) is its last pixel. Of the two black ones
  // below, (3, 3) is inside the viewport but cut off by the clip, and (12, 12) is past the fill.
  EXPECT_EQ(PixelAt(back, 11, 11), 0x7FFF7F3Fu);
  EXPECT_EQ(PixelAt(back, 3, 3), 0xFF000000u);
  EXPECT_EQ(PixelAt(back, 12, 12), 0xFF000000u);
  // A channel that is not a number fills as 0.
  mRenderer->FillRect(TRect(0, 0, 10, 10), TColor(NAN, 0.5f, 0.25f, 0.5f), nullptr);
  // Only the red channel falls to 0; the other three are the same as before.
  EXPECT_EQ(PixelAt(back, 4, 4), 0x7F007F3Fu);
  mRenderer->PopViewport();
}

TEST_F(RenderStates, FailedDrawsAreDxErrors) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  TDxVertex quad[4] = {};
  uint16_t indices[3] = {0, 1, 7};  // 7 is past the set
  TLogCapture log;
  mRenderer->DrawIndexedVertices(4, TVertexSet(quad, 4), indices, 3);
  ASSERT_EQ(log.Lines().size(), 1u);
  // rfind with position 0 tests the start of the line only, so the source line number at the end
  // may change freely.
  EXPECT_EQ(log.Lines()[0].rfind("DX Error:  (0x80070057), File displaydraw.cpp, Line ", 0),
            0u);
  EXPECT_FALSE(mHandler->GetData().broken);  // an indexed failure leaves the device alone

  mHandler->mExpandIndexedDraws = true;  // the copying path refuses the same index
  mRenderer->DrawIndexedVertices(4, TVertexSet(quad, 4), indices, 3);
  EXPECT_EQ(log.Lines().size(), 2u);
  EXPECT_FALSE(mHandler->GetData().broken);

  // Unlike the indexed failures, a failed plain draw marks the device as broken. The open state
  // and frame can still be closed, but the next BeginDraw is refused.
  mRenderer->DrawVertices(9, TVertexSet(quad, 4));  // no such primitive type
  EXPECT_EQ(log.Lines().size(), 3u);
  EXPECT_TRUE(mHandler->GetData().broken);
  EXPECT_EQ(GetDisplayStatus(), TDisplayStatus::kBroken);
  mRenderer->End2d();
  mRenderer->EndDraw(false);
  EXPECT_FALSE(mRenderer->BeginDraw(false));
}

TEST_F(RenderStates, FillInsideAFrameKeepsTheDrawingState) {
  auto picture = MakeTexture(16, 16, 0);
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  mRenderer->SetTexture(picture);
  mRenderer->SetBlendMode(2);
  mRenderer->FillRect(TRect(0, 0, 8, 8), TColor(0, 0, 1, 0), nullptr);
  EXPECT_TRUE(mRenderer->IsIn2d());
  EXPECT_EQ(mRenderer->GetTexture(), picture);
  EXPECT_EQ(mDevice->GetTexture(), picture->GetSurface());
  // Of the state set before the fill, the texture comes back but blend mode 2 doesn't. Code that
  // goes on drawing after a fill has to set its blend mode again.
  EXPECT_EQ(mHandler->GetData().blendMode, 0);  // the fill's blend mode stays
  mRenderer->End2d();

  ASSERT_TRUE(mRenderer->Begin3d());
  mRenderer->FillRect(TRect(0, 0, 8, 8), TColor(0, 0, 1, 0), nullptr);
  EXPECT_TRUE(mRenderer->IsIn3d());  // left for the fill and entered again
  EXPECT_FALSE(mRenderer->IsIn2d());
  // The fill runs in 2D, which turns depth testing off, so this shows that 3D was really set up
  // again and not just flagged.
  EXPECT_EQ(Rs(TRenderState::ZEnable), 1u);
  mRenderer->End3d();
  mRenderer->EndDraw(false);
}

TEST_F(RenderStates, VertexKindsReachTheDeviceInTheirLayouts) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  ASSERT_TRUE(mRenderer->Begin2d());
  // TColor32 takes red, green, blue, alpha, while the device value has alpha on top: (1, 2, 3, 4)
  // arrives as 0x04010203.
  TDxVertex lit[3] = {{1, 2, 0.5f, 1, TColor32(1, 2, 3, 4), TColor32(), 0.25f, 0.75f}, {}, {}};
  TDxUnlitVertex unlit[3] = {{5, 6, 0.2f, 0, 0, 1, 0.5f, 1}, {}, {}};
  // A set built without a kind behaves like kind 1. Kind 0, the unlit vertices, also arrives in
  // the Lit layout, but with lighting on; this is the row whose colour has to be computed. Only
  // Transformed has a layout of its own.
  struct Case {
    TVertexSet set;
    TVertexLayout layout;
    uint32_t lighting;
  } cases[] = {
      {TVertexSet(1, lit, 3), TVertexLayout::Lit, 0},
      {TVertexSet(lit, 3), TVertexLayout::Lit, 0},
      {TVertexSet::Transformed(lit, 3), TVertexLayout::Transformed, 0},
      {TVertexSet(0, unlit, 3), TVertexLayout::Lit, 1},
  };
  for (const Case& c : cases) {
    mDevice->ClearCalls();
    mRenderer->DrawVertices(4, c.set);
    ASSERT_EQ(mDevice->Draws().size(), 1u) << c.set.GetKind();
    const TRecordedDraw& draw = mDevice->Draws()[0];
    EXPECT_EQ(draw.type, TPrimitive::TriangleList);
    EXPECT_EQ(draw.layout, c.layout) << c.set.GetKind();
    EXPECT_EQ(Rs(TRenderState::Lighting), c.lighting) << c.set.GetKind();
    const TDevVertex& v = draw.vertices[0];
    if (c.set.GetKind() == 0) {
      EXPECT_EQ(v.x, 5);
      // Lit by the set-up's ambient light (1) and material (ambient 0.5, diffuse alpha 1): grey.
      EXPECT_EQ(v.diffuse, 0xFF7F7F7Fu);
      EXPECT_EQ(v.v, 1);
    } else {
      EXPECT_EQ(v.y, 2);
      EXPECT_EQ(v.diffuse, 0x04010203u);
      EXPECT_EQ(v.u, 0.25f);
    }
  }
  // Another light and material: red 0.25 + (127 / 255) x 1, green 0.6 + 1 x 0.5 clamped to 1,
  // blue 0 x 1, alpha the diffuse 0.5.
  mHandler->SetAmbient(TColor(0.5f, 1, 0, 1));
  TDevMaterial material;
  const float ambient[4] = {1, 0.5f, 1, 1}, emissive[4] = {0.25f, 0.6f, 0, 1};
  std::copy(ambient, ambient + 4, material.ambient);
  std::copy(emissive, emissive + 4, material.emissive);
  material.diffuse[3] = 0.5f;
  mDevice->SetMaterial(material);
  mDevice->ClearCalls();
  mRenderer->DrawVertices(4, TVertexSet(0, unlit, 3));
  ASSERT_EQ(mDevice->Draws().size(), 1u);
  // Red is 0.25 + 127 / 255 = 0.748, times 255 = 190.75, cut to 0xBE. With an ambient of exactly
  // 0.5 it would be 191.25 and 0xBF, so the light's colour is cut to a byte first. The vertex
  // itself is all zeros, which makes no difference: ambient and emissive need neither position nor
  // normal.
  EXPECT_EQ(mDevice->Draws()[0].vertices[1].diffuse, 0x7FBEFF00u);
  mRenderer->End2d();
  mRenderer->EndDraw(false);
}

TEST_F(RenderStates, FillInsideAFrameIsAnOpaqueUntexturedFan) {
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mRenderer->PushViewport(TRect(10, 20, 50, 40));
  mDevice->ClearCalls();
  // Not in 2D: the fill enters it and leaves it again.
  mRenderer->FillRect(TRect(2, 3, 6, 8), TColor(1, 0, 0, 0), nullptr);
  EXPECT_FALSE(mRenderer->IsIn2d());
  ASSERT_EQ(mDevice->Draws().size(), 1u);
  const TRecordedDraw& draw = mDevice->Draws()[0];
  EXPECT_EQ(draw.type, TPrimitive::TriangleFan);
  EXPECT_EQ(draw.layout, TVertexLayout::Lit);
  ASSERT_EQ(draw.vertices.size(), 4u);
  // The vertices stay in viewport coordinates; the offset of (10, 20) is left to the projection.
  EXPECT_EQ(draw.vertices[0].x, 2);
  EXPECT_EQ(draw.vertices[0].y, 3);
  EXPECT_EQ(draw.vertices[2].x, 6);
  EXPECT_EQ(draw.vertices[2].y, 8);
  // The colour passed in has alpha 0, but the fill draws it as 0xFF.
  EXPECT_EQ(draw.vertices[1].diffuse, 0xFFFF0000u);
  // The last texture call unbinds, so no earlier texture can tint the fill.
  EXPECT_EQ(mDevice->CallsStartingWith("SetTexture").back(), "SetTexture 0");
  // Inside a frame the fill is a draw; the device's ColorFill serves only outside one.
  EXPECT_TRUE(mDevice->CallsStartingWith("ColorFill").empty());
  mRenderer->PopViewport();
  mRenderer->EndDraw(false);
}

TEST_F(RenderStates, FrameOnTheDevice) {
  mRenderer->PushViewport(TRect(4, 4, 30, 30));
  // The drawing viewport is the overlap: left 10, top 4, right 30, bottom 20, which the device is
  // given as 10 4 20 16.
  mRenderer->PushClipRect(TRect(10, 0, 64, 20));
  mDevice->ClearCalls();
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mRenderer->EndDraw(true);
  // A 2D frame leaves the depth buffer alone.
  EXPECT_EQ(mDevice->Calls(),
            (std::vector<std::string>{"BeginScene", "SetViewport 10 4 20 16", "EndScene", "Present"}));
  EXPECT_EQ(mHandler->GetData().workingCount, 1u);
  // The first 3D drawing of a frame clears it over the whole screen, then the drawing viewport
  // comes back; later ones in the frame don't.
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mDevice->ClearCalls();
  ASSERT_TRUE(mRenderer->Begin3d());
  std::vector<std::string> calls = mDevice->Calls();
  ASSERT_GE(calls.size(), 3u);
  // A clear reaches only as far as the device's viewport. Without widening it first, depth outside
  // the 20 x 16 area would keep its old values.
  EXPECT_EQ(calls[0], "SetViewport 0 0 64 48");
  EXPECT_EQ(calls[1], "Clear z");
  EXPECT_EQ(calls[2], "SetViewport 10 4 20 16");
  mRenderer->End3d();
  mDevice->ClearCalls();
  ASSERT_TRUE(mRenderer->Begin3d());
  mRenderer->End3d();
  EXPECT_TRUE(mDevice->CallsStartingWith("Clear").empty());
  mRenderer->EndDraw(true);

  TLogCapture log;
  mDevice->FailNext("BeginScene", DDERR_SURFACELOST);
  EXPECT_FALSE(mRenderer->BeginDraw(false));
  EXPECT_TRUE(log.Contains("TRenderer::BeginDraw: DDERR_SURFACELOST on BeginScene"));
  EXPECT_TRUE(mHandler->GetData().broken);

  // Attaching the device again ends the broken state left by the failed BeginScene; without it the
  // next BeginDraw would be refused.
  mHandler->AttachDevice(mDevice.get());
  ASSERT_TRUE(mRenderer->BeginDraw(false));
  mDevice->ClearCalls();
  mDevice->FailNext("EndScene", D3DERR_SCENE_END_FAILED);
  mRenderer->EndDraw(true);
  EXPECT_TRUE(mHandler->GetData().broken);
  EXPECT_TRUE(mDevice->CallsStartingWith("Present").empty());  // a failed scene is not shown
}
