/*
 * Turns the cross-sell XML into a plain value and builds a game's label markup; found stays false
 * when the document or its root is missing.
 */
#include "core/ui/xsellconfig.h"

#include "core/platform/xml.h"

TXSellConfig TXSellConfig::Load(const TString& path) {
  TXSellConfig config;
  TXmlNode document;
  if (!document.Load(path)) return config;
  TXmlNode* root = document.FindChild("xsell");
  if (!root) return config;
  config.found = true;
  TString name;
  TXmlNode* node = nullptr;
  root->BeginChildren();
  while (root->NextChild(name, node)) {
    // Games past the eighth are dropped, which keeps the list within the window's fixed array of
    // links.
    if (name != "gameinfo" || int(config.games.size()) >= kSlots) continue;
    config.games.push_back(TXSellGame{node->GetAttribute("description"), node->GetAttribute("linktext"),
                                      node->GetAttribute("color"), node->GetAttribute("link")});
  }
  if (TXmlNode* site = root->FindChild("sitelink")) {
    config.hasSiteLink = true;
    config.siteLink = site->GetAttribute("link");
  }
  if (TXmlNode* center = root->FindChild("centertext")) {
    config.hasCenterText = true;
    config.centerText[0] = center->GetAttribute("text1");
    config.centerText[1] = center->GetAttribute("text2");
  }
  return config;
}

TString TXSellConfig::DescriptionMarkup(const TXSellGame& game, int n) {
  TString text = game.description;
  if (game.linkText.Length() == 0) return text;
  // Only the length decides: "ff0000" is kept, while "#ff0000" has seven characters and gives way
  // to the default.
  TString color = game.color.Length() == 6 ? game.color : TString("003cff");
  // SetupXSell looks up buttons by this same name pattern, so the two must change together.
  text += TString::Format(" <u><font color=\"%s\"><a id='xsellbutton%d'>", color.CStr(), n);
  text += game.linkText;
  text += "</a></font></u>";
  return text;
}
