/*
 * Ends the process at once through the exit hook or std::exit, or notes the request in the
 * platform state and posts a quit.
 */
#include "core/platform/processexit.h"

#include <atomic>
#include <cstdlib>

#include "core/platform/platformstate.h"
#include "core/platform/sysmessage.h"
#include "core/platform/testseams.h"

void ExitProgram(int code) {
  if (TExitHook hook = TestSeams().exit.Get()) {
    hook(code);
    return;
  }
  std::exit(code);
}

TExitHook SetExitHook(TExitHook hook) {
  TExitHook previous = TestSeams().exit.Get();
  EditTestSeams().exit = hook;
  return previous;
}

bool IsProgramEndRequested() { return PlatformState().exitRequested; }

void RequestProgramEnd(int code) {
  // Only the first code is kept, but each call posts a quit.
  if (!PlatformState().exitRequested) {
    PlatformState().exitRequested = true;
    PlatformState().exitCode = code;
  }
  PostQuit(code);
}
