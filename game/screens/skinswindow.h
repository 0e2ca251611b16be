// The skins screen's window ("SkinsWindow"): spends main characters on map decorations for the
// screen script ("Buy"), moves a category's selection mark ("UpdateSelectionMark"), plays the
// screen music and runs the screen's metrics timer; 'B' is the developers' buy-everything key.
#pragma once

#include <memory>

#include "core/ui/window.h"

class TLuaBindingSet;
class TSound;

class TSkinsWindow : public TWindow {
 public:
  LF_WINDOW_CLASS(TSkinsWindow, TWindow)
  TSkinsWindow();
  ~TSkinsWindow() override;

  void PostCreate(TWindowStyle& style) override;
  bool OnKeyDown(uint8_t key, int flags) override;

  // Spends price main characters when that many are left; false (nothing spent) otherwise.
  bool Buy(TString item, int price, int a, int b);
  void UpdateSelectionMark(TString category);

 private:
  void ShowCount(int left);

  std::shared_ptr<TSound> mMusic;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
