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

// Closes every screen opened over the one that holds `window` (a pause, a lesson, a puzzle's
// intro), so that a swap of the top screen replaces that screen itself: a level left from under
// another screen leaves nothing of itself running. Nothing closes when `window` is in no screen
// on the stack.
void CloseScreensAbove(TWindow* window);
