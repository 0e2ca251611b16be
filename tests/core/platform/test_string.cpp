// ctest-labels: unit string
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/programfolder.h"
#include "core/platform/tstring.h"

namespace {

// A default string, one from "" and one from a null pointer must behave alike. CStr never gives
// null for them, and neither sorts before the other, so they count as one key in an ordered map.
TEST(TString, EmptyFormsAreEqual) {
  TString none, fromEmpty(""), fromNull(static_cast<const char*>(nullptr));
  for (const TString* s : {&none, &fromEmpty, &fromNull}) {
    EXPECT_EQ(s->Length(), 0);
    ASSERT_NE(s->CStr(), nullptr);
    EXPECT_STREQ(s->CStr(), "");
    EXPECT_EQ(s->CharAt(0), '\0');
    EXPECT_EQ(s->ToInt(), 0);
    EXPECT_EQ(s->ToFloat(), 0.0f);
  }
  EXPECT_TRUE(none == fromEmpty);
  EXPECT_TRUE(fromEmpty == fromNull);
  EXPECT_FALSE(none < fromEmpty);
  EXPECT_FALSE(fromEmpty < none);
  EXPECT_TRUE(none < TString("a"));
  EXPECT_TRUE(TString("a") != none);
}

// Capacity counts the terminator. C text gets an exact block, 3 + 1 = 4 for "abc", while runs,
// sums and substrings get at least 16: "abcabc" needs 7 and gets 16, but 16 + 3 characters need 20
// and get 20. Append, Replace and Format allocate exactly when they must, so "abc" plus "de" gives
// 6. WriteBytes rounds up, and 9 needed bytes become 16.
TEST(TString, CapacityRules) {
  std::string long20(20, 'x');
  // Sixteen characters need 17 bytes with the terminator, so sums built on this string lie above
  // the minimum of 16.
  TString abc("abc"), sixteen(std::string(16, 'y').c_str());
  struct Case {
    const char* what;
    std::function<TString()> make;
    int capacity;
  };
  // Reserve never cuts the text: asking for 17 with 20 characters stored leaves 21. A write at
  // position 20 on an empty string makes room for the gap too, 20 + 2 + 1 = 23.
  std::vector<Case> cases = {
      {"C text", [] { return TString("abc"); }, 4},
      {"empty C text", [] { return TString(""); }, 1},
      {"null C text", [] { return TString(static_cast<const char*>(nullptr)); }, 16},
      {"short run", [] { return TString("abcdef", 2); }, 16},
      {"long run", [&] { return TString(long20.c_str(), 20); }, 21},
      {"short sum", [&] { return abc + abc; }, 16},
      {"long sum", [&] { return sixteen + abc; }, 20},
      {"short plus byte", [&] { return abc + 'd'; }, 16},
      {"long plus byte", [&] { return sixteen + 'd'; }, 18},
      {"reserve small", [&] { TString s(abc); s.Reserve(3); return s; }, 16},
      {"reserve large", [&] { TString s(abc); s.Reserve(40); return s; }, 40},
      {"reserve below length", [&] { TString s(long20.c_str()); s.Reserve(17); return s; }, 21},
      {"substring", [&] { return TString(long20.c_str()).Substr(1); }, 20},
      {"short substring", [&] { return abc.Substr(1); }, 16},
      {"append exact", [&] { TString s(abc); s += TString("de"); return s; }, 6},
      {"append within room", [&] { TString s("ab", 2); s += abc; return s; }, 16},
      {"append run", [&] { TString s(abc); s.Append("defg", 2); return s; }, 6},
      {"write doubles", [&] { TString s(abc); s.WriteBytes(-1, "defgh", 5, true); return s; }, 16},
      {"write on empty", [] { TString s; s.WriteBytes(-1, "ab", 2, true); return s; }, 16},
      {"write far on empty", [] { TString s; s.WriteBytes(20, "ab", 2, true); return s; }, 23},
      {"replace grows exactly", [] { TString s("ab"); s.Replace("b", "xyz"); return s; }, 5},
      {"short format", [] { return TString::Format("%d", 42); }, 3},
      {"empty format", [] { return TString::Format("%s", ""); }, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.make().Capacity(), c.capacity) << c.what;
}

// Copies share one buffer until one of them changes, and the changing string must then move to its
// own. Each kind of change is run on the copy and on the original, because a method that forgets
// to split would alter both.
TEST(TString, ChangingACopyLeavesTheOriginal) {
  struct Case {
    const char* what;
    std::function<void(TString&)> change;
    const char* result;
  };
  std::vector<Case> cases = {
      {"append", [](TString& s) { s += TString("XY"); }, "Hello WorldXY"},
      {"append byte", [](TString& s) { s += '!'; }, "Hello World!"},
      {"append run", [](TString& s) { s.Append("XYZ", 1); }, "Hello WorldX"},
      {"replace", [](TString& s) { s.Replace("o", "0", TString::kAll); }, "Hell0 W0rld"},
      {"erase", [](TString& s) { s.Erase(5); }, "Hello"},
      {"lower", [](TString& s) { s.ToLower(); }, "hello world"},
      {"write", [](TString& s) { s.WriteBytes(0, "J", 1, false); }, "Jello World"},
      {"write grows", [](TString& s) { s.WriteBytes(-1, "1234567", 7, true); }, "Hello World1234567"},
      {"reserve", [](TString& s) { s.Reserve(100); }, "Hello World"},
      {"printf", [](TString& s) { s.Printf("%d", 7); }, "7"},
      {"assign", [](TString& s) { s = "other"; }, "other"},
  };
  for (const Case& c : cases) {
    TString original("Hello World");
    TString copy(original);
    // Compares addresses, not text. Without real sharing here the checks below would pass without
    // testing the split.
    EXPECT_EQ(copy.CStr(), original.CStr()) << c.what << ": copies share";
    c.change(copy);
    EXPECT_STREQ(copy.CStr(), c.result) << c.what;
    EXPECT_STREQ(original.CStr(), "Hello World") << c.what;
    // The other way round: the original changes, the copy stays.
    TString again(original);
    c.change(original);
    EXPECT_STREQ(again.CStr(), "Hello World") << c.what;
  }
}

// A string that shares its buffer with no other must not reallocate when the result fits, so the
// pointer from CStr stays the same.
TEST(TString, PrivateBufferChangesInPlace) {
  std::vector<std::pair<const char*, std::function<void(TString&)>>> cases = {
      {"erase", [](TString& s) { s.Erase(1, 2); }},
      {"lower", [](TString& s) { s.ToLower(); }},
      {"shrinking replace", [](TString& s) { s.Replace("CD", "x", TString::kAll); }},
      {"same-size replace", [](TString& s) { s.Replace("B", "y"); }},
      {"write inside", [](TString& s) { s.WriteBytes(2, "zz", 2, false); }},
      {"append within room", [](TString& s) { s += TString("gh"); }},
      {"append byte within room", [](TString& s) { s += 'g'; }},
  };
  for (auto& [what, change] : cases) {
    // The constructor with a length gives 16 bytes, where plain C text would give exactly 7 and
    // force the appends to grow.
    TString s("ABCDEF", 6);  // capacity 16
    const char* before = s.CStr();
    change(s);
    EXPECT_EQ(s.CStr(), before) << what;
  }
}

// Arguments may point into the string being changed. The source bytes must stay readable until
// they are copied, even when the change moves the text to a larger block.
TEST(TString, SelfReferenceIsSafe) {
  TString s("abc");
  TString& same = s;
  s = same;
  EXPECT_STREQ(s.CStr(), "abc");
  s += s;
  EXPECT_STREQ(s.CStr(), "abcabc");
  s += s;  // now grows past the exact block
  EXPECT_STREQ(s.CStr(), "abcabcabcabc");
  // The pattern is the string itself, so it must keep its old value while the text is rewritten.
  s.Replace(s, TString("x"));
  EXPECT_STREQ(s.CStr(), "x");
  TString t("ab", 2);
  // The replacement is the string itself: the "b" in "ab" becomes "ab", which gives "aab". Reading
  // it after the first byte had changed would give something else.
  t.Replace("b", t);
  EXPECT_STREQ(t.CStr(), "aab");
  t = t.CStr() + 1;  // C text inside the string's own buffer
  EXPECT_STREQ(t.CStr(), "ab");
  t.WriteBytes(-1, t.CStr(), 2, true);
  EXPECT_STREQ(t.CStr(), "abab");
  t.WriteBytes(-1, t.CStr(), 4, true);  // grows while reading its own bytes
  EXPECT_STREQ(t.CStr(), "abababab");
}

// Forward, start is an index and a negative one counts as 0. Backwards, it is the number of
// characters left out at the end: in "abcabc" with start 1 a match must end by position 5, so "c"
// is found at 2 and not at 5. The result is an index from the front in both directions, or -1.
TEST(TString, Find) {
  struct Case {
    const char* text;
    const char* needle;
    int flags;
    int start;
    int result;
  };
  // An empty needle matches at the start, or at the length when going backwards, but an empty text
  // gives -1 even for an empty needle.
  const Case cases[] = {
      {"abc", "", 0, 0, 0},
      {"abc", "b", 0, 3, -1},
      {"abc", "b", 0, 1, 1},
      {"abc", "b", 0, 2, -1},
      {"abc", "b", 0, -5, 1},
      {"abcabc", "c", TString::kBackwards, 0, 5},
      {"abcabc", "c", TString::kBackwards, 1, 2},
      {"abcabc", "bc", TString::kBackwards, 0, 4},
      {"abcabc", "bc", TString::kBackwards, 1, 1},
      {"abcabc", "abc", TString::kBackwards, 3, 0},
      {"abcabc", "abc", TString::kBackwards, 4, -1},
      {"abcabc", "", TString::kBackwards, 0, 6},
      {"abc", "abcd", 0, 0, -1},
      {"abc", "abcd", TString::kBackwards, 0, -1},
      {"", "", 0, 0, -1},
      {"", "a", 0, 0, -1},
      {"Hello", "LLO", 0, 0, -1},
      {"Hello", "LLO", TString::kIgnoreCase, 0, 2},
      {"aXbxc", "x", TString::kIgnoreCase | TString::kBackwards, 0, 3},
      {"aaaa", "aa", 0, 1, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TString(c.text).Find(c.needle, c.flags, c.start), c.result)
        << '"' << c.text << "\" find \"" << c.needle << "\" flags " << c.flags << " start "
        << c.start;
  }
}

// FindChar follows the same start rule as Find. Backwards with start 2, "abcabc" is searched only
// in its first four characters, so 'b' is found at 1. A start equal to the length leaves nothing
// to search in either direction.
TEST(TString, FindChar) {
  struct Case {
    const char* text;
    char c;
    int flags;
    int start;
    int result;
  };
  const Case cases[] = {
      {"", 'a', 0, 0, -1},
      {"", 'a', TString::kBackwards | TString::kIgnoreCase, 0, -1},
      {"abcabc", 'b', 0, 0, 1},
      {"abcabc", 'b', 0, 2, 4},
      {"abcabc", 'b', 0, 6, -1},
      {"abcabc", 'b', TString::kBackwards, 0, 4},
      {"abcabc", 'b', TString::kBackwards, 2, 1},
      {"abcabc", 'a', TString::kBackwards, 5, 0},
      {"abcabc", 'c', TString::kBackwards, 6, -1},
      {"ABC", 'b', 0, 0, -1},
      {"ABC", 'b', TString::kIgnoreCase, 0, 1},
      {"/usr/lib/x", '/', TString::kBackwards, 0, 8},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TString(c.text).FindChar(c.c, c.flags, c.start), c.result)
        << '"' << c.text << "\" find '" << c.c << "' flags " << c.flags << " start " << c.start;
  }
}

// Without kAll one match is replaced, the first or, backwards, the last: "aaaa" with "aa" to "b"
// gives "baa" or "aab". With kAll the search goes on past the inserted text, so "a" to "aa"
// doubles "aaaa" to eight letters and then stops.
TEST(TString, Replace) {
  struct Case {
    const char* text;
    const char* find;
    const char* replacement;
    int flags;
    int start;
    const char* result;
  };
  const int all = TString::kAll, back = TString::kBackwards, icase = TString::kIgnoreCase;
  // An empty pattern matches before each character, and going backwards also at the end, hence
  // "xaxb" and "xaxbx". A forward start of 2 in "abab" leaves the "b" at 1 alone.
  const Case cases[] = {
      {"aaaa", "aa", "a", all, 0, "aa"},
      {"aaaa", "aa", "a", all | back, 0, "aa"},
      {"aaaa", "a", "aa", all, 0, "aaaaaaaa"},
      {"aaaa", "aa", "b", 0, 0, "baa"},
      {"aaaa", "aa", "b", back, 0, "aab"},
      {"abab", "b", "XYZ", all, 0, "aXYZaXYZ"},
      {"abab", "b", "", all, 2, "aba"},
      {"abab", "B", "c", icase | all, 0, "acac"},
      {"abab", "B", "c", all, 0, "abab"},
      {"abcabc", "bc", "_", all | back, 0, "a_a_"},
      {"abcabc", "bc", "_", back, 1, "a_abc"},
      {"C:\\games\\demo", "\\", "", all, 0, "C:gamesdemo"},
      {"C:gamesdemo", ":", "", all, 0, "Cgamesdemo"},
      {"", "a", "b", all, 0, ""},
      {"abc", "x", "y", all, 0, "abc"},
      {"abc", "b", "y", all, 3, "abc"},
      {"ab", "", "x", 0, 0, "xab"},
      {"ab", "", "x", all, 0, "xaxb"},  // an empty pattern can't loop for ever
      {"ab", "", "", all, 0, "ab"},
      {"ab", "", "x", all | back, 0, "xaxbx"},
  };
  for (const Case& c : cases) {
    TString s(c.text);
    TString& result = s.Replace(c.find, c.replacement, c.flags, c.start);
    // Replace returns the string itself, not a copy, so calls can be chained on it.
    EXPECT_EQ(&result, &s);
    EXPECT_STREQ(s.CStr(), c.result)
        << '"' << c.text << "\" replace \"" << c.find << "\" by \"" << c.replacement
        << "\" flags " << c.flags << " start " << c.start;
  }
}

// A count of -1 means up to the end. A position at or past the end gives an empty substring, and
// erasing at the end changes nothing.
TEST(TString, SubstrAndErase) {
  TString abcdef("abcdef");
  struct SubCase {
    int pos, count;
    const char* result;
  };
  const SubCase subs[] = {{2, -1, "cdef"}, {6, -1, ""}, {9, 1, ""},  {0, 0, ""},
                          {1, 2, "bc"},    {4, 10, "ef"}, {0, -1, "abcdef"}};
  for (const SubCase& c : subs)
    EXPECT_STREQ(abcdef.Substr(c.pos, c.count).CStr(), c.result) << c.pos << "," << c.count;

  struct EraseCase {
    const char* text;
    int start, count;
    const char* result;
  };
  // With start 2 and count 2147483647 the sum does not fit in an int, so the count has to be cut
  // without relying on that sum.
  const EraseCase erases[] = {
      {"abc", 1, -1, "a"},      {"abc", 1, 1, "ac"},         {"abc", 0, 3, ""},
      {"abc", 3, 1, "abc"},     {"abc", 1, 0, "abc"},        {"abcdef", 2, 2, "abef"},
      {"abc", 1, 100, "a"},     {"abc", 2, 2147483647, "ab"},  // counts past the end are cut
  };
  for (const EraseCase& c : erases) {
    TString s(c.text);
    EXPECT_STREQ(s.Erase(c.start, c.count).CStr(), c.result)
        << c.text << " " << c.start << "," << c.count;
  }
}

TEST(TString, BuildingText) {
  TString a("foo");
  EXPECT_STREQ((a + TString("bar")).CStr(), "foobar");
  EXPECT_STREQ((a + '!').CStr(), "foo!");
  EXPECT_STREQ((TString() + TString()).CStr(), "");
  TString built;
  // The 26 letters and the terminator need 27 bytes, so the string has to grow on the way while
  // keeping what it holds.
  for (char c = 'a'; c <= 'z'; ++c) built += c;
  EXPECT_STREQ(built.CStr(), "abcdefghijklmnopqrstuvwxyz");

  TString w("hello");
  // WriteBytes returns the position after the last byte written, here 1 + 2 = 3. With false the
  // text behind it stays; with true the string ends there, as in the "hEx" below.
  EXPECT_EQ(w.WriteBytes(1, "EL", 2, false), 3);
  EXPECT_STREQ(w.CStr(), "hELlo");
  EXPECT_EQ(w.WriteBytes(2, "x", 1, true), 3);
  EXPECT_STREQ(w.CStr(), "hEx");
  // Position -1 means the current end, so two bytes after "hEx" end at 5.
  EXPECT_EQ(w.WriteBytes(-1, "yz", 2, false), 5);  // unterminated text past the old end stays ended
  EXPECT_STREQ(w.CStr(), "hExyz");

  TString mixed("MiXeD 123 \xC3\x89t\xC3\xA9");
  // Only ASCII letters are lowered. The bytes of the two accented letters stay as they are, so the
  // UTF-8 text remains valid.
  EXPECT_STREQ(mixed.ToLower().CStr(), "mixed 123 \xC3\x89t\xC3\xA9");

  // Leading spaces are skipped and reading stops at the first character that is no digit. A value
  // too large for an int becomes the largest int instead of wrapping.
  EXPECT_EQ(TString("  42abc").ToInt(), 42);
  EXPECT_EQ(TString("-17").ToInt(), -17);
  EXPECT_EQ(TString("99999999999").ToInt(), 2147483647);
  EXPECT_FLOAT_EQ(TString("2.5e1").ToFloat(), 25.0f);
  EXPECT_EQ(TString("abc").CharAt(2), 'c');
  EXPECT_EQ(TString("abc").CharAt(3), '\0');
  // An index outside the text, negative ones included, gives the terminator value, so loops can
  // look one character ahead without a length check.
  EXPECT_EQ(TString("abc").CharAt(-1), '\0');
}

TEST(TString, Format) {
  // 1.25 is exact in binary and lies halfway between 1.2 and 1.3, so printf rounds to the even
  // digit and gives 1.2.
  EXPECT_STREQ(TString::Format("%s-%03d-%.1f", "x", 7, 1.25).CStr(), "x-007-1.2");
  // The sizes lie on both sides of 4096: 4095 characters fill it exactly with the terminator, and
  // 4096 go one byte over. The marks at both ends show a lost first or last byte.
  for (int size : {4094, 4095, 4096, 4097, 5000}) {
    std::string big(size, 'q');
    big[0] = '<';
    big[size - 1] = '>';
    TString s = TString::Format("%s", big.c_str());
    EXPECT_EQ(s.Length(), size);
    EXPECT_EQ(std::string(s.CStr()), big);
    EXPECT_EQ(s.Capacity(), size + 1);
  }
  TString p("old");
  TString& r = p.Printf("%s=%d", "n", 5000);
  EXPECT_EQ(&r, &p);
  EXPECT_STREQ(p.CStr(), "n=5000");
}

TEST(TString, Utf8) {
  EXPECT_EQ(Utf8SequenceLength(0), 0);
  EXPECT_EQ(Utf8SequenceLength('A'), 1);
  // The length comes from the lead byte alone. A stray continuation byte counts as 1, so a scan
  // still moves on, and only the terminator gives 0. 0xFF gives 4 though no valid sequence starts
  // with it.
  EXPECT_EQ(Utf8SequenceLength(0x80), 1);
  EXPECT_EQ(Utf8SequenceLength(0xBF), 1);
  EXPECT_EQ(Utf8SequenceLength(0xC0), 2);
  EXPECT_EQ(Utf8SequenceLength(0xE0), 3);
  EXPECT_EQ(Utf8SequenceLength(0xEF), 3);
  EXPECT_EQ(Utf8SequenceLength(0xF0), 4);
  EXPECT_EQ(Utf8SequenceLength(0xFF), 4);

  struct EncodeCase {
    uint32_t cp;
    std::string bytes;
  };
  // The values sit at the edges where the length changes: 0x7F takes one byte, 0x80 two, 0x800
  // three and 0x10000 four. 0x20AC splits into the bits 0010, 000010 and 101100, which gives E2 82
  // AC. Values without an encoding here yield no bytes.
  const EncodeCase encodes[] = {
      {0x41, "A"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xD800, "\xED\xA0\x80"},  // surrogates encode like any other
      {0xFEFF, ""},
      {0xFFFE, ""},
      {0xFFFF, ""},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0x110000, ""},
  };
  for (const EncodeCase& c : encodes) {
    // The marks show whether a refused code point left the buffer untouched. Utf8Encode adds no
    // terminator, so the text is built from the returned length.
    char out[4] = {'#', '#', '#', '#'};
    int n = Utf8Encode(c.cp, out);
    EXPECT_EQ(std::string(out, n), c.bytes) << std::hex << c.cp;
    EXPECT_STREQ(TString::FromCodePoint(c.cp).CStr(), c.bytes.c_str());
    if (n == 0) {
      EXPECT_EQ(out[0], '#') << "nothing written for " << std::hex << c.cp;
    } else {
      EXPECT_EQ(Utf8Decode(c.bytes.c_str()), c.cp) << std::hex << c.cp;
    }
  }

  struct DecodeCase {
    const char* bytes;
    uint32_t cp;
  };
  // Only the first character is decoded, and malformed input gives 0, the same as an empty string.
  // In "\xE2\x82" the terminator stands where the third byte should be; it is no continuation
  // byte, so the sequence is rejected there.
  const DecodeCase decodes[] = {
      {"\xE2\x82\xAC", 0x20AC}, {"\xC3\x41", 0},     {"\x80", 0},          {"\xBF", 0},
      {"", 0},                  {"\xE2\x82", 0},     {"\xF0\x9F\x98\x80", 0x1F600},
      {"\xC3\xA9xyz", 0xE9},    {"z\xC3\xA9", 'z'},  {"\xF0\x9F\x41\x80", 0},
  };
  for (const DecodeCase& c : decodes) EXPECT_EQ(Utf8Decode(c.bytes), c.cp) << c.bytes;
}

TEST(ProgramFolder, IsTheFolderOfTheExecutable) {
  const char* binary = getenv("LF_BINARY_DIR");
  if (!binary) GTEST_SKIP() << "run through ctest";
  // The folder ends with a slash, so a file name can be appended directly.
  EXPECT_STREQ(GetProgramFolder().CStr(), (std::string(binary) + "/tests/core/platform/").c_str());
}

// The test program's folder holds no locale module.
TEST(TString, ByteOrderWithoutLocaleModule) {
  EXPECT_TRUE(TString("a") < TString("b"));
  EXPECT_TRUE(TString("B") < TString("a"));
  // This holds only when bytes compare as unsigned: 0x80 is 128 and above 'z' (122), but as a
  // signed char it would be -128.
  EXPECT_TRUE(TString("zzz") < TString("\x80"));
  EXPECT_TRUE(TString("ab") < TString("abc"));
  EXPECT_EQ(TString("abc").Compare(TString("abc")), 0);
  // The first byte 0xC3 is 195, above 'z', so the accented letter sorts after it in plain byte
  // order.
  EXPECT_EQ(CollateCompare("\xC3\xA9", "z"), 1);
  EXPECT_EQ(CollateCompare("a", "a"), 0);

  TStringMap map{{"b", "2"}, {"\xC3\xA9", "3"}, {"B", "1"}, {"a", "0"}};
  std::string order;
  for (auto& [key, value] : map) order += value.CStr();
  // Walking the map gives the keys B, a, b and the accented letter, whose values join to "1023".
  // This shows that TStringMap sorts by the same byte order.
  EXPECT_EQ(order, "1023");
  EXPECT_STREQ(map["a"].CStr(), "0");
}

}  // namespace
