// fuzz-libs: lf_platform
// The XML parser (plain and "ZXML" texts) and the writer over what it built.
#include <cstdint>

#include "core/platform/xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TXmlNode root;
  root.Parse(reinterpret_cast<const char*>(data), int(size));
  TString text = root.Write();
  TXmlNode again;
  again.Parse(text.CStr());
  return 0;
}
