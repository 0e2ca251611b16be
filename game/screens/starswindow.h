// An animated particle background (falling stars or one of five background effects), optionally
// over a translucent black veil. The effect runs on its screen's clock, so it pauses with it.
#pragma once

#include <memory>

#include "core/ui/window.h"

class TFxSprite;
class TFxSpriteAnimTask;

class TStarsWindow : public TWindow {
 public:
  LF_WINDOW_CLASS(TStarsWindow, TWindow)
  TStarsWindow() = default;
  ~TStarsWindow() override;

  // Reads nothing: the layout is applied by PostCreate.
  void Init(TWindowStyle& style) override;
  void PostCreate(TWindowStyle& style) override;
  void Draw() override;
  bool OnTaskAnimate() override;

  // The effect script of an "fx" choice: 2 to 6 the background effects, else the falling stars.
  static TString EffectScript(int choice);
  const std::shared_ptr<TFxSprite>& GetEffect() const { return mEffect; }
  bool DrawsVeil() const { return mDrawVeil; }

 private:
  std::shared_ptr<TFxSprite> mEffect;
  TFxSpriteAnimTask* mTask = nullptr;  // on the platform task list, which deletes it
  bool mDrawVeil = false;
};
