/*
 * Keeps the posted quit in the platform state: posting again replaces the code, and taking it
 * clears only the flag.
 */
#include "core/platform/sysmessage.h"

#include "core/platform/platformstate.h"

// Shift and control together (0x0C) give 3.
int MouseKeyFlags(uintptr_t wParam) {
  int flags = 0;
  if (wParam & kMouseKeyShift) flags |= 1;
  if (wParam & kMouseKeyControl) flags |= 2;
  return flags;
}

void PostQuit(int exitCode) {
  PlatformState().quitPosted = true;
  PlatformState().quitCode = exitCode;
}

bool TakePostedQuit(int* exitCode) {
  if (!PlatformState().quitPosted) return false;
  PlatformState().quitPosted = false;
  if (exitCode) *exitCode = PlatformState().quitCode;
  return true;
}

bool IsQuitPosted() { return PlatformState().quitPosted; }
