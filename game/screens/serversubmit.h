// The score submission screen's window ("SubmitWindow"): the submit button follows the name and
// account fields, "SubmitToServer" starts the submission through the high-score client and the
// window polls it every 20 ms, then shows the failure or closes the screen with the result in
// "gReturnValue" ("qualified" or "success").
#pragma once

#include <memory>

#include "core/ui/window.h"

class TLuaBindingSet;
class TQvHiscores;
class TWindowManager;

class TServerSubmit : public TWindow {
 public:
  LF_WINDOW_CLASS(TServerSubmit, TWindow)
  TServerSubmit();
  ~TServerSubmit() override;

  bool OnMessage(TMessage* message) override;
  bool OnTaskAnimate() override;

  // "GetLuaServerSubmitSetupVars"(medals mode): sets the screen's preset globals as values
  // (gNameEdit, gAccountEdit, gPassEdit, gRemember, gMedalsMode and, for a score, gEligibleScore).
  static void RegisterScriptFunctions(TWindowManager& manager);

  void SubmitToServer(const TString& name, const TString& account, const TString& password, bool remember,
                      bool medalsOnly);
  void UpdateSubmitButton();

 private:
  TQvHiscores* mHiscores = nullptr;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
