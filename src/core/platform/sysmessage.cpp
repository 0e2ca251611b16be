#include "core/platform/sysmessage.h"

namespace {

bool gQuitPosted = false;
int gQuitCode = 0;

}  // namespace

int MouseKeyFlags(uintptr_t wParam) {
  int flags = 0;
  if (wParam & kMouseKeyShift) flags |= 1;
  if (wParam & kMouseKeyControl) flags |= 2;
  return flags;
}

void PostQuit(int exitCode) {
  gQuitPosted = true;
  gQuitCode = exitCode;
}

bool TakePostedQuit(int* exitCode) {
  if (!gQuitPosted) return false;
  gQuitPosted = false;
  if (exitCode) *exitCode = gQuitCode;
  return true;
}

bool IsQuitPosted() { return gQuitPosted; }
