/* A test-harness module: replaces the command line and answers a window handle. */
#include <stdint.h>

#ifndef LF_NO_HOOK
uintptr_t TestHook(const char** commandLine) {
  *commandLine = "--harnessed -x";
  return 0x1234;
}
#else
int NotTheHook(void) { return 1; }
#endif
