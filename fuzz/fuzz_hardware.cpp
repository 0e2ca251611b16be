// fuzz-libs: lf_services
// The hardware report's inputs: the report file "dxdiag.xml" as the metrics recorder reads it, and
// the same bytes as /proc/cpuinfo, /proc/meminfo and /etc/os-release texts.
#include <cstdint>
#include <string>
#include <vector>

#include "core/platform/xml.h"
#include "core/services/hardwarereport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  const char* text = reinterpret_cast<const char*>(data);
  TXmlNode document;
  document.Parse(text, static_cast<int>(size));
  std::vector<TString> names, texts;
  ReadHardwareDocument(document, names, texts);
  if (texts.size() != 30 || names.size() > texts.size()) __builtin_trap();

  std::string kernelText(text, size);
  ProcessorFromCpuInfo(kernelText);
  MemoryFromMemInfo(kernelText);
  PageFileFromMemInfo(kernelText);
  SystemFromOsRelease(kernelText, "Linux", "6.1");
  return 0;
}
