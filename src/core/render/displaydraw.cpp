// Drawing: vertex sets in the device's layouts (unlit vertices lit in software), the index
// expansion for adapters that draw indexed primitives wrongly, and rectangle fills.
#include "core/render/dxdisplayhandler.h"

#include <algorithm>
#include <cstring>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/render/displayhandlerparts.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace {

// Indices for this many vertices run from 0 to 65534, and the count itself still fits the 16-bit
// cast that stores indexCapacity.
constexpr int kMaxIndexedVertices = 65535;

// Channel value times its mask, truncated and kept inside the mask; NaN counts as 0.
uint32_t MaskedChannel(float value, uint32_t mask) {
  // Written as a negated test so that NaN, for which every comparison is false, leaves here as
  // well.
  if (!(value > 0)) return 0;
  // The cap keeps v * mask within 32 bits, where the cast is defined; max(mask, 1) avoids dividing
  // by zero for a channel the format lacks. Example: 0.5 with mask 0xFF0000 gives 0x7F8000, and
  // the final AND leaves 0x7F0000.
  double v = std::min(static_cast<double>(value), 4294967295.0 / std::max(mask, 1u));
  return static_cast<uint32_t>(v * mask) & mask;
}

}  // namespace

// ---- Drawing ----------------------------------------------------------------------------------

const TDevVertex* TDisplayHandler::DeviceVertices(const TVertexSet& set, TVertexLayout& layout) {
  int count = std::max(set.GetCount(), 0);
  int kind = set.GetKind();
  // The returned pointer aims into this reused buffer, so the next call overwrites or reallocates
  // it; callers must draw before converting another set.
  std::vector<TDevVertex>& out = mData.drawVertices;
  out.resize(count);
  layout = kind == 3 ? TVertexLayout::Transformed : TVertexLayout::Lit;
  if (count == 0) return out.data();
  if (kind >= 1 && kind <= 3) {
    // Kinds 1 to 3 are copied byte for byte, which relies on their vertices having the 32-byte
    // layout of TDevVertex.
    std::memcpy(static_cast<void*>(out.data()), set.GetVertices(), count * sizeof(TDevVertex));
    return out.data();
  }
  // Unlit vertices are lit here, as with no lights: the ambient light times the material's
  // ambient colour, plus its emissive colour, each clamped to 1; alpha is the material's diffuse
  // alpha. The device's own layouts carry their colours.
  uint32_t colour = 0xFFFFFFFFu;
  if (mData.device) {
    TColor32 ambient;
    ambient.SetPacked(mData.device->GetRenderState(TRenderState::Ambient));
    const TDevMaterial material = mData.device->GetMaterial();
    const float light[3] = {ambient.GetRed() / 255.0f, ambient.GetGreen() / 255.0f, ambient.GetBlue() / 255.0f};
    float lit[3];
    for (int c = 0; c < 3; ++c)
      lit[c] = std::clamp(material.emissive[c] + light[c] * material.ambient[c], 0.0f, 1.0f);
    // One colour serves the whole set. Example: ambient light 128 (0.502) times material ambient
    // 0.5 plus emissive 0.25 gives about 0.501 for that channel.
    colour = TColor32::FromColor(TColor(lit[0], lit[1], lit[2], std::clamp(material.diffuse[3], 0.0f, 1.0f)))
                 .GetPacked();
  }
  const TDxUnlitVertex* in = set.GetUnlitVertices();
  for (int i = 0; i < count; ++i)
    out[i] = TDevVertex{in[i].x, in[i].y, in[i].z, 0, colour, 0, in[i].u, in[i].v};
  return out.data();
}

// Draws the set directly or, with the configuration switch on, through an identity index list
// handed to DrawIndexedVertices. On that second path a failed draw is only reported; MarkBroken is
// not called.
void TDisplayHandler::DrawVertices(int type, const TVertexSet& set) {
  TDisplayDevice* d = mData.device;
  if (mData.broken || !d) return;
  if (GetGlobalBool("brokenindexedverts")) {
    int n = std::clamp(set.GetCount(), 0, kMaxIndexedVertices);
    // The list holds 0, 1, 2 and so on, so one built for a large set also serves smaller ones. It
    // doubles from its last capacity: 100 vertices on a first call give 128. The cap turns 32768 *
    // 2 into 65535, which still ends the loop because n is clamped to the same limit.
    if (!mData.indexList || mData.indexCapacity < n) {
      int capacity = mData.indexCapacity == 0 ? 1 : mData.indexCapacity;
      while (capacity < n) capacity = std::min(capacity * 2, kMaxIndexedVertices);
      mData.indexList = std::make_unique<uint16_t[]>(capacity);
      for (int i = 0; i < capacity; ++i) mData.indexList[i] = static_cast<uint16_t>(i);
      mData.indexCapacity = static_cast<uint16_t>(capacity);
    }
    DrawIndexedVertices(type, set, mData.indexList.get(), n);
    return;
  }
  SetVertexFormat(set.GetKind());
  TVertexLayout layout;
  const TDevVertex* vertices = DeviceVertices(set, layout);
  TDevResult r = d->DrawPrimitive(static_cast<TPrimitive>(type), layout, vertices,
                                  std::max(set.GetCount(), 0));
  // Running out of video memory has its own handler and does not mark the display broken, as other
  // failures do.
  if (r == DDERR_OUTOFVIDEOMEMORY) {
    Log("DrawVertices out of video memory");
    OnOutOfVideoMemory();
  } else if (DevFailed(r)) {
    DX_ERROR(r);
    MarkBroken();
  }
}

void TDisplayHandler::DrawIndexedVertices(int type, const TVertexSet& set, const uint16_t* indices,
                                          int count) {
  TDisplayDevice* d = mData.device;
  if (mData.broken || !d) return;
  SetVertexFormat(set.GetKind());
  TVertexLayout layout;
  const TDevVertex* vertices = DeviceVertices(set, layout);
  int vertexCount = std::max(set.GetCount(), 0);
  count = std::max(count, 0);
  TDevResult r;
  // Each index is replaced by a copy of its vertex: indices 0, 1, 2, 0, 2, 3 become six vertices
  // drawn without indices. A separate buffer is needed because vertices points into drawVertices.
  if (mExpandIndexedDraws) {
    std::vector<TDevVertex>& expanded = mData.expandedVertices;
    expanded.resize(count);
    r = count > 0 && !indices ? DDERR_INVALIDPARAMS : DEV_OK;
    for (int i = 0; i < count && DevSucceeded(r); ++i) {
      // An index past the set ends the loop before anything is read out of bounds, and the whole
      // draw is dropped.
      if (indices[i] >= vertexCount)
        r = DDERR_INVALIDPARAMS;
      else
        expanded[i] = vertices[indices[i]];
    }
    if (DevSucceeded(r))
      r = d->DrawPrimitive(static_cast<TPrimitive>(type), layout, expanded.data(), count);
  } else {
    r = d->DrawIndexedPrimitive(static_cast<TPrimitive>(type), layout, vertices, vertexCount,
                                indices, count);
  }
  if (DevFailed(r)) DX_ERROR(r);
}

// Without a target and while the renderer is drawing, the rectangle goes out as a quad; otherwise
// the surface is filled directly with a pixel value in its own format.
void TDisplayHandler::FillRect(int left, int top, int right, int bottom, const TColor& color,
                               const std::shared_ptr<TTexture>& target) {
  TRenderer* renderer = TRenderer::Instance();
  if (!target && renderer->IsDrawing()) {
    // The modes are remembered so the caller gets them back: 3D is ended before 2D begins, and the
    // two are restored in reverse order.
    bool was2d = renderer->IsIn2d(), was3d = renderer->IsIn3d();
    if (was3d) renderer->End3d();
    if (!was2d) renderer->Begin2d();
    TVec2 corners[4] = {{float(left), float(top)},
                        {float(right), float(top)},
                        {float(right), float(bottom)},
                        {float(left), float(bottom)}};
    const TVec2 tex[2] = {{0, 0}, {1, 1}};
    TDxVertex vertices[4];
    BuildQuadVertices(TVec2(float(-mData.viewport.left), float(-mData.viewport.top)), vertices,
                      corners, tex, TMat3(), InAlphaTarget() ? color.a : 1.0f, color);
    std::shared_ptr<TTexture> saved = renderer->GetTexture();
    // With no texture the stage reads opaque white, so the fill shows the vertex colour alone.
    renderer->SetTexture(nullptr);
    renderer->SetBlendMode(0);
    // Type 6 is TriangleFan: the corners, listed around the rectangle, form triangles 0, 1, 2 and
    // 0, 2, 3.
    DrawVertices(6, TVertexSet(vertices, 4));
    renderer->SetTexture(saved);
    if (!was2d) renderer->End2d();
    if (was3d) renderer->Begin3d();
    return;
  }
  TDisplayDevice* d = mData.device;
  if (!d) return;
  TSurfaceHandle surface = target ? target->GetSurface() : d->GetBackBuffer();
  TRect bounds = target ? TRect(0, 0, target->GetWidth(), target->GetHeight())
                        : Intersect(renderer->GetClipRect(), mData.screen);
  if (!surface) return;
  TDevRect rect{std::max(left, bounds.left), std::max(top, bounds.top),
                std::min(right, bounds.right), std::min(bottom, bounds.bottom)};
  if (rect.left >= rect.right || rect.top >= rect.bottom) return;
  float s = 1.0f;
  // Scaling comes after clipping, as the bounds are in unscaled coordinates. Edges are truncated:
  // at scale 1.5, 10..21 becomes 15..31, and rectangles sharing an edge still meet.
  if (!target && ViewScale(s)) {
    auto scaled = [s](int v) { return static_cast<int>(static_cast<float>(v) * s); };
    rect = TDevRect{scaled(rect.left), scaled(rect.top), scaled(rect.right), scaled(rect.bottom)};
  }
  TSurfaceDesc desc;
  TDevResult r = d->GetSurfaceDesc(surface, &desc);
  if (DevFailed(r)) {
    DX_ERROR(r);
    return;
  }
  const TDevPixelFormat& f = desc.format;
  // The masks do not overlap, so adding merges the channels. In A8R8G8B8, red 1, green 0.5, blue
  // 0, alpha 1 gives 0xFFFF7F00.
  uint32_t value = MaskedChannel(color.a, f.alphaMask) + MaskedChannel(color.b, f.blueMask) +
                   MaskedChannel(color.g, f.greenMask) + MaskedChannel(color.r, f.redMask);
  DX_CHECK(d->ColorFill(surface, &rect, value));
}
