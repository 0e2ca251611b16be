// Render states: the device's initial state, the 2D and 3D state sets, filters, addressing,
// culling, shading, depth, transforms and the 2D projection, blend modes and texture stages.
#include "core/render/dxdisplayhandler.h"

#include <algorithm>
#include <cmath>

#include "core/render/displayhandlerparts.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace {

// Translates the handler's drawing modes into device render states, texture stage states and
// transforms. ApplyInitialState sets the defaults for a new device, and Begin2d and Begin3d switch
// between the two state sets on top of them. Blend mode, current texture and alpha target together
// determine the texture stages, so both SetBlendMode and SetTexture end in SetupTextureStages. The
// 2D projection is built late: Begin2d marks it dirty, and SetVertexFormat computes it when 2D
// vertices are about to be used. Most setters do nothing on the device when there is none.
void ToFloats(const TMat4& m, float out[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out[r * 4 + c] = m.Get(r, c);
}

}  // namespace

// The capability flags are only ever switched on here, so a limit found on one device also holds
// for the devices created after it.
void TDisplayHandler::ApplyInitialState(TDisplayDevice* device) {
  TDeviceCaps caps = device->GetCaps();
  if (caps.separateTextureMemories) mData.separateTextureMemories = true;
  if (!caps.specularGouraudRgb) mData.noSpecular = true;
  // A limit of 0 is read as no limit. A limit of 8 forces square textures, while 64 or more does
  // not.
  if (caps.squareTexturesOnly ||
      (caps.maxTextureAspectRatio != 0 && caps.maxTextureAspectRatio < 64))
    mData.squareTextures = true;

  auto rs = [&](TRenderState s, uint32_t v) { DX_CHECK(device->SetRenderState(s, v)); };
  auto ss = [&](TStageState s, uint32_t v) { DX_CHECK(device->SetStageState(s, v)); };
  rs(TRenderState::Ambient, 0xFFFFFFFFu);
  SetZEnable(true);
  SetZWrite(true);
  rs(TRenderState::ColorVertex, 1);
  rs(TRenderState::Lighting, 1);
  rs(TRenderState::NormalizeNormals, 1);
  // In Direct3D a source of 0 is the material, so lit vertices take their colours from SetMaterial
  // and not from the vertex.
  for (TRenderState s :
       {TRenderState::DiffuseMaterialSource, TRenderState::AmbientMaterialSource,
        TRenderState::SpecularMaterialSource, TRenderState::EmissiveMaterialSource})
    rs(s, 0);
  rs(TRenderState::SrcBlend, DevValue(TBlend::SrcAlpha));
  rs(TRenderState::DestBlend, DevValue(TBlend::InvSrcAlpha));
  rs(TRenderState::BlendEnable, 1);
  rs(TRenderState::Wrap0, 0);
  ss(TStageState::MagFilter, DevValue(TFilter::Linear));
  ss(TStageState::MinFilter, DevValue(TFilter::Linear));
  ss(TStageState::MipFilter, DevValue(TMipFilter::Linear));
  ss(TStageState::ColorArg1, TexArg(TTexArg::Texture));
  ss(TStageState::ColorArg2, TexArg(TTexArg::Current));
  ss(TStageState::ColorOp, DevValue(TTexOp::Modulate));
  ss(TStageState::AlphaArg1, TexArg(TTexArg::Texture));
  ss(TStageState::AlphaArg2, TexArg(TTexArg::Current));
  ss(TStageState::AlphaOp, DevValue(TTexOp::Modulate));
  // With a reference of 1 and greater-or-equal, pixels of alpha 0 are dropped before they reach
  // the depth buffer, and alpha 1 of 255 still passes.
  rs(TRenderState::AlphaTestEnable, 1);
  rs(TRenderState::AlphaRef, 1);
  rs(TRenderState::AlphaFunc, DevValue(TCmpFunc::GreaterEqual));
  rs(TRenderState::ShadeMode, DevValue(TShade::Gouraud));

  if (IsReady()) {
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
    // The angle is 45 degrees in radians, and an aspect of 0 lets SetPerspective derive it from
    // the visible area.
    SetPerspective(0.1f, 1000.0f, 0.7853982f, 0);
    SetAmbient(TColor(1, 1, 1, 1));
    TDevMaterial material;
    material.ambient[0] = material.ambient[1] = material.ambient[2] = 0.5f;
    material.ambient[3] = 1;
    for (float& v : material.specular) v = 1;
    material.emissive[3] = 1;
    material.power = 1;
    DX_CHECK(device->SetMaterial(material));
  }
}

// ---- State sets -------------------------------------------------------------------------------

bool TDisplayHandler::Begin2d() {
  // 2D draws in call order: no depth test or depth writes, clamped addresses, ordinary alpha
  // blending and no culling. Identity world and view matrices leave the placing to the projection.
  if (TDisplayDevice* d = mData.device) {
    DX_CHECK(d->SetRenderState(TRenderState::SpecularEnable, 0));
    DX_CHECK(d->SetRenderState(TRenderState::Clipping, 0));
    SetTextureAddress(3, 3);
    SetBlendMode(0);
    SetTextureFilter(1);
    SetZEnable(false);
    SetZWrite(false);
    SetCullMode(1);
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
  }
  // Set even without a device, so the next 2D vertex format builds a pixel projection in place of
  // one left by 3D drawing.
  mData.projectionDirty = true;
  return true;
}

void TDisplayHandler::End2d() {
  TRenderer::Instance()->SetTexture(nullptr);
  if (mData.device) {
    SetWorldTransform(TMat4());
    SetViewTransform(TMat4());
  }
}

// Does the clear that BeginDraw put off. The flag falls on the first call, so several 3D passes in
// one frame share one depth buffer and do not erase each other.
void TDisplayHandler::ClearDepthIfPending() {
  TDisplayDevice* device = mData.device;
  if (!mData.depthClearPending || !device) return;
  mData.depthClearPending = false;
  // Direct3D limits a clear to the viewport, so it is widened to the whole screen first; otherwise
  // depth outside the current clip would survive from earlier frames.
  DX_CHECK(ApplyViewportRect(mData.screen, device, mData.screen));
  DX_CHECK(device->Clear(DevClearZBuffer, 0, 1.0f, 0));
  // Back to the drawing viewport, clip included, as the 2D projection expects it.
  DX_CHECK(ApplyViewportRect(Intersect(mData.viewport, mData.clip), device, mData.screen));
}

// The depth clear comes first, before anything tests against the buffer. Unlike Begin2d this
// leaves world, view and projection alone, so they are the caller's to set.
bool TDisplayHandler::Begin3d() {
  ClearDepthIfPending();
  if (TDisplayDevice* d = mData.device) {
    DX_CHECK(d->SetRenderState(TRenderState::SpecularEnable, mData.noSpecular ? 0 : 1));
    DX_CHECK(d->SetRenderState(TRenderState::Clipping, 1));
    SetZEnable(true);
    SetZWrite(true);
    SetBlendMode(0);
    SetTextureFilter(1);
    SetTextureAddress(1, 1);
    SetCullMode(3);
  }
  return true;
}

void TDisplayHandler::SetTextureFilter(int mode) {
  TDisplayDevice* d = mData.device;
  // Modes other than 0 and 1 are ignored and the current filter stays.
  if (!d || (mode != 0 && mode != 1)) return;
  TFilter filter = mode == 0 ? TFilter::Point : TFilter::Linear;
  DX_CHECK(d->SetStageState(TStageState::MinFilter, DevValue(filter)));
  DX_CHECK(d->SetStageState(TStageState::MagFilter, DevValue(filter)));
  DX_CHECK(d->SetStageState(TStageState::MipFilter,
                            DevValue(mode == 0 ? TMipFilter::Point : TMipFilter::Linear)));
}

// 1 wraps, 2 mirrors and any other value clamps, so the 3 used by Begin2d means clamp.
void TDisplayHandler::SetTextureAddress(int u, int v) {
  TDisplayDevice* d = mData.device;
  if (!d) return;
  auto mode = [](int m) {
    return DevValue(m == 1 ? TAddress::Wrap : m == 2 ? TAddress::Mirror : TAddress::Clamp);
  };
  DX_CHECK(d->SetStageState(TStageState::AddressU, mode(u)));
  DX_CHECK(d->SetStageState(TStageState::AddressV, mode(v)));
}

void TDisplayHandler::SetCullMode(int mode) {
  if (!mData.device) return;
  // 2 culls clockwise and 3 counter-clockwise faces; any other value, such as the 1 of Begin2d,
  // turns culling off.
  TCull cull = mode == 2 ? TCull::Clockwise : mode == 3 ? TCull::CounterClockwise : TCull::None;
  DX_CHECK(mData.device->SetRenderState(TRenderState::CullMode, DevValue(cull)));
}

void TDisplayHandler::SetShadeMode(int mode) {
  if (!mData.device) return;
  TShade shade = mode == 2 ? TShade::Gouraud : TShade::Flat;
  DX_CHECK(mData.device->SetRenderState(TRenderState::ShadeMode, DevValue(shade)));
}

void TDisplayHandler::SetZEnable(bool on) {
  if (mData.device) DX_CHECK(mData.device->SetRenderState(TRenderState::ZEnable, on));
}

void TDisplayHandler::SetZWrite(bool on) {
  if (mData.device) DX_CHECK(mData.device->SetRenderState(TRenderState::ZWriteEnable, on));
}

void TDisplayHandler::SetAmbient(const TColor& color) {
  if (mData.device)
    DX_CHECK(mData.device->SetRenderState(TRenderState::Ambient,
                                          TColor32::FromColor(color).GetPacked()));
}

void TDisplayHandler::SetWorldTransform(const TMat4& m) {
  float f[16];
  ToFloats(m, f);
  if (mData.device) DX_CHECK(mData.device->SetTransform(TTransform::World, f));
}

void TDisplayHandler::SetViewTransform(const TMat4& m) {
  float f[16];
  ToFloats(m, f);
  if (mData.device) DX_CHECK(mData.device->SetTransform(TTransform::View, f));
}

void TDisplayHandler::SetProjection(const TMat4& m) {
  float f[16];
  ToFloats(m, f);
  if (mData.device) DX_CHECK(mData.device->SetTransform(TTransform::Projection, f));
  // Kept even without a device, unlike the world and view matrices, which are only sent on.
  mData.projection = m;
  mData.projectionDirty = true;
}

// The device viewport is the visible part of the viewport, so the projection is cut down to match
// and the picture is cropped instead of squeezed. The aspect here is height over width: 600 by 800
// gives 0.75.
void TDisplayHandler::SetPerspective(float nearZ, float farZ, float fov, float aspect) {
  TDisplayDevice* d = mData.device;
  if (!d) return;
  const TRect& vp = mData.viewport;
  TRect r = Intersect(Intersect(vp, mData.screen), mData.clip);
  if (aspect == 0) aspect = static_cast<float>(r.Height()) / static_cast<float>(r.Width());
  float e = static_cast<float>(r.Height()) / static_cast<float>(vp.Height());
  // Narrows the angle through its tangent, since visible height grows with the tangent and not
  // with the angle. With half of the height visible, 45 degrees becomes about 23.4.
  if (e != 1.0f) fov = 2 * std::atan(std::tan(fov / 2) * e);
  float w = static_cast<float>(vp.Width()), h = static_cast<float>(vp.Height());
  // Shifts the centre towards the visible part, in fractions of the viewport. Hiding the right 400
  // of 800 pixels gives -0.5; hiding 200 on each side cancels out to 0.
  TVec2 centre(
      static_cast<float>(r.right - vp.right) / w + static_cast<float>(r.left - vp.left) / w,
      static_cast<float>(r.bottom - vp.bottom) / h + static_cast<float>(r.top - vp.top) / h);
  mData.projection.SetPerspective(nearZ, farZ, fov, aspect, centre);
  float f[16];
  ToFloats(mData.projection, f);
  DX_CHECK(d->SetTransform(TTransform::Projection, f));
}

void TDisplayHandler::SetBlendMode(int mode) {
  // Remembered even without a device, because SetTexture sets up the stages again from it.
  mData.blendMode = mode;
  if (TDisplayDevice* d = mData.device) {
    bool alphaTarget = InAlphaTarget();
    auto blend = [&](TBlend src, TBlend dst) {
      DX_CHECK(d->SetRenderState(TRenderState::SrcBlend, DevValue(src)));
      DX_CHECK(d->SetRenderState(TRenderState::DestBlend, DevValue(dst)));
      DX_CHECK(d->SetRenderState(TRenderState::BlendEnable, 1));
    };
    switch (mode) {
      case 0:
        // The usual mix of source and background by alpha. In an alpha target the destination
        // factor is one, so coverage adds up instead of being thinned by each new layer.
        blend(TBlend::SrcAlpha, alphaTarget ? TBlend::One : TBlend::InvSrcAlpha);
        break;
      case 1:
        DX_CHECK(d->SetRenderState(TRenderState::BlendEnable, 0));
        break;
      case 2:
        blend(TBlend::SrcAlpha, TBlend::One);
        break;
      case 3:
        // Outside an alpha target the source darkens what is there: the result is background times
        // (1 - source), so 0.8 under a source of 0.25 becomes 0.6.
        if (!alphaTarget)
          blend(TBlend::Zero, TBlend::InvSrcColor);
        else if (mData.newSubtractive)
          blend(TBlend::One, TBlend::One);
        else
          blend(TBlend::SrcAlpha, TBlend::InvSrcAlpha);
        break;
      case 4:
        // Multiplies the background by the source: 0.8 under 0.5 becomes 0.4.
        blend(TBlend::Zero, TBlend::SrcColor);
        break;
      default:
        break;
    }
  }
  SetupTextureStages(mode);
}

void TDisplayHandler::SetupTextureStages(int mode) {
  TDisplayDevice* d = mData.device;
  if (!d) return;
  auto ss = [&](TStageState s, uint32_t v) { DX_CHECK(d->SetStageState(s, v)); };
  // A factor of all ones supplies a constant alpha of 1 wherever TFactor is selected below.
  DX_CHECK(d->SetRenderState(TRenderState::TextureFactor, 0xFFFFFFFFu));
  bool newBlend = mData.newRenderBlend;
  // Opaque drawing ignores texture alpha. With the factor's alpha of 1, transparent texels also
  // pass the alpha test.
  bool factorAlpha = mode == 1 || (mode == 3 && mData.newSubtractive);
  if (InAlphaTarget()) {
    // The colour channels receive alpha values.
    if (mode == 3 && mData.newSubtractive) {
      ss(TStageState::ColorArg1, TexArg(TTexArg::TFactor));
    } else if (TRenderer::Instance()->GetTexture()) {
      ss(TStageState::ColorArg1, TexArg(TTexArg::Texture, true));
      // With newRenderBlend the stored value is texture alpha times vertex alpha: 0.5 and 0.5
      // store 0.25. Without it, the texture alpha is stored alone.
      if (newBlend) {
        ss(TStageState::ColorArg2, TexArg(TTexArg::Diffuse, true));
        ss(TStageState::ColorOp, DevValue(TTexOp::Modulate));
      }
    } else {
      ss(TStageState::ColorArg1, TexArg(TTexArg::Diffuse, true));
      if (newBlend) ss(TStageState::ColorOp, DevValue(TTexOp::SelectArg1));
    }
    if (!newBlend) ss(TStageState::ColorOp, DevValue(TTexOp::SelectArg1));
    // The value to store is already in the colour channels, so alpha is held at 1 and a SrcAlpha
    // blend does not scale it a second time.
    ss(TStageState::AlphaArg1, TexArg(TTexArg::TFactor));
    ss(TStageState::AlphaOp, DevValue(TTexOp::SelectArg1));
    return;
  }
  ss(TStageState::ColorArg1, TexArg(TTexArg::Texture));
  // Only the alpha-target path under this same flag changes the second argument, so it needs
  // putting back only here.
  if (newBlend) ss(TStageState::ColorArg2, TexArg(TTexArg::Current));
  ss(TStageState::ColorOp, DevValue(TTexOp::Modulate));
  if (factorAlpha) {
    ss(TStageState::AlphaArg1, TexArg(TTexArg::TFactor));
    ss(TStageState::AlphaOp, DevValue(TTexOp::SelectArg1));
  } else {
    // The second alpha argument stays as ApplyInitialState set it, so texture alpha is multiplied
    // by the incoming alpha.
    ss(TStageState::AlphaArg1, TexArg(TTexArg::Texture));
    ss(TStageState::AlphaOp, DevValue(TTexOp::Modulate));
  }
}

void TDisplayHandler::SetTexture(const std::shared_ptr<TTexture>& texture) {
  if (!IsReady()) return;
  // A null texture is passed on as an empty handle, which takes the previous texture off the
  // stage.
  DX_CHECK(mData.device->SetTexture(texture ? texture->GetSurface() : TSurfaceHandle()));
  // The stages depend on whether a texture is bound when drawing to an alpha target, so a change
  // of texture has to set them up again.
  SetupTextureStages(mData.blendMode);
}

int TDisplayHandler::SetVertexFormat(int kind) {
  // Kinds 1 to 3 bring their own colours, so device lighting goes off for them and on for the
  // rest.
  bool lit = kind >= 1 && kind <= 3;
  if (mData.device) DX_CHECK(mData.device->SetRenderState(TRenderState::Lighting, lit ? 0 : 1));
  // These vertices are already in screen space and skip the transforms, so no projection is
  // needed.
  if (kind == 3) return kFvfTLVertex;
  int format = lit ? kFvfLVertex : kFvfVertex;
  if (mData.projectionDirty && TRenderer::Instance()->IsIn2d()) {
    mData.projectionDirty = false;
    Set2dProjection();
  }
  return format;
}

// Maps pixel coordinates, counted from the viewport's corner, to the -1 to 1 range of the visible
// rectangle. A viewport from 0 to 800 clipped to 100 to 500, with an offset of 0.5, gives left
// 99.5 and right 499.5. The scale is then 2 / 400 = 0.005 and the shift -1.4975, so x = 99.5 lands
// on -1 and x = 499.5 on 1.
void TDisplayHandler::Set2dProjection() {
  const TRect& vp = mData.viewport;
  const TRect& clip = mData.clip;
  double dx = std::max(clip.left - vp.left, 0), dy = std::max(clip.top - vp.top, 0);
  TRect r = Intersect(Intersect(vp, mData.screen), clip);
  double o = mData.texelOffset;
  // Scaled, the offset is in window pixels: half a window pixel, not half a picture pixel.
  float scale = 1.0f;
  // At a view scale of 2 an offset of 0.5 becomes 0.25 picture units. A scale that is missing or
  // not positive leaves it unchanged.
  if (ViewScale(scale) && scale > 0) o /= scale;
  double left = dx - o, right = dx + r.Width() - o, bottom = dy + r.Height() - o, top = dy - o;
  TMat4 m;
  m.row[0] = TVec4(static_cast<float>(2 / (right - left)), 0, 0, 0);
  // Top minus bottom is negative, which turns the y axis over: pixel rows count downwards, while
  // the device's y points up.
  m.row[1] = TVec4(0, static_cast<float>(2 / (top - bottom)), 0, 0);
  m.row[2] = TVec4(0, 0, 1, 0);
  m.row[3] = TVec4(static_cast<float>((left + right) / (left - right)),
                   static_cast<float>((top + bottom) / (bottom - top)), 0, 1);
  SetProjection(m);
}
