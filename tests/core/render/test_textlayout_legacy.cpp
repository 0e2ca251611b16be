// ctest-labels: unit text
// "legacylinewrap", once written, stays on for the rest of the run: its own program.
#include <gtest/gtest.h>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/render/textlayout.h"
#include "core/render/vecfont.h"
#include "tests/core/render/text_test_util.h"

// Lays out the same eight letters three times at width 40: with the setting unwritten, written,
// and emptied again. Four glyphs and the margin take 1 + 4 x 8 + 1 = 34 pixels and five take 42,
// so "e" overflows. The order matters, because the first layout must come before anything writes
// the setting.
TEST(LegacyLineWrap, TheOverflowingCharacterStaysOnTheLine) {
  std::vector<uint8_t> font = FixedFont(false);
  FileRegisterMemory("fonts/fixed.mvec", font.data(), uint32_t(font.size()));
  auto lines = [](TTextLayout* l) {
    std::vector<std::string> out;
    const std::string text = l->GetText().CStr();
    for (int i = 0; i < l->GetLineCount(); ++i) {
      const TTextLine& line = l->GetLine(i);
      out.push_back(text.substr(line.runs.front().first,
                                line.runs.back().last - line.runs.front().first + 1));
    }
    // Deletes the layout it is given, so each call needs a fresh one from make.
    TTextLayout::Delete(l);
    return out;
  };
  auto make = [] {
    return TTextLayout::Create("abcdefgh", 40, 100, 0, "fonts/fixed.mvec", 20, TColor(1, 1, 1, 1));
  };
  EXPECT_EQ(lines(make()), (std::vector<std::string>{"abcd", "efgh"}));
  SetConfig("legacylinewrap", "0");  // any value
  EXPECT_EQ(lines(make()), (std::vector<std::string>{"abcde", "fgh"}));
  SetConfig("legacylinewrap", "");
  EXPECT_EQ(lines(make()), (std::vector<std::string>{"abcde", "fgh"}));
  GetFontManager().Clear();
}
