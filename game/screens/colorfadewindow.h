// A rectangle of one colour that fades in after a delay and fades out again when a script sends
// "doFadeOut" through "ColorFadeMessage".
#pragma once

#include <memory>

#include "core/render/color.h"
#include "core/ui/window.h"
#include "game/core/timedtask.h"

class TLuaBindingSet;

class TColorFadeWindow : public TWindow, public TGameDelayedTaskListener {
 public:
  LF_WINDOW_CLASS(TColorFadeWindow, TWindow)
  TColorFadeWindow();
  ~TColorFadeWindow() override;

  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;
  void OnDelayedTask(TString name) override;
  // "doFadeOut" starts the fade-out (again from the full colour); other texts do nothing.
  void ColorFadeMessage(const TString& message);

  bool IsStarted() const { return mStarted; }
  // The alpha drawn now: the colour's alpha scaled by the fade; a fade time of 0 or less jumps.
  float CurrentAlpha() const;

 private:
  TColor mColor{0, 0, 0, 1};
  int mFadeTime = 0;
  int mElapsed = 0;
  int mLastTick = 0;
  bool mStarted = false;
  bool mFadingOut = false;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
