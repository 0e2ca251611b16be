// The label and font of a text window as its style gives them.
#pragma once

#include "core/platform/tstring.h"
#include "core/render/color.h"

class TStringTable;
class TWindowStyle;

// The label shown: with translation on, a label beginning with '#' loses it and is kept, a label
// of digits and dots is kept, any other label is the string table's text for it.
TString TranslateLabel(const TString& label, bool translate, TStringTable* table);

struct TTextFont {
  TString face = "__DEFAULT";
  int size = 16;
  TColor color = TColor(0, 1, 0, 1);
};

// The style's "font" entry {face, size, colour}; missing parts keep their defaults, size 0 is 12.
TTextFont ReadTextFont(TWindowStyle& style);
