// fuzz-libs: lf_platform
// The "ZXML" container: inflating a compressed XML text.
#include <cstdint>
#include <vector>

#include "core/platform/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* text = reinterpret_cast<const char*>(data);
  if (!IsZxml(text, size)) return 0;
  std::vector<char> out;
  if (InflateZxml(text, size, out)) {
    TXmlNode root;
    root.Parse(out.data(), int(out.size()));
  }
  return 0;
}
