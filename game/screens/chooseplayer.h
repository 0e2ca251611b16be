// The player choice window ("ChoosePlayerWindow"): hands the stored player names to its screen
// script ("UpdatePlayerChoices") and answers which of the screen's "button0".."button9" is on.
#pragma once

#include <array>

#include "core/script/bindingset.h"
#include "core/ui/window.h"

class TChoosePlayer : public TWindow {
 public:
  LF_WINDOW_CLASS(TChoosePlayer, TWindow)
  static constexpr int kMaxChoices = 10;

  TChoosePlayer();
  ~TChoosePlayer() override = default;

  void PostCreate(TWindowStyle& style) override;

  // Calls the script's UpdatePlayerChoices(current, count, names) with the first ten names, then
  // fits each name on one line of its label ("button%dlabel"): a long name gets a smaller font,
  // never a break inside a word.
  void SetPlayerChoices();
  // 0-9: the first "button%d" that is on; 0 when none is.
  int GetCurrentSelectedUser();
  TString GetSelectedPlayerName();

 private:
  static constexpr int kSmallestNameSize = 12;
  void FitName(int i);

  TLuaBindingSet mBindings;
  std::array<int, kMaxChoices> mNameSizes{};  // each label's own font size, before fitting
};
