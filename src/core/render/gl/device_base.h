// What both device implementations share: state storage with its defaults, the surface table with
// memory-held pixels, loss and restore, scene bookkeeping and argument checks. A subclass supplies
// the display itself and, for surfaces it keeps elsewhere (the GL buffers), the reads and writes.
#pragma once

#include "core/render/displaydevice.h"
#include "core/render/gl/alpha_shape.h"
#include "core/render/gl/pixel_buffer.h"

#include <array>
#include <map>

class TDeviceBase : public TDisplayDevice {
 public:
  TDeviceBase();

  bool HasDisplay() const override { return mHasDisplay; }
  bool IsFullScreen() const override { return mFullScreen; }
  TSurfaceHandle GetFrontBuffer() const override { return mFront; }
  TSurfaceHandle GetBackBuffer() const override { return mBack; }
  TDisplayModeDesc GetDisplayMode() const override { return mMode; }
  std::vector<TDevPixelFormat> GetTextureFormats(int bitCount) const override;
  void SetVSync(bool on) override { mVSync = on; }
  bool GetVSync() const override { return mVSync; }
  TDevResult GetFlipStatus() override { return mHasDisplay ? DEV_OK : DDERR_INVALIDOBJECT; }

  TDevResult BeginScene() override;
  TDevResult EndScene() override;

  void SimulateDeviceLoss() override;
  TDevResult TestCooperativeLevel() override { return mHasDisplay ? DEV_OK : DDERR_INVALIDOBJECT; }
  TDevResult RestoreAllSurfaces() override;
  TDevResult IsSurfaceLost(TSurfaceHandle surface) override;
  TDevResult RestoreSurface(TSurfaceHandle surface) override;

  TDevResult CreateSurface(TSurfaceKind kind, int width, int height, TDevFormat format, bool mipmaps,
                           TSurfaceHandle* out) override;
  TDevResult ReleaseSurface(TSurfaceHandle surface) override;
  TDevResult GetSurfaceDesc(TSurfaceHandle surface, TSurfaceDesc* out) override;
  TDevResult Lock(TSurfaceHandle surface, const TDevRect* rect, TLockedRect* out) override;
  TDevResult Unlock(TSurfaceHandle surface) override;
  TDevResult LoadFromMemory(TSurfaceHandle surface, const TDevRect* dstRect, const void* pixels,
                            int srcPitch) override;
  TDevResult Blt(TSurfaceHandle dst, const TDevRect* dstRect, TSurfaceHandle src,
                 const TDevRect* srcRect) override;
  TDevResult ColorFill(TSurfaceHandle dst, const TDevRect* rect, uint32_t value) override;

  TDevResult SetRenderState(TRenderState state, uint32_t value) override;
  uint32_t GetRenderState(TRenderState state) const override;
  TDevResult SetStageState(TStageState state, uint32_t value) override;
  uint32_t GetStageState(TStageState state) const override;
  TDevResult SetTexture(TSurfaceHandle texture) override;
  TSurfaceHandle GetTexture() const override { return mTexture; }
  TDevResult SetTransform(TTransform which, const float matrix[16]) override;
  TDevResult GetTransform(TTransform which, float matrix[16]) const override;
  TDevResult SetMaterial(const TDevMaterial& material) override;
  TDevMaterial GetMaterial() const override { return mMaterial; }
  TDevResult SetViewport(const TDevViewport& viewport) override;
  TDevViewport GetViewport() const override { return mViewport; }

  TDevResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
  TDevResult DrawPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                           int vertexCount) override;
  TDevResult DrawIndexedPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                                  int vertexCount, const uint16_t* indices, int indexCount) override;

 protected:
  struct TSurface {
    TSurfaceDesc desc;
    TPixelBuffer pixels;  // the content, or for elsewhere-kept surfaces the lock's staging copy
    bool external = false;  // content kept by the subclass (Read/Write/FillExternal)
    bool lost = false;
    bool locked = false;
    bool dirty = true;      // content changed since the subclass last looked (texture upload)
    uint32_t gpuTexture = 0;  // subclass's object for this surface
    TAlphaShape shape;        // of the pixels, when shapeKnown
    bool shapeKnown = false;
    void Changed() {
      dirty = true;
      shapeKnown = false;
    }
  };

  // Creates the front and back buffers as the current display and resets the states.
  void BeginDisplay(const TDisplayParams& params, TDevFormat format, int refreshRate, bool external);
  void EndDisplay();  // forgets every surface (OnSurfaceReleased for each)
  TSurface* Find(TSurfaceHandle handle);
  const TSurface* Find(TSurfaceHandle handle) const;

  // Hooks.
  virtual void OnSurfaceReleased(TSurface&) {}
  // External surfaces: read a rectangle into a buffer of the surface's format, write a buffer of
  // the surface's format at (x, y), fill with a raw value, copy between two external surfaces.
  virtual void ReadExternal(TSurface&, const TDevRect&, TPixelBuffer&) {}
  virtual void WriteExternal(TSurface&, int, int, const TPixelBuffer&) {}
  virtual void FillExternal(TSurface&, const TDevRect&, uint32_t) {}
  virtual void CopyExternal(TSurface&, const TDevRect&, TSurface&, const TDevRect&) {}
  virtual TDevResult DoClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) = 0;
  virtual TDevResult DoDraw(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                            int vertexCount, const uint16_t* indices, int indexCount) = 0;

  static constexpr int kMaxTextureSize = 4096;

  std::array<uint32_t, static_cast<size_t>(TRenderState::Count)> mRenderStates{};
  std::array<uint32_t, static_cast<size_t>(TStageState::Count)> mStageStates{};
  std::array<std::array<float, 16>, 3> mTransforms{};
  TDevViewport mViewport;
  TDevMaterial mMaterial;
  TSurfaceHandle mTexture;
  TSurfaceHandle mFront, mBack;
  TDisplayModeDesc mMode;
  bool mHasDisplay = false;
  bool mFullScreen = false;
  bool mInScene = false;
  bool mVSync = false;

 private:
  void ResetStates();
  TDevResult CheckDraw(TVertexLayout layout, const TDevVertex* vertices, int vertexCount);
  // The surface of a lock, load or fill and its checked rectangle, or why it can't be used.
  TDevResult FindUsable(TSurfaceHandle handle, const TDevRect* rect, TSurface*& s, TDevRect& r);

  std::map<uint32_t, TSurface> mSurfaces;
  uint32_t mNextId = 1;
};
