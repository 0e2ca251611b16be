// The medals screen's window ("MedalsWindow"): a trophy effect over every earned medal the player
// has not seen here before (those are then marked seen), the privacy-policy link, and the
// screen's metrics timer.
#pragma once

#include <memory>

#include "core/ui/window.h"

class TSprite;
class TLuaBindingSet;

class TMedals : public TWindow {
 public:
  LF_WINDOW_CLASS(TMedals, TWindow)
  TMedals();
  ~TMedals() override;

  void PostCreate(TWindowStyle& style) override;
  void PostDraw() override;
  bool OnTaskAnimate() override;

  // The parent of the trophy effects (null before PostCreate).
  const std::shared_ptr<TSprite>& GetEffectsRoot() const { return mEffects; }

 private:
  std::shared_ptr<TSprite> mEffects;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
