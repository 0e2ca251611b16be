// ctest-labels: unit files
#include <gtest/gtest.h>

#include <string>

#include "core/platform/utf16.h"

namespace {

std::u16string Wide(const char* text) { return Utf8ToWide(text); }

}  // namespace

TEST(Utf16, ConvertsBothWays) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  } cases[] = {
      {"", u""},
      {"abc", u"abc"},
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},
      {"\xEF\xBB\xBF\xEF\xBF\xBF", u"\uFEFF\uFFFF"},  // refused by Utf8Encode, kept here
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Wide(c.utf8), c.utf16) << c.utf8;
    EXPECT_STREQ(Utf16ToUtf8(c.utf16.c_str()).CStr(), c.utf8);
  }
}

TEST(Utf16, MalformedInputBecomesReplacementCharacter) {
  EXPECT_EQ(Wide("a\xFF"
                 "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Wide("a\xE2\x82"), u"a\uFFFD");
  EXPECT_EQ(Wide("\xC0\xAF"), u"\uFFFD\uFFFD");
  EXPECT_EQ(Wide("\xED\xA0\x80"), u"\uFFFD");
  const char16_t lone[] = {u'x', 0xD800, u'y', 0};
  EXPECT_STREQ(Utf16ToUtf8(lone).CStr(), "x\xEF\xBF\xBDy");
  EXPECT_STREQ(Utf16ToUtf8(nullptr).CStr(), "");
}

TEST(Utf16, WideResultSharesOneBuffer) {
  const char16_t* first = Utf8ToWide("first text");
  const char16_t* second = Utf8ToWide("second");
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::u16string(first), u"second");
  const char16_t* empty = Utf8ToWide("");
  EXPECT_EQ(empty[0], 0);
}
