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

// Every malformed form the codec meets, in both directions.
TEST(Utf16, MalformedInputBecomesReplacementCharacter) {
  struct Case {
    const char* utf8;
    std::u16string utf16;
  } narrow[] = {
      {"a\xFF" "b", u"a\uFFFDb"},              // never a lead byte
      {"\x80" "z", u"\uFFFDz"},                 // lone continuation byte
      {"a\xE2\x82", u"a\uFFFD"},               // cut off at the end
      {"\xE2\x82" "z", u"\uFFFDz"},            // cut off by an ASCII byte, which is kept
      {"\xC0\xAF", u"\uFFFD\uFFFD"},          // C0/C1 leads are overlong by definition
      {"\xE0\x80\xAF", u"\uFFFD"},            // overlong three-byte form
      {"\xF0\x80\x80\xAF", u"\uFFFD"},       // overlong four-byte form
      {"\xED\xA0\x80", u"\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD"},       // above U+10FFFF
      {"\xF5\x80", u"\uFFFD\uFFFD"},          // F5 and above never lead
  };
  for (const Case& c : narrow) EXPECT_EQ(Wide(c.utf8), c.utf16) << c.utf8;

  const char16_t lone[] = {u'x', 0xD800, u'y', 0xDC00, 0xDBFF, 0};
  EXPECT_STREQ(Utf16ToUtf8(lone).CStr(), "x\xEF\xBF\xBDy\xEF\xBF\xBD\xEF\xBF\xBD");
  const char16_t cut[] = {0xD83D, 0xDE00};  // a pair split by the length
  EXPECT_STREQ(Utf16ToUtf8(cut, 1).CStr(), "\xEF\xBF\xBD");
  EXPECT_STREQ(Utf16ToUtf8(nullptr).CStr(), "");
}

TEST(Utf16, NextReportsTheBytesUsed) {
  struct Case {
    const char* bytes;
    size_t n;
    char32_t cp;
    size_t used;
  } cases[] = {
      {"A", 1, U'A', 1},
      {"\xC3\xA9", 2, 0xE9, 2},
      {"\xF0\x9F\x98\x80", 4, 0x1F600, 4},
      {"\xF0\x9F\x98\x80", 3, 0xFFFD, 3},  // the length ends the sequence
      {"\xE2" "A", 2, 0xFFFD, 1},
      {"\xED\xA0\x80", 3, 0xFFFD, 3},
  };
  for (const Case& c : cases) {
    char32_t cp = 0;
    EXPECT_EQ(Utf8Next(c.bytes, c.n, cp), c.used) << c.bytes;
    EXPECT_EQ(cp, c.cp) << c.bytes;
  }
}

TEST(Utf16, WideResultSharesOneBuffer) {
  const char16_t* first = Utf8ToWide("first text");
  const char16_t* second = Utf8ToWide("second");
  EXPECT_EQ(first, second);
  EXPECT_EQ(std::u16string(first), u"second");
  const char16_t* empty = Utf8ToWide("");
  EXPECT_EQ(empty[0], 0);
}
