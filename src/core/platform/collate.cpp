#include "core/platform/collate.h"

#include <dlfcn.h>

#include <mutex>
#include <utility>

#include "core/platform/programfolder.h"

TDllCollateHandler::TDllCollateHandler(void* module, TCollateFn collate)
    : mModule(module), mCollate(collate) {}

TDllCollateHandler::TDllCollateHandler(TDllCollateHandler&& other) noexcept
    : mModule(std::exchange(other.mModule, nullptr)), mCollate(std::exchange(other.mCollate, nullptr)) {}

TDllCollateHandler::~TDllCollateHandler() {
  if (mModule) dlclose(mModule);
}

std::optional<TDllCollateHandler> TDllCollateHandler::Load(const TString& path) {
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
  return static_cast<int8_t>(mCollate(a, b) & 0xFF);
}

const TDllCollateHandler* GetCollateHandler() {
  // Kept for the whole run and never unloaded, so late comparisons stay valid.
  static const TDllCollateHandler* handler = nullptr;
  static std::once_flag once;
  std::call_once(once, [] {
    auto loaded = TDllCollateHandler::Load(GetProgramFolder() + kLocaleModuleName);
    if (loaded) handler = new TDllCollateHandler(std::move(*loaded));
  });
  return handler;
}
