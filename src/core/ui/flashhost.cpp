#include "core/ui/flashhost.h"

#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/ui/windowmanager.h"

bool TFlashHost::Start(int reserved, bool translate, bool allowInput) {
  (void)reserved;
  (void)translate;
  (void)allowInput;
  Log("Movie '%s' not played: no movie player on this system", mPath.CStr());
  Close();
  return false;
}

void TFlashHost::Close() {
  if (TWindowManager* manager = GetWindowManager()) {
    manager->SetMovieLock(false);
    if (mTookInput) manager->SetMovieInput(false);
    manager->Invalidate();
  }
  if (TPlatform* platform = GetPlatform()) platform->ShowMouseCursor(true);
  mPlaying = false;
  mTookInput = false;
}
