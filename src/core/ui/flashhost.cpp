/*
 * Takes every movie start down its failure path: nothing plays, and the game cursor ends up as it
 * was. The constructor and Start save the cursor state, and RestoreCursor puts it back after a
 * failed start and on Close. The destructor calls Close, so the window manager's movie lock is
 * released then too.
 */
#include "core/ui/flashhost.h"

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/render/dxdisplayhandler.h"
#include "core/ui/windowmanager.h"

TFlashHost::TFlashHost(const TString& path) : mPath(path) {
  if (TPlatform* platform = GetPlatform()) mCursorWasShown = platform->IsMouseCursorShown();
}

TFlashHost::~TFlashHost() { Close(); }

bool TFlashHost::Start(bool loop, bool setVariables, bool interactive) {
  (void)loop;
  (void)setVariables;
  (void)interactive;
  if (GetDisplayStatus() == TDisplayStatus::kBroken) return false;
  TPlatform* platform = GetPlatform();
  if (platform != nullptr) {
    // Read again before hiding, because the state may have changed since construction.
    mCursorWasShown = platform->IsMouseCursorShown();
    platform->ShowMouseCursor(false);
  }
  Log("Movie '%s' not played: no movie player on this system", mPath.CStr());
  RestoreCursor();
  return false;
}

void TFlashHost::Close() {
  if (TWindowManager* manager = GetWindowManager()) {
    manager->SetMovieLock(false);
    if (mInteractive) manager->SetMovieInput(false);
    manager->Invalidate();
  }
  RestoreCursor();
  mPlaying = false;
  mInteractive = false;
}

void TFlashHost::RestoreCursor() {
  if (TPlatform* platform = GetPlatform()) platform->ShowMouseCursor(mCursorWasShown);
}
