// The level map's secret-informer button: a push button that draws its own picture and plays a
// short frame animation once while the pointer rests on it.
#pragma once

#include <memory>

#include "core/ui/button.h"

class TAnimatedSprite;

class TSecretInfButton : public TButton {
 public:
  LF_WINDOW_CLASS(TSecretInfButton, TButton)
  // Milliseconds gathered before the animation moves on by one frame.
  static constexpr int kFrameWait = 61;

  TSecretInfButton();
  ~TSecretInfButton() override;

  void Init(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;

  // The frame the animation shows, -1 without an animation.
  int GetFrame() const;

 private:
  std::shared_ptr<TAnimatedSprite> mAnimation;
  int mAccumulated = 0;
  int mLastTick = 0;
};
