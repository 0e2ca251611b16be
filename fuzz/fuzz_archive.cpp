// fuzz-libs: lf_platform
// Asset archives: the directory read at mount time and every entry read through the index.
#include <cstdint>

#include "core/platform/archive.h"
#include "core/platform/file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string path = fuzz::WriteScratch("data.qvp", data, size);
  TFileIndex index;
  MountArchive(index, TString(path.c_str()));
  char buffer[4096];
  for (const auto& [key, location] : index) {
    TFlatFileMap entry;
    if (!entry.Open(location, kFileReadBinary)) continue;
    entry.Length();
    while (entry.Read(buffer, sizeof buffer) > 0) {
    }
    entry.Seek(-1, kSeekEnd);
    entry.Read(buffer, 8);
  }
  ClearFileSystem();
  fuzz::ClearScratch();
  return 0;
}
