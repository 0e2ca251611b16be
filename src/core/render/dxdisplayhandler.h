// The display back end of the renderer: device state for 2D and 3D drawing, blending, the 2D
// projection, viewport and clip, drawing and fills, frames and the display options.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/platform/vecmath.h"
#include "core/render/color.h"
#include "core/render/displaydevice.h"
#include "core/render/drawspec.h"
#include "core/render/rect.h"

class TDisplayHandler;
class TDXContext;
class TTexture;
class TTextureData;

// Logs a failed device call as "DX Error: …" (after reporting an out-of-video-memory result).
void DxErrorLine(TDevResult result, const char* source, int line);

// Vertex formats of the vertex kinds.
enum : int { kFvfVertex = 0x112, kFvfLVertex = 0x1E2, kFvfTLVertex = 0x1C4 };

struct TPlatformData {
  explicit TPlatformData(TDisplayHandler* owner);
  ~TPlatformData();
  TPlatformData(const TPlatformData&) = delete;
  TPlatformData& operator=(const TPlatformData&) = delete;

  // Brings a lost or missing display back: surfaces restored when enough frames ran since the
  // last set-up, else a full set-up.
  void Restore();
  // Points drawing at another render surface: the screen and viewport take its size. Always true.
  bool SwitchRenderTarget(TSurfaceHandle current, TSurfaceHandle next);

  TDisplayHandler* handler;
  std::unique_ptr<TDXContext> context;
  TDisplayDevice* device = nullptr;  // the context's device after a set-up (or an attached one)
  std::vector<TRect> viewportStack;
  TRect viewport, screen, clip, targetRegion;
  bool fullScreen = false;
  int blendMode = -1;
  int bitDepth = 0;
  bool ready = false;
  bool broken = false;
  bool brokenKnown = false;  // a set-up, restore or loss has said broken or working
  bool reconfigureLowMemory = false;
  int targetMode = 0;
  std::shared_ptr<TTexture> target;
  bool fallbackTried = false;
  bool fatal = false;
  bool separateTextureMemories = false;
  bool noSpecular = false;
  bool squareTextures = false;
  unsigned workingCount = 0;
  uint32_t brokenTime = 0;
  bool wasFullScreen = false;
  bool lowMemoryVideo = false;
  int64_t textureMemory = 0;  // bytes held by texture surfaces
  bool inSetDisplay = false, inRestore = false, inScene = false;
  bool unscaled = false;
  bool depthClearPending = false;  // the frame has not drawn in 3D yet  // a render target is open: the hosted view scale is 1
  bool systemCursorChosen = false;
  bool projectionDirty = true;
  TMat4 projection;
  bool antialias = false, hintAntialias = false, newSubtractive = false, newRenderBlend = false;
  bool calibrated = false;
  float texelOffset = -0.5f;
  std::unique_ptr<uint16_t[]> indexList;
  uint16_t indexCapacity = 0;
  std::vector<TDevVertex> drawVertices;  // vertices as the device takes them
  std::vector<TDevVertex> expandedVertices;  // an indexed draw spelt out, for mExpandIndexedDraws
};

class TDisplayHandler {
 public:
  TDisplayHandler();
  ~TDisplayHandler();
  TDisplayHandler(const TDisplayHandler&) = delete;
  TDisplayHandler& operator=(const TDisplayHandler&) = delete;

  // The handler last constructed; null before and after its life.
  static TDisplayHandler* Instance();

  // Takes a device whose display exists as the current one (the display set-up's last steps):
  // screen, viewport, clip and copy-back region become the display's size and the device gets
  // its initial state. Null forgets the device.
  void AttachDevice(TDisplayDevice* device);
  TDisplayDevice* GetDevice() const { return mData.device; }
  TPlatformData& GetData() { return mData; }
  const TPlatformData& GetData() const { return mData; }
  TDXContext* GetContext() const { return mData.context.get(); }

  // Display set-up: mode choice, fallbacks, messages and exits.
  void SetDisplay(int width, int height, bool fullScreen, bool force, bool quiet, bool hostedLayout);
  // False when a window can't be had (palette desktop, too small, no memory, low-memory mode).
  bool SetFullScreen(bool fullScreen);
  void ReadDesktopMode();
  bool WindowDoesNotFit(int width, int height) const;
  void SetVSync(bool on);
  bool IsFlipDone() const;

  void GetScreenSize(int& width, int& height, bool& fullScreen) const;
  bool IsFullScreen() const { return mData.fullScreen; }
  bool IsActive() const { return mData.ready && !mData.broken; }
  bool NeedsSquareTextures() const { return mData.squareTextures; }
  // A new device texture-data object, for a texture's constructor.
  TTextureData* NewTextureData();

  // Options.
  void SetOption(const TString& name, const TString& value);
  TString GetOption(const TString& name) const;

  // Frames, loss.
  bool BeginDraw(bool keepPrevious);
  void EndDraw(bool present);
  void MarkBroken();
  // Broken (true) or working again (false): GetDisplayStatus follows.
  void SetBroken(bool broken);
  // Marks the device broken at most once every 250 ms.
  void MarkBrokenThrottled();
  bool IsReady();
  void ResetWorkingCount() { mData.workingCount = 0; }
  void WaitForFlip();
  // Assets rebuild their device data, the restore tasks run once, the windows redraw.
  void RestoreAssets();
  void OnOutOfVideoMemory();

  // The mouse pointer (cursor.cpp): thin forwarders to the context. Positions are game
  // coordinates except UpdateMouseCursor's input, which is a window position (-1, -1: the mouse's).
  void UpdateMouseCursor(int& x, int& y);
  void HideMouseCursor();
  void GetMousePosition(int& x, int& y);
  void ResetMouseCursor();
  void UpdateWindowBounds();
  void ApplyCursor();
  void ShowCursor(bool show);
  void SetCursorTexture(const std::shared_ptr<TTexture>& texture, int hotX, int hotY, bool overlay);

  // Render targets.
  bool BeginRenderTarget(const std::shared_ptr<TTexture>& texture, int mode);
  void EndRenderTarget();
  void CopyBackBufferToTexture(TTexture& texture, const TRect& region);
  void CopyBackBufferAlphaToTexture(TTexture& texture);
  void ForceOpaqueAlpha(TTexture& texture);
  // Finds the pixel-centre offset that makes textures land on whole pixels; once per run.
  void TestRenderTargets();
  // The hosted view scale; false (and 1) when the view is not scaled or a render target is open.
  bool ViewScale(float& scale) const;

  // State sets.
  bool Begin2d();
  void End2d();
  bool Begin3d();
  void End3d() {}
  void SetTextureFilter(int mode);
  void SetTextureAddress(int u, int v);
  void SetCullMode(int mode);
  void SetShadeMode(int mode);
  void SetZEnable(bool on);
  void SetZWrite(bool on);
  void SetAmbient(const TColor& color);
  void SetWorldTransform(const TMat4& m);
  void SetViewTransform(const TMat4& m);
  void SetProjection(const TMat4& m);
  void SetPerspective(float nearZ, float farZ, float fov, float aspect);
  void SetBlendMode(int mode);
  void SetupTextureStages(int mode);
  void SetTexture(const std::shared_ptr<TTexture>& texture);
  int SetVertexFormat(int kind);

  // Drawing; coordinates of FillRect are screen pixels, or texture pixels with a target.
  void DrawVertices(int type, const TVertexSet& set);
  void DrawIndexedVertices(int type, const TVertexSet& set, const uint16_t* indices, int count);
  void FillRect(int left, int top, int right, int bottom, const TColor& color,
                const std::shared_ptr<TTexture>& target);

  // Viewport and clip.
  void GetViewport(int& left, int& top, int& right, int& bottom) const;
  void SetViewport(int left, int top, int right, int bottom);
  void PushViewport(int left, int top, int right, int bottom);
  TDevResult PopViewport();
  void SetClipRect(const TRect& rect);
  bool ApplyViewport();

  // Set by the display set-up for adapters that cannot draw indexed primitives.
  bool mExpandIndexedDraws = false;

 private:
  bool InAlphaTarget() const { return mData.target && mData.targetMode == 4; }
  void ApplyInitialState(TDisplayDevice* device);
  void ClearDepthIfPending();
  // The set-up's failure rules; true when a fallback set-up was started or the failure settled.
  void OnSetDisplayFailed(int width, int height, bool fullScreen, bool quiet, bool active);
  void OnSetDisplayDone(bool fullScreen, bool hostedLayout);
  void Set2dProjection();
  // The set's vertices in the device's layout (kind 0 and other unlit kinds become lit ones).
  const TDevVertex* DeviceVertices(const TVertexSet& set, TVertexLayout& layout);

  TPlatformData mData{this};
};

// Clamps the rectangle into bounds and sets it as the device viewport; the device's result.
TDevResult ApplyViewportRect(const TRect& rect, TDisplayDevice* device, const TRect& bounds);

TDisplayHandler* CreateDisplayHandler();

// Whether the display works, as the game and the window system learn it: kUnknown before the
// first set-up (or without a display handler), kBroken from a loss until the restore.
enum class TDisplayStatus { kUnknown, kWorking, kBroken };
TDisplayStatus GetDisplayStatus();
