// The navigation relay: a one-frame window that swaps its modal to the screen script named by
// "loadToModalTarget", so the screen it leaves is gone before the next one is built.
#pragma once

#include "core/ui/window.h"

class LoadToModal : public TWindow {
 public:
  LF_WINDOW_CLASS(LoadToModal, TWindow)
  LoadToModal();
  ~LoadToModal() override;

  void PostCreate(TWindowStyle& style) override;
  bool OnTaskAnimate() override;

 private:
  bool mFirstTick = false;
};

// Sets "loadToModalTarget" and swaps the top modal to the relay, which opens "scripts/" + target.
void SwapThroughRelay(const TString& target);
