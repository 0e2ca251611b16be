/*
 * Finds an optional shared module that compares texts and keeps it open as long as its handler
 * lives. Load opens the module and looks up its export; GetCollateHandler triggers this through
 * the context's TCollateState, and later calls in that context reuse the outcome, a failed load
 * included.
 */
#include "core/platform/collate.h"

#include <dlfcn.h>

#include <utility>

#include "core/platform/enginecontext.h"
#include "core/platform/programfolder.h"

TDllCollateHandler::TDllCollateHandler(void* module, TCollateFn collate)
    : mModule(module), mCollate(collate) {}

// Emptying the source leaves a single owner, so dlclose runs once per load although the handler is
// moved on its way into TCollateState.
TDllCollateHandler::TDllCollateHandler(TDllCollateHandler&& other) noexcept
    : mModule(std::exchange(other.mModule, nullptr)), mCollate(std::exchange(other.mCollate, nullptr)) {}

TDllCollateHandler::~TDllCollateHandler() {
  if (mModule) dlclose(mModule);
}

std::optional<TDllCollateHandler> TDllCollateHandler::Load(const TString& path) {
  // A name without a slash would make dlopen search the system's library folders.
  if (path.CharAt(0) != '/') return std::nullopt;
  void* module = dlopen(path.CStr(), RTLD_NOW | RTLD_LOCAL);
  if (!module) return std::nullopt;
  auto collate = reinterpret_cast<TCollateFn>(dlsym(module, "qvCollate"));
  if (!collate) {
    dlclose(module);
    return std::nullopt;
  }
  return TDllCollateHandler(module, collate);
}

int8_t TDllCollateHandler::Compare(const char* a, const char* b) const {
  // An answer of 255 gives -1, and 256 gives 0.
  return static_cast<int8_t>(mCollate(a, b) & 0xFF);
}

namespace {

// The engine context's part: the program folder's module, looked for once, kept to the context's end.
struct TCollateState {
  TCollateState() {
    auto loaded = TDllCollateHandler::Load(GetProgramFolder() + kLocaleModuleName);
    if (loaded) handler.emplace(std::move(*loaded));
  }
  std::optional<TDllCollateHandler> handler;
};

}  // namespace

const TDllCollateHandler* GetCollateHandler() {
  std::optional<TDllCollateHandler>& handler = Context().Part<TCollateState>().handler;
  return handler ? &*handler : nullptr;
}
