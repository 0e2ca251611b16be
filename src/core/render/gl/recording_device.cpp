/*
 * Carries out device calls on the in-memory surfaces of TDeviceBase and writes a line of text for
 * each operation, so a test can compare what was asked of the device. Most operations build their
 * line first and hand it to Run with a lambda that calls the base class; Run uses a queued result
 * from FailNext in place of that work, then records the outcome. The naming functions turn enum
 * numbers into the words found in those lines, so changing a name changes what tests see. Draw
 * data takes a second path, through DoDraw into mDraws.
 */
#include "core/render/gl/recording_device.h"

#include <cstdio>

namespace {

std::string RectText(const TDevRect* r) {
  if (!r) return "whole";
  // Four ints of at most 11 characters, with brackets, commas and the end mark, need 50 bytes.
  char text[64];
  std::snprintf(text, sizeof text, "(%d,%d,%d,%d)", r->left, r->top, r->right, r->bottom);
  return text;
}

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%08X", v);
  return text;
}

const char* BlendName(uint32_t v) {
  // Values count from 1, so 5 reads names[4], "SrcAlpha". Null for 0 or anything above 10 lets
  // Named print the number instead.
  static const char* const names[] = {"Zero", "One", "SrcColor", "InvSrcColor", "SrcAlpha", "InvSrcAlpha",
                                      "DestAlpha", "InvDestAlpha", "DestColor", "InvDestColor"};
  return v >= 1 && v <= 10 ? names[v - 1] : nullptr;
}

const char* CmpName(uint32_t v) {
  // Also counted from 1: 8 is "Always", and 0 has no name.
  static const char* const names[] = {"Never", "Less", "Equal", "LessEqual", "Greater", "NotEqual",
                                      "GreaterEqual", "Always"};
  return v >= 1 && v <= 8 ? names[v - 1] : nullptr;
}

std::string ArgName(uint32_t v) {
  static const char* const names[] = {"Diffuse", "Current", "Texture", "TFactor"};
  // The flag is taken off before the lookup and added back as text, so 2 with the flag gives
  // "Texture|AlphaReplicate". Arguments count from 0, unlike the blend and compare values, and an
  // unknown base is written as its number.
  uint32_t base = v & ~TexArgAlphaReplicate;
  std::string text = base < 4 ? names[base] : std::to_string(base);
  if (v & TexArgAlphaReplicate) text += "|AlphaReplicate";
  return text;
}

// Keeps an unknown value readable in the recording instead of losing it.
std::string Named(const char* name, uint32_t v) { return name ? name : std::to_string(v); }

}  // namespace

const char* DevName(TRenderState state) {
  static const char* const names[] = {
      "BlendEnable", "SrcBlend", "DestBlend", "AlphaTestEnable", "AlphaRef", "AlphaFunc", "ZEnable",
      "ZWriteEnable", "CullMode", "ShadeMode", "SpecularEnable", "TextureFactor", "Clipping", "Lighting",
      "Ambient", "ColorVertex", "NormalizeNormals", "DiffuseMaterialSource", "AmbientMaterialSource",
      "SpecularMaterialSource", "EmissiveMaterialSource", "Wrap0", "Antialias"};
  // Stops the build when a state is added without a name. It checks only the count, so the names
  // must be kept in the enum's order by hand.
  static_assert(std::size(names) == static_cast<size_t>(TRenderState::Count));
  size_t i = static_cast<size_t>(state);
  // A negative value becomes a huge size_t in the cast, so this one test covers both ends.
  return i < std::size(names) ? names[i] : "?";
}

const char* DevName(TStageState state) {
  static const char* const names[] = {"ColorOp", "ColorArg1", "ColorArg2", "AlphaOp", "AlphaArg1", "AlphaArg2",
                                      "MagFilter", "MinFilter", "MipFilter", "AddressU", "AddressV"};
  static_assert(std::size(names) == static_cast<size_t>(TStageState::Count));
  size_t i = static_cast<size_t>(state);
  return i < std::size(names) ? names[i] : "?";
}

const char* DevName(TPrimitive type) {
  static const char* const names[] = {"PointList", "LineList", "LineStrip", "TriangleList", "TriangleStrip",
                                      "TriangleFan"};
  size_t i = static_cast<size_t>(type);
  // Primitive types count from 1, so 6 is "TriangleFan" and 0 gives "?".
  return i >= 1 && i <= 6 ? names[i - 1] : "?";
}

// Anything other than Lit is written as "Transformed".
const char* DevName(TVertexLayout layout) { return layout == TVertexLayout::Lit ? "Lit" : "Transformed"; }

const char* DevName(TSurfaceKind kind) {
  switch (kind) {
    case TSurfaceKind::Texture: return "Texture";
    case TSurfaceKind::Plain: return "Plain";
    case TSurfaceKind::Front: return "Front";
    case TSurfaceKind::Back: return "Back";
  }
  // Reached only by a number outside the enumerators listed above.
  return "?";
}

const char* DevName(TDevFormat format) {
  switch (format) {
    case TDevFormat::A8R8G8B8: return "A8R8G8B8";
    case TDevFormat::X8R8G8B8: return "X8R8G8B8";
    case TDevFormat::A4R4G4B4: return "A4R4G4B4";
    case TDevFormat::R5G6B5: return "R5G6B5";
    case TDevFormat::Unknown: break;
  }
  return "Unknown";
}

std::string DevValueName(TRenderState state, uint32_t v) {
  // States with named values get words, the two colours get eight hex digits, and the rest are
  // plain numbers. CullMode 3 becomes "CounterClockwise", while ZEnable 1 stays "1".
  switch (state) {
    case TRenderState::SrcBlend:
    case TRenderState::DestBlend: return Named(BlendName(v), v);
    case TRenderState::AlphaFunc: return Named(CmpName(v), v);
    case TRenderState::CullMode: {
      static const char* const names[] = {"None", "Clockwise", "CounterClockwise"};
      return Named(v >= 1 && v <= 3 ? names[v - 1] : nullptr, v);
    }
    case TRenderState::ShadeMode: return Named(v == 1 ? "Flat" : v == 2 ? "Gouraud" : nullptr, v);
    case TRenderState::TextureFactor:
    case TRenderState::Ambient: return Hex(v);
    default: return std::to_string(v);
  }
}

std::string DevValueName(TStageState state, uint32_t v) {
  switch (state) {
    case TStageState::ColorOp:
    case TStageState::AlphaOp: {
      static const char* const names[] = {"Disable", "SelectArg1", "SelectArg2", "Modulate"};
      return Named(v >= 1 && v <= 4 ? names[v - 1] : nullptr, v);
    }
    case TStageState::ColorArg1:
    case TStageState::ColorArg2:
    case TStageState::AlphaArg1:
    case TStageState::AlphaArg2: return ArgName(v);
    case TStageState::MagFilter:
    case TStageState::MinFilter: return Named(v == 1 ? "Point" : v == 2 ? "Linear" : nullptr, v);
    // The same number reads differently here than for the other two filters: 1 is "None" for
    // MipFilter but "Point" for MagFilter and MinFilter.
    case TStageState::MipFilter: {
      static const char* const names[] = {"None", "Point", "Linear"};
      return Named(v >= 1 && v <= 3 ? names[v - 1] : nullptr, v);
    }
    case TStageState::AddressU:
    case TStageState::AddressV: {
      static const char* const names[] = {"Wrap", "Mirror", "Clamp"};
      return Named(v >= 1 && v <= 3 ? names[v - 1] : nullptr, v);
    }
    // Count is no real state; it is listed so that the switch names it, and its value is written
    // as a number.
    case TStageState::Count: break;
  }
  return std::to_string(v);
}

// Starts as a capable hardware device so that a test need only change what it cares about, through
// SetCaps or SetAdapter.
TRecordingDevice::TRecordingDevice() {
  mCaps.maxTextureWidth = mCaps.maxTextureHeight = 4096;
  mCaps.specularGouraudRgb = mCaps.gouraudRgb = true;
  mCaps.hardware = mCaps.hardwareTransform = true;
  mCaps.supportsRenderDepth16 = mCaps.supportsRenderDepth32 = true;
  mCaps.depthBits = 24;
  mAdapter.description = "Recording device";
  mAdapter.driver = "recording";
}

std::vector<std::string> TRecordingDevice::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const std::string& line : mCalls)
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
  return found;
}

void TRecordingDevice::FailNext(const std::string& operation, TDevResult result) {
  // Entries wait until an operation of exactly this name runs, and ClearCalls does not remove
  // them. Two entries for "Present" decide the next two Present calls, in the order they were
  // added.
  mForced.emplace_back(operation, result);
}

// Takes the oldest entry for the operation and leaves those for other operations queued. When it
// returns false, result has not been written.
bool TRecordingDevice::TakeForced(const std::string& operation, TDevResult& result) {
  for (auto it = mForced.begin(); it != mForced.end(); ++it)
    if (it->first == operation) {
      result = it->second;
      // Erasing invalidates the iterator, so the loop has to be left at once.
      mForced.erase(it);
      return true;
    }
  return false;
}

void TRecordingDevice::Record(std::string line, TDevResult result) {
  // Only failures add a suffix, so a successful call's line is just its name and arguments.
  if (DevFailed(result)) {
    char text[32];
    std::snprintf(text, sizeof text, " -> %08X", static_cast<uint32_t>(result));
    line += text;
  }
  mCalls.push_back(std::move(line));
}

// The line is added after the work, because it needs the result. A forced result skips the work
// entirely, so the device's state and surfaces stay as they were before the call.
template <typename F>
TDevResult TRecordingDevice::Run(const std::string& operation, std::string line, F&& work) {
  TDevResult result;
  if (!TakeForced(operation, result)) result = work();
  Record(std::move(line), result);
  return result;
}

TDevResult TRecordingDevice::CreateDisplay(const TDisplayParams& p) {
  char text[96];
  std::snprintf(text, sizeof text, "CreateDisplay %s %dx%d %d", p.fullScreen ? "full" : "windowed", p.width,
                p.height, p.bitsPerPixel);
  return Run("CreateDisplay", text, [&] {
    // The old display is ended before the parameters are checked, so a refused size or depth still
    // costs the caller the display it had. A failure forced through FailNext does not, as this
    // lambda is then not run.
    if (HasDisplay()) EndDisplay();
    if (p.width <= 0 || p.height <= 0 || (p.bitsPerPixel != 16 && p.bitsPerPixel != 32))
      return DDERR_INVALIDPARAMS;
    // A 16-bit display gets R5G6B5 and a 32-bit one A8R8G8B8; the test above has ruled out other
    // depths.
    BeginDisplay(p, p.bitsPerPixel == 16 ? TDevFormat::R5G6B5 : TDevFormat::A8R8G8B8, mDesktop.refreshRate,
                 false);
    return DEV_OK;
  });
}

void TRecordingDevice::DestroyDisplay() {
  // There is no result to force, so this bypasses Run and FailNext has no effect on it. SetVSync
  // and SimulateDeviceLoss work the same way.
  Record("DestroyDisplay", DEV_OK);
  EndDisplay();
}

TPresentTransform TRecordingDevice::GetPresentTransform() const {
  // Full screen covers the desktop; a window is the picture's size.
  return mFullScreen ? FitPicture(mMode.width, mMode.height, mDesktop.width, mDesktop.height)
                     : FitPicture(mMode.width, mMode.height, mMode.width, mMode.height);
}

TDevResult TRecordingDevice::BeginScene() {
  // The TDeviceBase:: qualifier matters here and in the wrappers below: without it the virtual
  // call would come back to this override and recurse.
  return Run("BeginScene", "BeginScene", [&] { return TDeviceBase::BeginScene(); });
}

TDevResult TRecordingDevice::EndScene() {
  return Run("EndScene", "EndScene", [&] { return TDeviceBase::EndScene(); });
}

TDevResult TRecordingDevice::Present() {
  return Run("Present", "Present", [&] {
    TSurface* front = Find(mFront);
    TSurface* back = Find(mBack);
    // A missing surface is reported before a lost one, since the lost flag can only be read from a
    // surface that exists.
    if (!front || !back) return DDERR_INVALIDOBJECT;
    if (front->lost || back->lost) return DDERR_SURFACELOST;
    // The picture is assigned, not swapped, so the back surface keeps its contents after a
    // present.
    front->pixels = back->pixels;
    return DEV_OK;
  });
}

void TRecordingDevice::SetVSync(bool on) {
  Record(on ? "SetVSync on" : "SetVSync off", DEV_OK);
  TDeviceBase::SetVSync(on);
}

void TRecordingDevice::SimulateDeviceLoss() {
  Record("SimulateDeviceLoss", DEV_OK);
  TDeviceBase::SimulateDeviceLoss();
}

TDevResult TRecordingDevice::TestCooperativeLevel() {
  // With a display, the answer is whatever SetCooperativeLevel last stored, DEV_OK at the start.
  return Run("TestCooperativeLevel", "TestCooperativeLevel",
             [&] { return HasDisplay() ? mCooperative : DDERR_INVALIDOBJECT; });
}

TDevResult TRecordingDevice::RestoreAllSurfaces() {
  return Run("RestoreAllSurfaces", "RestoreAllSurfaces", [&] { return TDeviceBase::RestoreAllSurfaces(); });
}

TDevResult TRecordingDevice::RestoreSurface(TSurfaceHandle s) {
  return Run("RestoreSurface", "RestoreSurface " + std::to_string(s.id),
             [&] { return TDeviceBase::RestoreSurface(s); });
}

// Does by hand what Run does elsewhere, because the line ends with the new surface's id, known
// only after the work. A 64 x 64 texture may read "CreateSurface Texture 64x64 A4R4G4B4 mipmaps =
// 5"; a failed call has the result code there instead.
TDevResult TRecordingDevice::CreateSurface(TSurfaceKind kind, int width, int height, TDevFormat format,
                                           bool mipmaps, TSurfaceHandle* out) {
  char text[96];
  std::snprintf(text, sizeof text, "CreateSurface %s %dx%d %s%s", DevName(kind), width, height, DevName(format),
                mipmaps ? " mipmaps" : "");
  TDevResult result;
  if (TakeForced("CreateSurface", result)) {
    // Resets the caller's handle, so that a forced failure does not leave an earlier surface's
    // handle in it.
    if (out) *out = {};
  } else {
    result = TDeviceBase::CreateSurface(kind, width, height, format, mipmaps, out);
  }
  std::string line = text;
  if (DevSucceeded(result)) line += " = " + std::to_string(out->id);
  Record(line, result);
  return result;
}

TDevResult TRecordingDevice::ReleaseSurface(TSurfaceHandle s) {
  return Run("ReleaseSurface", "ReleaseSurface " + std::to_string(s.id),
             [&] { return TDeviceBase::ReleaseSurface(s); });
}

TDevResult TRecordingDevice::Lock(TSurfaceHandle s, const TDevRect* rect, TLockedRect* out) {
  // The text shows the rectangle as the caller passed it, before the base class looks at it, so a
  // refused rectangle can be read in the recording too.
  return Run("Lock", "Lock " + std::to_string(s.id) + " " + RectText(rect), [&] {
    return TDeviceBase::Lock(s, rect, out);
  });
}

TDevResult TRecordingDevice::Unlock(TSurfaceHandle s) {
  return Run("Unlock", "Unlock " + std::to_string(s.id), [&] { return TDeviceBase::Unlock(s); });
}

TDevResult TRecordingDevice::LoadFromMemory(TSurfaceHandle s, const TDevRect* dstRect, const void* pixels,
                                            int srcPitch) {
  return Run("LoadFromMemory", "LoadFromMemory " + std::to_string(s.id) + " " + RectText(dstRect),
             [&] { return TDeviceBase::LoadFromMemory(s, dstRect, pixels, srcPitch); });
}

TDevResult TRecordingDevice::Blt(TSurfaceHandle dst, const TDevRect* dstRect, TSurfaceHandle src,
                                 const TDevRect* srcRect) {
  // The destination is written first, then the source, each as an id and its rectangle.
  std::string line = "Blt " + std::to_string(dst.id) + " " + RectText(dstRect) + " <- " + std::to_string(src.id) +
                     " " + RectText(srcRect);
  return Run("Blt", line, [&] { return TDeviceBase::Blt(dst, dstRect, src, srcRect); });
}

TDevResult TRecordingDevice::ColorFill(TSurfaceHandle dst, const TDevRect* rect, uint32_t value) {
  return Run("ColorFill", "ColorFill " + std::to_string(dst.id) + " " + RectText(rect) + " " + Hex(value),
             [&] { return TDeviceBase::ColorFill(dst, rect, value); });
}

TDevResult TRecordingDevice::SetRenderState(TRenderState state, uint32_t value) {
  // The call is recorded whatever the base class does with the value, so setting a state to the
  // value it already has still shows up as a line.
  return Run("SetRenderState",
             std::string("SetRenderState ") + DevName(state) + " " + DevValueName(state, value),
             [&] { return TDeviceBase::SetRenderState(state, value); });
}

TDevResult TRecordingDevice::SetStageState(TStageState state, uint32_t value) {
  return Run("SetStageState", std::string("SetStageState ") + DevName(state) + " " + DevValueName(state, value),
             [&] { return TDeviceBase::SetStageState(state, value); });
}

TDevResult TRecordingDevice::SetTexture(TSurfaceHandle texture) {
  return Run("SetTexture", "SetTexture " + std::to_string(texture.id),
             [&] { return TDeviceBase::SetTexture(texture); });
}

TDevResult TRecordingDevice::SetTransform(TTransform which, const float m[16]) {
  static const char* const names[] = {"World", "View", "Projection"};
  // The remainder keeps the index inside the three names. The matrix itself is not part of the
  // line.
  std::string line = std::string("SetTransform ") + names[static_cast<size_t>(which) % 3];
  return Run("SetTransform", line, [&] { return TDeviceBase::SetTransform(which, m); });
}

TDevResult TRecordingDevice::SetMaterial(const TDevMaterial& material) {
  // Only the fact of the call is recorded; the material's values go to the base class alone.
  return Run("SetMaterial", "SetMaterial", [&] { return TDeviceBase::SetMaterial(material); });
}

TDevResult TRecordingDevice::SetViewport(const TDevViewport& v) {
  char text[96];
  std::snprintf(text, sizeof text, "SetViewport %d %d %d %d", v.x, v.y, v.width, v.height);
  return Run("SetViewport", text, [&] { return TDeviceBase::SetViewport(v); });
}

TDevResult TRecordingDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) {
  std::string line = "Clear";
  // Names just the parts whose flags are set, such as "Clear target FF000000 z". The depth and
  // stencil values are left out, so two clears that differ only in those read the same.
  if (flags & DevClearTarget) line += " target " + Hex(colour);
  if (flags & DevClearZBuffer) line += " z";
  if (flags & DevClearStencil) line += " stencil";
  return Run("Clear", line, [&] { return TDeviceBase::Clear(flags, colour, z, stencil); });
}

TDevResult TRecordingDevice::DrawPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                                           int vertexCount) {
  // The line holds the count, not the vertices, which DoDraw stores. A forced failure keeps the
  // call from reaching the base class, so it leaves a line but no entry in Draws().
  std::string line = std::string("DrawPrimitive ") + DevName(type) + " " + DevName(layout) + " " +
                     std::to_string(vertexCount);
  return Run("DrawPrimitive", line, [&] { return TDeviceBase::DrawPrimitive(type, layout, vertices, vertexCount); });
}

TDevResult TRecordingDevice::DrawIndexedPrimitive(TPrimitive type, TVertexLayout layout,
                                                  const TDevVertex* vertices, int vertexCount,
                                                  const uint16_t* indices, int indexCount) {
  // The vertex count comes first, then the index count: a quad as two triangles ends in "4 6".
  std::string line = std::string("DrawIndexedPrimitive ") + DevName(type) + " " + DevName(layout) + " " +
                     std::to_string(vertexCount) + " " + std::to_string(indexCount);
  return Run("DrawIndexedPrimitive", line, [&] {
    return TDeviceBase::DrawIndexedPrimitive(type, layout, vertices, vertexCount, indices, indexCount);
  });
}

TDevResult TRecordingDevice::DoDraw(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                                    int vertexCount, const uint16_t* indices, int indexCount) {
  // Copies the vertices, so the record stays valid after the caller reuses or frees its array. The
  // pointer must cover vertexCount elements.
  TRecordedDraw draw{type, layout, std::vector<TDevVertex>(vertices, vertices + vertexCount), {}};
  // Null indices mark a plain draw and leave the list empty.
  if (indices) draw.indices.assign(indices, indices + indexCount);
  mDraws.push_back(std::move(draw));
  return DEV_OK;
}
