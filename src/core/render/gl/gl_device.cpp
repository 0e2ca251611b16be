// The display device on OpenGL's fixed-function pipeline (compatibility profile).
//
// The front and back buffers are framebuffer objects whose row 0 is the picture's top row; the
// projection flips y so that drawing lands that way, and Present flips once more on the way to the
// window. Pixel centres are moved by half a pixel to lie at integer coordinates. Plain surfaces keep
// their pixels in memory; so does a texture until it is first drawn, when its pixels go to the GL
// texture and the memory copy is freed (later locks and copies read and write the GL texture).
#define GL_GLEXT_PROTOTYPES 1
#include "core/render/gl/gl_device.h"

#include "core/render/gl/device_base.h"
#include "core/render/gl/gl_context.h"
#include "core/render/gl/window_manager.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using TMat = std::array<float, 16>;  // row-major

TMat Multiply(const TMat& a, const TMat& b) {
  TMat c{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      for (int k = 0; k < 4; ++k) c[i * 4 + j] += a[i * 4 + k] * b[k * 4 + j];
  return c;
}

TMat Transpose(const TMat& a) {
  TMat t{};
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) t[i * 4 + j] = a[j * 4 + i];
  return t;
}

GLenum BlendFactor(uint32_t value) {
  switch (static_cast<TBlend>(value)) {
    case TBlend::Zero: return GL_ZERO;
    case TBlend::One: return GL_ONE;
    case TBlend::SrcColor: return GL_SRC_COLOR;
    case TBlend::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case TBlend::SrcAlpha: return GL_SRC_ALPHA;
    case TBlend::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case TBlend::DestAlpha: return GL_DST_ALPHA;
    case TBlend::InvDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case TBlend::DestColor: return GL_DST_COLOR;
    case TBlend::InvDestColor: return GL_ONE_MINUS_DST_COLOR;
  }
  return GL_ONE;
}

GLenum CompareFunc(uint32_t value) {
  switch (static_cast<TCmpFunc>(value)) {
    case TCmpFunc::Never: return GL_NEVER;
    case TCmpFunc::Less: return GL_LESS;
    case TCmpFunc::Equal: return GL_EQUAL;
    case TCmpFunc::LessEqual: return GL_LEQUAL;
    case TCmpFunc::Greater: return GL_GREATER;
    case TCmpFunc::NotEqual: return GL_NOTEQUAL;
    case TCmpFunc::GreaterEqual: return GL_GEQUAL;
    case TCmpFunc::Always: return GL_ALWAYS;
  }
  return GL_ALWAYS;
}

GLenum PrimitiveMode(TPrimitive type) {
  switch (type) {
    case TPrimitive::PointList: return GL_POINTS;
    case TPrimitive::LineList: return GL_LINES;
    case TPrimitive::LineStrip: return GL_LINE_STRIP;
    case TPrimitive::TriangleList: return GL_TRIANGLES;
    case TPrimitive::TriangleStrip: return GL_TRIANGLE_STRIP;
    case TPrimitive::TriangleFan: return GL_TRIANGLE_FAN;
  }
  return GL_TRIANGLES;
}

GLint AddressMode(uint32_t value) {
  switch (static_cast<TAddress>(value)) {
    case TAddress::Wrap: return GL_REPEAT;
    case TAddress::Mirror: return GL_MIRRORED_REPEAT;
    case TAddress::Clamp: return GL_CLAMP_TO_EDGE;
  }
  return GL_CLAMP_TO_EDGE;
}

struct TGlFormat {
  GLenum internal, format, type;
};

// 32-bit surfaces ask for no sized format: the GL then keeps them as they are given, in the
// window's own byte order, so that copies between them and to the window are plain copies
// rather than drawn ones.
TGlFormat GlFormat(TDevFormat format) {
  switch (format) {
    case TDevFormat::A8R8G8B8: return {GL_RGBA, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case TDevFormat::X8R8G8B8: return {GL_RGB8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
    case TDevFormat::A4R4G4B4: return {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
    case TDevFormat::R5G6B5: return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
    case TDevFormat::Unknown: break;
  }
  return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV};
}

// Sets the clear colour from a 0xAARRGGBB word.
void SetClearColour(uint32_t argb) {
  glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
               (argb >> 24) / 255.0f);
}

TDevResult GlResult() {
  GLenum error = glGetError();
  TDevResult result = DEV_OK;
  while (error != GL_NO_ERROR) {
    if (error == GL_OUT_OF_MEMORY) result = DDERR_OUTOFVIDEOMEMORY;
    else if (result == DEV_OK) result = DDERR_GENERIC;
    error = glGetError();
  }
  return result;
}

class TGlDevice final : public TDeviceBase {
  // What every draw of a batch shares beyond the state.
  struct TBatchTraits {
    bool exact = true;          // quads whose texels each land on one pixel
    bool diffuseOpaque = true;  // every vertex has diffuse alpha 255
    bool diffuseWhite = true;   // every vertex has diffuse 0xFFFFFFFF
    bool coversFirst = false;   // the first quad covers the whole back buffer
  };

 public:
  ~TGlDevice() override { DestroyDisplay(); }

  TDesktopInfo GetDesktop() override {
    SDL_Window* window = mContext ? mContext->Window() : nullptr;
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) &&
        SDL_GetDesktopDisplayMode(window ? std::max(SDL_GetWindowDisplayIndex(window), 0) : 0, &mode) == 0)
      return {mode.w, mode.h, -1, mode.refresh_rate};
    return {1920, 1080, -1, 60};
  }

  TDevResult CreateDisplay(const TDisplayParams& params) override {
    DestroyDisplay();
    if (params.width <= 0 || params.height <= 0 || params.width > kMaxTextureSize ||
        params.height > kMaxTextureSize || (params.bitsPerPixel != 16 && params.bitsPerPixel != 32))
      return DDERR_INVALIDPARAMS;
    std::string error;
    // The window takes its size before the GL context is made on it: a context made on the
    // window at another size keeps buffers of the old size behind it until its first present,
    // and that present then takes the software rasteriser's slow path (about 50 ms the first
    // time, its programs compiled).
    if (params.window) LayOutWindow(params);
    mContext = params.window ? CreateWindowGlContext(SdlWindow(params.window), error) : CreateHeadlessGlContext(error);
    if (!mContext) return DDERR_GENERIC;
    glGetError();

    TDevFormat format = params.bitsPerPixel == 16 ? TDevFormat::R5G6B5 : TDevFormat::A8R8G8B8;
    TGlFormat gl = GlFormat(format);
    glGenFramebuffers(2, mFbo);
    glGenTextures(2, mColour);
    glGenRenderbuffers(1, &mDepth);
    glGenFramebuffers(1, &mCopyFbo);
    for (int i = 0; i < 2; ++i) {
      glBindTexture(GL_TEXTURE_2D, mColour[i]);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
      glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, params.width, params.height, 0, gl.format, gl.type, nullptr);
      glBindFramebuffer(GL_FRAMEBUFFER, mFbo[i]);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColour[i], 0);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, mDepth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, params.width, params.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, mDepth);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo[0]);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;

    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &mWhite);
    glBindTexture(GL_TEXTURE_2D, mWhite);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glGenTextures(1, &mStaging);

    glDisable(GL_DITHER);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glEnable(GL_TEXTURE_2D);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_SECONDARY_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);

    int refresh = GetDesktop().refreshRate;
    BeginDisplay(params, format, refresh ? refresh : 60, true);
    mWindowMapValid = false;
    mContext->SetSwapInterval(mVSync ? 1 : 0);
    TDevResult result = GlResult();
    if (!complete && result == DEV_OK) result = DDERR_GENERIC;
    if (DevFailed(result)) {
      DestroyDisplay();
      return result;
    }
    for (TSurfaceHandle h : {mFront, mBack}) FillExternal(*Find(h), {0, 0, params.width, params.height}, 0);
    return GlResult();
  }

  void DestroyDisplay() override {
    mFrontPending = false;
    mBatch.clear();
    mBatchIndices.clear();
    mBatchTraits = {};
    if (!mContext) return;
    MakeCurrent();
    EndDisplay();
    glDeleteFramebuffers(2, mFbo);
    glDeleteFramebuffers(1, &mCopyFbo);
    glDeleteTextures(2, mColour);
    glDeleteRenderbuffers(1, &mDepth);
    glDeleteTextures(1, &mWhite);
    glDeleteTextures(1, &mStaging);
    mFbo[0] = mFbo[1] = mColour[0] = mColour[1] = mDepth = mCopyFbo = mWhite = mStaging = 0;
    mContext.reset();
  }

  // Work that reads or changes surfaces or state first draws what the batch holds.
  TDevResult EndScene() override {
    Flush();
    return TDeviceBase::EndScene();
  }
  void SimulateDeviceLoss() override {
    Flush();
    mFrontPending = false;
    TDeviceBase::SimulateDeviceLoss();
  }
  TDevResult RestoreAllSurfaces() override {
    Flush();
    return TDeviceBase::RestoreAllSurfaces();
  }
  TDevResult RestoreSurface(TSurfaceHandle surface) override {
    Flush();
    return TDeviceBase::RestoreSurface(surface);
  }
  TDevResult ReleaseSurface(TSurfaceHandle surface) override {
    Flush();
    return TDeviceBase::ReleaseSurface(surface);
  }
  TDevResult Lock(TSurfaceHandle surface, const TDevRect* rect, TLockedRect* out) override {
    Flush();
    return TDeviceBase::Lock(surface, rect, out);
  }
  TDevResult Unlock(TSurfaceHandle surface) override {
    Flush();
    return TDeviceBase::Unlock(surface);
  }
  TDevResult LoadFromMemory(TSurfaceHandle surface, const TDevRect* dstRect, const void* pixels,
                            int srcPitch) override {
    Flush();
    return TDeviceBase::LoadFromMemory(surface, dstRect, pixels, srcPitch);
  }
  TDevResult Blt(TSurfaceHandle dst, const TDevRect* dstRect, TSurfaceHandle src, const TDevRect* srcRect) override {
    Flush();
    return TDeviceBase::Blt(dst, dstRect, src, srcRect);
  }
  TDevResult ColorFill(TSurfaceHandle dst, const TDevRect* rect, uint32_t value) override {
    Flush();
    return TDeviceBase::ColorFill(dst, rect, value);
  }
  // A changed state ends the batch drawn under the old one.
  TDevResult SetRenderState(TRenderState state, uint32_t value) override {
    if (GetRenderState(state) != value) StateChanging();
    return TDeviceBase::SetRenderState(state, value);
  }
  TDevResult SetStageState(TStageState state, uint32_t value) override {
    if (GetStageState(state) != value) StateChanging();
    return TDeviceBase::SetStageState(state, value);
  }
  TDevResult SetTexture(TSurfaceHandle texture) override {
    if (!(texture == mTexture)) StateChanging();
    return TDeviceBase::SetTexture(texture);
  }
  TDevResult SetTransform(TTransform which, const float matrix[16]) override {
    if (matrix && std::memcmp(matrix, mTransforms[static_cast<size_t>(which)].data(), sizeof(float) * 16) != 0) {
      StateChanging();
      mWindowMapValid = false;
    }
    return TDeviceBase::SetTransform(which, matrix);
  }
  TDevResult SetViewport(const TDevViewport& viewport) override {
    if (!(viewport == mViewport)) {
      StateChanging();
      mWindowMapValid = false;
    }
    return TDeviceBase::SetViewport(viewport);
  }

  TDeviceCaps GetCaps() const override {
    TDeviceCaps caps;
    GLint maxSize = kMaxTextureSize;
    if (mContext) {
      MakeCurrent();
      glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    }
    caps.maxTextureWidth = caps.maxTextureHeight = std::min<int>(maxSize, kMaxTextureSize);
    caps.specularGouraudRgb = caps.gouraudRgb = true;
    caps.hardware = caps.hardwareTransform = true;
    caps.supportsRenderDepth16 = caps.supportsRenderDepth32 = true;
    caps.depthBits = 24;
    return caps;
  }

  TAdapterIdentifier GetAdapterIdentifier() const override {
    TAdapterIdentifier id;
    if (!mContext) return id;
    MakeCurrent();
    auto text = [](GLenum name) {
      const GLubyte* s = glGetString(name);
      return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    id.driver = text(GL_VENDOR) + " " + text(GL_VERSION);
    id.description = text(GL_RENDERER);
    return id;
  }

  uint32_t GetAvailableVideoMemory() const override { return 256u << 20; }

  TPresentTransform GetPresentTransform() const override {
    int dw = mMode.width, dh = mMode.height;
    if (mContext && mContext->Window()) mContext->GetDrawableSize(dw, dh);
    return FitPicture(mMode.width, mMode.height, dw, dh);
  }

  TDevResult Present() override {
    Flush();
    TSurface* front = Find(mFront);
    TSurface* back = Find(mBack);
    if (!front || !back) return DDERR_INVALIDOBJECT;
    if (front->lost || back->lost) return DDERR_SURFACELOST;
    MakeCurrent();
    // The front buffer becomes a copy of the back buffer only when it is next read or the back
    // buffer next changes; the window gets the back buffer straight away.
    mFrontPending = true;
    if (mContext->Window()) {
      TPresentTransform t = GetPresentTransform();
      glBindFramebuffer(GL_READ_FRAMEBUFFER, mFbo[1]);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
      glDisable(GL_SCISSOR_TEST);
      glViewport(0, 0, t.windowWidth, t.windowHeight);
      int w = static_cast<int>(std::lround(mMode.width * t.scale));
      int h = static_cast<int>(std::lround(mMode.height * t.scale));
      if (t.offsetX != 0 || t.offsetY != 0 || w != t.windowWidth || h != t.windowHeight) {
        glClearColor(0, 0, 0, 1);  // the bars
        glClear(GL_COLOR_BUFFER_BIT);
      }
      // Row 0 of the buffer is the top of the picture: flip it onto the window.
      int top = t.windowHeight - t.offsetY;
      glBlitFramebuffer(0, 0, mMode.width, mMode.height, t.offsetX, top, t.offsetX + w, top - h,
                        GL_COLOR_BUFFER_BIT, (w == mMode.width && h == mMode.height) ? GL_NEAREST : GL_LINEAR);
      mContext->Swap();
    }
    mUnsubmittedWork = 0;
    return GlResult();
  }

  void SetVSync(bool on) override {
    TDeviceBase::SetVSync(on);
    if (mContext) {
      MakeCurrent();
      mContext->SetSwapInterval(on ? 1 : 0);
    }
  }

 protected:
  void OnSurfaceReleased(TSurface& s) override {
    if (s.gpuTexture) {
      MakeCurrent();
      GLuint tex = s.gpuTexture;
      glDeleteTextures(1, &tex);
      s.gpuTexture = 0;
    }
  }

  // Textures drawn once keep their pixels in the GL texture only, with the alpha shape known
  // from before; reads, writes, fills and copies then go to the texture.
  static bool IsTexture(const TSurface& s) { return s.desc.kind == TSurfaceKind::Texture && s.gpuTexture != 0; }

  void KeepInTextureOnly(TSurface& t) {
    if (t.desc.kind != TSurfaceKind::Texture || t.locked) return;
    if (!t.shapeKnown) {
      t.shape = AnalyseAlpha(t.pixels);
      t.shapeKnown = true;
      ++mShapeGeneration;
    }
    t.pixels = TPixelBuffer();
    t.external = true;
  }

  void ReadExternal(TSurface& s, const TDevRect& r, TPixelBuffer& out) override {
    Flush();
    MakeCurrent();
    if (s.desc.kind == TSurfaceKind::Front) SettleFront();
    TGlFormat gl = GlFormat(s.desc.format.format);
    if (IsTexture(s)) {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, mCopyFbo);
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.gpuTexture, 0);
      glReadPixels(r.left, r.top, r.Width(), r.Height(), gl.format, gl.type, out.Data());
      glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
      return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(s));
    glReadPixels(r.left, r.top, r.Width(), r.Height(), gl.format, gl.type, out.Data());
  }

  void WriteExternal(TSurface& s, int x, int y, const TPixelBuffer& in) override {
    Flush();
    MakeCurrent();
    if (IsTexture(s)) {
      TGlFormat gl = GlFormat(in.Format());
      glBindTexture(GL_TEXTURE_2D, s.gpuTexture);
      glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, in.Width(), in.Height(), gl.format, gl.type, in.Data());
      if (s.desc.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
      s.shapeKnown = false;
      ++mShapeGeneration;
      return;
    }
    SettleFront();
    TGlFormat gl = GlFormat(in.Format());
    glBindTexture(GL_TEXTURE_2D, mStaging);
    glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, in.Width(), in.Height(), 0, gl.format, gl.type, in.Data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mCopyFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mStaging, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FboOf(s));
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, in.Width(), in.Height(), x, y, x + in.Width(), y + in.Height(), GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
  }

  void FillExternal(TSurface& s, const TDevRect& r, uint32_t value) override {
    if (IsTexture(s)) {
      TPixelBuffer fill(s.desc.format.format, r.Width(), r.Height());
      fill.Fill({0, 0, r.Width(), r.Height()}, value);
      WriteExternal(s, r.left, r.top, fill);
      return;
    }
    Flush();
    MakeCurrent();
    SettleFront();
    glBindFramebuffer(GL_FRAMEBUFFER, FboOf(s));
    glEnable(GL_SCISSOR_TEST);
    glScissor(r.left, r.top, r.Width(), r.Height());
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    SetClearColour(UnpackFromFormat(s.desc.format.format, value));
    glClear(GL_COLOR_BUFFER_BIT);
  }

  void CopyExternal(TSurface& dst, const TDevRect& d, TSurface& src, const TDevRect& s) override {
    if (IsTexture(dst) || IsTexture(src)) {
      TPixelBuffer read(src.desc.format.format, s.Width(), s.Height());
      ReadExternal(src, s, read);
      TPixelBuffer write(dst.desc.format.format, d.Width(), d.Height());
      write.CopyFrom(read, {0, 0, s.Width(), s.Height()}, {0, 0, d.Width(), d.Height()});
      WriteExternal(dst, d.left, d.top, write);
      return;
    }
    Flush();
    MakeCurrent();
    SettleFront();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, FboOf(src));
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, FboOf(dst));
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }

  TDevResult DoClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override {
    Flush();
    MakeCurrent();
    SettleFront();
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo[1]);
    glEnable(GL_SCISSOR_TEST);
    glScissor(mViewport.x, mViewport.y, mViewport.width, mViewport.height);
    GLbitfield mask = 0;
    if (flags & DevClearTarget) {
      glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      SetClearColour(colour);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & DevClearZBuffer) {
      glDepthMask(GL_TRUE);
      glClearDepth(z);
      mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & DevClearStencil) {
      glStencilMask(0xFF);
      glClearStencil(static_cast<GLint>(stencil & 0xFF));
      mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    return GlResult();
  }

  TDevResult DoDraw(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices, int vertexCount,
                    const uint16_t* indices, int indexCount) override {
    // Quads and triangle lists drawn one after another under one state go out as one draw.
    if (layout == TVertexLayout::Lit && !indices &&
        ((type == TPrimitive::TriangleFan && vertexCount == 4) ||
         (type == TPrimitive::TriangleList && vertexCount % 3 == 0 && vertexCount <= kBatchListMax))) {
      if (vertexCount == 0) return DEV_OK;
      if (mBatch.size() + static_cast<size_t>(kBatchListMax) > kBatchVertexMax)
        if (TDevResult r = Flush(); DevFailed(r)) return r;
      TBatchTraits traits = TraitsOf(vertices, vertexCount);
      mUnsubmittedWork += kVertexWork * vertexCount;
      if (type == TPrimitive::TriangleFan) {
        TWindowPoint p[4];
        for (int i = 0; i < 4; ++i) p[i] = ToWindow(vertices[i]);
        TDevRect texels, pixels;
        if (IsTexelCopy(vertices, p, traits, texels, pixels)) return CopyTexels(texels, pixels);
        mUnsubmittedWork += QuadArea(p);
        if (mBatch.empty() && mFrontPending) mBatchTraits.coversFirst = CoversBuffer(p);
        traits.exact = IsPixelExact(vertices, p);
        if (!AddTrimmed(vertices)) AddFan(vertices, 4);
      } else {
        uint16_t base = static_cast<uint16_t>(mBatch.size());
        mBatch.insert(mBatch.end(), vertices, vertices + vertexCount);
        for (int i = 0; i < vertexCount; ++i) mBatchIndices.push_back(static_cast<uint16_t>(base + i));
      }
      mBatchTraits.exact = mBatchTraits.exact && traits.exact;
      mBatchTraits.diffuseOpaque = mBatchTraits.diffuseOpaque && traits.diffuseOpaque;
      mBatchTraits.diffuseWhite = mBatchTraits.diffuseWhite && traits.diffuseWhite;
      return DEV_OK;
    }
    if (TDevResult r = Flush(); DevFailed(r)) return r;
    mUnsubmittedWork += kVertexWork * (indices ? indexCount : vertexCount);
    TBatchTraits traits = TraitsOf(vertices, indices ? 0 : vertexCount);
    if (indices) traits.diffuseOpaque = traits.diffuseWhite = false;
    return DrawNow(type, layout, vertices, vertexCount, indices, indexCount, traits);
  }

 private:
  void StateChanging() { Flush(); }

  // Makes the front buffer the copy of the back buffer that the last Present promised.
  void SettleFront() {
    if (!mFrontPending) return;
    mFrontPending = false;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFbo[1]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFbo[0]);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, mMode.width, mMode.height, 0, 0, mMode.width, mMode.height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
  }

  // Lit projection as loaded: y flipped so that the picture's top is row 0, half a pixel moved so
  // that pixel centres lie at integer coordinates, z from 0..1 to -1..1.
  TMat LitProjection() const {
    float vw = static_cast<float>(mViewport.width), vh = static_cast<float>(mViewport.height);
    const TMat fix = {1, 0, 0, 1.0f / vw,
                      0, -1, 0, 1.0f / vh,
                      0, 0, 2, -1,
                      0, 0, 0, 1};
    return Multiply(fix, Transpose(mTransforms[static_cast<size_t>(TTransform::Projection)]));
  }

  // Window positions this close count as equal (far below what a rasteriser resolves).
  static constexpr double kWindowTolerance = 1.0 / 1024;

  // A Lit position in window pixels (pixel centres at .5) and its clip w.
  struct TWindowPoint {
    double x, y, w;
  };
  TWindowPoint ToWindow(const TDevVertex& v) {
    if (!mWindowMapValid) {
      TMat worldView = Multiply(mTransforms[static_cast<size_t>(TTransform::World)],
                                mTransforms[static_cast<size_t>(TTransform::View)]);
      mWindowMap = Multiply(worldView, Transpose(LitProjection()));
      mWindowMapValid = true;
    }
    const TMat& m = mWindowMap;
    double c[4];
    for (int j = 0; j < 4; ++j)
      c[j] = double(v.x) * m[j] + double(v.y) * m[4 + j] + double(v.z) * m[8 + j] + m[12 + j];
    if (c[3] == 0) return {0, 0, 0};
    return {mViewport.x + (c[0] / c[3] + 1) * mViewport.width / 2, mViewport.y + (c[1] / c[3] + 1) * mViewport.height / 2,
            c[3]};
  }

  static TBatchTraits TraitsOf(const TDevVertex* vertices, int count) {
    TBatchTraits traits;
    traits.exact = false;
    for (int i = 0; i < count; ++i) {
      if ((vertices[i].diffuse >> 24) != 0xFF) traits.diffuseOpaque = false;
      if (vertices[i].diffuse != 0xFFFFFFFFu) traits.diffuseWhite = false;
    }
    return traits;
  }

  // The bound texture's alpha shape; null when it isn't known (no texture: the white one, opaque).
  const TAlphaShape* TextureShape() {
    static const TAlphaShape kOpaque;
    TSurface* t = Find(mTexture);
    if (!t) return &kOpaque;
    if (t->external) return t->shapeKnown ? &t->shape : nullptr;
    if (!t->shapeKnown) {
      t->shape = AnalyseAlpha(t->pixels);
      t->shapeKnown = true;
      ++mShapeGeneration;
    }
    return &t->shape;
  }

  // Whether a stage argument's alpha is certainly 1 / certainly the texture's alpha.
  bool ArgAlphaIsOne(uint32_t arg, const TBatchTraits& traits) {
    switch (static_cast<TTexArg>(arg & ~TexArgAlphaReplicate)) {
      case TTexArg::Texture: {
        const TAlphaShape* shape = TextureShape();
        return shape && shape->opaque;
      }
      case TTexArg::TFactor: return (RS(TRenderState::TextureFactor) >> 24) == 0xFF;
      case TTexArg::Diffuse:
      case TTexArg::Current: return traits.diffuseOpaque;
    }
    return false;
  }
  bool FragmentAlphaIsOne(const TBatchTraits& traits) {
    uint32_t arg1 = SS(TStageState::AlphaArg1), arg2 = SS(TStageState::AlphaArg2);
    switch (static_cast<TTexOp>(SS(TStageState::AlphaOp))) {
      case TTexOp::Modulate: return ArgAlphaIsOne(arg1, traits) && ArgAlphaIsOne(arg2, traits);
      case TTexOp::SelectArg1: return ArgAlphaIsOne(arg1, traits);
      case TTexOp::SelectArg2: return ArgAlphaIsOne(arg2, traits);
      case TTexOp::Disable: return traits.diffuseOpaque;
    }
    return false;
  }
  // The fragment's alpha is the texture's alpha (times 1): 0 exactly where the texel's is.
  bool FragmentAlphaIsTextureAlpha(const TBatchTraits& traits) {
    auto isTexture = [](uint32_t arg) {
      return static_cast<TTexArg>(arg & ~TexArgAlphaReplicate) == TTexArg::Texture;
    };
    uint32_t arg1 = SS(TStageState::AlphaArg1), arg2 = SS(TStageState::AlphaArg2);
    switch (static_cast<TTexOp>(SS(TStageState::AlphaOp))) {
      case TTexOp::Modulate:
        return (isTexture(arg1) && ArgAlphaIsOne(arg2, traits)) || (isTexture(arg2) && ArgAlphaIsOne(arg1, traits));
      case TTexOp::SelectArg1: return isTexture(arg1);
      case TTexOp::SelectArg2: return isTexture(arg2);
      case TTexOp::Disable: break;
    }
    return false;
  }
  // A texture alpha of 0 gives a fragment alpha of 0 whatever the other argument.
  bool FragmentAlphaFollowsTextureZero() const {
    auto isTexture = [](uint32_t arg) {
      return static_cast<TTexArg>(arg & ~TexArgAlphaReplicate) == TTexArg::Texture;
    };
    uint32_t arg1 = SS(TStageState::AlphaArg1), arg2 = SS(TStageState::AlphaArg2);
    switch (static_cast<TTexOp>(SS(TStageState::AlphaOp))) {
      case TTexOp::Modulate: return isTexture(arg1) || isTexture(arg2);
      case TTexOp::SelectArg1: return isTexture(arg1);
      case TTexOp::SelectArg2: return isTexture(arg2);
      case TTexOp::Disable: break;
    }
    return false;
  }
  bool AlphaTestPasses(uint32_t alpha) const {
    uint32_t ref = RS(TRenderState::AlphaRef) & 0xFF;
    switch (static_cast<TCmpFunc>(RS(TRenderState::AlphaFunc))) {
      case TCmpFunc::Never: return false;
      case TCmpFunc::Less: return alpha < ref;
      case TCmpFunc::Equal: return alpha == ref;
      case TCmpFunc::LessEqual: return alpha <= ref;
      case TCmpFunc::Greater: return alpha > ref;
      case TCmpFunc::NotEqual: return alpha != ref;
      case TCmpFunc::GreaterEqual: return alpha >= ref;
      case TCmpFunc::Always: return true;
    }
    return true;
  }
  // The alpha test drops alpha 0 and keeps every other 8-bit alpha.
  bool AlphaTestDropsOnlyZero() const { return !AlphaTestPasses(0) && AlphaTestPasses(1) && AlphaTestPasses(255); }

  // The window area of a fan quad given its corners' window positions.
  static double QuadArea(const TWindowPoint* p) {
    if (p[0].w <= 0 || p[1].w <= 0 || p[2].w <= 0 || p[3].w <= 0) return 0;
    double twice = 0;
    for (int i = 0; i < 4; ++i) twice += p[i].x * p[(i + 1) % 4].y - p[(i + 1) % 4].x * p[i].y;
    return std::fabs(twice) / 2;
  }

  // A fan quad (corners' window positions p) whose window rectangle holds the whole back buffer.
  bool CoversBuffer(const TWindowPoint* p) {
    auto same = [](double a, double b) { return std::fabs(a - b) < kWindowTolerance; };
    if (p[0].w <= 0 || !same(p[0].w, p[1].w) || !same(p[0].w, p[2].w) || !same(p[0].w, p[3].w)) return false;
    bool alongX = same(p[0].y, p[1].y) && same(p[2].y, p[3].y) && same(p[0].x, p[3].x) && same(p[1].x, p[2].x);
    bool alongY = same(p[0].x, p[1].x) && same(p[2].x, p[3].x) && same(p[0].y, p[3].y) && same(p[1].y, p[2].y);
    if (!alongX && !alongY) return false;
    // Pixel centres lie half a pixel in from the buffer's edges.
    return std::min(p[0].x, p[2].x) <= 0.25 && std::max(p[0].x, p[2].x) >= mMode.width - 0.25 &&
           std::min(p[0].y, p[2].y) <= 0.25 && std::max(p[0].y, p[2].y) >= mMode.height - 0.25;
  }

  // A fan quad (corners 0-1-2-3, window positions p) that is an axis-aligned rectangle on the
  // window, its texture coordinates following the axes, one texel to a pixel and texel centres on
  // pixel centres.
  bool IsPixelExact(const TDevVertex* q, const TWindowPoint* p) {
    if (SS(TStageState::MagFilter) != DevValue(TFilter::Linear) && SS(TStageState::MinFilter) != DevValue(TFilter::Linear))
      return false;
    return MapsTexelsToPixels(q, p);
  }
  bool MapsTexelsToPixels(const TDevVertex* q, const TWindowPoint* p) {
    TSurface* t = Find(mTexture);
    if (!t) return false;
    if (q[0].u != q[3].u || q[1].u != q[2].u || q[0].v != q[1].v || q[2].v != q[3].v) return false;
    auto same = [](double a, double b) { return std::fabs(a - b) < kWindowTolerance; };
    auto whole = [&](double a) { return same(a, std::round(a)); };
    if (p[0].w <= 0 || !same(p[0].w, p[1].w) || !same(p[0].w, p[2].w) || !same(p[0].w, p[3].w)) return false;
    if (!same(p[0].y, p[1].y) || !same(p[2].y, p[3].y) || !same(p[0].x, p[3].x) || !same(p[1].x, p[2].x))
      return false;
    double s0 = double(q[0].u) * t->desc.width, s1 = double(q[1].u) * t->desc.width;
    double t0 = double(q[0].v) * t->desc.height, t3 = double(q[3].v) * t->desc.height;
    double dx = p[1].x - p[0].x, dy = p[3].y - p[0].y;
    if (!same(std::fabs(s1 - s0), std::fabs(dx)) || !same(std::fabs(t3 - t0), std::fabs(dy)) || !whole(dx) || !whole(dy))
      return false;
    // Pixel centre x + 0.5 reads texel coordinate s0 +- (x + 0.5 - x0): a texel centre when s0 -+ x0 is whole.
    bool sForward = (s1 - s0) * dx > 0, tForward = (t3 - t0) * dy > 0;
    return whole(sForward ? s0 - p[0].x : s0 + p[0].x) && whole(tForward ? t0 - p[0].y : t0 + p[0].y);
  }

  // Draws a fan quad of a partly transparent texture as the outline of its visible texels when
  // that leaves out enough: under (source alpha, 1 - source alpha) or (source alpha, 1) a texel
  // of alpha 0 adds nothing, and outside the outline (grown by the filter's reach) every sample
  // is such a texel. False when the quad is to be drawn whole.
  bool AddTrimmed(const TDevVertex* q) {
    if (!RS(TRenderState::BlendEnable) || RS(TRenderState::SrcBlend) != DevValue(TBlend::SrcAlpha) ||
        (RS(TRenderState::DestBlend) != DevValue(TBlend::InvSrcAlpha) &&
         RS(TRenderState::DestBlend) != DevValue(TBlend::One)) ||
        !FragmentAlphaFollowsTextureZero())
      return false;
    TSurface* t = Find(mTexture);
    if (!t || t->desc.mipmaps || SS(TStageState::AddressU) != DevValue(TAddress::Clamp) ||
        SS(TStageState::AddressV) != DevValue(TAddress::Clamp))
      return false;
    const TAlphaShape* shape = TextureShape();
    if (!shape || shape->opaque) return false;
    if (q[0].u != q[3].u || q[1].u != q[2].u || q[0].v != q[1].v || q[2].v != q[3].v) return false;
    for (int i = 1; i < 4; ++i)
      if (q[i].z != q[0].z || q[i].w != q[0].w || q[i].diffuse != q[0].diffuse || q[i].specular != q[0].specular)
        return false;
    // A parallelogram: texture coordinates map onto it affinely.
    auto close = [](float a, float b) { return std::fabs(a - b) <= 1e-4f * (1 + std::fabs(a) + std::fabs(b)); };
    if (!close(q[0].x + q[2].x, q[1].x + q[3].x) || !close(q[0].y + q[2].y, q[1].y + q[3].y)) return false;
    float w = static_cast<float>(t->desc.width), h = static_cast<float>(t->desc.height);
    float s0 = q[0].u * w, s1 = q[1].u * w, t0 = q[0].v * h, t1 = q[3].v * h;
    if (s0 == s1 || t0 == t1) return false;
    TOutline& o = mOutline;
    if (o.surface != mTexture.id || o.generation != mShapeGeneration || o.s0 != s0 || o.t0 != t0 || o.s1 != s1 ||
        o.t1 != t1) {
      o = {mTexture.id, mShapeGeneration, s0, t0, s1, t1, 0, false, {}};
      // Linear filtering reaches half a texel beyond a texel's square.
      o.count = ShapeOutline(*shape, 0.5f + 1.0f / 64, s0, t0, s1, t1, o.points);
      float full = 2 * std::fabs((s1 - s0) * (t1 - t0));
      float area = PolygonArea2(o.points.data(), o.count);
      o.worthwhile = o.count == 0 || std::fabs(area) <= 0.8f * full;
      // Keep the quad's winding (culling sees it).
      if ((area > 0) != ((s1 - s0) * (t1 - t0) > 0)) std::reverse(o.points.begin(), o.points.begin() + o.count);
    }
    if (!o.worthwhile) return false;
    const std::array<TTexelPoint, 12>& outline = o.points;
    int n = o.count;
    TDevVertex corner[12];
    for (int i = 0; i < n; ++i) {
      float a = (outline[i].s - s0) / (s1 - s0), b = (outline[i].t - t0) / (t1 - t0);
      TDevVertex& v = corner[i];
      v = q[0];
      v.x = q[0].x + a * (q[1].x - q[0].x) + b * (q[3].x - q[0].x);
      v.y = q[0].y + a * (q[1].y - q[0].y) + b * (q[3].y - q[0].y);
      v.u = outline[i].s / w;
      v.v = outline[i].t / h;
    }
    AddFan(corner, n);
    return true;
  }

  // Adds the fan of n vertices (first, i, i + 1) to the batch, each vertex once: the GL then
  // transforms a quad's shared corners once instead of twice.
  void AddFan(const TDevVertex* fan, int n) {
    uint16_t base = static_cast<uint16_t>(mBatch.size());
    mBatch.insert(mBatch.end(), fan, fan + n);
    for (int i = 1; i + 1 < n; ++i)
      mBatchIndices.insert(mBatchIndices.end(), {base, static_cast<uint16_t>(base + i), static_cast<uint16_t>(base + i + 1)});
  }

  // Whether stage 0 hands on the texel's colour and alpha unchanged for a quad whose vertices
  // have the traits and the diffuse colours of q.
  bool PassesTexelOn(const TDevVertex* q, const TBatchTraits& traits) {
    auto isTexture = [](uint32_t arg) { return arg == TexArg(TTexArg::Texture); };
    auto isWhite = [&](uint32_t arg) {
      switch (static_cast<TTexArg>(arg)) {  // a replicated alpha is no colour argument here
        case TTexArg::TFactor: return (RS(TRenderState::TextureFactor) & 0xFFFFFF) == 0xFFFFFF;
        case TTexArg::Diffuse:
        case TTexArg::Current:
          for (int i = 0; i < 4; ++i)
            if ((q[i].diffuse & 0xFFFFFF) != 0xFFFFFF) return false;
          return true;
        case TTexArg::Texture: break;
      }
      return false;
    };
    uint32_t c1 = SS(TStageState::ColorArg1), c2 = SS(TStageState::ColorArg2);
    bool colour = false;
    switch (static_cast<TTexOp>(SS(TStageState::ColorOp))) {
      case TTexOp::Modulate: colour = (isTexture(c1) && isWhite(c2)) || (isTexture(c2) && isWhite(c1)); break;
      case TTexOp::SelectArg1: colour = isTexture(c1); break;
      case TTexOp::SelectArg2: colour = isTexture(c2); break;
      case TTexOp::Disable: break;
    }
    return colour && FragmentAlphaIsTextureAlpha(traits);
  }

  // A fan quad (corners q, window positions p) that only puts texels unchanged on pixels: the
  // texture's rectangle `texels` onto the back buffer's rectangle `pixels`, clipped to the
  // viewport (empty when nothing is left).
  bool IsTexelCopy(const TDevVertex* q, const TWindowPoint* p, const TBatchTraits& traits, TDevRect& texels,
                   TDevRect& pixels) {
    TSurface* t = Find(mTexture);
    TSurface* back = Find(mBack);
    if (!t || (t->external && !IsTexture(*t)) || !back || t->desc.format.format != TDevFormat::A8R8G8B8 ||
        back->desc.format.format != TDevFormat::A8R8G8B8)
      return false;
    if (RS(TRenderState::ZEnable) || RS(TRenderState::SpecularEnable) ||
        RS(TRenderState::CullMode) != DevValue(TCull::None))
      return false;
    bool blend, alphaTest;
    EffectiveBlend(traits, blend, alphaTest);
    if (blend || alphaTest || !PassesTexelOn(q, traits) || !MapsTexelsToPixels(q, p)) return false;
    // Forwards along both axes, corners on pixel edges, texels inside the texture.
    auto whole = [](double a) { return std::fabs(a - std::round(a)) < kWindowTolerance; };
    double s0 = double(q[0].u) * t->desc.width, s1 = double(q[1].u) * t->desc.width;
    double t0 = double(q[0].v) * t->desc.height, t3 = double(q[3].v) * t->desc.height;
    if (!(p[1].x > p[0].x && p[3].y > p[0].y && s1 > s0 && t3 > t0) || !whole(p[0].x) || !whole(p[0].y))
      return false;
    int x0 = static_cast<int>(std::lround(p[0].x)), y0 = static_cast<int>(std::lround(p[0].y));
    int u0 = static_cast<int>(std::lround(s0)), v0 = static_cast<int>(std::lround(t0));
    int w = static_cast<int>(std::lround(s1 - s0)), h = static_cast<int>(std::lround(t3 - t0));
    if (u0 < 0 || v0 < 0 || u0 + w > t->desc.width || v0 + h > t->desc.height) return false;
    int left = std::max({x0, mViewport.x, 0}), top = std::max({y0, mViewport.y, 0});
    int right = std::min({x0 + w, mViewport.x + mViewport.width, mMode.width});
    int bottom = std::min({y0 + h, mViewport.y + mViewport.height, mMode.height});
    pixels = {left, top, std::max(left, right), std::max(top, bottom)};
    texels = {u0 + left - x0, v0 + top - y0, u0 + pixels.right - x0, v0 + pixels.bottom - y0};
    return true;
  }

  // Copies the bound texture's rectangle `texels` onto the back buffer's `pixels` (same size),
  // after what was drawn before it.
  TDevResult CopyTexels(const TDevRect& texels, const TDevRect& pixels) {
    if (pixels.Width() <= 0 || pixels.Height() <= 0) return DEV_OK;
    if (TDevResult r = Flush(); DevFailed(r)) return r;
    MakeCurrent();
    BeginBackBufferWrite(pixels.left == 0 && pixels.top == 0 && pixels.right == mMode.width &&
                         pixels.bottom == mMode.height);
    if (TDevResult r = BindTexture(true); DevFailed(r)) return r;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mCopyFbo);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Find(mTexture)->gpuTexture, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mFbo[1]);
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(texels.left, texels.top, texels.right, texels.bottom, pixels.left, pixels.top, pixels.right,
                      pixels.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    mUnsubmittedWork += double(pixels.Width()) * pixels.Height();
    SubmitIfWorthIt();
    return GlResult();
  }

  // Before the back buffer changes: the presented picture goes to the front buffer, by trading
  // the two colour buffers when every pixel of the back buffer is about to be replaced.
  void BeginBackBufferWrite(bool replacesAll) {
    if (mFrontPending && replacesAll) {
      std::swap(mColour[0], mColour[1]);
      for (int i = 0; i < 2; ++i) {
        glBindFramebuffer(GL_FRAMEBUFFER, mFbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mColour[i], 0);
      }
      mFrontPending = false;
    }
    SettleFront();
  }

  // Draws the batch; the current state is the one it was gathered under.
  TDevResult Flush() {
    TBatchTraits traits = mBatchTraits;
    mBatchTraits = {};
    if (mBatch.empty()) return DEV_OK;
    std::vector<TDevVertex> batch;
    std::vector<uint16_t> indices;
    batch.swap(mBatch);
    indices.swap(mBatchIndices);
    TDevResult r = DrawNow(TPrimitive::TriangleList, TVertexLayout::Lit, batch.data(), static_cast<int>(batch.size()),
                           indices.data(), static_cast<int>(indices.size()), traits);
    batch.clear();
    indices.clear();
    mBatch.swap(batch);  // keeps the capacity
    mBatchIndices.swap(indices);
    return r;
  }

  TDevResult DrawNow(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices, int vertexCount,
                     const uint16_t* indices, int indexCount, const TBatchTraits& traits) {
    MakeCurrent();
    BeginBackBufferWrite(mFrontPending && traits.coversFirst && Replaces(traits));
    glBindFramebuffer(GL_FRAMEBUFFER, mFbo[1]);
    if (TDevResult r = ApplyStates(layout, traits); DevFailed(r)) return r;
    if (vertexCount == 0) return DEV_OK;
    const TDevVertex* v = vertices;
    if (layout == TVertexLayout::Transformed) {
      // Homogeneous positions: the reciprocal w keeps texturing perspective-correct.
      mScratch.assign(vertices, vertices + vertexCount);
      for (TDevVertex& t : mScratch) {
        float w = (t.w > 0.0f && std::isfinite(t.w)) ? 1.0f / t.w : 1.0f;
        t.x *= w;
        t.y *= w;
        t.z *= w;
        t.w = w;
      }
      v = mScratch.data();
    }
    glVertexPointer(layout == TVertexLayout::Transformed ? 4 : 3, GL_FLOAT, sizeof(TDevVertex), &v->x);
    glColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(TDevVertex), &v->diffuse);
    glSecondaryColorPointer(GL_BGRA, GL_UNSIGNED_BYTE, sizeof(TDevVertex), &v->specular);
    glTexCoordPointer(2, GL_FLOAT, sizeof(TDevVertex), &v->u);
    if (indices)
      glDrawElements(PrimitiveMode(type), indexCount, GL_UNSIGNED_SHORT, indices);
    else
      glDrawArrays(PrimitiveMode(type), 0, vertexCount);
    SubmitIfWorthIt();
    return GlResult();
  }

  // Drawing is submitted to the GL in pieces of about half a screen's work: a software
  // rasteriser starts on them while the rest of the frame is still being issued, instead of
  // working through the whole frame only when it is presented. Each submission has a cost of its
  // own, so small draws are gathered first.
  static constexpr double kVertexWork = 64;  // a vertex costs about as much as this many pixels
  void SubmitIfWorthIt() {
    if (mUnsubmittedWork < 0.5 * mMode.width * mMode.height) return;
    glFlush();
    mUnsubmittedWork = 0;
  }

 private:
  // Switching contexts is costly: the device's own is made current only when the thread has
  // another (or none) current.
  void MakeCurrent() const {
    if (mContext && !mContext->IsCurrent()) mContext->MakeCurrent();
  }

  GLuint FboOf(const TSurface& s) const { return s.desc.kind == TSurfaceKind::Front ? mFbo[0] : mFbo[1]; }

  void LayOutWindow(const TDisplayParams& params) {
    SDL_Window* window = SdlWindow(params.window);
    int display = std::max(SDL_GetWindowDisplayIndex(window), 0);
    if (params.fullScreen) {
      // A borderless window over the whole desktop; also asked of the window manager as full
      // screen, where there is one. Without one SDL changes nothing on the screen for the request
      // but waits 100 ms for an answer when the window shows, so it is not made.
      SDL_Rect bounds;
      if (SDL_GetDisplayBounds(display, &bounds) == 0) {
        SDL_SetWindowBordered(window, SDL_FALSE);
        SDL_SetWindowPosition(window, bounds.x, bounds.y);
        SDL_SetWindowSize(window, bounds.w, bounds.h);
      }
      if (WindowManagerRuns(window)) SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
      SDL_RaiseWindow(window);
      return;
    }
    SDL_SetWindowFullscreen(window, 0);
    if (params.keepWindowLayout) return;
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
    SDL_SetWindowSize(window, params.width, params.height);
    SDL_Rect usable;
    int x = 0, y = 0;
    SDL_GetWindowPosition(window, &x, &y);
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 &&
        (x < usable.x || y < usable.y))
      SDL_SetWindowPosition(window, std::max(x, usable.x), std::max(y, usable.y));
  }

  uint32_t RS(TRenderState s) const { return mRenderStates[static_cast<size_t>(s)]; }
  uint32_t SS(TStageState s) const { return mStageStates[static_cast<size_t>(s)]; }

  void SetCombine(bool alpha, uint32_t op, uint32_t arg1, uint32_t arg2) {
    auto source = [](uint32_t arg) -> GLint {
      switch (static_cast<TTexArg>(arg & ~TexArgAlphaReplicate)) {
        case TTexArg::Texture: return GL_TEXTURE;
        case TTexArg::TFactor: return GL_CONSTANT;
        case TTexArg::Diffuse:
        case TTexArg::Current: break;
      }
      return GL_PRIMARY_COLOR;
    };
    auto operand = [alpha](uint32_t arg) -> GLint {
      return (alpha || (arg & TexArgAlphaReplicate)) ? GL_SRC_ALPHA : GL_SRC_COLOR;
    };
    GLenum combine = alpha ? GL_COMBINE_ALPHA : GL_COMBINE_RGB;
    GLenum src0 = alpha ? GL_SRC0_ALPHA : GL_SRC0_RGB, src1 = alpha ? GL_SRC1_ALPHA : GL_SRC1_RGB;
    GLenum op0 = alpha ? GL_OPERAND0_ALPHA : GL_OPERAND0_RGB, op1 = alpha ? GL_OPERAND1_ALPHA : GL_OPERAND1_RGB;
    switch (static_cast<TTexOp>(op)) {
      case TTexOp::Modulate:
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_MODULATE);
        glTexEnvi(GL_TEXTURE_ENV, src0, source(arg1));
        glTexEnvi(GL_TEXTURE_ENV, op0, operand(arg1));
        glTexEnvi(GL_TEXTURE_ENV, src1, source(arg2));
        glTexEnvi(GL_TEXTURE_ENV, op1, operand(arg2));
        return;
      case TTexOp::SelectArg1:
      case TTexOp::SelectArg2: {
        uint32_t arg = static_cast<TTexOp>(op) == TTexOp::SelectArg1 ? arg1 : arg2;
        glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, src0, source(arg));
        glTexEnvi(GL_TEXTURE_ENV, op0, operand(arg));
        return;
      }
      case TTexOp::Disable:
        break;
    }
    glTexEnvi(GL_TEXTURE_ENV, combine, GL_REPLACE);
    glTexEnvi(GL_TEXTURE_ENV, src0, GL_PRIMARY_COLOR);
    glTexEnvi(GL_TEXTURE_ENV, op0, alpha ? GL_SRC_ALPHA : GL_SRC_COLOR);
  }

  // Modulating by white vertex colours changes nothing: the other argument alone gives the same
  // picture, and the rasteriser then has no colour to carry across each triangle.
  static uint32_t WithoutWhite(uint32_t op, uint32_t arg1, uint32_t arg2, const TBatchTraits& traits) {
    if (static_cast<TTexOp>(op) != TTexOp::Modulate || !traits.diffuseWhite) return op;
    auto isDiffuse = [](uint32_t arg) {
      TTexArg a = static_cast<TTexArg>(arg & ~TexArgAlphaReplicate);
      return a == TTexArg::Diffuse || a == TTexArg::Current;
    };
    if (isDiffuse(arg2)) return DevValue(TTexOp::SelectArg1);
    if (isDiffuse(arg1)) return DevValue(TTexOp::SelectArg2);
    return op;
  }

  // exact: every texel lands on one pixel's centre, where nearest sampling gives what linear gives.
  TDevResult BindTexture(bool exact) {
    TSurface* t = Find(mTexture);
    if (!t) {
      glBindTexture(GL_TEXTURE_2D, mWhite);
      return DEV_OK;
    }
    if (!t->gpuTexture) {
      GLuint tex = 0;
      glGenTextures(1, &tex);
      t->gpuTexture = tex;
      t->dirty = true;
    }
    glBindTexture(GL_TEXTURE_2D, t->gpuTexture);
    if (t->dirty && !t->external) {
      TGlFormat gl = GlFormat(t->desc.format.format);
      glTexImage2D(GL_TEXTURE_2D, 0, gl.internal, t->desc.width, t->desc.height, 0, gl.format, gl.type,
                   t->pixels.Data());
      if (t->desc.mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, t->desc.mipmaps ? 1000 : 0);
      t->dirty = false;
      if (TDevResult r = GlResult(); DevFailed(r)) return r;
      KeepInTextureOnly(*t);
    }
    bool linearMag = SS(TStageState::MagFilter) == DevValue(TFilter::Linear) && !exact;
    bool linearMin = SS(TStageState::MinFilter) == DevValue(TFilter::Linear) && !exact;
    uint32_t mip = t->desc.mipmaps && !exact ? SS(TStageState::MipFilter) : DevValue(TMipFilter::None);
    GLint minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
    if (mip == DevValue(TMipFilter::Point)) minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
    if (mip == DevValue(TMipFilter::Linear)) minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, AddressMode(SS(TStageState::AddressU)));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, AddressMode(SS(TStageState::AddressV)));
    return DEV_OK;
  }

  // Less work for the same picture: a fragment of alpha 1 under (source alpha, 1 - source alpha)
  // replaces the pixel, so it needs no blending; a fragment the alpha test would drop only for
  // alpha 0 adds nothing under (source alpha, 1 - source alpha) or (source alpha, 1) anyway.
  void EffectiveBlend(const TBatchTraits& traits, bool& blend, bool& alphaTest) {
    blend = RS(TRenderState::BlendEnable) != 0;
    alphaTest = RS(TRenderState::AlphaTestEnable) != 0;
    bool alphaBlend = blend && RS(TRenderState::SrcBlend) == DevValue(TBlend::SrcAlpha);
    uint32_t dest = RS(TRenderState::DestBlend);
    if (alphaBlend && dest == DevValue(TBlend::InvSrcAlpha) && FragmentAlphaIsOne(traits)) {
      blend = false;
      if (AlphaTestPasses(255)) alphaTest = false;
    } else if (alphaTest && alphaBlend && (dest == DevValue(TBlend::InvSrcAlpha) || dest == DevValue(TBlend::One)) &&
               AlphaTestDropsOnlyZero() && FragmentAlphaIsTextureAlpha(traits)) {
      alphaTest = false;
    }
  }

  // The batch's first quad writes every pixel of the back buffer whatever was there.
  bool Replaces(const TBatchTraits& traits) {
    bool blend, alphaTest;
    EffectiveBlend(traits, blend, alphaTest);
    return !blend && !alphaTest && !RS(TRenderState::ZEnable) &&
           RS(TRenderState::CullMode) == DevValue(TCull::None) && mViewport.x == 0 && mViewport.y == 0 &&
           mViewport.width == mMode.width && mViewport.height == mMode.height;
  }

  TDevResult ApplyStates(TVertexLayout layout, const TBatchTraits& traits) {
    bool blend, alphaTest;
    EffectiveBlend(traits, blend, alphaTest);
    if (blend) glEnable(GL_BLEND); else glDisable(GL_BLEND);
    glBlendFunc(BlendFactor(RS(TRenderState::SrcBlend)), BlendFactor(RS(TRenderState::DestBlend)));
    if (alphaTest) glEnable(GL_ALPHA_TEST); else glDisable(GL_ALPHA_TEST);
    glAlphaFunc(CompareFunc(RS(TRenderState::AlphaFunc)), (RS(TRenderState::AlphaRef) & 0xFF) / 255.0f);
    if (RS(TRenderState::ZEnable)) glEnable(GL_DEPTH_TEST); else glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(RS(TRenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
    // Clockwise on the picture (y down) is counter-clockwise in the buffer's own coordinates.
    switch (static_cast<TCull>(RS(TRenderState::CullMode))) {
      case TCull::Clockwise: glEnable(GL_CULL_FACE); glFrontFace(GL_CW); glCullFace(GL_BACK); break;
      case TCull::CounterClockwise: glEnable(GL_CULL_FACE); glFrontFace(GL_CCW); glCullFace(GL_BACK); break;
      default: glDisable(GL_CULL_FACE); break;
    }
    glShadeModel(RS(TRenderState::ShadeMode) == DevValue(TShade::Flat) ? GL_FLAT : GL_SMOOTH);
    if (RS(TRenderState::SpecularEnable)) glEnable(GL_COLOR_SUM); else glDisable(GL_COLOR_SUM);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_LIGHTING);

    uint32_t factor = RS(TRenderState::TextureFactor);
    const float factorColour[4] = {((factor >> 16) & 0xFF) / 255.0f, ((factor >> 8) & 0xFF) / 255.0f,
                                   (factor & 0xFF) / 255.0f, (factor >> 24) / 255.0f};
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factorColour);
    SetCombine(false, WithoutWhite(SS(TStageState::ColorOp), SS(TStageState::ColorArg1), SS(TStageState::ColorArg2), traits),
               SS(TStageState::ColorArg1), SS(TStageState::ColorArg2));
    SetCombine(true, WithoutWhite(SS(TStageState::AlphaOp), SS(TStageState::AlphaArg1), SS(TStageState::AlphaArg2), traits),
               SS(TStageState::AlphaArg1), SS(TStageState::AlphaArg2));
    if (TDevResult r = BindTexture(traits.exact); DevFailed(r)) return r;

    int w = mMode.width, h = mMode.height;
    glEnable(GL_SCISSOR_TEST);
    glScissor(mViewport.x, mViewport.y, mViewport.width, mViewport.height);
    TMat projection;
    glMatrixMode(GL_MODELVIEW);
    if (layout == TVertexLayout::Transformed) {
      glViewport(0, 0, w, h);
      glDepthRange(0.0, 1.0);
      glLoadIdentity();
      // Picture pixel (x, y) to the buffer's pixel centre (x + 0.5, y + 0.5); z from 0..1 to -1..1.
      projection = {2.0f / w, 0, 0, 1.0f / w - 1.0f,
                    0, 2.0f / h, 0, 1.0f / h - 1.0f,
                    0, 0, 2, -1,
                    0, 0, 0, 1};
    } else {
      glViewport(mViewport.x, mViewport.y, mViewport.width, mViewport.height);
      glDepthRange(mViewport.minZ, mViewport.maxZ);
      TMat worldView = Multiply(mTransforms[static_cast<size_t>(TTransform::World)],
                                mTransforms[static_cast<size_t>(TTransform::View)]);
      glLoadMatrixf(worldView.data());
      projection = LitProjection();
    }
    glMatrixMode(GL_PROJECTION);
    glLoadTransposeMatrixf(projection.data());
    return DEV_OK;
  }

  std::unique_ptr<TGlContext> mContext;
  GLuint mFbo[2] = {0, 0};     // front, back
  GLuint mColour[2] = {0, 0};  // textures
  GLuint mDepth = 0;
  GLuint mCopyFbo = 0;         // reads the staging texture
  GLuint mWhite = 0;           // read when no texture is set
  GLuint mStaging = 0;
  std::vector<TDevVertex> mScratch;
  std::vector<TDevVertex> mBatch;  // quads and triangles not drawn yet
  std::vector<uint16_t> mBatchIndices;  // their triangles' corners in mBatch
  static constexpr size_t kBatchVertexMax = 65536;  // what 16-bit indices reach
  static constexpr int kBatchListMax = 3 * 1024;     // longer triangle lists are drawn on their own
  TBatchTraits mBatchTraits;        // what all of them share
  uint32_t mShapeGeneration = 0;    // counts alpha shape analyses
  struct TOutline {                 // the last trimming outline worked out
    uint32_t surface, generation;
    float s0, t0, s1, t1;
    int count;
    bool worthwhile;
    std::array<TTexelPoint, 12> points;
  } mOutline{};
  TMat mWindowMap{};                // Lit positions (row vector) to clip space, then the viewport
  bool mWindowMapValid = false;
  bool mFrontPending = false;       // the front buffer is to be the back buffer's content
  double mUnsubmittedWork = 0;      // pixels (and vertices, weighted) drawn since the last glFlush
};

}  // namespace

std::unique_ptr<TDisplayDevice> CreateGlDevice() { return std::make_unique<TGlDevice>(); }

std::unique_ptr<TDisplayDevice> CreateBackendDisplayDevice() { return CreateGlDevice(); }
