/*
 * Turns keystrokes into edits of a text buffer and shows the result through the text layout.
 * OnCharUtf8 and OnKeyDown ask OnEditChar or OnEditEvent for permission in most cases, change
 * mBuffer, then call UpdateDisplay, so the buffer keeps the real text while the layout holds
 * asterisks and caret. Edits under the same modal window share a list of raw pointers that Tab
 * walks through. An edit joins it as soon as it has a modal parent, which is why several entry
 * points call JoinEditList, and must leave it before it dies.
 */
#include <algorithm>

#include "core/platform/platform.h"
#include "core/platform/testseams.h"
#include "core/render/vecfont.h"
#include "core/script/windowstyle.h"
#include "core/ui/message.h"
#include "core/ui/modalwindow.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"

namespace {

// Key codes are compared as signed bytes: key 130 (0x82) becomes -126, the left arrow.
enum : int8_t { kKeyLeft = -126, kKeyRight = -125, kKeyInsert = -124, kKeyDelete = -1 };
enum : int { kShift = 1, kCtrl = 2, kAlt = 4, kExtended = 8 };

TString PlatformClipboard() {
  TPlatform* platform = GetPlatform();
  return platform ? platform->GetClipboardText() : TString();
}

}  // namespace

TTextEdit::TTextEdit() : TText(false) {
  AddClassFlags(kWindowTakesFocus);
  // CaretOn needs more than 400 ms, so a clock starting at 0 begins in the phase without a caret.
  mBlink.SetTime(0);
  mBlink.Resume();
}

TTextEdit::~TTextEdit() {
  // The other edits reach this one through the shared list; left in it, a later Tab could focus a
  // destroyed window.
  LeaveEditList();
  StopAnimation();
}

bool TTextEdit::OnNewParent() {
  JoinEditList();
  return true;
}

void TTextEdit::Init(TWindowStyle& style) {
  JoinEditList();
  bool password = style.GetBool("password", false);
  int length = style.GetInt("length", 10, 0, 65536);
  TString ignore = style.GetString("ignore", TString());
  mBuffer.mUtf8 = style.GetBool("utf8", false);
  TWindowManager* manager = GetWindowManager();
  TWindowScript* script = manager ? manager->GetScript() : nullptr;
  // The edit's initial text is content, so translation is switched off while TText::Init reads the
  // label; the earlier setting is put back afterwards.
  bool translate = script && script->SetLocalizeLabels(false);
  // Needed before TText::Init, which sets the text and thereby displays it; a password label would
  // otherwise appear readable.
  mBuffer.mPassword = password;
  TText::Init(style);
  if (script) script->SetLocalizeLabels(translate);
  // The limit and the ignore set govern typing and pasting; the label set by Init is not cut to
  // them.
  mBuffer.mMaxLength = length;
  mBuffer.mIgnore = ignore;
}

void TTextEdit::Draw() {
  JoinEditList();
  TText::Draw();
}

bool TTextEdit::OnTaskAnimate() {
  UpdateDisplay();
  return true;
}

void TTextEdit::JoinEditList() {
  if (mEditList) return;
  TModalWindow* modal = GetModalParent();
  if (!modal) return;
  StartAnimation(200, true, true, false);
  // The first list of another edit found in each level of the modal's tree, front first; a list
  // found later replaces one taken before.
  struct TTextSpider : TWindowSpider {
    TTextEdit* self;
    explicit TTextSpider(TTextEdit* edit) : self(edit) {}
    bool Visit(TWindow* window) override {
      if (window->IsKindOf(TTextEdit::ClassId())) {
        auto* other = static_cast<TTextEdit*>(window);
        const auto& list = other->mEditList;
        // Passes over this edit, edits that have no list yet, and lists this edit is already in,
        // so it is not added twice.
        if (other == self || !list || std::find(list->begin(), list->end(), self) != list->end()) return true;
        // Leaving the earlier list first keeps the edit in one list at a time.
        self->LeaveEditList();
        self->mEditList = list;
        list->push_back(self);
        return false;
      }
      window->VisitChildren(*this, false);
      return true;
    }
  } spider(this);
  modal->VisitChildren(spider, false);
  // With no list to share, the edit starts one holding itself, which later edits can find and
  // join.
  if (!mEditList) mEditList = std::make_shared<std::list<TTextEdit*>>(1, this);
}

void TTextEdit::LeaveEditList() {
  if (mEditList) mEditList->remove(this);
  mEditList.reset();
}

void TTextEdit::SetText(const TString& text) {
  mBuffer.SetText(text);
  UpdateDisplay();
}

void TTextEdit::SetPassword(bool on) {
  mBuffer.mPassword = on;
  UpdateDisplay();
}

void TTextEdit::UpdateDisplay() {
  TWindowManager* manager = GetWindowManager();
  bool focused = manager && manager->GetFocus() == this;
  bool caret = false;
  TString shown = mBuffer.Shown(focused, uint32_t(mBlink.GetTime()), caret);
  // Without the focus no caret is drawn: remembering that lets a caret coming back in the same
  // phase redraw, even in an empty edit whose text change alone does not.
  if (caret != mCaretShown) {
    if (manager) manager->Invalidate();
    mCaretShown = caret;
  }
  // The qualified call matters: the virtual SetText would store the asterisks and caret in the
  // buffer and call UpdateDisplay again without end.
  TText::SetText(shown);
}

bool TTextEdit::OnEditEvent(int kind, uint32_t character) {
  switch (kind) {
    case kInsert:
      // In UTF-8 mode the limit has already been tested by OnEditChar, so here only the byte limit
      // counts.
      if (mBuffer.mUtf8 || !mBuffer.IsFull()) return true;
      OnEditEvent(kRefused, character);
      return false;
    case kMove:
    case kPaste:
      return true;
    default:
      return false;
  }
}

bool TTextEdit::OnEditChar(int kind, uint32_t codePoint) {
  if (kind == kInsert) {
    bool refused = mBuffer.mUtf8 && mBuffer.IsFull();
    if (!refused && mLayout) {
      TFontManager& fonts = GetFontManager();
      TVecFont* face = fonts.GetFont(mLayout->GetFontName());
      TVecFont* fallback = fonts.GetFont("fonts/default.mvec");
      // A character is refused only if neither the edit's own font nor the default one has a glyph
      // for it; a font that is not found counts as having none.
      refused = (!face || face->FindGlyph(codePoint) < 0) && (!fallback || fallback->FindGlyph(codePoint) < 0);
    }
    if (refused) {
      if (codePoint > 127)
        OnEditChar(kRefused, codePoint);
      else
        OnEditEvent(kRefused, codePoint);
      return false;
    }
  }
  // OnEditEvent sees plain ASCII only: code point 233 arrives there as 32, while an override of
  // OnEditChar gets the real value.
  return OnEditEvent(kind, codePoint < 128 ? codePoint : 32);
}

bool TTextEdit::OnChar(uint8_t character) {
  char bytes[2] = {char(character), 0};
  return OnCharUtf8(TString(bytes, 1));
}

bool TTextEdit::OnCharUtf8(const TString& ch) {
  bool handled = false;
  const uint8_t first = uint8_t(ch.CharAt(0));
  if (first == 8) {
    if (mBuffer.GetCursor() == 0) {
      handled = OnEditChar(kRefused, 8);
    } else if (OnEditEvent(kMove, 8)) {
      mBuffer.Backspace();
      UpdateDisplay();
      handled = true;
    }
  } else if (first == 9) {
    // A derived edit keeps the Tab by returning true; the base answer is false, which moves the
    // focus on.
    if (!OnEditChar(kTab, 9)) {
      if (mEditList && !mEditList->empty()) {
        auto at = std::find(mEditList->begin(), mEditList->end(), this);
        TTextEdit* next = this;
        // Starts after this edit and wraps round, taking the first enabled one. For edits 1, 2, 3
        // with 2 focused and 3 disabled, it picks 1. The count bounds the walk when none is
        // enabled.
        for (size_t i = 0; i < mEditList->size(); ++i) {
          if (at == mEditList->end() || ++at == mEditList->end()) at = mEditList->begin();
          next = *at;
          if (next->IsEnabled()) break;
        }
        if (TWindowManager* manager = GetWindowManager()) manager->SetFocus(next);
      }
      return false;
    }
    handled = true;
  } else if (first == 13) {
    handled = OnEditChar(kEnter, 13);
  } else if (mBuffer.IsPrintable(ch)) {
    if (mBuffer.IsIgnored(ch)) {
      // An ignored character is swallowed: the text stays the same, yet it counts as handled.
      handled = true;
    } else if (OnEditChar(kInsert, TTextEditBuffer::CodePointAt(ch, 0))) {
      mBuffer.Insert(ch);
      UpdateDisplay();
      handled = true;
    }
  } else {
    return false;
  }
  if (handled) {
    if (TWindowManager* manager = GetWindowManager())
      manager->PostMessage(new TMessage(kTextEditChanged, GetName(), nullptr));
  }
  return handled;
}

bool TTextEdit::OnKeyDown(uint8_t key, int flags) {
  JoinEditList();
  const int8_t code = int8_t(key);
  if (code == kKeyLeft || code == kKeyRight) {
    bool left = code == kKeyLeft;
    if (left ? mBuffer.GetCursor() == 0 : mBuffer.GetCursor() >= mBuffer.GetText().Length()) {
      OnEditEvent(kRefused, key);
      return true;
    }
    if (OnEditEvent(kMove, key)) {
      left ? mBuffer.Left() : mBuffer.Right();
      UpdateDisplay();
      return true;
    }
  } else if (code == kKeyDelete) {
    if (mBuffer.Delete())
      UpdateDisplay();
    else
      OnEditEvent(kRefused, key);
    return true;
  } else if (code > 'Z') {
    return false;
  } else if ((key == 'V' && (flags & kCtrl)) || code == kKeyInsert) {
    if (OnEditChar(kPaste, 0)) {
      TString clipboard = TestSeams().clipboard ? TestSeams().clipboard() : PlatformClipboard();
      // Outside UTF-8 mode one byte of 0xC0 or more makes the clipboard unusable, and the old text
      // stays.
      bool usable = clipboard.Length() != 0 && (mBuffer.mUtf8 || [&] {
        for (int i = 0; i < clipboard.Length(); ++i)
          if (uint8_t(clipboard.CharAt(i)) >= 0xC0) return false;
        return true;
      }());
      if (usable) {
        TString pasted = mBuffer.CleanPaste(clipboard);
        // A paste replaces the whole text. Clearing first lets the insert check below measure an
        // empty buffer; its space stands for the whole paste, and its answer is not used.
        mBuffer.SetText(TString());
        if (pasted.Length() != 0) OnEditChar(kInsert, 32);
        SetText(pasted);
        return true;
      }
    }
  }
  // Plain and shifted keys are claimed, those with Ctrl, Alt or the extended flag are not: flags 1
  // gives true, 2 gives false.
  return (flags & (kCtrl | kAlt | kExtended)) == 0;
}
