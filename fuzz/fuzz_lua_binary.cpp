// fuzz-libs: lf_lua
// The interpreter's binary chunk loader and code checker, and the loaded code run under a memory
// limit and a step budget.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Every input is taken as a binary chunk: the signature byte is supplied when missing.
  std::string chunk(reinterpret_cast<const char*>(data), size);
  if (chunk.empty() || chunk[0] != '\x1B') chunk.insert(0, 1, '\x1B');
  fuzz::LuaSandbox lua;
  lua.Run(chunk.data(), chunk.size());
  return 0;
}
