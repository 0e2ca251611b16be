// The in-game loading window: builds a level's scene one step per tick under a progress bar and
// then opens the level (the relay that carries the player between screens: game/core/relay.h).
#pragma once

#include <memory>

#include "core/ui/window.h"

class TTexture;

class TInGameLoadWindow : public TWindow {
 public:
  LF_WINDOW_CLASS(TInGameLoadWindow, TWindow)
  TInGameLoadWindow();
  ~TInGameLoadWindow() override;

  void Init(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;

  float GetProgress() const { return mProgress; }

 private:
  float mProgress = 0;
  std::shared_ptr<TTexture> mBar;
  bool mReportedMissing = false;
};
