// "SecretInformerWindow": the backdrop of the secret-informer screen. It veils the screen in
// translucent black, swallows mouse releases and reports the time spent on the screen.
#pragma once

#include "core/ui/window.h"

class TSecretInformerScreen : public TWindow {
 public:
  TSecretInformerScreen();
  ~TSecretInformerScreen() override;

  static TWindow* Create();
  static TWindowClassId ClassId() { return reinterpret_cast<TWindowClassId>(&TSecretInformerScreen::Create); }
  TString GetClassName() const override { return "TSecretInformerScreen"; }
  bool IsKindOf(TWindowClassId id) const override { return id == ClassId() || TWindow::IsKindOf(id); }

  void Init(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;
  bool OnMouseUp(const TPoint&) override { return true; }
};
