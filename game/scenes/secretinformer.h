// "SecretInformerWindow": the backdrop of the secret-informer screen. It veils the screen in
// translucent black, swallows mouse releases and reports the time spent on the screen.
#pragma once

#include "core/ui/window.h"

class TSecretInformerScreen : public TWindow {
 public:
  TSecretInformerScreen();
  ~TSecretInformerScreen() override;

  LF_WINDOW_CLASS(TSecretInformerScreen, TWindow)

  void Init(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;
  bool OnMouseUp(const TPoint&) override { return true; }
};
