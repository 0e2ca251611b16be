// ctest-labels: unit textwidgets
// A text window's label translation and font defaults.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/platform/stringtable.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/textlabel.h"

namespace {

// The sheet's one row maps the key "title" to "The Attic". Any other label that gets looked up
// comes back as "#####", so the want column tells a lookup from a label passed through. A leading
// '#' is dropped and the rest returned without a lookup: "#title" gives "title".
TEST(TextLabel, Translation) {
  const std::string sheet =
      "<Workbook><Worksheet><Table>"
      "<Row><Cell><Data>title</Data></Cell><Cell><Data>The Attic</Data></Cell></Row>"
      "</Table></Worksheet></Workbook>";
  TStringTable table;
  table.AddRows(sheet.data(), sheet.size());
  struct Case {
    const char* label;
    bool translate;
    const char* want;
  };
  const Case cases[] = {
      {"title", true, "The Attic"},
      {"#title", true, "title"},   // a literal
      {"3.5", true, "3.5"},        // a number
      {"12", true, "12"},
      {"3.5x", true, "#####"},     // not a number: looked up, missing
      {"title", false, "title"},   // translation off
      {"", true, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(TranslateLabel(c.label, c.translate, &table), TString(c.want)) << c.label;
}

// Each global is a Lua table read through a window style. A missing font gives size 16, but a font
// whose size is 0 gives 12, so the two defaults differ. A fractional size is cut, not rounded:
// 24.7 becomes 24. A missing colour stays opaque green.
TEST(TextLabel, FontDefaults) {
  TScript script;
  script.DoLuaString(
      "none = {}\n"
      "sized = { font = { 'fonts/komika.mvec', 24.7, { 1, 0, 0, 1 } } }\n"
      "zero = { font = { 'x', 0 } }\n");
  struct Case {
    const char* global;
    const char* face;
    int size;
    TColor color;
  };
  const Case cases[] = {
      {"none", "__DEFAULT", 16, TColor(0, 1, 0, 1)},  // opaque green, built-in face
      {"sized", "fonts/komika.mvec", 24, TColor(1, 0, 0, 1)},
      {"zero", "x", 12, TColor(0, 1, 0, 1)},
  };
  for (const Case& c : cases) {
    // The style is built over the raw table pointer, so the table is declared first and outlives
    // it.
    std::unique_ptr<TLuaTable> table(script.GetGlobalTable(c.global));
    ASSERT_NE(table, nullptr);
    TWindowStyle style(table.get());
    TTextFont font = ReadTextFont(style);
    EXPECT_EQ(font.face, TString(c.face)) << c.global;
    EXPECT_EQ(font.size, c.size) << c.global;
    EXPECT_EQ(font.color, c.color) << c.global;
  }
}

}  // namespace
