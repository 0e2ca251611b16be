// The render library's run state, its part of the engine context (enginecontext.h): the one renderer,
// display handler, asset manager and vector drawer (each registers itself while it lives), the
// display environment a test installs, the sprites' shared hit-test target, and the links the
// platform calls the renderer through. Only render/*.cpp include this header.
#pragma once

#include <atomic>
#include <memory>

#include "core/platform/platformservices.h"

class TRenderer;
class TDisplayHandler;
class TAssetManager;
class TDisplayEnvironment;
class TQvMiniVecDraw;
class TTexture;

struct TRenderLibState {
  TRenderLibState();
  ~TRenderLibState();

  TRenderer* renderer = nullptr;
  TDisplayHandler* displayHandler = nullptr;
  TAssetManager* assetManager = nullptr;  // the first one made, while it lives
  TQvMiniVecDraw* vecDraw = nullptr;
  TDisplayEnvironment* environment = nullptr;  // null: the platform's

  int liveSprites = 0;
  std::shared_ptr<TTexture> hitTexture;  // the 4 x 4 target of pixel hit tests, kept while any sprite lives

  std::atomic<bool> restoringMouseImage{false};  // one restore at a time across the process
  bool jp2Ready = false;                         // between InitJpeg2000 and ShutdownJpeg2000

  // The platform's ways to the renderer and the display, made at first registration and kept to
  // the end of the context (the sound thread may still be in a call when the renderer goes).
  std::unique_ptr<TDisplayService> displayLink;
  std::unique_ptr<TRendererService> rendererLink;
  std::unique_ptr<TRendererService> overlayLink;
};

TRenderLibState& RenderState();
