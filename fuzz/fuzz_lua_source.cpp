// fuzz-libs: lf_lua
// The interpreter's source loader, and the loaded code run under a memory limit and a step budget.
#include <cstdint>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Binary chunks have their own target.
  if (size > 0 && data[0] == 0x1B) return 0;
  fuzz::LuaSandbox lua;
  lua.Run(reinterpret_cast<const char*>(data), size);
  return 0;
}
