// fuzz-libs: lf_platform
// String table files (plain or "ZXML") and the expansion of their texts.
#include <cstdint>

#include "core/platform/stringtable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TStringTable table;
  table.AddRows(reinterpret_cast<const char*>(data), size);
  for (const char* label : {"title", "a", "label", "name"}) table.GetString(label, "one", "two", "three");
  return 0;
}
