#include "core/platform/testharness.h"

#include "core/platform/programfolder.h"

#include <dlfcn.h>

uintptr_t RunTestHook(const char** commandLine) {
  TString folder = GetProgramFolder();
  if (folder.Length() == 0) return 0;
  // The module stays loaded: the command line it hands back may live in it.
  void* module = dlopen((folder + LF_HARNESS_MODULE_NAME).CStr(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return 0;
  auto hook = reinterpret_cast<TTestHookFunc>(dlsym(module, LF_HARNESS_HOOK_NAME));
  if (!hook) {
    dlclose(module);
    return 0;
  }
  return hook(commandLine);
}
