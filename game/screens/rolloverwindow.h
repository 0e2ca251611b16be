// An invisible window over a region of a screen: while the pointer rests on it, another window of
// the screen (named by "activate") is shown, optionally with the text of "text".
#pragma once

#include "core/platform/tstring.h"
#include "core/ui/window.h"

class TRolloverWindow : public TWindow {
 public:
  LF_WINDOW_CLASS(TRolloverWindow, TWindow)
  TRolloverWindow() = default;
  ~TRolloverWindow() override;

  void PostCreate(TWindowStyle& style) override;
  bool OnMouseMove(const TPoint& point) override;
  bool OnMouseLeave() override;

 private:
  void Show(bool on);
  void Leave();

  TString mTarget;
  TString mText;
  bool mHovered = false;
};
