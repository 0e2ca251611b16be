// The completion effect ("FinalFx_1"): hidden until the puzzle sends
// "SendPuzzleFinalFxMessage('start')", then fades "backgrounds/scene_transition2" in over 2000 ms
// with an additive flash that peaks halfway, and holds it under the end pop-up.
#pragma once

#include <cstdint>
#include <memory>

#include "core/ui/window.h"

class TTexture;
class TLuaBindingSet;

class TFinalFx_1 : public TWindow {
 public:
  static constexpr int32_t kFadeMs = 2000;

  TFinalFx_1();
  ~TFinalFx_1() override;

  LF_WINDOW_CLASS(TFinalFx_1, TWindow)

  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;

  // Script function: "start" or "stop"; other words do nothing.
  void SendPuzzleFinalFxMessage(const TString& message);

  // The two alphas drawn now: the image in normal blending and its additive flash.
  float GetImageAlpha() const;
  float GetFlashAlpha() const;
  bool IsOpening() const { return mOpening; }
  int32_t GetElapsed() const { return mElapsed; }

 private:
  int32_t mLastTickTime = 0;
  bool mOpening = false;
  int32_t mElapsed = 0;
  int32_t mDuration = 0;
  std::shared_ptr<TTexture> mImage;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
