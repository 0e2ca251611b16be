// ctest-labels: unit device pixel speed
// The OpenGL device drawing headless (EGL, software renderer): exact pixels read back.
#include "core/platform/enginecontext.h"
#include "core/render/gl/gl_context.h"
#include "core/render/gl/gl_device.h"
#include "tests/core/render/gl/device_test_util.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kW = 64, kH = 48;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

// Each channel within tolerance.
bool Near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (std::abs(d) > tolerance) return false;
  }
  return true;
}

class GlDevicePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    device = CreateGlDevice();
    TDisplayParams params;
    params.width = kW;
    params.height = kH;
    ASSERT_EQ(device->CreateDisplay(params), DEV_OK);
    back = device->GetBackBuffer();
    // The renderer's 2D state.
    Set(TRenderState::ZEnable, 0);
    Set(TRenderState::ZWriteEnable, 0);
    Set(TRenderState::CullMode, DevValue(TCull::None));
    Set(TRenderState::BlendEnable, 0);
    Stage(TStageState::ColorOp, DevValue(TTexOp::Modulate));
    Stage(TStageState::ColorArg1, TexArg(TTexArg::Texture));
    Stage(TStageState::ColorArg2, TexArg(TTexArg::Current));
    Stage(TStageState::AlphaOp, DevValue(TTexOp::Modulate));
    Stage(TStageState::AlphaArg1, TexArg(TTexArg::Texture));
    Stage(TStageState::AlphaArg2, TexArg(TTexArg::Diffuse));
    Stage(TStageState::AddressU, DevValue(TAddress::Clamp));
    Stage(TStageState::AddressV, DevValue(TAddress::Clamp));
    SetPixelProjection(kW, kH);
    ASSERT_EQ(device->BeginScene(), DEV_OK);
  }
  void TearDown() override {
    if (device) device->EndScene();
  }

  void Set(TRenderState s, uint32_t v) { ASSERT_EQ(device->SetRenderState(s, v), DEV_OK); }
  void Stage(TStageState s, uint32_t v) { ASSERT_EQ(device->SetStageState(s, v), DEV_OK); }
  void Blend(TBlend src, TBlend dst) {
    Set(TRenderState::BlendEnable, 1);
    Set(TRenderState::SrcBlend, DevValue(src));
    Set(TRenderState::DestBlend, DevValue(dst));
  }
  void SetPixelProjection(int w, int h) {
    auto m = PixelProjection(w, h);
    ASSERT_EQ(device->SetTransform(TTransform::Projection, m.data()), DEV_OK);
  }
  void Fill(uint32_t argb, const TDevRect* rect = nullptr) { ASSERT_EQ(device->ColorFill(back, rect, argb), DEV_OK); }
  void DrawQuad(float l, float t, float r, float b, uint32_t diffuse) {
    auto q = Quad(l, t, r, b, diffuse);
    ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4), DEV_OK);
  }
  TSurfaceHandle MakeTexture(int w, int h, TDevFormat format, const std::vector<uint32_t>& argb) {
    TSurfaceHandle t;
    EXPECT_EQ(device->CreateSurface(TSurfaceKind::Texture, w, h, format, false, &t), DEV_OK);
    EXPECT_EQ(device->LoadFromMemory(t, nullptr, argb.data(), w * 4), DEV_OK);
    return t;
  }
  std::vector<uint32_t> Pixels() { return ReadPixels(*device, back); }
  uint32_t At(int x, int y) { return Pixels()[static_cast<size_t>(y) * kW + x]; }

  std::unique_ptr<TDisplayDevice> device;
  TSurfaceHandle back;
};

TEST_F(GlDevicePixels, ColourFillFillsExactlyTheRectangle) {
  Fill(0xFF000000u);
  TDevRect r{3, 2, 10, 5};
  Fill(0x80C0FF01u, &r);
  auto px = Pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool inside = x >= 3 && x < 10 && y >= 2 && y < 5;
      ASSERT_EQ(px[y * kW + x], inside ? 0x80C0FF01u : 0xFF000000u) << x << "," << y;
    }
  TDevRect outside{60, 40, 70, 50};
  EXPECT_EQ(device->ColorFill(back, &outside, 0), DDERR_INVALIDPARAMS);
}

TEST_F(GlDevicePixels, ReadBackIsBgraTopRowFirst) {
  Fill(0x00000000u);
  // A transformed quad over the top row only.
  TDevVertex v[4] = {{0, 0, 0, 1, 0xFF112233u, 0, 0, 0}, {kW, 0, 0, 1, 0xFF112233u, 0, 0, 0},
                     {kW, 1, 0, 1, 0xFF112233u, 0, 0, 0}, {0, 1, 0, 1, 0xFF112233u, 0, 0, 0}};
  // Transformed positions are pixel centres: the row y = 0 spans -0.5 .. 0.5.
  for (TDevVertex& p : v) { p.x -= 0.5f; p.y -= 0.5f; }
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Transformed, v, 4), DEV_OK);
  TLockedRect locked;
  ASSERT_EQ(device->Lock(back, nullptr, &locked), DEV_OK);
  const uint8_t* bytes = static_cast<const uint8_t*>(locked.bits);
  EXPECT_EQ(locked.pitch, kW * 4);
  EXPECT_EQ(bytes[0], 0x33);  // B
  EXPECT_EQ(bytes[1], 0x22);  // G
  EXPECT_EQ(bytes[2], 0x11);  // R
  EXPECT_EQ(bytes[3], 0xFF);  // A
  EXPECT_EQ(bytes[kW * 4 - 4], 0x33);
  EXPECT_EQ(bytes[locked.pitch], 0x00);  // second row untouched
  EXPECT_EQ(bytes[locked.pitch + 3], 0x00);
  ASSERT_EQ(device->Unlock(back), DEV_OK);
}

TEST_F(GlDevicePixels, LockedWritesReachTheBackBuffer) {
  Fill(0xFF000000u);
  TDevRect r{5, 6, 7, 8};
  TLockedRect locked;
  ASSERT_EQ(device->Lock(back, &r, &locked), DEV_OK);
  uint8_t* p = static_cast<uint8_t*>(locked.bits);
  p[0] = 0x01; p[1] = 0x02; p[2] = 0x03; p[3] = 0x04;
  EXPECT_EQ(device->Lock(back, nullptr, &locked), DDERR_SURFACEBUSY);
  ASSERT_EQ(device->Unlock(back), DEV_OK);
  EXPECT_EQ(At(5, 6), 0x04030201u);
  EXPECT_EQ(At(6, 6), 0xFF000000u);
  EXPECT_EQ(device->Unlock(back), DDERR_NOTLOCKED);
}

// The blend factor pairs of blend modes 0 to 4, in normal drawing and into alpha targets, over a
// known target; target alpha included.
TEST_F(GlDevicePixels, BlendFactorPairs) {
  struct Case {
    const char* name;
    bool blend;
    TBlend src, dst;
    uint32_t source, expected;
    int tolerance;
  };
  const uint32_t target = 0x408020FFu;
  const Case cases[] = {
      {"alpha, opaque source", true, TBlend::SrcAlpha, TBlend::InvSrcAlpha, 0xFF102030u, 0xFF102030u, 0},
      {"alpha, transparent source", true, TBlend::SrcAlpha, TBlend::InvSrcAlpha, 0x00102030u, target, 0},
      {"alpha, half", true, TBlend::SrcAlpha, TBlend::InvSrcAlpha, 0x80FF0000u, 0x60C0107Fu, 1},
      {"opaque: blending off", false, TBlend::SrcAlpha, TBlend::InvSrcAlpha, 0x80FF0000u, 0x80FF0000u, 0},
      {"additive", true, TBlend::SrcAlpha, TBlend::One, 0xFF102030u, 0xFF9040FFu, 0},
      {"additive, half alpha", true, TBlend::SrcAlpha, TBlend::One, 0x80204060u, 0x809040FFu, 1},
      {"subtractive", true, TBlend::Zero, TBlend::InvSrcColor, 0xFFFF0080u, 0x0000207Fu, 1},
      {"subtractive, exact", true, TBlend::Zero, TBlend::InvSrcColor, 0x00FF00FFu, 0x40002000u, 0},
      {"multiply", true, TBlend::Zero, TBlend::SrcColor, 0xFFFF00FFu, 0x408000FFu, 0},
      {"alpha target, new subtractive", true, TBlend::One, TBlend::One, 0x10101010u, 0x509030FFu, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(target);
    Set(TRenderState::BlendEnable, c.blend);
    Set(TRenderState::SrcBlend, DevValue(c.src));
    Set(TRenderState::DestBlend, DevValue(c.dst));
    DrawQuad(0, 0, 8, 8, c.source);
    uint32_t got = At(3, 3);
    EXPECT_TRUE(Near(got, c.expected, c.tolerance)) << Hex(got) << " expected " << Hex(c.expected);
    EXPECT_EQ(At(9, 9), target);
  }
}

// Texture stage 0 set-ups the renderer uses: texture, texture factor, replicated alpha, no texture.
TEST_F(GlDevicePixels, TextureStageSetups) {
  struct Case {
    const char* name;
    bool textured;
    TTexOp colourOp;
    uint32_t colourArg1, colourArg2;
    TTexOp alphaOp;
    uint32_t alphaArg1, alphaArg2;
    uint32_t diffuse, expected;
    int tolerance;
  };
  const uint32_t texel = 0x80408CC0u;
  const uint32_t factor = 0x11223344u;
  const TTexArg T = TTexArg::Texture, D = TTexArg::Diffuse, C = TTexArg::Current, F = TTexArg::TFactor;
  const Case cases[] = {
      {"texture x white diffuse", true, TTexOp::Modulate, TexArg(T), TexArg(C), TTexOp::Modulate, TexArg(T),
       TexArg(D), 0xFFFFFFFFu, texel, 0},
      {"texture x diffuse", true, TTexOp::Modulate, TexArg(T), TexArg(C), TTexOp::Modulate, TexArg(T), TexArg(D),
       0x80FF8000u, 0x40404600u, 1},
      {"opaque: alpha from the factor", true, TTexOp::Modulate, TexArg(T), TexArg(C), TTexOp::SelectArg1,
       TexArg(F), 0, 0xFFFFFFFFu, 0x11408CC0u, 0},
      {"alpha target: texture alpha replicated", true, TTexOp::SelectArg1, TexArg(T, true), 0,
       TTexOp::SelectArg1, TexArg(F), 0, 0xFFFFFFFFu, 0x11808080u, 0},
      {"alpha target: texture alpha x diffuse alpha", true, TTexOp::Modulate, TexArg(T, true), TexArg(D, true),
       TTexOp::SelectArg1, TexArg(F), 0, 0x80FFFFFFu, 0x11404040u, 1},
      {"alpha target: diffuse alpha replicated", false, TTexOp::SelectArg1, TexArg(D, true), 0,
       TTexOp::SelectArg1, TexArg(F), 0, 0x7F123456u, 0x117F7F7Fu, 0},
      {"alpha target: factor colour", true, TTexOp::SelectArg1, TexArg(F), 0, TTexOp::SelectArg1, TexArg(F), 0,
       0xFFFFFFFFu, factor, 0},
      {"no texture reads white", false, TTexOp::SelectArg1, TexArg(T), 0, TTexOp::SelectArg1, TexArg(T), 0,
       0x00000000u, 0xFFFFFFFFu, 0},
      {"no texture: diffuse passes", false, TTexOp::Modulate, TexArg(T), TexArg(C), TTexOp::Modulate, TexArg(T),
       TexArg(D), 0x12345678u, 0x12345678u, 0},
      {"white diffuse x texture", true, TTexOp::Modulate, TexArg(C), TexArg(T), TTexOp::Modulate, TexArg(D),
       TexArg(T), 0xFFFFFFFFu, texel, 0},
      {"white diffuse x factor", true, TTexOp::Modulate, TexArg(D), TexArg(F), TTexOp::Modulate, TexArg(F),
       TexArg(C), 0xFFFFFFFFu, factor, 0},
  };
  TSurfaceHandle texture = MakeTexture(2, 2, TDevFormat::A8R8G8B8, std::vector<uint32_t>(4, texel));
  Set(TRenderState::TextureFactor, factor);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fill(0);
    ASSERT_EQ(device->SetTexture(c.textured ? texture : TSurfaceHandle{}), DEV_OK);
    Stage(TStageState::ColorOp, DevValue(c.colourOp));
    Stage(TStageState::ColorArg1, c.colourArg1);
    Stage(TStageState::ColorArg2, c.colourArg2);
    Stage(TStageState::AlphaOp, DevValue(c.alphaOp));
    Stage(TStageState::AlphaArg1, c.alphaArg1);
    Stage(TStageState::AlphaArg2, c.alphaArg2);
    DrawQuad(0, 0, 8, 8, c.diffuse);
    uint32_t got = At(4, 4);
    EXPECT_TRUE(Near(got, c.expected, c.tolerance)) << Hex(got) << " expected " << Hex(c.expected);
  }
}

// Quads gathered into one draw: a tinted one among white ones keeps its tint, the white ones
// their texels unchanged.
TEST_F(GlDevicePixels, WhiteAndTintedQuadsDrawnTogether) {
  const uint32_t texel = 0xFF408CC0u;
  TSurfaceHandle texture = MakeTexture(2, 2, TDevFormat::A8R8G8B8, std::vector<uint32_t>(4, texel));
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Fill(0);
  DrawQuad(0, 0, 8, 8, 0xFFFFFFFFu);
  DrawQuad(8, 0, 16, 8, 0xFF808080u);  // each channel times 128 / 255
  DrawQuad(16, 0, 24, 8, 0xFFFFFFFFu);
  std::vector<uint32_t> px = Pixels();
  EXPECT_EQ(px[4 * kW + 4], texel) << Hex(px[4 * kW + 4]);
  EXPECT_TRUE(Near(px[4 * kW + 12], 0xFF204660u, 1)) << Hex(px[4 * kW + 12]);
  EXPECT_EQ(px[4 * kW + 20], texel) << Hex(px[4 * kW + 20]);
}

TEST_F(GlDevicePixels, AlphaTestDiscardsAlphaZero) {
  // Texels with alpha 0, 1 and 255; blending off so that any drawn pixel is written as it is.
  TSurfaceHandle texture = MakeTexture(4, 1, TDevFormat::A8R8G8B8,
                                       {0x00FF0000u, 0x01FF0000u, 0xFFFF0000u, 0x00FF0000u});
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Set(TRenderState::AlphaTestEnable, 1);
  Set(TRenderState::AlphaRef, 1);
  Set(TRenderState::AlphaFunc, DevValue(TCmpFunc::GreaterEqual));
  Fill(0xFF0000FFu);
  DrawQuad(0, 0, 4, 1, 0xFFFFFFFFu);
  EXPECT_EQ(At(0, 0), 0xFF0000FFu);
  EXPECT_EQ(At(1, 0), 0x01FF0000u);
  EXPECT_EQ(At(2, 0), 0xFFFF0000u);
  EXPECT_EQ(At(3, 0), 0xFF0000FFu);
}

// A textured quad at integer positions with point sampling covers exactly its pixels, each showing
// its own texel.
TEST_F(GlDevicePixels, PixelCentresAtIntegerCoordinates) {
  std::vector<uint32_t> texels(16);
  for (int i = 0; i < 16; ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x0F0F0F + 0x102030);
  TSurfaceHandle texture = MakeTexture(4, 4, TDevFormat::X8R8G8B8, texels);
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Stage(TStageState::MagFilter, DevValue(TFilter::Point));
  Stage(TStageState::MinFilter, DevValue(TFilter::Point));
  Fill(0);
  DrawQuad(5, 7, 9, 11, 0xFFFFFFFFu);
  auto px = Pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      bool inside = x >= 5 && x < 9 && y >= 7 && y < 11;
      uint32_t expected = inside ? texels[(y - 7) * 4 + (x - 5)] : 0u;
      ASSERT_EQ(px[y * kW + x], expected) << x << "," << y;
    }
}

TEST_F(GlDevicePixels, TransformedVerticesAreScreenPixels) {
  Fill(0);
  auto q = Quad(2 - 0.5f, 3 - 0.5f, 6 - 0.5f, 5 - 0.5f, 0xFF00FF00u);
  for (TDevVertex& v : q) v.w = 1.0f;
  // Neither the projection nor the viewport's mapping applies; the viewport's rectangle still clips.
  ASSERT_EQ(device->SetViewport({10, 10, 20, 20, 0, 1}), DEV_OK);
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Transformed, q.data(), 4), DEV_OK);
  EXPECT_EQ(Pixels(), std::vector<uint32_t>(kW * kH, 0u));
  ASSERT_EQ(device->SetViewport({0, 0, kW, kH, 0, 1}), DEV_OK);
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Transformed, q.data(), 4), DEV_OK);
  auto px = Pixels();
  int lit = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      if (px[y * kW + x]) {
        ++lit;
        EXPECT_TRUE(x >= 2 && x < 6 && y >= 3 && y < 5) << x << "," << y;
      }
  EXPECT_EQ(lit, 8);
}

TEST_F(GlDevicePixels, ViewportPlacesAndClips) {
  Fill(0);
  TDevViewport vp{10, 6, 8, 5, 0, 1};
  ASSERT_EQ(device->SetViewport(vp), DEV_OK);
  EXPECT_EQ(device->GetViewport(), vp);
  SetPixelProjection(vp.width, vp.height);
  DrawQuad(-20, -20, 100, 100, 0xFFFF0000u);  // clipped to the viewport
  DrawQuad(1, 1, 3, 2, 0xFF00FF00u);           // relative to the viewport's corner
  auto px = Pixels();
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t expected = 0;
      if (x >= 10 && x < 18 && y >= 6 && y < 11) expected = 0xFFFF0000u;
      if (x >= 11 && x < 13 && y == 7) expected = 0xFF00FF00u;
      ASSERT_EQ(px[y * kW + x], expected) << x << "," << y;
    }
  // Clear covers the viewport only.
  ASSERT_EQ(device->Clear(DevClearTarget | DevClearZBuffer, 0xFF0000FFu, 1.0f, 0), DEV_OK);
  EXPECT_EQ(At(10, 6), 0xFF0000FFu);
  EXPECT_EQ(At(17, 10), 0xFF0000FFu);
  EXPECT_EQ(At(9, 6), 0u);
  EXPECT_EQ(At(18, 10), 0u);
  // A viewport reaching outside the back buffer is refused and the old one kept.
  EXPECT_EQ(device->SetViewport({60, 0, 8, 8, 0, 1}), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->SetViewport({0, 0, 0, 8, 0, 1}), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->SetViewport({1, 1, INT_MAX, INT_MAX, 0, 1}), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device->GetViewport(), vp);
}

// Every primitive kind, drawn plainly and through an index list, gives the expected pixels.
TEST_F(GlDevicePixels, PrimitivesIndexedAndNot) {
  struct Case {
    const char* name;
    TPrimitive type;
    std::vector<TDevVertex> vertices;
    std::vector<uint16_t> indices;  // over the vertices, in the order the plain draw uses
    int lit;
    TDevRect bounds;
  };
  const uint32_t c = 0xFFFFFFFFu;
  // Lines and points: positions at pixel centres (x + 0.5 in the projection's coordinates).
  const Case cases[] = {
      {"points", TPrimitive::PointList, {Vertex(3.5f, 4.5f, c), Vertex(10.5f, 1.5f, c)}, {0, 1}, 2, {3, 1, 11, 5}},
      {"line list", TPrimitive::LineList, {Vertex(2.5f, 5.5f, c), Vertex(9.5f, 5.5f, c)}, {0, 1}, 7, {2, 5, 9, 6}},
      {"line strip", TPrimitive::LineStrip,
       {Vertex(2.5f, 2.5f, c), Vertex(6.5f, 2.5f, c), Vertex(6.5f, 6.5f, c)}, {0, 1, 2}, 8, {2, 2, 7, 6}},
      {"triangle list", TPrimitive::TriangleList,
       {Vertex(0, 0, c), Vertex(8, 0, c), Vertex(8, 8, c), Vertex(0, 0, c), Vertex(8, 8, c), Vertex(0, 8, c)},
       {0, 1, 2, 0, 2, 5}, 64, {0, 0, 8, 8}},
      {"triangle strip", TPrimitive::TriangleStrip,
       {Vertex(0, 0, c), Vertex(8, 0, c), Vertex(0, 8, c), Vertex(8, 8, c)}, {0, 1, 2, 3}, 64, {0, 0, 8, 8}},
      {"triangle fan", TPrimitive::TriangleFan,
       {Vertex(2, 2, c), Vertex(10, 2, c), Vertex(10, 6, c), Vertex(2, 6, c)}, {0, 1, 2, 3}, 32, {2, 2, 10, 6}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<uint32_t> pictures[2];
    for (int indexed = 0; indexed < 2; ++indexed) {
      Fill(0);
      if (indexed) {
        // The same primitives through an index list over shuffled vertices.
        std::vector<TDevVertex> shuffled(k.vertices.rbegin(), k.vertices.rend());
        std::vector<uint16_t> indices;
        for (uint16_t i : k.indices) indices.push_back(static_cast<uint16_t>(k.vertices.size() - 1 - i));
        ASSERT_EQ(device->DrawIndexedPrimitive(k.type, TVertexLayout::Lit, shuffled.data(),
                                               static_cast<int>(shuffled.size()), indices.data(),
                                               static_cast<int>(indices.size())),
                  DEV_OK);
      } else {
        ASSERT_EQ(device->DrawPrimitive(k.type, TVertexLayout::Lit, k.vertices.data(),
                                        static_cast<int>(k.vertices.size())),
                  DEV_OK);
      }
      pictures[indexed] = Pixels();
    }
    EXPECT_EQ(pictures[0], pictures[1]);
    int lit = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if (pictures[0][y * kW + x]) {
          ++lit;
          EXPECT_TRUE(x >= k.bounds.left && x < k.bounds.right && y >= k.bounds.top && y < k.bounds.bottom)
              << x << "," << y;
        }
    EXPECT_EQ(lit, k.lit);
  }
  uint16_t bad[3] = {0, 1, 7};
  auto q = Quad(0, 0, 1, 1, c);
  EXPECT_EQ(device->DrawIndexedPrimitive(TPrimitive::TriangleList, TVertexLayout::Lit, q.data(), 4, bad, 3),
            DDERR_INVALIDPARAMS);
}

// Quads gathered under one state past what 16-bit indices reach, and a long triangle list among
// them: every one lands once. Added colours count the draws on each pixel.
TEST_F(GlDevicePixels, LongBatchesDrawEveryQuadOnce) {
  Blend(TBlend::One, TBlend::One);
  Fill(0);
  const uint32_t one = 0xFF010101u;
  auto quadAt = [&](int pixel) { DrawQuad(pixel % kW, pixel / kW, pixel % kW + 1, pixel / kW + 1, one); };
  for (int i = 0; i < 20000; ++i) quadAt(i % (kW * kH));  // 80,000 vertices
  std::vector<TDevVertex> list;  // rows 0-15, two triangles a pixel: 6,144 vertices
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < kW; ++x) {
      float l = float(x), t = float(y), r = l + 1, b = t + 1;
      for (auto [vx, vy] : {std::pair{l, t}, {r, t}, {r, b}, {l, t}, {r, b}, {l, b}}) list.push_back(Vertex(vx, vy, one));
    }
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleList, TVertexLayout::Lit, list.data(), static_cast<int>(list.size())),
            DEV_OK);
  for (int i = 0; i < 100; ++i) quadAt(i);
  std::vector<uint32_t> px = Pixels();
  for (int p = 0; p < kW * kH; ++p) {
    // 20,000 = 6 * 3,072 + 1,568
    uint32_t count = (p < 1568 ? 7 : 6) + (p < 16 * kW ? 1 : 0) + (p < 100 ? 1 : 0);
    ASSERT_EQ(px[p], 0xFF000000u | count * 0x010101u) << p << ": " << Hex(px[p]);
  }
}

TEST_F(GlDevicePixels, CullModes) {
  // Clockwise on screen: top-left, top-right, bottom-left.
  const uint32_t c = 0xFFFFFFFFu;
  TDevVertex clockwise[3] = {Vertex(0, 0, c), Vertex(8, 0, c), Vertex(0, 8, c)};
  struct Case {
    TCull mode;
    bool drawn;
  } cases[] = {{TCull::None, true}, {TCull::Clockwise, false}, {TCull::CounterClockwise, true}};
  for (const Case& k : cases) {
    Fill(0);
    Set(TRenderState::CullMode, DevValue(k.mode));
    ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleList, TVertexLayout::Lit, clockwise, 3), DEV_OK);
    EXPECT_EQ(At(1, 1) != 0, k.drawn) << static_cast<int>(k.mode);
  }
}

TEST_F(GlDevicePixels, WorldTransformAndAddressing) {
  // World moves the quad by (10, 4); wrap repeats a 2 x 1 texture, mirror reflects it, clamp
  // stretches the edge texel.
  TSurfaceHandle texture = MakeTexture(2, 1, TDevFormat::A8R8G8B8, {0xFFFF0000u, 0xFF0000FFu});
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  const float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 4, 0, 1};
  ASSERT_EQ(device->SetTransform(TTransform::World, world), DEV_OK);
  struct Case {
    TAddress mode;
    uint32_t expected[8];
  } cases[] = {
      {TAddress::Wrap, {0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu, 0xFFFF0000u, 0xFF0000FFu}},
      {TAddress::Mirror, {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u, 0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFFFF0000u}},
      {TAddress::Clamp, {0xFFFF0000u, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu}},
  };
  for (const Case& k : cases) {
    Fill(0);
    Stage(TStageState::AddressU, DevValue(k.mode));
    auto q = Quad(0, 0, 8, 1, 0xFFFFFFFFu, 0, 0, 4, 1);
    ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4), DEV_OK);
    auto px = Pixels();
    for (int x = 0; x < 8; ++x) EXPECT_EQ(px[4 * kW + 10 + x], k.expected[x]) << static_cast<int>(k.mode) << " " << x;
    EXPECT_EQ(px[4 * kW + 9], 0u);
  }
}

TEST_F(GlDevicePixels, LinearFilteringBlendsNeighbours) {
  TSurfaceHandle texture = MakeTexture(2, 1, TDevFormat::A8R8G8B8, {0xFF000000u, 0xFFFEFEFEu});
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Stage(TStageState::MagFilter, DevValue(TFilter::Linear));
  Stage(TStageState::MinFilter, DevValue(TFilter::Linear));
  Fill(0);
  DrawQuad(0, 0, 4, 1, 0xFFFFFFFFu);  // 4 pixels over 2 texels: centres at texel 0.25, 0.75, 1.25, 1.75
  EXPECT_EQ(At(0, 0), 0xFF000000u);
  EXPECT_TRUE(Near(At(1, 0), 0xFF3F3F3Fu, 1)) << Hex(At(1, 0));
  EXPECT_TRUE(Near(At(2, 0), 0xFFBEBEBEu, 1)) << Hex(At(2, 0));
  EXPECT_EQ(At(3, 0), 0xFFFEFEFEu);
}

TEST_F(GlDevicePixels, MipmapsServeMinification) {
  // A 2 x 2 checker drawn onto one pixel: the mip chain's 1 x 1 level is its average; without mip
  // filtering one texel is read.
  TSurfaceHandle texture;
  ASSERT_EQ(device->CreateSurface(TSurfaceKind::Texture, 2, 2, TDevFormat::A8R8G8B8, true, &texture), DEV_OK);
  const uint32_t texels[4] = {0xFF000000u, 0xFFFEFEFEu, 0xFFFEFEFEu, 0xFF000000u};
  ASSERT_EQ(device->LoadFromMemory(texture, nullptr, texels, 8), DEV_OK);
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Stage(TStageState::MipFilter, DevValue(TMipFilter::Point));
  Fill(0);
  DrawQuad(0, 0, 1, 1, 0xFFFFFFFFu);
  EXPECT_TRUE(Near(At(0, 0), 0xFF7F7F7Fu, 1)) << Hex(At(0, 0));
  Stage(TStageState::MipFilter, DevValue(TMipFilter::None));
  Fill(0);
  DrawQuad(0, 0, 1, 1, 0xFFFFFFFFu);
  EXPECT_TRUE(At(0, 0) == 0xFF000000u || At(0, 0) == 0xFFFEFEFEu) << Hex(At(0, 0));
}

TEST_F(GlDevicePixels, SpecularAddsAfterTexturing) {
  Fill(0);
  auto q = Quad(0, 0, 2, 2, 0xFF102030u);
  for (TDevVertex& v : q) v.specular = 0xFF010203u;
  Set(TRenderState::SpecularEnable, 1);
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4), DEV_OK);
  EXPECT_EQ(At(0, 0), 0xFF112233u);
  Set(TRenderState::SpecularEnable, 0);
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4), DEV_OK);
  EXPECT_EQ(At(0, 0), 0xFF102030u);
}

TEST_F(GlDevicePixels, DepthTestKeepsTheNearer) {
  Set(TRenderState::ZEnable, 1);
  Set(TRenderState::ZWriteEnable, 1);
  Fill(0);
  ASSERT_EQ(device->Clear(DevClearZBuffer, 0, 1.0f, 0), DEV_OK);
  auto nearQuad = Quad(0, 0, 4, 4, 0xFFFF0000u);
  auto farQuad = Quad(0, 0, 4, 4, 0xFF00FF00u);
  for (TDevVertex& v : farQuad) v.z = 0.9f;
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, nearQuad.data(), 4), DEV_OK);
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, farQuad.data(), 4), DEV_OK);
  EXPECT_EQ(At(1, 1), 0xFFFF0000u);
}

// Texture formats: upload, sampling and lock give the stored bits; 16-bit formats keep the top bits.
TEST_F(GlDevicePixels, TextureFormats) {
  struct Case {
    TDevFormat format;
    uint32_t upload, drawn, raw;
  } cases[] = {
      {TDevFormat::A8R8G8B8, 0x80123456u, 0x80123456u, 0x80123456u},
      {TDevFormat::X8R8G8B8, 0x80123456u, 0xFF123456u, 0x00123456u},
      {TDevFormat::A4R4G4B4, 0x8F1F3F5Fu, 0x88113355u, 0x8135u},
      {TDevFormat::R5G6B5, 0x80F80CF8u, 0xFFFF0CFFu, 0xF87Fu},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.format));
    TSurfaceHandle t = MakeTexture(1, 1, k.format, {k.upload});
    TSurfaceDesc desc;
    ASSERT_EQ(device->GetSurfaceDesc(t, &desc), DEV_OK);
    EXPECT_EQ(desc.format.format, k.format);
    TLockedRect locked;
    ASSERT_EQ(device->Lock(t, nullptr, &locked), DEV_OK);
    uint32_t raw = 0;
    std::memcpy(&raw, locked.bits, static_cast<size_t>(desc.format.bitCount / 8));
    EXPECT_EQ(raw, k.raw);
    ASSERT_EQ(device->Unlock(t), DEV_OK);
    ASSERT_EQ(device->SetTexture(t), DEV_OK);
    Fill(0);
    DrawQuad(0, 0, 1, 1, 0xFFFFFFFFu);
    EXPECT_EQ(Hex(At(0, 0)), Hex(k.drawn));
    ASSERT_EQ(device->SetTexture({}), DEV_OK);
    ASSERT_EQ(device->ReleaseSurface(t), DEV_OK);
  }
}

TEST_F(GlDevicePixels, CopiesBetweenSurfacesAndTextures) {
  TSurfaceHandle texture = MakeTexture(2, 2, TDevFormat::A8R8G8B8, {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu});
  Fill(0);
  // Texture to back buffer, stretched to 4 x 4.
  TDevRect dst{4, 4, 8, 8};
  ASSERT_EQ(device->Blt(back, &dst, texture, nullptr), DEV_OK);
  EXPECT_EQ(At(4, 4), 0xFF010203u);
  EXPECT_EQ(At(7, 4), 0xFF040506u);
  EXPECT_EQ(At(5, 7), 0xFF070809u);
  EXPECT_EQ(At(7, 7), 0xFF0A0B0Cu);
  EXPECT_EQ(At(8, 8), 0u);
  // Back buffer to a 16-bit plain surface and back into a texture.
  TSurfaceHandle plain;
  ASSERT_EQ(device->CreateSurface(TSurfaceKind::Plain, 4, 4, TDevFormat::R5G6B5, false, &plain), DEV_OK);
  TDevRect src{4, 4, 8, 8};
  ASSERT_EQ(device->Blt(plain, nullptr, back, &src), DEV_OK);
  TSurfaceHandle copy;
  ASSERT_EQ(device->CreateSurface(TSurfaceKind::Texture, 4, 4, TDevFormat::A8R8G8B8, false, &copy), DEV_OK);
  ASSERT_EQ(device->Blt(copy, nullptr, plain, nullptr), DEV_OK);
  auto px = ReadPixels(*device, copy);
  ASSERT_EQ(px.size(), 16u);
  EXPECT_EQ(Hex(px[15]), Hex(0xFF080808u));  // 0x0A0B0C through 5-6-5: 0x08, 0x08, 0x08
  // Colour fill on a texture, in its own format.
  TDevRect r{1, 1, 3, 2};
  ASSERT_EQ(device->ColorFill(copy, &r, 0x11223344u), DEV_OK);
  px = ReadPixels(*device, copy);
  EXPECT_EQ(px[5], 0x11223344u);
  EXPECT_EQ(px[6], 0x11223344u);
  EXPECT_EQ(px[7], 0xFF000400u);  // 0x040506 through 5-6-5
  // Front buffer receives the back buffer at present.
  ASSERT_EQ(device->EndScene(), DEV_OK);
  ASSERT_EQ(device->Present(), DEV_OK);
  EXPECT_EQ(ReadPixels(*device, device->GetFrontBuffer()), Pixels());
  ASSERT_EQ(device->BeginScene(), DEV_OK);
}

// A texture drawn once keeps its pixels only in GL: locks, loads, fills and copies reach the same
// pixels as before it was drawn, in every format.
TEST_F(GlDevicePixels, TexturesDrawnOnceStillLockLoadFillAndCopy) {
  struct Case {
    TDevFormat format;
    uint32_t upload, raw, drawn;
  } cases[] = {
      {TDevFormat::A8R8G8B8, 0x80123456u, 0x80123456u, 0x80123456u},
      {TDevFormat::A4R4G4B4, 0x8F1F3F5Fu, 0x8135u, 0x88113355u},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.format));
    TSurfaceHandle t = MakeTexture(2, 2, k.format, {k.upload, k.upload, k.upload, k.upload});
    ASSERT_EQ(device->SetTexture(t), DEV_OK);
    Fill(0);
    DrawQuad(0, 0, 2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(Hex(At(1, 1)), Hex(k.drawn));
    // The lock reads what was uploaded; a write through it shows in the next draw.
    TSurfaceDesc desc;
    ASSERT_EQ(device->GetSurfaceDesc(t, &desc), DEV_OK);
    size_t bytes = static_cast<size_t>(desc.format.bitCount / 8);
    TLockedRect locked;
    ASSERT_EQ(device->Lock(t, nullptr, &locked), DEV_OK);
    uint32_t raw = 0;
    std::memcpy(&raw, static_cast<uint8_t*>(locked.bits) + locked.pitch + bytes, bytes);
    EXPECT_EQ(Hex(raw), Hex(k.raw));
    std::memset(locked.bits, 0xFF, bytes);  // texel (0, 0) white and opaque
    ASSERT_EQ(device->Unlock(t), DEV_OK);
    Fill(0);
    DrawQuad(0, 0, 2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(Hex(At(0, 0)), Hex(0xFFFFFFFFu));
    EXPECT_EQ(Hex(At(1, 0)), Hex(k.drawn));
    ASSERT_EQ(device->SetTexture({}), DEV_OK);
    ASSERT_EQ(device->ReleaseSurface(t), DEV_OK);
  }

  TSurfaceHandle t = MakeTexture(2, 2, TDevFormat::A8R8G8B8, {0xFF010203u, 0xFF040506u, 0xFF070809u, 0xFF0A0B0Cu});
  ASSERT_EQ(device->SetTexture(t), DEV_OK);
  Fill(0);
  DrawQuad(0, 0, 2, 2, 0xFFFFFFFFu);
  ASSERT_EQ(device->SetTexture({}), DEV_OK);
  // A part loaded from memory, a fill, then the texture to the back buffer and back into it.
  uint32_t row[1] = {0xFF111111u};
  TDevRect one{1, 0, 2, 1};
  ASSERT_EQ(device->LoadFromMemory(t, &one, row, 4), DEV_OK);
  TDevRect corner{0, 1, 1, 2};
  ASSERT_EQ(device->ColorFill(t, &corner, 0xFF222222u), DEV_OK);
  EXPECT_EQ(ReadPixels(*device, t), (std::vector<uint32_t>{0xFF010203u, 0xFF111111u, 0xFF222222u, 0xFF0A0B0Cu}));
  Fill(0);
  TDevRect dst{4, 4, 6, 6};
  ASSERT_EQ(device->Blt(back, &dst, t, nullptr), DEV_OK);
  EXPECT_EQ(Hex(At(5, 4)), Hex(0xFF111111u));
  EXPECT_EQ(Hex(At(4, 5)), Hex(0xFF222222u));
  Fill(0xFF333333u, &dst);
  ASSERT_EQ(device->Blt(t, nullptr, back, &dst), DEV_OK);
  EXPECT_EQ(ReadPixels(*device, t), std::vector<uint32_t>(4, 0xFF333333u));
  // Lost and restored: the content is gone, as for any texture.
  ASSERT_EQ(device->EndScene(), DEV_OK);
  device->SimulateDeviceLoss();
  ASSERT_EQ(device->RestoreAllSurfaces(), DEV_OK);
  EXPECT_EQ(ReadPixels(*device, t), std::vector<uint32_t>(4, 0u));
  ASSERT_EQ(device->BeginScene(), DEV_OK);
}

TEST_F(GlDevicePixels, SimulatedLossAndRestore) {
  TSurfaceHandle texture = MakeTexture(1, 1, TDevFormat::A8R8G8B8, {0xFFFFFFFFu});
  Fill(0xFF123456u);
  ASSERT_EQ(device->EndScene(), DEV_OK);
  device->SimulateDeviceLoss();
  EXPECT_EQ(device->BeginScene(), DDERR_SURFACELOST);
  EXPECT_EQ(device->Present(), DDERR_SURFACELOST);
  EXPECT_EQ(device->IsSurfaceLost(device->GetFrontBuffer()), DDERR_SURFACELOST);
  TLockedRect locked;
  EXPECT_EQ(device->Lock(texture, nullptr, &locked), DDERR_SURFACELOST);
  EXPECT_EQ(device->ColorFill(back, nullptr, 0), DDERR_SURFACELOST);
  ASSERT_EQ(device->RestoreSurface(texture), DEV_OK);
  EXPECT_EQ(ReadPixels(*device, texture), std::vector<uint32_t>{0u});  // content is lost
  EXPECT_EQ(device->TestCooperativeLevel(), DEV_OK);
  ASSERT_EQ(device->RestoreAllSurfaces(), DEV_OK);
  EXPECT_EQ(device->IsSurfaceLost(back), DEV_OK);
  EXPECT_EQ(At(0, 0), 0u);
  ASSERT_EQ(device->BeginScene(), DEV_OK);
}

// Blending left out only where it cannot change a pixel: over blue, (source alpha, 1 - source
// alpha) with a red texture replaces only when the texel and every other alpha source are 255.
TEST_F(GlDevicePixels, OpaqueDrawsReplaceAndTheRestBlend) {
  const uint32_t blue = 0xFF0000FFu, red = 0xFFFF0000u, half = 0xBF80007Fu;  // red at alpha 128 over blue; alpha 0.5 * 0.5 + 0.5
  TSurfaceHandle opaque = MakeTexture(2, 1, TDevFormat::A8R8G8B8, {red, red});
  TSurfaceHandle holed = MakeTexture(2, 1, TDevFormat::A8R8G8B8, {red, 0x00FF0000u});
  Blend(TBlend::SrcAlpha, TBlend::InvSrcAlpha);
  struct Case {
    const char* name;
    TSurfaceHandle texture;
    uint32_t diffuse;
    TTexOp alphaOp;
    uint32_t factor;
    uint32_t expected[2];
  } cases[] = {
      {"opaque", opaque, 0xFFFFFFFFu, TTexOp::Modulate, 0xFFFFFFFFu, {red, red}},
      {"transparent texel", holed, 0xFFFFFFFFu, TTexOp::Modulate, 0xFFFFFFFFu, {red, blue}},
      {"half diffuse", opaque, 0x80FFFFFFu, TTexOp::Modulate, 0xFFFFFFFFu, {half, half}},
      {"half factor", opaque, 0xFFFFFFFFu, TTexOp::SelectArg1, 0x80FFFFFFu, {half, half}},
  };
  for (const Case& k : cases) {
    ASSERT_EQ(device->SetTexture(k.texture), DEV_OK);
    Stage(TStageState::AlphaOp, DevValue(k.alphaOp));
    Stage(TStageState::AlphaArg1, TexArg(k.alphaOp == TTexOp::SelectArg1 ? TTexArg::TFactor : TTexArg::Texture));
    Set(TRenderState::TextureFactor, k.factor);
    Fill(blue);
    DrawQuad(0, 0, 2, 1, k.diffuse);
    for (int x = 0; x < 2; ++x) EXPECT_TRUE(Near(At(x, 0), k.expected[x], 1)) << k.name << " " << x << " " << Hex(At(x, 0));
  }
  // A texture that changes is looked at again: its second texel turns transparent.
  ASSERT_EQ(device->SetTexture(opaque), DEV_OK);
  Stage(TStageState::AlphaOp, DevValue(TTexOp::Modulate));
  Stage(TStageState::AlphaArg1, TexArg(TTexArg::Texture));
  const uint32_t clear = 0;
  TDevRect second{1, 0, 2, 1};
  ASSERT_EQ(device->LoadFromMemory(opaque, &second, &clear, 4), DEV_OK);
  Fill(blue);
  DrawQuad(0, 0, 2, 1, 0xFFFFFFFFu);
  EXPECT_EQ(At(0, 0), red);
  EXPECT_EQ(At(1, 0), blue);
}

// The alpha test stays wherever it drops more than alpha 0: a texel of alpha 0x40 under
// "alpha >= 0x80" leaves the pixel alone even though blending would let some of it through.
TEST_F(GlDevicePixels, AlphaTestAboveOneStillDrops) {
  TSurfaceHandle texture = MakeTexture(2, 1, TDevFormat::A8R8G8B8, {0x40FF0000u, 0xC0FF0000u});
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Blend(TBlend::SrcAlpha, TBlend::One);
  Set(TRenderState::AlphaTestEnable, 1);
  Set(TRenderState::AlphaRef, 0x80);
  Set(TRenderState::AlphaFunc, DevValue(TCmpFunc::GreaterEqual));
  Fill(0xFF000000u);
  DrawQuad(0, 0, 2, 1, 0xFFFFFFFFu);
  EXPECT_EQ(At(0, 0), 0xFF000000u);
  EXPECT_TRUE(Near(At(1, 0), 0xFFC00000u, 1)) << Hex(At(1, 0));  // 255 * 0xC0 / 255 added
}

// Linear filtering of a quad that puts each texel on one pixel reads the texels themselves (also
// mirrored); moved by half a pixel it still mixes neighbours.
TEST_F(GlDevicePixels, LinearFilteringAtOneTexelPerPixel) {
  TSurfaceHandle texture = MakeTexture(4, 1, TDevFormat::A8R8G8B8, {0xFF000000u, 0xFF808080u, 0xFF404040u, 0xFFFEFEFEu});
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Stage(TStageState::MagFilter, DevValue(TFilter::Linear));
  Stage(TStageState::MinFilter, DevValue(TFilter::Linear));
  Fill(0);
  DrawQuad(3, 2, 7, 3, 0xFFFFFFFFu);
  auto mirrored = Quad(3, 4, 7, 5, 0xFFFFFFFFu, 1, 0, 0, 1);
  ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, mirrored.data(), 4), DEV_OK);
  DrawQuad(3.5f, 6, 7.5f, 7, 0xFFFFFFFFu);
  const uint32_t forward[4] = {0xFF000000u, 0xFF808080u, 0xFF404040u, 0xFFFEFEFEu};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(At(3 + i, 2), forward[i]) << i;
    EXPECT_EQ(At(3 + i, 4), forward[3 - i]) << i;
  }
  // Pixel 4's centre reads texel coordinate 1.0: halfway between texels 0 and 1.
  EXPECT_TRUE(Near(At(4, 6), 0xFF404040u, 1)) << Hex(At(4, 6));
  EXPECT_TRUE(Near(At(5, 6), 0xFF606060u, 1)) << Hex(At(5, 6));
}

// A sprite whose texels are transparent off its diagonal, drawn four times enlarged (point
// sampling): pixels show exactly the texels, whether the quad runs forwards or mirrored, with
// culling that keeps the quad's winding.
TEST_F(GlDevicePixels, PartlyTransparentSpritesDrawTheirVisibleTexels) {
  const uint32_t red = 0xFFFF0000u, none = 0x0000FF00u;
  std::vector<uint32_t> texels(16, none);
  for (int i = 0; i < 4; ++i) texels[i * 5] = red;
  TSurfaceHandle texture = MakeTexture(4, 4, TDevFormat::A8R8G8B8, texels);
  ASSERT_EQ(device->SetTexture(texture), DEV_OK);
  Blend(TBlend::SrcAlpha, TBlend::InvSrcAlpha);
  Set(TRenderState::CullMode, DevValue(TCull::CounterClockwise));
  Stage(TStageState::MagFilter, DevValue(TFilter::Point));
  Stage(TStageState::MinFilter, DevValue(TFilter::Point));
  for (bool mirror : {false, true}) {
    Fill(0xFF000000u);
    auto q = Quad(8, 4, 24, 20, 0xFFFFFFFFu, mirror ? 1.0f : 0.0f, 0, mirror ? 0.0f : 1.0f, 1);
    ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4), DEV_OK);
    auto px = Pixels();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        bool inside = x >= 8 && x < 24 && y >= 4 && y < 20;
        int column = (x - 8) / 4, row = (y - 4) / 4;
        if (mirror) column = 3 - column;
        uint32_t expected = inside && column == row ? red : 0xFF000000u;
        ASSERT_EQ(Hex(px[y * kW + x]), Hex(expected)) << x << "," << y << (mirror ? " mirrored" : "");
      }
  }
}

// Present shows the back buffer and the front buffer holds it from then on, while the back buffer
// keeps its content for the next frame: whether that frame covers everything with an opaque quad,
// blends over all of it, or changes only a part.
TEST_F(GlDevicePixels, FrontBufferHoldsThePresentedFrame) {
  const uint32_t red = 0xFFFF0000u, green = 0xFF00FF00u, blue = 0xFF0000FFu;
  Blend(TBlend::SrcAlpha, TBlend::InvSrcAlpha);
  auto front = [&] { return ReadPixels(*device, device->GetFrontBuffer()); };
  auto present = [&] {
    ASSERT_EQ(device->EndScene(), DEV_OK);
    ASSERT_EQ(device->Present(), DEV_OK);
    ASSERT_EQ(device->BeginScene(), DEV_OK);
  };
  Fill(red);
  present();
  DrawQuad(-1, -1, kW + 1, kH + 1, green);  // opaque over everything
  EXPECT_EQ(front(), std::vector<uint32_t>(kW * kH, red));
  EXPECT_EQ(Pixels(), std::vector<uint32_t>(kW * kH, green));
  present();
  DrawQuad(0, 0, kW, kH, 0x80FF0000u);  // half red over everything
  EXPECT_EQ(front(), std::vector<uint32_t>(kW * kH, green));
  EXPECT_TRUE(Near(At(5, 5), 0xBF807F00u, 1)) << Hex(At(5, 5));
  present();
  DrawQuad(0, 0, 2, 2, blue);
  auto px = front();
  EXPECT_TRUE(Near(px[5 * kW + 5], 0xBF807F00u, 1)) << Hex(px[5 * kW + 5]);
  EXPECT_EQ(px[0], px[5 * kW + 5]);
  EXPECT_EQ(At(0, 0), blue);
  EXPECT_EQ(At(5, 5), px[5 * kW + 5]);
}

// Image quads that put each texel unchanged on one pixel: whole, a part of the texture, partly off
// the buffer; in the order drawn among quads that change their texels; not where the alpha test
// drops texels; over everything right after a present, the front buffer keeping the presented frame.
TEST_F(GlDevicePixels, TexelsPutOnePerPixel) {
  constexpr int kTw = 4, kTh = 3;
  std::vector<uint32_t> texels(kTw * kTh);
  for (int i = 0; i < kTw * kTh; ++i) texels[i] = 0xFF000000u | static_cast<uint32_t>(0x101010 * (i + 1));
  texels[5] = 0x40A0B0C0u;  // kept with its alpha: nothing blends
  TSurfaceHandle image = MakeTexture(kTw, kTh, TDevFormat::A8R8G8B8, texels);
  ASSERT_EQ(device->SetTexture(image), DEV_OK);
  const uint32_t black = 0xFF000000u;
  std::vector<uint32_t> expected(kW * kH, black);
  // The texels from (u, v) on, w x h of them, at pixel (x, y); a diffuse grey halves each channel.
  auto put = [&](int x, int y, int u, int v, int w, int h, bool halved = false) {
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        if (x + i < 0 || y + j < 0 || x + i >= kW || y + j >= kH) continue;
        uint32_t c = texels[(v + j) * kTw + u + i];
        if (halved) c = (c & 0xFF000000u) | ((c >> 1) & 0x7F7F7F);
        expected[(y + j) * kW + x + i] = c;
      }
  };
  auto quad = [&](float x, float y, int u, int v, int w, int h, uint32_t diffuse) {
    auto q = Quad(x, y, x + w, y + h, diffuse, float(u) / kTw, float(v) / kTh, float(u + w) / kTw, float(v + h) / kTh);
    ASSERT_EQ(device->DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, q.data(), 4), DEV_OK);
  };
  auto check = [&](const char* what) {
    auto px = Pixels();
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        ASSERT_TRUE(Near(px[y * kW + x], expected[y * kW + x], 1))
            << what << " " << x << "," << y << " " << Hex(px[y * kW + x]) << " for " << Hex(expected[y * kW + x]);
  };
  Fill(black);
  quad(2, 1, 0, 0, kTw, kTh, 0xFFFFFFFFu);
  put(2, 1, 0, 0, kTw, kTh);
  quad(10, 10, 1, 1, 2, 2, 0xFFFFFFFFu);
  put(10, 10, 1, 1, 2, 2);
  quad(-2, kH - 2, 0, 0, kTw, kTh, 0xFFFFFFFFu);
  put(-2, kH - 2, 0, 0, kTw, kTh);
  // Grey, copied, grey again, overlapping.
  quad(20, 20, 0, 0, kTw, kTh, 0xFF808080u);
  quad(22, 21, 0, 0, kTw, kTh, 0xFFFFFFFFu);
  quad(24, 22, 0, 0, kTw, kTh, 0xFF808080u);
  put(20, 20, 0, 0, kTw, kTh, true);
  put(22, 21, 0, 0, kTw, kTh);
  put(24, 22, 0, 0, kTw, kTh, true);
  check("drawn");
  // Alpha 0x40 fails "alpha >= 0x80": that pixel stays black.
  Set(TRenderState::AlphaTestEnable, 1);
  Set(TRenderState::AlphaRef, 0x80);
  Set(TRenderState::AlphaFunc, DevValue(TCmpFunc::GreaterEqual));
  quad(30, 30, 0, 0, kTw, kTh, 0xFFFFFFFFu);
  put(30, 30, 0, 0, kTw, kTh);
  expected[31 * kW + 31] = black;
  check("alpha tested");
  Set(TRenderState::AlphaTestEnable, 0);

  std::vector<uint32_t> whole(kW * kH);
  for (int i = 0; i < kW * kH; ++i) whole[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x010203);
  TSurfaceHandle screen = MakeTexture(kW, kH, TDevFormat::A8R8G8B8, whole);
  Fill(0xFFFF0000u);
  ASSERT_EQ(device->EndScene(), DEV_OK);
  ASSERT_EQ(device->Present(), DEV_OK);
  ASSERT_EQ(device->BeginScene(), DEV_OK);
  ASSERT_EQ(device->SetTexture(screen), DEV_OK);
  DrawQuad(0, 0, kW, kH, 0xFFFFFFFFu);
  EXPECT_EQ(Pixels(), whole);
  EXPECT_EQ(ReadPixels(*device, device->GetFrontBuffer()), std::vector<uint32_t>(kW * kH, 0xFFFF0000u));
}

TEST(GlDevice, SixteenBitDisplayAndDescription) {
  auto device = CreateGlDevice();
  EXPECT_EQ(device->CreateSurface(TSurfaceKind::Texture, 4, 4, TDevFormat::A8R8G8B8, false, nullptr),
            DDERR_INVALIDPOINTER);
  TSurfaceHandle none;
  EXPECT_EQ(device->CreateSurface(TSurfaceKind::Texture, 4, 4, TDevFormat::A8R8G8B8, false, &none),
            DDERR_INVALIDOBJECT);
  TDisplayParams params;
  params.width = 16;
  params.height = 8;
  params.bitsPerPixel = 16;
  ASSERT_EQ(device->CreateDisplay(params), DEV_OK);
  TDisplayModeDesc mode = device->GetDisplayMode();
  EXPECT_EQ(mode.width, 16);
  EXPECT_EQ(mode.format.bitCount, 16);
  EXPECT_EQ(mode.format.redMask, 0xF800u);
  TDeviceCaps caps = device->GetCaps();
  EXPECT_GE(caps.maxTextureWidth, 1024);
  EXPECT_FALSE(caps.squareTexturesOnly);
  EXPECT_FALSE(device->GetAdapterIdentifier().description.empty());
  EXPECT_EQ(device->GetTextureFormats(16).size(), 2u);
  // A 5-6-5 fill reads back as it was written.
  TSurfaceHandle back = device->GetBackBuffer();
  ASSERT_EQ(device->ColorFill(back, nullptr, 0xF81Fu), DEV_OK);
  TLockedRect locked;
  ASSERT_EQ(device->Lock(back, nullptr, &locked), DEV_OK);
  uint16_t first;
  std::memcpy(&first, locked.bits, 2);
  EXPECT_EQ(first, 0xF81Fu);
  EXPECT_EQ(locked.pitch, 32);
  ASSERT_EQ(device->Unlock(back), DEV_OK);
  // Handles die with the display.
  device->DestroyDisplay();
  TSurfaceDesc desc;
  EXPECT_EQ(device->GetSurfaceDesc(back, &desc), DDERR_INVALIDOBJECT);
  EXPECT_FALSE(device->HasDisplay());
}

// Which context is current is the thread's: a current context that ends gives the thread back
// the live context made just before it; one that ends while another is current changes nothing.
TEST(GlContext, AContextThatEndsWhileCurrentGivesBackTheOneMadeBeforeIt) {
  std::string error;
  std::unique_ptr<TGlContext> a = CreateHeadlessGlContext(error);
  ASSERT_NE(a, nullptr) << error;
  std::unique_ptr<TGlContext> b = CreateHeadlessGlContext(error);
  std::unique_ptr<TGlContext> c = CreateHeadlessGlContext(error);
  ASSERT_NE(b, nullptr);
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsCurrent());
  EXPECT_FALSE(a->IsCurrent());
  ASSERT_TRUE(b->MakeCurrent());
  EXPECT_FALSE(c->IsCurrent());
  c.reset();
  EXPECT_TRUE(b->IsCurrent()) << "c ended while b was current";
  b.reset();
  EXPECT_TRUE(a->IsCurrent()) << "made just before b";
}

// A device made and ended in a nested engine context leaves the outer context's device drawing:
// its GL context is current again, not the none the nested one's end left.
TEST(GlDevice, AnOuterDeviceStillDrawsAfterANestedContextsDeviceEnded) {
  TDisplayParams params;
  params.width = kW;
  params.height = kH;
  auto outer = CreateGlDevice();
  ASSERT_EQ(outer->CreateDisplay(params), DEV_OK);
  TSurfaceHandle back = outer->GetBackBuffer();
  ASSERT_EQ(outer->ColorFill(back, nullptr, 0xFF112233u), DEV_OK);
  {
    TEngineContextScope nested;
    auto inner = CreateGlDevice();
    ASSERT_EQ(inner->CreateDisplay(params), DEV_OK);
    ASSERT_EQ(inner->ColorFill(inner->GetBackBuffer(), nullptr, 0xFF445566u), DEV_OK);
    EXPECT_EQ(ReadPixels(*inner, inner->GetBackBuffer())[0], 0xFF445566u);
  }
  const TDevRect left{0, 0, kW / 2, kH};
  ASSERT_EQ(outer->ColorFill(back, &left, 0xFF778899u), DEV_OK);
  std::vector<uint32_t> pixels = ReadPixels(*outer, back);
  ASSERT_EQ(pixels.size(), size_t(kW * kH));
  EXPECT_EQ(Hex(pixels[0]), Hex(0xFF778899u));
  EXPECT_EQ(Hex(pixels[kW - 1]), Hex(0xFF112233u));
}

}  // namespace
