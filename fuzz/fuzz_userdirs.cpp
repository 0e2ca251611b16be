// fuzz-libs: lf_platform
// The desktop entry of a user-dirs.dirs file: whatever the text, the answer is empty or absolute.
#include <cstdint>
#include <string>

#include "core/platform/folders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  for (const char* home : {"/home/fuzz", ""}) {
    std::string desktop = ParseUserDirsDesktop(text, home);
    if (!desktop.empty() && desktop[0] != '/') __builtin_trap();
  }
  return 0;
}
