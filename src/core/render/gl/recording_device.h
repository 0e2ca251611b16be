// A display device for logic tests: it keeps every surface in memory (fills, copies, uploads and
// locks work; drawing changes no pixel) and records each call as one line of text, for example
//   "SetRenderState SrcBlend SrcAlpha", "SetTexture 5", "DrawPrimitive TriangleFan Lit 4",
//   "Blt 3 (0,0,4,4) <- 5 whole", "Present".
// Results of chosen calls can be forced (FailNext), and the desktop, caps and adapter can be set.
#pragma once

#include "core/render/gl/device_base.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

// Text names of the device's enums, as the recording writes them.
const char* DevName(TRenderState state);
const char* DevName(TStageState state);
const char* DevName(TPrimitive type);
const char* DevName(TVertexLayout layout);
const char* DevName(TSurfaceKind kind);
const char* DevName(TDevFormat format);
// A render state's or stage state's value as text ("SrcAlpha", "Modulate", "Texture|AlphaReplicate",
// or the number for plain values).
std::string DevValueName(TRenderState state, uint32_t value);
std::string DevValueName(TStageState state, uint32_t value);

struct TRecordedDraw {
  TPrimitive type;
  TVertexLayout layout;
  std::vector<TDevVertex> vertices;
  std::vector<uint16_t> indices;  // empty for plain draws
};

class TRecordingDevice final : public TDeviceBase {
 public:
  TRecordingDevice();

  // The recorded lines, oldest first.
  const std::vector<std::string>& Calls() const { return mCalls; }
  void ClearCalls() { mCalls.clear(); mDraws.clear(); }
  // Lines that start with the given prefix.
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  // Every draw with a copy of its vertices and indices.
  const std::vector<TRecordedDraw>& Draws() const { return mDraws; }
  // The next call of the named operation ("BeginScene", "Present", "CreateSurface"...) returns
  // result instead of doing its work (it is still recorded, with " -> failed").
  void FailNext(const std::string& operation, TDevResult result);
  void SetDesktop(const TDesktopInfo& desktop) { mDesktop = desktop; }
  void SetCaps(const TDeviceCaps& caps) { mCaps = caps; }
  void SetAdapter(const TAdapterIdentifier& adapter) { mAdapter = adapter; }
  void SetAvailableVideoMemory(uint32_t bytes) { mVideoMemory = bytes; }
  void SetCooperativeLevel(TDevResult result) { mCooperative = result; }

  TDesktopInfo GetDesktop() override { return mDesktop; }
  TDevResult CreateDisplay(const TDisplayParams& params) override;
  void DestroyDisplay() override;
  TDeviceCaps GetCaps() const override { return mCaps; }
  TAdapterIdentifier GetAdapterIdentifier() const override { return mAdapter; }
  uint32_t GetAvailableVideoMemory() const override { return mVideoMemory; }
  TPresentTransform GetPresentTransform() const override;

  TDevResult BeginScene() override;
  TDevResult EndScene() override;
  TDevResult Present() override;
  void SetVSync(bool on) override;
  void SimulateDeviceLoss() override;
  TDevResult TestCooperativeLevel() override;
  TDevResult RestoreAllSurfaces() override;
  TDevResult RestoreSurface(TSurfaceHandle surface) override;

  TDevResult CreateSurface(TSurfaceKind kind, int width, int height, TDevFormat format, bool mipmaps,
                           TSurfaceHandle* out) override;
  TDevResult ReleaseSurface(TSurfaceHandle surface) override;
  TDevResult Lock(TSurfaceHandle surface, const TDevRect* rect, TLockedRect* out) override;
  TDevResult Unlock(TSurfaceHandle surface) override;
  TDevResult LoadFromMemory(TSurfaceHandle surface, const TDevRect* dstRect, const void* pixels,
                            int srcPitch) override;
  TDevResult Blt(TSurfaceHandle dst, const TDevRect* dstRect, TSurfaceHandle src,
                 const TDevRect* srcRect) override;
  TDevResult ColorFill(TSurfaceHandle dst, const TDevRect* rect, uint32_t value) override;

  TDevResult SetRenderState(TRenderState state, uint32_t value) override;
  TDevResult SetStageState(TStageState state, uint32_t value) override;
  TDevResult SetTexture(TSurfaceHandle texture) override;
  TDevResult SetTransform(TTransform which, const float matrix[16]) override;
  TDevResult SetMaterial(const TDevMaterial& material) override;
  TDevResult SetViewport(const TDevViewport& viewport) override;
  TDevResult Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil) override;
  TDevResult DrawPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                           int vertexCount) override;
  TDevResult DrawIndexedPrimitive(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices,
                                  int vertexCount, const uint16_t* indices, int indexCount) override;

 protected:
  TDevResult DoClear(uint32_t, uint32_t, float, uint32_t) override { return DEV_OK; }
  TDevResult DoDraw(TPrimitive type, TVertexLayout layout, const TDevVertex* vertices, int vertexCount,
                    const uint16_t* indices, int indexCount) override;

 private:
  void Record(std::string line, TDevResult result);
  bool TakeForced(const std::string& operation, TDevResult& result);
  // Runs the real operation unless a failure was forced; records the line with the result.
  template <typename F>
  TDevResult Run(const std::string& operation, std::string line, F&& work);

  std::vector<std::string> mCalls;
  std::vector<TRecordedDraw> mDraws;
  std::deque<std::pair<std::string, TDevResult>> mForced;
  TDesktopInfo mDesktop{1920, 1080, -1, 60};
  TDeviceCaps mCaps;
  TAdapterIdentifier mAdapter;
  uint32_t mVideoMemory = 256u << 20;
  TDevResult mCooperative = DEV_OK;
};
