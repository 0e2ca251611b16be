/*
 * Holds a display device's surfaces and drawing state in memory, checks the arguments of each
 * call, and hands the work it can't do itself to virtual hooks. Callers name surfaces by handle,
 * and each operation looks the handle up in one table, then refuses a surface that is missing,
 * lost or, for pixel access, locked. Pixels kept in memory are changed in place and marked as
 * changed; external ones pass through a temporary buffer and the read and write hooks.
 * BeginDisplay has to run before surfaces can be made or a scene begun, and draws are accepted
 * only between BeginScene and EndScene.
 */
#include "core/render/gl/device_base.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr std::array<float, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// An enum value below zero turns into a huge index here, so callers need only the one upper-bound
// test.
size_t Index(auto e) { return static_cast<size_t>(e); }

}  // namespace

// Undoes the placement made by FitPicture: takes off the border, then divides by the scale. With
// scale 2.25 and offsetX 240, window x 960 gives picture x 320. The result isn't clamped, so a
// point in the border can come out negative or beyond the picture's size. A scale of zero or less
// counts as 1, which keeps the division valid.
void TPresentTransform::WindowToPicture(int wx, int wy, int& px, int& py) const {
  float s = scale > 0 ? scale : 1.0f;
  px = static_cast<int>((wx - offsetX) / s);
  py = static_cast<int>((wy - offsetY) / s);
}

TPresentTransform FitPicture(int pw, int ph, int ww, int wh) {
  TPresentTransform t;
  t.windowWidth = ww;
  t.windowHeight = wh;
  // With any size at zero or below there is no ratio to take, so the scale and offsets keep their
  // defaults and only the window size is filled in.
  if (pw <= 0 || ph <= 0 || ww <= 0 || wh <= 0) return t;
  // The smaller of the two ratios lets the whole picture fit with its proportions kept. A 640x480
  // picture in a 1920x1080 window has ratios 3 and 2.25, so 2.25 is used: it is drawn 1440 wide
  // with a border of 240 on the left and none on top.
  t.scale = std::min(static_cast<float>(ww) / pw, static_cast<float>(wh) / ph);
  t.offsetX = (ww - static_cast<int>(std::lround(pw * t.scale))) / 2;
  t.offsetY = (wh - static_cast<int>(std::lround(ph * t.scale))) / 2;
  return t;
}

TDeviceBase::TDeviceBase() { ResetStates(); }

// Runs from the constructor and again from BeginDisplay, so states, transforms, material and bound
// texture set for an earlier display don't carry over to a new one.
void TDeviceBase::ResetStates() {
  mRenderStates.fill(0);
  mRenderStates[Index(TRenderState::BlendEnable)] = 0;
  mRenderStates[Index(TRenderState::SrcBlend)] = DevValue(TBlend::One);
  mRenderStates[Index(TRenderState::DestBlend)] = DevValue(TBlend::Zero);
  mRenderStates[Index(TRenderState::AlphaFunc)] = DevValue(TCmpFunc::Always);
  mRenderStates[Index(TRenderState::ZEnable)] = 1;
  mRenderStates[Index(TRenderState::ZWriteEnable)] = 1;
  mRenderStates[Index(TRenderState::CullMode)] = DevValue(TCull::CounterClockwise);
  mRenderStates[Index(TRenderState::ShadeMode)] = DevValue(TShade::Gouraud);
  mRenderStates[Index(TRenderState::TextureFactor)] = 0xFFFFFFFFu;
  mRenderStates[Index(TRenderState::Clipping)] = 1;
  mRenderStates[Index(TRenderState::Lighting)] = 1;
  mRenderStates[Index(TRenderState::ColorVertex)] = 1;
  mStageStates[Index(TStageState::ColorOp)] = DevValue(TTexOp::Modulate);
  mStageStates[Index(TStageState::ColorArg1)] = TexArg(TTexArg::Texture);
  mStageStates[Index(TStageState::ColorArg2)] = TexArg(TTexArg::Current);
  mStageStates[Index(TStageState::AlphaOp)] = DevValue(TTexOp::SelectArg1);
  mStageStates[Index(TStageState::AlphaArg1)] = TexArg(TTexArg::Texture);
  mStageStates[Index(TStageState::AlphaArg2)] = TexArg(TTexArg::Current);
  mStageStates[Index(TStageState::MagFilter)] = DevValue(TFilter::Point);
  mStageStates[Index(TStageState::MinFilter)] = DevValue(TFilter::Point);
  mStageStates[Index(TStageState::MipFilter)] = DevValue(TMipFilter::None);
  mStageStates[Index(TStageState::AddressU)] = DevValue(TAddress::Wrap);
  mStageStates[Index(TStageState::AddressV)] = DevValue(TAddress::Wrap);
  mTransforms.fill(kIdentity);
  mMaterial = {};
  mTexture = {};
  // The viewport covers the whole display mode, so mMode must already hold the new size when this
  // runs.
  mViewport = {0, 0, mMode.width, mMode.height, 0.0f, 1.0f};
}

// Formats come back in the order listed here, and the result is empty when none has the asked bit
// count.
std::vector<TDevPixelFormat> TDeviceBase::GetTextureFormats(int bitCount) const {
  std::vector<TDevPixelFormat> formats;
  for (TDevFormat f : {TDevFormat::A8R8G8B8, TDevFormat::X8R8G8B8, TDevFormat::A4R4G4B4, TDevFormat::R5G6B5})
    if (DevPixelFormat(f).bitCount == bitCount) formats.push_back(DevPixelFormat(f));
  return formats;
}

// An earlier display has to be ended first: this only adds to the surface table, and old buffers
// would stay in it with mFront and mBack no longer naming them.
void TDeviceBase::BeginDisplay(const TDisplayParams& params, TDevFormat format, int refreshRate, bool external) {
  mMode.width = params.width;
  mMode.height = params.height;
  mMode.format = DevPixelFormat(format);
  mMode.refreshRate = refreshRate;
  mFullScreen = params.fullScreen;
  mHasDisplay = true;
  mInScene = false;
  for (TSurfaceKind kind : {TSurfaceKind::Front, TSurfaceKind::Back}) {
    TSurface s;
    s.desc.kind = kind;
    s.desc.width = params.width;
    s.desc.height = params.height;
    s.desc.format = mMode.format;
    s.desc.pitch = params.width * DevBytesPerPixel(format);
    s.external = external;
    // External buffers get no memory here; they own pixels only while locked.
    if (!external) s.pixels = TPixelBuffer(format, params.width, params.height);
    // Ids keep counting up across displays, so a handle left from an ended display finds nothing
    // instead of some newer surface.
    uint32_t id = mNextId++;
    mSurfaces.emplace(id, std::move(s));
    (kind == TSurfaceKind::Front ? mFront : mBack) = TSurfaceHandle{id};
  }
  // Has to follow the mode's assignment above, since the default viewport is taken from it.
  ResetStates();
}

// Nothing in this class calls it, so a subclass must do so while its hook can still run. Handles
// given out before become invalid.
void TDeviceBase::EndDisplay() {
  // The hook sees each surface before the table is cleared, while its gpuTexture can still be read
  // and freed.
  for (auto& [id, s] : mSurfaces) OnSurfaceReleased(s);
  mSurfaces.clear();
  mFront = mBack = mTexture = {};
  mHasDisplay = false;
  mInScene = false;
  mFullScreen = false;
  mMode = {};
}

// The pointer stays good while other surfaces are added or removed, because map entries don't
// move; it ends with the release of its own surface.
TDeviceBase::TSurface* TDeviceBase::Find(TSurfaceHandle handle) {
  auto it = mSurfaces.find(handle.id);
  return it == mSurfaces.end() ? nullptr : &it->second;
}

const TDeviceBase::TSurface* TDeviceBase::Find(TSurfaceHandle handle) const {
  auto it = mSurfaces.find(handle.id);
  return it == mSurfaces.end() ? nullptr : &it->second;
}

TDevResult TDeviceBase::BeginScene() {
  // Without a display mBack is empty and finds nothing, so this lookup also serves as the display
  // check.
  TSurface* back = Find(mBack);
  if (!back) return DDERR_INVALIDOBJECT;
  if (back->lost) return DDERR_SURFACELOST;
  if (mInScene) return D3DERR_SCENE_IN_SCENE;
  mInScene = true;
  return DEV_OK;
}

// Loss isn't checked, so a scene begun before the surfaces were lost can still be closed.
TDevResult TDeviceBase::EndScene() {
  if (!mHasDisplay) return DDERR_INVALIDOBJECT;
  if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
  mInScene = false;
  return DEV_OK;
}

// Only sets the flags. The pixels remain until RestoreSurface clears them, and a surface locked at
// this moment can still be unlocked.
void TDeviceBase::SimulateDeviceLoss() {
  for (auto& [id, s] : mSurfaces) s.lost = true;
}

// Makes the surface usable again but doesn't bring back its content: the caller has to load it
// anew. A surface that isn't lost is left untouched, so calling this twice does no harm to pixels
// loaded in between.
TDevResult TDeviceBase::RestoreSurface(TSurfaceHandle handle) {
  TSurface* s = Find(handle);
  if (!s) return DDERR_INVALIDOBJECT;
  if (!s->lost) return DEV_OK;
  s->lost = false;
  if (s->external) {
    FillExternal(*s, {0, 0, s->desc.width, s->desc.height}, 0);
  } else {
    s->pixels.Clear();
    s->Changed();
  }
  return DEV_OK;
}

TDevResult TDeviceBase::RestoreAllSurfaces() {
  if (!mHasDisplay) return DDERR_INVALIDOBJECT;
  // The results can be ignored, as each id comes from the table itself. Restoring neither adds nor
  // removes entries, so the loop stays valid.
  for (auto& [id, s] : mSurfaces) RestoreSurface(TSurfaceHandle{id});
  return DEV_OK;
}

TDevResult TDeviceBase::IsSurfaceLost(TSurfaceHandle handle) {
  TSurface* s = Find(handle);
  if (!s) return DDERR_INVALIDOBJECT;
  return s->lost ? DDERR_SURFACELOST : DEV_OK;
}

TDevResult TDeviceBase::CreateSurface(TSurfaceKind kind, int width, int height, TDevFormat format, bool mipmaps,
                                      TSurfaceHandle* out) {
  // The handle is emptied before the other checks, so a failed call never leaves an old one in the
  // caller's variable.
  if (!out) return DDERR_INVALIDPOINTER;
  *out = {};
  if (!mHasDisplay) return DDERR_INVALIDOBJECT;
  // Front and back buffers come from BeginDisplay alone.
  if (kind != TSurfaceKind::Texture && kind != TSurfaceKind::Plain) return DDERR_INVALIDPARAMS;
  if (width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize ||
      DevBytesPerPixel(format) == 0)
    return DDERR_INVALIDPARAMS;
  TSurface s;
  s.desc.kind = kind;
  s.desc.width = width;
  s.desc.height = height;
  s.desc.format = DevPixelFormat(format);
  s.desc.pitch = width * DevBytesPerPixel(format);
  // A request for mipmaps on a plain surface is dropped without an error.
  s.desc.mipmaps = mipmaps && kind == TSurfaceKind::Texture;
  s.pixels = TPixelBuffer(format, width, height);
  uint32_t id = mNextId++;
  mSurfaces.emplace(id, std::move(s));
  *out = TSurfaceHandle{id};
  return DEV_OK;
}

TDevResult TDeviceBase::ReleaseSurface(TSurfaceHandle handle) {
  auto it = mSurfaces.find(handle.id);
  if (it == mSurfaces.end()) return DDERR_INVALIDOBJECT;
  TSurfaceKind kind = it->second.desc.kind;
  // The display's own buffers live until EndDisplay.
  if (kind == TSurfaceKind::Front || kind == TSurfaceKind::Back) return DDERR_INVALIDPARAMS;
  OnSurfaceReleased(it->second);
  mSurfaces.erase(it);
  // Unbinds the texture if it was the one released, so later draws don't refer to a missing
  // surface.
  if (mTexture == handle) mTexture = {};
  return DEV_OK;
}

TDevResult TDeviceBase::GetSurfaceDesc(TSurfaceHandle handle, TSurfaceDesc* out) {
  if (!out) return DDERR_INVALIDPOINTER;
  const TSurface* s = Find(handle);
  if (!s) return DDERR_INVALIDOBJECT;
  *out = s->desc;
  return DEV_OK;
}

// Loss is reported before a lock, so a surface that is both gives the lost error. On success r is
// the rectangle to work on, and on a failed lookup s is null.
TDevResult TDeviceBase::FindUsable(TSurfaceHandle handle, const TDevRect* rect, TSurface*& s, TDevRect& r) {
  s = Find(handle);
  if (!s) return DDERR_INVALIDOBJECT;
  if (s->lost) return DDERR_SURFACELOST;
  if (s->locked) return DDERR_SURFACEBUSY;
  return ResolveDevRect(rect, s->desc.width, s->desc.height, r);
}

TDevResult TDeviceBase::Lock(TSurfaceHandle handle, const TDevRect* rect, TLockedRect* out) {
  if (!out) return DDERR_INVALIDPOINTER;
  *out = {};
  TSurface* s;
  TDevRect r;
  if (TDevResult res = FindUsable(handle, rect, s, r); DevFailed(res)) return res;
  if (s->external) {
    // The whole surface is read even for a small rectangle, because Unlock writes the whole
    // staging copy back; texels outside the rectangle would otherwise lose their content.
    TDevRect whole{0, 0, s->desc.width, s->desc.height};
    s->pixels = TPixelBuffer(s->desc.format.format, s->desc.width, s->desc.height);
    ReadExternal(*s, whole, s->pixels);
  }
  s->locked = true;
  out->pitch = s->pixels.Pitch();
  // The address is that of the rectangle's top left texel, while the pitch remains that of a full
  // row. At left 10 and top 4 with 4 bytes per texel, it lies 40 bytes into row 4.
  out->bits = s->pixels.Row(r.top) + r.left * DevBytesPerPixel(s->desc.format.format);
  return DEV_OK;
}

// A lock taken before a loss can still be ended here.
TDevResult TDeviceBase::Unlock(TSurfaceHandle handle) {
  TSurface* s = Find(handle);
  if (!s) return DDERR_INVALIDOBJECT;
  if (!s->locked) return DDERR_NOTLOCKED;
  s->locked = false;
  if (s->external) {
    // After a loss the edits are dropped, but the staging copy is freed all the same.
    if (!s->lost) WriteExternal(*s, 0, 0, s->pixels);
    s->pixels = TPixelBuffer();
  } else {
    // There is no way to tell whether the caller wrote anything, so each unlock counts as a
    // change.
    s->Changed();
  }
  return DEV_OK;
}

TDevResult TDeviceBase::LoadFromMemory(TSurfaceHandle handle, const TDevRect* dstRect, const void* pixels,
                                       int srcPitch) {
  if (!pixels) return DDERR_INVALIDPOINTER;
  TSurface* s;
  TDevRect r;
  if (TDevResult res = FindUsable(handle, dstRect, s, r); DevFailed(res)) return res;
  // The source has 4 bytes per pixel whatever the surface's format: a rectangle 100 wide needs a
  // pitch of at least 400. A negative pitch is refused too.
  if (srcPitch < r.Width() * 4) return DDERR_INVALIDPARAMS;
  const auto* bytes = static_cast<const uint8_t*>(pixels);
  if (s->external) {
    TPixelBuffer buffer(s->desc.format.format, r.Width(), r.Height());
    buffer.LoadArgb({0, 0, r.Width(), r.Height()}, bytes, srcPitch);
    WriteExternal(*s, r.left, r.top, buffer);
  } else {
    s->pixels.LoadArgb(r, bytes, srcPitch);
    s->Changed();
  }
  return DEV_OK;
}

// Source and destination may each be in memory or external, which gives four paths. Both surfaces
// and both rectangles are checked before any pixel moves, so a refused copy changes nothing.
TDevResult TDeviceBase::Blt(TSurfaceHandle dstHandle, const TDevRect* dstRect, TSurfaceHandle srcHandle,
                            const TDevRect* srcRect) {
  TSurface* dst = Find(dstHandle);
  TSurface* src = Find(srcHandle);
  if (!dst || !src) return DDERR_INVALIDOBJECT;
  if (dst->lost || src->lost) return DDERR_SURFACELOST;
  if (dst->locked || src->locked) return DDERR_SURFACEBUSY;
  TDevRect d, s;
  if (TDevResult r = ResolveDevRect(dstRect, dst->desc.width, dst->desc.height, d); DevFailed(r)) return r;
  if (TDevResult r = ResolveDevRect(srcRect, src->desc.width, src->desc.height, s); DevFailed(r)) return r;
  // When both are external the subclass copies directly, with no trip through memory.
  if (dst->external && src->external) {
    CopyExternal(*dst, d, *src, s);
    return DEV_OK;
  }
  TPixelBuffer read;
  const TPixelBuffer* from = &src->pixels;
  TDevRect fromRect = s;
  if (src->external) {
    read = TPixelBuffer(src->desc.format.format, s.Width(), s.Height());
    ReadExternal(*src, s, read);
    from = &read;
    // The temporary buffer holds just the source rectangle, so its coordinates start again at
    // zero.
    fromRect = {0, 0, s.Width(), s.Height()};
  } else if (src == dst) {
    read = src->pixels;  // a copy within one surface reads the unchanged pixels
    from = &read;
  }
  if (dst->external) {
    // The copy is first made at the destination's size and format, which is what WriteExternal
    // takes.
    TPixelBuffer buffer(dst->desc.format.format, d.Width(), d.Height());
    buffer.CopyFrom(*from, fromRect, {0, 0, d.Width(), d.Height()});
    WriteExternal(*dst, d.left, d.top, buffer);
  } else {
    dst->pixels.CopyFrom(*from, fromRect, d);
    dst->Changed();
  }
  return DEV_OK;
}

TDevResult TDeviceBase::ColorFill(TSurfaceHandle handle, const TDevRect* rect, uint32_t value) {
  TSurface* s;
  TDevRect r;
  if (TDevResult res = FindUsable(handle, rect, s, r); DevFailed(res)) return res;
  if (s->external) {
    FillExternal(*s, r, value);
  } else {
    s->pixels.Fill(r, value);
    s->Changed();
  }
  return DEV_OK;
}

namespace {

// Only the index is checked; the value is stored as given.
template <size_t N>
TDevResult StoreState(std::array<uint32_t, N>& states, size_t index, uint32_t value) {
  if (index >= N) return DDERR_INVALIDPARAMS;
  states[index] = value;
  return DEV_OK;
}

// An index out of range reads as 0, which a caller can't tell from a stored 0.
template <size_t N>
uint32_t LoadState(const std::array<uint32_t, N>& states, size_t index) {
  return index < N ? states[index] : 0;
}

}  // namespace

TDevResult TDeviceBase::SetRenderState(TRenderState state, uint32_t value) {
  return StoreState(mRenderStates, Index(state), value);
}

uint32_t TDeviceBase::GetRenderState(TRenderState state) const { return LoadState(mRenderStates, Index(state)); }

TDevResult TDeviceBase::SetStageState(TStageState state, uint32_t value) {
  return StoreState(mStageStates, Index(state), value);
}

uint32_t TDeviceBase::GetStageState(TStageState state) const { return LoadState(mStageStates, Index(state)); }

// An empty handle unbinds the current texture. A lost texture may be bound; the draw calls report
// the loss.
TDevResult TDeviceBase::SetTexture(TSurfaceHandle texture) {
  if (texture) {
    const TSurface* s = Find(texture);
    if (!s) return DDERR_INVALIDOBJECT;
    if (s->desc.kind != TSurfaceKind::Texture) return DDERR_INVALIDPARAMS;
  }
  mTexture = texture;
  return DEV_OK;
}

TDevResult TDeviceBase::SetTransform(TTransform which, const float matrix[16]) {
  if (!matrix) return DDERR_INVALIDPOINTER;
  if (Index(which) >= mTransforms.size()) return DDERR_INVALIDPARAMS;
  std::memcpy(mTransforms[Index(which)].data(), matrix, sizeof(float) * 16);
  return DEV_OK;
}

TDevResult TDeviceBase::GetTransform(TTransform which, float matrix[16]) const {
  if (!matrix) return DDERR_INVALIDPOINTER;
  if (Index(which) >= mTransforms.size()) return DDERR_INVALIDPARAMS;
  std::memcpy(matrix, mTransforms[Index(which)].data(), sizeof(float) * 16);
  return DEV_OK;
}

TDevResult TDeviceBase::SetMaterial(const TDevMaterial& material) {
  mMaterial = material;
  return DEV_OK;
}

TDevResult TDeviceBase::SetViewport(const TDevViewport& v) {
  if (!mHasDisplay) return DDERR_INVALIDOBJECT;
  // Comparing with the room left avoids the overflow that x + width could give: in a mode 640
  // wide, x 600 allows a width of at most 40. The depth test is written as a negated condition so
  // that NaN fails it.
  if (v.x < 0 || v.y < 0 || v.width <= 0 || v.height <= 0 || v.width > mMode.width - v.x ||
      v.height > mMode.height - v.y || !(v.minZ >= 0.0f && v.maxZ <= 1.0f && v.minZ <= v.maxZ))
    return DDERR_INVALIDPARAMS;
  mViewport = v;
  return DEV_OK;
}

// Needs a usable back buffer but no open scene.
TDevResult TDeviceBase::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
  TSurface* back = Find(mBack);
  if (!back) return DDERR_INVALIDOBJECT;
  if (back->lost) return DDERR_SURFACELOST;
  return DoClear(flags, colour, z, stencil);
}

// The checks common to both draw calls. Zero vertices with a null pointer pass, and so does
// drawing with no texture bound.
TDevResult TDeviceBase::CheckDraw(TVertexLayout layout, const TDevVertex* vertices, int vertexCount) {
  TSurface* back = Find(mBack);
  if (!back) return DDERR_INVALIDOBJECT;
  if (!mInScene) return D3DERR_SCENE_NOT_IN_SCENE;
  if (back->lost) return DDERR_SURFACELOST;
  if (layout != TVertexLayout::Lit && layout != TVertexLayout::Transformed) return DDERR_INVALIDPARAMS;
  if (vertexCount < 0 || (vertexCount > 0 && !vertices)) return DDERR_INVALIDPARAMS;
  if (const TSurface* t = Find(mTexture); t && t->lost) return DDERR_SURFACELOST;
  return DEV_OK;
}

TDevResult TDeviceBase::DrawPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                                      int vertexCount) {
  if (TDevResult r = CheckDraw(layout, vertices, vertexCount); DevFailed(r)) return r;
  if (type < TPrimitive::PointList || type > TPrimitive::TriangleFan) return DDERR_INVALIDPARAMS;
  // Null indices tell DoDraw to take the vertices in order.
  return DoDraw(type, layout, vertices, vertexCount, nullptr, 0);
}

TDevResult TDeviceBase::DrawIndexedPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                                             int vertexCount, const uint16_t* indices, int indexCount) {
  if (TDevResult r = CheckDraw(layout, vertices, vertexCount); DevFailed(r)) return r;
  if (type < TPrimitive::PointList || type > TPrimitive::TriangleFan) return DDERR_INVALIDPARAMS;
  if (indexCount < 0 || (indexCount > 0 && !indices)) return DDERR_INVALIDPARAMS;
  // One index out of range refuses the whole draw before DoDraw could read beyond the vertices.
  // With 4 vertices, indices 0 to 3 pass and 4 fails.
  for (int i = 0; i < indexCount; ++i)
    if (indices[i] >= vertexCount) return DDERR_INVALIDPARAMS;
  return DoDraw(type, layout, vertices, vertexCount, indices, indexCount);
}
