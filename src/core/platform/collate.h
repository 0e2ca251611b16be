// Optional locale module that orders texts for the whole program.
#pragma once

#include <cstdint>
#include <optional>

#include "core/platform/tstring.h"

// File name of the locale module in the program folder.
inline constexpr const char* kLocaleModuleName = "qvlocale.so";

// A loaded locale module and its "qvCollate" export.
class TDllCollateHandler {
 public:
  using TCollateFn = int (*)(const char* a, const char* b);

  // Loads the module at an absolute path; empty when it is missing, the path is
  // relative or the export is absent.
  static std::optional<TDllCollateHandler> Load(const TString& path);

  TDllCollateHandler(TDllCollateHandler&& other) noexcept;
  TDllCollateHandler& operator=(TDllCollateHandler&&) = delete;
  ~TDllCollateHandler();

  // Low byte of the module's answer, as a signed 8-bit number.
  int8_t Compare(const char* a, const char* b) const;

 private:
  TDllCollateHandler(void* module, TCollateFn collate);
  void* mModule;  // null once moved from
  TCollateFn mCollate;
};

// The handler of the engine context in place, looked for once, at its first call, in the program
// folder; kept to the context's end. Null when there is none.
const TDllCollateHandler* GetCollateHandler();
