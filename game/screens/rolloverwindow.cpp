/*
 * Turns pointer movement over this window into showing or hiding a second window of the same modal
 * screen. The first move registers with the window manager and shows the target; a move outside
 * the bounds, a leave notice or destruction undoes both. mHovered pairs each registration with one
 * removal.
 */
#include "game/screens/rolloverwindow.h"

#include "core/script/windowstyle.h"
#include "core/ui/labeltext.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"

TRolloverWindow::~TRolloverWindow() {
  if (mHovered) Leave();
}

void TRolloverWindow::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  mTarget = style.GetString("activate", "");
  mText = style.GetString("text", "");
}

void TRolloverWindow::Show(bool on) {
  TModalWindow* modal = GetModalParent();
  if (mTarget.Length() > 0 && modal != nullptr) {
    if (TWindow* target = modal->FindChild(mTarget, -1)) {
      if (on) {
        target->SetFlags(target->GetFlags() | kWindowShown);
        if (mText.Length() > 0) SetLabelText(target, mText);
      } else {
        target->SetFlags(target->GetFlags() & ~kWindowShown);
      }
    }
  }
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void TRolloverWindow::Leave() {
  if (TWindowManager* manager = GetWindowManager()) manager->RemoveMouseOver(this);
  mHovered = false;
  Show(false);
}

bool TRolloverWindow::OnMouseMove(const TPoint& point) {
  if (!mHovered) {
    mHovered = true;
    if (TWindowManager* manager = GetWindowManager()) manager->AddMouseOver(this);
    Show(true);
  } else if (point.x < 0 || point.y < 0 || point.x >= Width() || point.y >= Height()) {
    // Coordinates count from the window's own corner: at width 100, x = 99 is still inside and x =
    // 100 leaves.
    Leave();
  }
  return false;
}

bool TRolloverWindow::OnMouseLeave() {
  if (mHovered) Leave();
  return false;
}
