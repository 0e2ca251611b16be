// fuzz-libs: lf_platform
// The preferences database file: opened (or moved aside), its install row chosen and values read.
#include <cstdint>

#include "core/platform/datacipher.h"
#include "core/platform/prefsdb.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::string path = fuzz::WriteScratch("prefsdb.dat", data, size);
  {
    TDataCipher cipher("FuzzKey");
    TPrefsStore store(path.c_str(), false, &cipher);
    store.SelectInstall("install-key");
    TString value;
    // Reading a user past the last appends profiles: only the stored ones are read.
    int users = store.GetUserCount() < 8 ? store.GetUserCount() : 8;
    for (int user = -1; user < users; user++)
      for (const char* key : {"volume", "name", "level"}) store.GetValue(key, user, value);
    std::vector<uint8_t> meta;
    store.GetMetaValue("lastkey", meta);
  }
  fuzz::ClearScratch();
  return 0;
}
