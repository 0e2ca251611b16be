// The cross-sell configuration ("xsell/xsell.xml"): advertised games with their description, link
// text, colour and web link, the site link and the two centre texts, as the cross-sell window
// reads them.
#pragma once

#include <vector>

#include "core/platform/tstring.h"

struct TXSellGame {
  TString description, linkText, color, link;
};

struct TXSellConfig {
  // Slots the layout has; entries beyond them are ignored.
  static constexpr int kSlots = 8;

  bool found = false;  // the file has its "xsell" root
  std::vector<TXSellGame> games;
  bool hasSiteLink = false;
  TString siteLink;
  bool hasCenterText = false;
  TString centerText[2];

  // A missing or unreadable file gives a configuration without "xsell".
  static TXSellConfig Load(const TString& path);
  // Slot n's description text (from 1), with the link markup when the game has a link text.
  static TString DescriptionMarkup(const TXSellGame& game, int n);
};
