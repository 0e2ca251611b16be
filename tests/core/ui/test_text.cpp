// ctest-labels: unit textwidgets
// Text windows and text edits in a window manager, with the fixed-metrics test font (at size 20
// every glyph advances 8 pixels and a line starts 1.5 pixels in).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"
#include "core/render/vecfont.h"
#include "core/script/script.h"
#include "core/ui/button.h"
#include "core/ui/text.h"
#include "tests/core/ui/text_ui_fixture.h"

namespace {

TString gClipboardText;
TString FakeClipboard() { return gClipboardText; }

class TextWidgets : public TextUiFixture {
 protected:
  TTestSeamsScope mSeams;  // the seams this fixture fills, put back at its end
  void SetUp() override {
    TextUiFixture::SetUp();
    AddRoot(200, 100);
    mSeams->clipboard = &FakeClipboard;
  }
  void TearDown() override { TextUiFixture::TearDown(); }
  TWindowStyle& Style(const std::string& table) { return mStyles.Make(table); }
  template <class T>
  T* Add(const std::string& fields) {
    auto* w = new T();
    mRoot->AddChild(w, true);
    w->Init(Style("{ w = 120, h = 40, font = { 'fonts/fixed.mvec', 20 }, " + fields + " }"));
    return w;
  }
  int Changes() {
    int n = 0;
    for (TMessage* m : mManager->GetQueue()) n += m->GetKind() == kTextEditChanged;
    return n;
  }

  TStyleMaker mStyles;
};

TEST_F(TextWidgets, InitLayoutAndErrors) {
  // Translation is off here (the manager has no window script); TranslateLabel has its own test.
  TText* t = Add<TText>("label = 'Title', defflags = 1");
  ASSERT_NE(t->GetLayout(), nullptr);
  EXPECT_EQ(t->GetText(), TString("Title"));
  EXPECT_EQ(t->GetLayout()->GetLine(0).x, 60);  // "defflags" centres when "flags" is missing
  EXPECT_EQ(t->GetLayout()->GetFontSize(), 20);

  TLogCapture log;
  auto* empty = new TText();
  mRoot->AddChild(empty, true);
  empty->Init(Style("{ name = 'z', label = 'x', w = 0, h = 10 }"));
  EXPECT_TRUE(log.Contains("ERROR: Attempting to create text window of size(0,0): named 'z', label 'x'"));
  EXPECT_EQ(empty->GetLayout(), nullptr);
  empty->SetText("y");
  EXPECT_EQ(empty->GetText(), TString());
}

TEST_F(TextWidgets, SameTextIsNotLaidOutAgainNorInvalidated) {
  TText* t = Add<TText>("label = 'abc'");
  const int before = t->GetLayout()->GetLayoutCount();
  mManager->DrawFrame();
  ASSERT_FALSE(mManager->IsInvalidated());
  t->SetText("abc");
  EXPECT_EQ(t->GetLayout()->GetLayoutCount(), before);
  EXPECT_FALSE(mManager->IsInvalidated());
  t->SetText("abd");
  EXPECT_EQ(t->GetLayout()->GetLayoutCount(), before + 1);
  EXPECT_EQ(t->GetLayout()->GetText(), TString("abd"));
  EXPECT_TRUE(mManager->IsInvalidated());
}

TEST_F(TextWidgets, CommandLinkPressesItsButton) {
  auto* button = new TButton();
  button->SetName("go");
  button->SetSize(10, 10);
  mRoot->AddChild(button, true);
  TText* t = Add<TText>("label = 'ab<a id=\"go\">cd</a> <a id=\"nowhere\">x</a>'");
  // "cd" covers x 18.5 to 34.5; "x" 42.5 to 50.5.
  EXPECT_TRUE(t->OnMouseDown({20, 5}));
  EXPECT_TRUE(t->OnMouseUp({60, 5}));  // released elsewhere: cleared, nothing pressed
  EXPECT_FALSE(t->OnMouseUp({20, 5}));
  EXPECT_TRUE(mManager->GetQueue().empty());
  EXPECT_TRUE(t->OnMouseDown({20, 5}));
  EXPECT_TRUE(t->OnMouseUp({30, 5}));
  bool pressed = false;
  for (TMessage* m : mManager->GetQueue()) pressed = pressed || (m->GetKind() == kButtonPress && m->GetText() == TString("go"));
  EXPECT_TRUE(pressed);
  TLogCapture log;
  t->OnMouseDown({45, 5});
  t->OnMouseUp({45, 5});
  EXPECT_TRUE(log.Contains("ERROR: Command window nowhere not found"));
  EXPECT_FALSE(t->OnMouseDown({5, 5}));  // plain text is no link
}

TEST_F(TextWidgets, ScrollPosition) {
  TText* t = Add<TText>("label = 'a\\nb\\nc\\nd\\ne'");  // five lines of 20 in a box of 40
  t->SetScrollPosition(0);
  EXPECT_FLOAT_EQ(t->GetLayout()->mFirstLine, 0);
  t->SetScrollPosition(1);
  EXPECT_FLOAT_EQ(t->GetLayout()->mFirstLine, 3.5f);  // (0.5 + 3 lines from the end) x 1
  t->SetScale(0.5f, 0);
  EXPECT_FLOAT_EQ(t->GetLayout()->mFirstLine, 1.75f);
}

TEST_F(TextWidgets, EditTypingLimitsAndMessages) {
  TTextEdit* e = Add<TTextEdit>("name = 'who', ignore = '#'");
  for (int i = 0; i < 12; ++i) e->OnChar('a');
  EXPECT_EQ(e->GetText(), TString("aaaaaaaaa"));  // nine fit under the length 10
  EXPECT_EQ(Changes(), 9);
  EXPECT_TRUE(e->OnChar('#'));  // ignored: nothing inserted, still a change
  EXPECT_EQ(e->GetText(), TString("aaaaaaaaa"));
  EXPECT_EQ(Changes(), 10);
  EXPECT_EQ(mManager->GetQueue().back()->GetText(), TString("who"));
  EXPECT_FALSE(e->OnChar(7));
  EXPECT_FALSE(e->OnCharUtf8("\xC3\xA9"));  // multi-byte outside UTF-8 and password mode

  TTextEdit* u = Add<TTextEdit>("utf8 = true, label = 'preset'");
  EXPECT_EQ(u->GetText(), TString("preset"));  // the label is the initial text, untranslated
  u->SetText("");
  for (int i = 0; i < 12; ++i) u->OnCharUtf8("\xC3\xA9");
  EXPECT_EQ(u->GetText().Length(), 20);  // ten characters
  u->SetText("");
  EXPECT_FALSE(u->OnCharUtf8("\xE2\x98\x83"));  // a snowman: in neither font
  EXPECT_EQ(u->GetText(), TString());
}

TEST_F(TextWidgets, CharacterEventsReachTheFocusedEdit) {
  TTextEdit* plain = Add<TTextEdit>("name = 'plain'");
  TTextEdit* utf8 = Add<TTextEdit>("name = 'utf8', utf8 = true");
  for (TTextEdit* e : {plain, utf8}) {
    mManager->SetFocus(e);
    mManager->HandleEvent(Ev(kEventChar, 0, 0, 'a'));
    mManager->HandleEvent(Ev(kEventUnicodeChar, 0, 0, 'b'));
    mManager->HandleEvent(Ev(kEventUnicodeChar, 0, 0, 0xE9));
  }
  EXPECT_EQ(plain->GetText(), TString("ab"));  // a two-byte character outside UTF-8 mode is refused
  EXPECT_EQ(utf8->GetText(), TString("ab\xC3\xA9"));
}

TEST_F(TextWidgets, EditKeysPasswordAndCaret) {
  TTextEdit* e = Add<TTextEdit>("utf8 = true, password = true");
  e->SetText("a\xC3\xA9" "b");
  EXPECT_EQ(e->GetLayout()->GetText(), TString("****"));  // one asterisk per byte, not focused
  EXPECT_TRUE(e->OnKeyDown(uint8_t(-126), 8));  // Left
  EXPECT_TRUE(e->OnKeyDown(uint8_t(-126), 8));
  EXPECT_EQ(e->GetCursor(), 1);
  EXPECT_TRUE(e->OnKeyDown(uint8_t(-1), 8));  // Delete removes the whole 'é'
  EXPECT_EQ(e->GetText(), TString("ab"));
  EXPECT_TRUE(e->OnChar(8));  // Backspace
  EXPECT_EQ(e->GetText(), TString("b"));
  EXPECT_TRUE(e->OnKeyDown(uint8_t(-126), 8));  // at the start: refused, still taken
  EXPECT_FALSE(e->OnKeyDown('a', 0));          // above 'Z'
  EXPECT_TRUE(e->OnKeyDown('A', 0));           // swallowed
  EXPECT_FALSE(e->OnKeyDown('A', 2));

  // The caret: only while focused, from 401 to 799 ms of every 800.
  mManager->SetFocus(e);
  e->GetBlinkClock().SetTime(500);
  e->UpdateDisplay();
  EXPECT_EQ(e->GetLayout()->GetText(), TString("<cursor>*"));
  e->GetBlinkClock().SetTime(900);
  e->UpdateDisplay();
  EXPECT_EQ(e->GetLayout()->GetText(), TString("*"));
  mManager->SetFocus(nullptr);
  e->GetBlinkClock().SetTime(500);
  e->UpdateDisplay();
  EXPECT_EQ(e->GetLayout()->GetText(), TString("*"));
}

TEST_F(TextWidgets, CaretComingBackToAnEmptyEditRedraws) {
  // An empty text's change does not invalidate by itself: the caret's phase change must.
  TTextEdit* e = Add<TTextEdit>("");
  e->GetBlinkClock().SetTime(500);
  mManager->SetFocus(e);
  e->UpdateDisplay();
  EXPECT_EQ(e->GetLayout()->GetText(), TString("<cursor>"));
  mManager->SetFocus(nullptr);  // focus leaves while the phase is on
  e->UpdateDisplay();
  EXPECT_EQ(e->GetLayout()->GetText(), TString());
  mManager->DrawFrame();
  ASSERT_FALSE(mManager->IsInvalidated());
  mManager->SetFocus(e);  // and comes back in the same phase
  e->UpdateDisplay();
  EXPECT_EQ(e->GetLayout()->GetText(), TString("<cursor>"));
  EXPECT_TRUE(mManager->IsInvalidated());
}

TEST_F(TextWidgets, EditPaste) {
  TTextEdit* e = Add<TTextEdit>("ignore = '-'");
  e->SetText("old");
  gClipboardText = "12-34\t56789012";
  EXPECT_TRUE(e->OnKeyDown('V', 2));
  EXPECT_EQ(e->GetText(), TString("12345678"));  // cut to ten characters, then '-' and tab removed
  EXPECT_EQ(Changes(), 0);                        // a paste posts nothing
  gClipboardText = "caf\xC3\xA9";                 // multi-byte outside UTF-8: nothing pasted
  e->OnKeyDown(uint8_t(-124), 8);
  EXPECT_EQ(e->GetText(), TString("12345678"));
}

TEST_F(TextWidgets, TabCyclesThroughEnabledEdits) {
  TTextEdit* a = Add<TTextEdit>("name = 'a'");
  TTextEdit* b = Add<TTextEdit>("name = 'b'");
  TTextEdit* c = Add<TTextEdit>("name = 'c'");
  ASSERT_EQ(a->GetEditList(), b->GetEditList());
  ASSERT_EQ(a->GetEditList(), c->GetEditList());
  ASSERT_EQ(a->GetEditList()->size(), 3u);
  b->SetFlags(b->GetFlags() & ~kWindowShown);  // disabled
  mManager->SetFocus(a);
  EXPECT_FALSE(a->OnChar(9));
  EXPECT_EQ(mManager->GetFocus(), c);
  c->OnChar(9);
  EXPECT_EQ(mManager->GetFocus(), a);  // wraps to the first enabled edit

  auto* alone = new TModalWindow();
  mManager->PushModal(alone);
  auto* single = new TTextEdit();
  alone->AddChild(single, true);
  single->Init(Style("{ w = 50, h = 20 }"));
  mManager->SetFocus(single);
  single->OnChar(9);
  EXPECT_EQ(mManager->GetFocus(), single);
}

}  // namespace
