/*
 * Prepares style values for text widgets: a label, translated where wanted, and a font whose
 * missing entries keep their defaults.
 */
#include "core/ui/textlabel.h"

#include <memory>

#include "core/platform/stringtable.h"
#include "core/script/windowstyle.h"

TString TranslateLabel(const TString& label, bool translate, TStringTable* table) {
  if (!translate || label.Length() == 0) return label;
  // When translating, a leading '#' marks literal text: "#Play" gives "Play".
  if (label.CharAt(0) == '#') return label.Substr(1);
  bool number = true;
  for (int i = 0; i < label.Length() && number; ++i) {
    char c = label.CharAt(i);
    number = (c >= '0' && c <= '9') || c == '.';
  }
  if (number || !table) return label;
  return table->GetString(label);
}

TTextFont ReadTextFont(TWindowStyle& style) {
  TTextFont font;
  std::unique_ptr<TLuaTable> entry(style.GetTable("font"));
  if (!entry) return font;
  font.face = entry->GetStringAt(1, font.face);
  double size = entry->GetNumberAt(2, font.size);
  // The range test precedes the cast because converting an out-of-range double is undefined; NaN
  // fails it too.
  font.size = size >= -2147483648.0 && size <= 2147483647.0 ? int(size) : font.size;
  if (font.size == 0) font.size = 12;
  font.color = entry->GetColorAt(3, font.color);
  return font;
}
