// ctest-labels: unit textwidgets
// The text edit's buffer: limits, UTF-8 cursor steps, password display, the ignore set, paste
// rules and the caret's blink.
#include <gtest/gtest.h>

#include "core/ui/texteditbuffer.h"

namespace {

const char kE[] = "\xC3\xA9";          // é, 2 bytes
const char kEuro[] = "\xE2\x82\xAC";   // €, 3 bytes
const char kSmile[] = "\xF0\x9F\x98\x80";  // 4 bytes

// Types characters one by one as the edit does, stopping at its limit.
int TypeAll(TTextEditBuffer& b, const std::vector<std::string>& chars) {
  int typed = 0;
  for (const std::string& c : chars) {
    if (b.IsFull()) break;
    b.Insert(TString(c.c_str()));
    ++typed;
  }
  return typed;
}

TEST(TextEditBuffer, LengthLimits) {
  std::vector<std::string> twelve(12, "a");
  TTextEditBuffer bytes;
  EXPECT_EQ(TypeAll(bytes, twelve), 9);  // the byte length stays below 10
  TTextEditBuffer utf8;
  utf8.mUtf8 = true;
  EXPECT_EQ(TypeAll(utf8, std::vector<std::string>(12, kE)), 10);  // ten characters
  EXPECT_EQ(utf8.GetText().Length(), 20);
}

TEST(TextEditBuffer, CursorStepsOverWholeCharacters) {
  TTextEditBuffer b;
  b.mUtf8 = true;
  b.SetText(TString((std::string("a") + kE + kEuro + kSmile + "b").c_str()));  // bytes 0,1,3,6,10
  EXPECT_EQ(b.GetCursor(), 11);
  struct Step {
    bool (TTextEditBuffer::*op)();
    bool result;
    int cursor;
  };
  const Step steps[] = {
      {&TTextEditBuffer::Right, false, 11}, {&TTextEditBuffer::Left, true, 10},
      {&TTextEditBuffer::Left, true, 6},    {&TTextEditBuffer::Left, true, 3},
      {&TTextEditBuffer::Left, true, 1},    {&TTextEditBuffer::Left, true, 0},
      {&TTextEditBuffer::Left, false, 0},   {&TTextEditBuffer::Right, true, 1},
      {&TTextEditBuffer::Right, true, 3},   {&TTextEditBuffer::Right, true, 6},
  };
  for (const Step& s : steps) {
    EXPECT_EQ((b.*s.op)(), s.result);
    EXPECT_EQ(b.GetCursor(), s.cursor);
  }
  EXPECT_TRUE(b.Delete());  // the whole 4-byte character at the cursor
  EXPECT_EQ(std::string(b.GetText().CStr()), std::string("a") + kE + kEuro + "b");
  EXPECT_TRUE(b.Backspace());  // the whole € before it
  EXPECT_EQ(std::string(b.GetText().CStr()), std::string("a") + kE + "b");
  EXPECT_EQ(b.GetCursor(), 3);
  EXPECT_TRUE(b.Right());
  EXPECT_FALSE(b.Delete());  // at the end
  b.SetText("");
  EXPECT_FALSE(b.Backspace());
}

TEST(TextEditBuffer, StepsStayInsideACutSequence) {
  // A lead byte promising 4 bytes with only 2 left: Right and Delete stop at the end.
  TTextEditBuffer b;
  b.SetText(TString("a\xF0\x9F"));
  b.Left();
  EXPECT_EQ(b.GetCursor(), 1);
  EXPECT_TRUE(b.Right());
  EXPECT_EQ(b.GetCursor(), 3);
  b.Left();
  EXPECT_TRUE(b.Delete());
  EXPECT_EQ(std::string(b.GetText().CStr()), "a");
}

TEST(TextEditBuffer, PrintableAndIgnored) {
  TTextEditBuffer b;
  b.mIgnore = "<\\";
  EXPECT_TRUE(b.IsPrintable("a"));
  EXPECT_FALSE(b.IsPrintable("\x07"));
  EXPECT_FALSE(b.IsPrintable(kE));  // multi-byte only in UTF-8 or password mode
  b.mPassword = true;
  EXPECT_TRUE(b.IsPrintable(kE));
  EXPECT_TRUE(b.IsIgnored("<"));
  EXPECT_TRUE(b.IsIgnored("\\"));
  EXPECT_FALSE(b.IsIgnored("a"));
}

TEST(TextEditBuffer, ShownTextPasswordAndCaret) {
  TTextEditBuffer b;
  b.mUtf8 = true;
  b.SetText(TString((std::string("a") + kE).c_str()));
  b.Left();
  bool caret = false;
  EXPECT_EQ(std::string(b.Shown(true, 401, caret).CStr()), std::string("a<cursor>") + kE);
  EXPECT_TRUE(caret);
  EXPECT_EQ(std::string(b.Shown(true, 400, caret).CStr()), std::string("a") + kE);
  EXPECT_FALSE(caret);
  EXPECT_TRUE(TTextEditBuffer::CaretOn(799));
  EXPECT_FALSE(TTextEditBuffer::CaretOn(800));
  EXPECT_FALSE(TTextEditBuffer::CaretOn(1200));
  EXPECT_EQ(std::string(b.Shown(false, 500, caret).CStr()), std::string("a") + kE);  // not focused
  b.mPassword = true;
  EXPECT_EQ(std::string(b.Shown(false, 0, caret).CStr()), "***");  // one asterisk per byte
  EXPECT_EQ(std::string(b.Shown(true, 500, caret).CStr()), "*<cursor>**");
}

TEST(TextEditBuffer, PasteRules) {
  struct Case {
    bool utf8;
    const char* ignore;
    std::string clipboard, want;
  };
  const Case cases[] = {
      {false, "", "abcdefghijklmno", "abcdefghij"},                  // ten characters
      {true, "", std::string(12, 'x'), std::string(10, 'x')},
      {true, "", std::string(kE) + kE + "b", std::string(kE) + kE + "b"},
      {false, "", std::string("a") + kE, ""},                        // multi-byte outside UTF-8
      {false, "x", "axbxc", "abc"},                                  // ignore characters removed
      {false, "", "a\tb\nc", "abc"},                                 // control bytes removed
      {true, "", "a\x80" "b\xC3" "c\xE2\x82", "abc"},                // malformed sequences dropped
      {true, kE, std::string("a") + kE + "b", "ab"},
  };
  for (const Case& c : cases) {
    TTextEditBuffer b;
    b.mUtf8 = c.utf8;
    b.mIgnore = c.ignore;
    EXPECT_EQ(std::string(b.CleanPaste(TString(c.clipboard.c_str(), int(c.clipboard.size()))).CStr()), c.want)
        << c.clipboard;
  }
}

}  // namespace
