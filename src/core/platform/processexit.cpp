#include "core/platform/processexit.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<TExitHook> gExitHook{nullptr};

}  // namespace

void ExitProgram(int code) {
  if (TExitHook hook = gExitHook.load(std::memory_order_acquire)) {
    hook(code);
    return;
  }
  std::exit(code);
}

TExitHook SetExitHook(TExitHook hook) { return gExitHook.exchange(hook, std::memory_order_acq_rel); }
