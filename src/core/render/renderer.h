// The one object every drawing client talks to: frame and drawing-state guards, the current
// texture, the clip stack and options, forwarded to the display handler.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/render/color.h"
#include "core/render/drawspec.h"
#include "core/render/rect.h"

class TDisplayHandler;
class TTextLayout;
class TTexture;

// The blend modes of SetBlendMode (and of the particle scripts' kBlend names).
inline constexpr int kBlendAlpha = 0;
inline constexpr int kBlendOpaque = 1;
inline constexpr int kBlendAdditive = 2;
inline constexpr int kBlendSubtractive = 3;
inline constexpr int kBlendMultiply = 4;

class TRenderer {
 public:
  TRenderer(const TRenderer&) = delete;
  TRenderer& operator=(const TRenderer&) = delete;

  // The singleton, created with its display handler on the first call.
  static TRenderer* Instance();
  static void Destroy();

  // Frames and drawing states.
  bool BeginDraw(bool keepPrevious);
  void EndDraw(bool present);
  bool Begin2d();
  void End2d();
  bool Begin3d();
  void End3d();
  bool IsIn2d() const { return mState->in2d; }
  bool IsIn3d() const { return mState->in3d; }
  bool IsDrawing() const { return mState->inDraw || mState->inRenderTarget; }
  // "softwaretextureculling" as it was when the frame or render target began.
  bool SoftwareTextureCulling() const { return mState->softwareCulling; }
  bool BeginRenderTarget(std::shared_ptr<TTexture> texture, int mode);
  void EndRenderTarget();

  // Drawing. Primitive types: 1 points, 2 lines, 3 line strip, 4 triangles, 5 strip, 6 fan.
  void DrawVertices(int type, const TVertexSet& set);
  void DrawIndexedVertices(int type, const TVertexSet& set, const uint16_t* indices, int count);
  // Without a target the rectangle is in viewport pixels; with one, in texture pixels.
  void FillRect(const TRect& rect, const TColor& color, const std::shared_ptr<TTexture>& target);
  void SetTexture(std::shared_ptr<TTexture> texture);
  std::shared_ptr<TTexture> GetTexture() const { return mState->texture; }
  // One of the blend modes below.
  void SetBlendMode(int mode);
  void SetCullMode(int mode);
  void SetTextureFilter(int mode);
  bool NeedsSquareTextures() const;

  // Viewport and clipping, in screen pixels.
  void GetViewport(TRect& out) const;
  void PushViewport(const TRect& rect);
  void PopViewport();
  void PushClipRect(const TRect& rect);
  // Never removes the bottom entry.
  void PopClipRect();
  // Empties the clip stack and makes the rectangle its only entry.
  void ResetClipRect(const TRect& rect);
  // The current clip rectangle, (0, 0, 0, 0) when none was pushed.
  TRect GetClipRect() const;

  void SetOption(const TString& name, const TString& value);
  TString GetOption(const TString& name) const;

  void ToggleDebugOverlay() { mState->overlayOn = !mState->overlayOn; }
  bool IsDebugOverlayOn() const { return mState->overlayOn; }
  float GetFrameRate() const { return mState->fps; }
  // The overlay's text, made by the first overlay frame.
  const TTextLayout* GetOverlayText() const { return mState->overlayText.get(); }

 private:
  struct TLayoutDeleter {
    void operator()(TTextLayout* layout) const;
  };
  struct TState {
    int frameIndex = 0;
    float fps = 0;
    uint32_t frameTimes[15] = {};
    bool overlayOn = false;
    std::unique_ptr<TTextLayout, TLayoutDeleter> overlayText;
    std::shared_ptr<TTexture> texture;
    std::vector<TRect> clipStack;
    bool in2d = false, in3d = false, inDraw = false, inRenderTarget = false;
    bool softwareCulling = false;
  };

  TRenderer();
  ~TRenderer();
  bool BeginState(const char* name, bool& flag, bool (TDisplayHandler::*begin)());
  // The frame rate and memory panel, drawn at the end of a frame while the overlay is on.
  void DrawOverlay();

  std::unique_ptr<TState> mState;
  std::unique_ptr<TDisplayHandler> mDisplay;
};

// Opens 2D drawing for its scope and closes it at the end only when it opened it.
class T2dDrawScope {
 public:
  T2dDrawScope();
  ~T2dDrawScope();
  T2dDrawScope(const T2dDrawScope&) = delete;
  T2dDrawScope& operator=(const T2dDrawScope&) = delete;
  bool IsActive() const { return mActive; }

 private:
  bool mActive;
};
