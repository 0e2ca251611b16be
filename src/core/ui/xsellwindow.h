// The cross-sell window (window type "XSellWindow"): fills the screen's description texts from
// "xsell/xsell.xml", hides unused slots, centres the buttons and logos, and opens the advertised
// games' links. Its script functions "SetupXSell" and "LaunchGameLink" are cleared with it.
#pragma once

#include "core/platform/tstring.h"
#include "core/ui/window.h"
#include "core/ui/xsellconfig.h"

class TXSellWindow : public TWindow {
 public:
  TXSellWindow();
  ~TXSellWindow() override;

  LF_WINDOW_CLASS(TXSellWindow, TWindow)
  void Init(TWindowStyle& style) override;

  void SetupXSell();
  // 0 the site link, 1 to 8 a game's link; only http and https links open.
  void LaunchGameLink(int n);

 private:
  TString mGameLinks[TXSellConfig::kSlots];
  TString mSiteLink;
  TString mConfig = "xsell/xsell.xml";
  bool mAutoExpand = false;
};
