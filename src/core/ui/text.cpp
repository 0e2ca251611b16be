/*
 * Draws one text layout in a window and lets parts of its text act as links to buttons. Init reads
 * the style and creates the layout; until then mLayout is null, and the methods that draw, scroll
 * or hit-test check for that first. A press stores the command under the pointer, and the release
 * presses the button of that name only when it finds the same command again. Changes of text,
 * scroll position or link hover ask the window manager to redraw.
 */
#include "core/ui/text.h"

#include <algorithm>
#include <climits>

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/renderer.h"
#include "core/render/vecfont.h"
#include "core/script/windowstyle.h"
#include "core/ui/button.h"
#include "core/ui/labeltext.h"
#include "core/ui/message.h"
#include "core/ui/modalwindow.h"
#include "core/ui/textlabel.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"

namespace {

void InvalidateScreen() {
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

// A rotation pivot from the style: a layout coordinate against the text's own extent.
int Pivot(int origin, int extent, bool centre, bool far) {
  // The centre flag wins over far: with an extent of 200, centre adds 100 to the resolved origin,
  // far adds 200, and neither adds nothing.
  int p = TWindow::ResolveCoordinate(origin, 0, extent, false);
  if (centre) p += extent / 2;
  else if (far) p += extent;
  return p;
}

}  // namespace

TText::TText(bool renderTarget) {
  if (renderTarget) AddClassFlags(kWindowTargetPass);
}

TText::~TText() { TTextLayout::Delete(mLayout); }

TWindow* TText::Create() { return new TText(false); }

void TText::InstallLabelAccess() {
  TLabelTextAccess access;
  access.get = [](TWindow* window, TString& text) {
    if (!window || !window->IsKindOf(TText::ClassId())) return false;
    // GetText is virtual, so a TTextEdit hands out its real text here and not the asterisks or
    // caret it shows.
    text = static_cast<TText*>(window)->GetText();
    return true;
  };
  access.set = [](TWindow* window, const TString& text) {
    if (!window || !window->IsKindOf(TText::ClassId())) return false;
    static_cast<TText*>(window)->SetText(text);
    return true;
  };
  SetLabelTextAccess(access);
}

void TText::Init(TWindowStyle& style) {
  TTextFont font = ReadTextFont(style);
  TString name = style.GetString("name", TString());
  TString label = style.GetString("label", TString());
  TWindowManager* manager = GetWindowManager();
  TWindowScript* script = manager ? manager->GetScript() : nullptr;
  TPlatform* platform = GetPlatform();
  label = TranslateLabel(label, script && script->GetLocalizeLabels(),
                         platform ? platform->GetStringTable() : nullptr);
  int defaultFlags = style.GetInt("defflags", 0, 0, INT_MAX);
  // A "flags" entry replaces "defflags" as a whole; the two are not combined.
  int flags = style.GetInt("flags", defaultFlags, 0, INT_MAX);
  int padding = style.GetInt("padding", 0, 0, 4096);
  float rotation = float(style.GetNumber("rotation", 0));
  int originX = style.GetInt("rotationOriginX", 0, -kLayoutMax, kLayoutMax);
  int originY = style.GetInt("rotationOriginY", 0, -kLayoutMax, kLayoutMax);
  int rotationAlign = style.GetInt("rotationAlign", 0, 0, 15);

  TWindow::Init(style);
  // One dimension of 0 is enough to stop here. mLayout then stays null, so Draw does nothing.
  if (Width() == 0 || Height() == 0) {
    Log("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name.CStr(),
        label.CStr());
    return;
  }
  mPadding = padding;
  mLayout = TTextLayout::Create(label, Width(), Height(), flags, font.face.CStr(), font.size, font.color);
  SetSize(Width(), Height());
  // The call is virtual: in a TTextEdit it puts the label into the edit buffer. A plain TText
  // returns early if the layout already holds the same text.
  SetText(label);
  if (rotation != 0) {
    // Bits 1 and 2 of rotationAlign choose the centre or far edge across, 4 and 8 the same
    // downwards. With 9 (1 + 8) a 200 by 40 window adds 100 to x and 40 to y.
    mLayout->SetRotation(rotation, Pivot(originX, Width(), rotationAlign & 1, rotationAlign & 2),
                         Pivot(originY, Height(), rotationAlign & 4, rotationAlign & 8));
  }
}

void TText::SetText(const TString& text) {
  if (!mLayout || text == mLayout->GetText()) return;
  if (mLayout->GetText().Length() != 0) InvalidateScreen();
  mLayout->SetText(text);
}

void TText::SetPlainText(const TString& text) {
  if (!mLayout) return;
  // Set before the text so that the new text is never laid out as markup; it stays on for later
  // SetText calls.
  mLayout->SetPlain(true);
  SetText(text);
}

TString TText::GetText() { return mLayout ? mLayout->GetText() : TString(); }

void TText::GetTextExtent(TRect& out) const {
  out = TRect();
  if (mLayout) mLayout->GetBounds(out, 1.0f);
}

void TText::SetRotation(float degrees, int pivotX, int pivotY) {
  if (mLayout) mLayout->SetRotation(degrees, pivotX, pivotY);
}

void TText::SetScrollPosition(float fraction) {
  if (!mLayout) return;
  // With 8 lines from the end and the default margin of 0.5, a fraction of 0.5 gives 4.25, and 1
  // gives 8.5.
  float first = (mScrollMargin + float(mLayout->CountLinesFromEnd(mScale, mPadding))) * fraction;
  if (first == float(mLayout->GetLineCount())) return;
  mLayout->mFirstLine = first;
  InvalidateScreen();
}

// Despite its name this scrolls: the first argument is the scroll fraction, and mScale stays as it
// is.
void TText::SetScale(float fraction, float) { SetScrollPosition(fraction); }

void TText::Draw() {
  if (!mLayout) return;
  TRenderer* renderer = TRenderer::Instance();
  // Only a call that opened the 2D pass closes it, so drawing inside a pass already begun leaves
  // that pass open.
  bool began = renderer->Begin2d();
  DrawTextInRect(mLayout, GetClientRect(), mScale, mPadding, mAlpha, nullptr);
  if (began) renderer->End2d();
}

bool TText::OnMouseDown(const TPoint& p) {
  if (!mLayout) return false;
  mPressed = mLayout->GetCommandAt(TTextPoint{p.x, p.y}, mPadding);
  return mPressed.Length() != 0;
}

bool TText::OnMouseUp(const TPoint& p) {
  if (mPressed.Length() == 0) return false;
  TString command = mLayout ? mLayout->GetCommandAt(TTextPoint{p.x, p.y}, mPadding) : TString();
  // Releasing over another command, or over none, cancels the click; mPressed is cleared below in
  // either case.
  if (command == mPressed) {
    TModalWindow* modal = GetModalParent();
    TWindow* target = modal ? modal->FindChild(command, -1) : nullptr;
    if (!target)
      Log("ERROR: Command window %s not found", command.CStr());
    else if (!target->IsKindOf(TButton::ClassId()))
      Log("ERROR: Command window %s not a derived class of TButton", command.CStr());
    else
      static_cast<TButton*>(target)->Press();
  }
  mPressed = TString();
  return true;
}

bool TText::OnMouseMove(const TPoint& p) {
  if (!mLayout) return false;
  TTextPoint point{p.x, p.y};
  // Redraw and mouse-over registration happen only when the layout reports true; OnMouseLeave
  // undoes the registration.
  if (!mLayout->UpdateHoverCommand(&point, mPadding)) return false;
  if (TWindowManager* manager = GetWindowManager()) {
    manager->Invalidate();
    manager->AddMouseOver(this);
  }
  return true;
}

bool TText::OnMouseLeave() {
  TWindowManager* manager = GetWindowManager();
  if (mLayout) {
    mLayout->UpdateHoverCommand(nullptr, mPadding);
    if (manager) manager->Invalidate();
  }
  if (manager) manager->RemoveMouseOver(this);
  return true;
}
