/*
 * Runs the keyboard, focus and closing behaviour of a modal window. Key presses are looked up in
 * the hot key map and press a button by name, while Enter and Escape search the child tree for a
 * default or cancel button. Focus given to the window is passed on to its focus child.
 * Registration and lookup both go through NormaliseHotKey, so the spelling of a key does not
 * matter.
 */
#include "core/ui/modalwindow.h"

#include <cctype>

#include "core/platform/log.h"
#include "core/ui/button.h"
#include "core/ui/message.h"
#include "core/ui/windowmanager.h"

// Finds modifiers anywhere in the text and writes them in a fixed order: "Ctrl-Shift-s" becomes
// "shift-ctrl-S". A lone "@" is an ordinary key, not a label prefix.
TString NormaliseHotKey(const TString& text) {
  TString lower = text;
  lower.ToLower();
  int n = lower.Length();
  if (n == 0) return TString();
  TString result;
  if (n == 1 || lower.CharAt(0) != '@') {
    if (lower.Find("shift-") >= 0) result += "shift-";
    if (lower.Find("ctrl-") >= 0 || lower.Find("control-") >= 0) result += "ctrl-";
    if (lower.Find("alt-") >= 0) result += "alt-";
  } else {
    result = "@";
  }
  char last = static_cast<char>(std::toupper(static_cast<unsigned char>(lower.CharAt(n - 1))));
  result += TString(&last, 1);
  return result;
}

TWindowClassId TModalWindow::ClassId() { return reinterpret_cast<TWindowClassId>(&TModalWindow::ClassId); }

TModalWindow::TModalWindow() : mTasks(std::make_unique<TTaskList>()) {
  AddClassFlags(kWindowModal | kWindowTakesFocus);
}

// Posts the id text with a null target, as the window itself is going away.
TModalWindow::~TModalWindow() {
  if (TWindowManager* manager = GetWindowManager())
    manager->PostMessage(new TMessage(kModalClosed, GetIdString(), nullptr));
  mTasks.reset();
  mHotKeys.clear();
  mCoverSet.clear();
}

bool TModalWindow::OnNewParent() {
  mClock.Resume();
  return true;
}

void TModalWindow::PostCreate(TWindowStyle& style) {
  FitToChildren();
  TWindow::PostCreate(style);
}

// A close message counts as handled even without a text, but only a text naming a modal pops
// anything.
bool TModalWindow::OnMessage(TMessage* message) {
  if (message->GetKind() != kCloseWindow) return false;
  if (message->GetText().Length() != 0)
    if (TWindowManager* manager = GetWindowManager()) manager->DoPopModal(message->GetText());
  return true;
}

void TModalWindow::OnSetFocus(TWindow* previous) {
  if (!mFocusChild) return;
  if (TWindowManager* manager = GetWindowManager()) manager->SetFocus(mFocusChild);
  (void)previous;
}

// Moves the focus at once only if this window holds it; otherwise OnSetFocus passes it on later.
void TModalWindow::SetFocusWindow(TWindow* window) {
  mFocusChild = window;
  TWindowManager* manager = GetWindowManager();
  if (manager && manager->GetFocus() == this) manager->SetFocus(window);
}

// The window is opaque while at least one window covers it. A set makes repeated reports from one
// window count once.
void TModalWindow::ReportCover(TWindow* window, bool covers) {
  if (covers)
    mCoverSet.insert(window);
  else
    mCoverSet.erase(window);
  uint32_t flags = GetFlags();
  SetFlags(mCoverSet.empty() ? flags & ~kWindowOpaque : flags | kWindowOpaque);
}

// An empty button name removes the key's registration.
void TModalWindow::RegisterHotKey(const TString& key, const TString& buttonName) {
  TString normal = NormaliseHotKey(key);
  if (normal.Length() == 0) return;
  if (buttonName.Length() == 0)
    mHotKeys.erase(normal);
  else
    mHotKeys[normal] = buttonName;
}

void TModalWindow::PressButtonByName(const TString& name) {
  TWindow* window = FindChild(name, -1);
  if (window && window->IsKindOf(TButton::ClassId())) {
    static_cast<TButton*>(window)->Press();
    return;
  }
  Log("ERROR: Hot key button not found. Button:'%s'", name.CStr());
}

bool TModalWindow::OnKeyDown(uint8_t key, int flags) {
  TString s;
  if (flags & 1) s += "shift-";
  if (flags & 2) s += "ctrl-";
  if (flags & 4) s += "alt-";
  char c = static_cast<char>(key);
  s += TString(&c, 1);
  auto it = mHotKeys.find(NormaliseHotKey(s));
  if (it == mHotKeys.end()) {
    // Without an exact match the label hot key is tried, whatever modifiers are down: ctrl with S
    // looks for "ctrl-S", then "@S".
    char raw[2] = {'@', c};
    it = mHotKeys.find(TString(raw, 2));
    if (it == mHotKeys.end()) return false;
  }
  // Copied, because the press can run an action that changes the map.
  TString button = it->second;
  PressButtonByName(button);
  SetHotKeySwallow(true);
  return true;
}

// A later enabled match replaces an earlier one; once both roles are filled the visit returns
// false.
bool TFindDefaultSpider::Visit(TWindow* window) {
  if (window->IsKindOf(TButton::ClassId())) {
    auto* button = static_cast<TButton*>(window);
    if (button->IsDefault() && button->IsEnabled()) mDefault = button;
    if (button->IsCancel() && button->IsEnabled()) mCancel = button;
    if (mDefault && mCancel) return false;
  }
  window->VisitChildren(*this, false);
  return true;
}

bool TModalWindow::OnChar(uint8_t character) {
  if (character != 13 && character != 27) return false;
  auto* message = new TMessage(kDefaultAction, TString(), nullptr);
  TFindDefaultSpider spider;
  VisitChildren(spider, false);
  TButton* button = character == 13 ? spider.mDefault : spider.mCancel;
  // True means the button has left the screen, and this window may have gone with it, so no member
  // is used after it. If the button stays, or none was found, the default action message still
  // bubbles from the focus window.
  if (button && button->SendPress()) {
    delete message;
    return true;
  }
  TWindowManager* manager = GetWindowManager();
  TWindow* from = manager && manager->GetFocus() ? manager->GetFocus() : this;
  from->BubbleMessage(message);
  return true;
}
