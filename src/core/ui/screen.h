// The root screen: the full-screen modal window "_screen_" at the bottom of the modal stack. It
// clears the picture while it is the top modal (or always, when asked) and shows the window
// manager's off-screen render target.
#pragma once

#include "core/render/color.h"
#include "core/ui/modalwindow.h"

class TScreen : public TModalWindow {
 public:
  TScreen();

  static TWindowClassId ClassId();
  TString GetClassName() const override { return "TScreen"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TModalWindow::IsKindOf(id); }
  void Draw() override;

  void SetAlwaysFill(bool on) { mAlwaysFill = on; }
  void SetNeverFill(bool on) { mNeverFill = on; }
  void SetFillColor(const TColor& color) { mFillColor = color; }

 private:
  bool mAlwaysFill = false;
  bool mNeverFill = false;
  TColor mFillColor{0, 0, 0, 0};
};
