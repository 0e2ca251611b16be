// fuzz-libs: lf_services
// The saved score file. An input is the score document, enciphered and checksummed here as the
// store saves it, so the fuzzer reaches the document reader; an input starting with 0xFF is taken
// as the raw file bytes after that byte.
#include <cstdint>
#include <vector>

#include "core/platform/datacipher.h"
#include "core/platform/file.h"
#include "core/services/hiscorestore.h"
#include "fuzz/fuzz_support.h"

namespace {

const char kKey[] = "FuzzKey";

std::vector<uint8_t> Encipher(TDataCipher& cipher, const uint8_t* data, size_t size) {
  std::vector<uint8_t> out(size + 16);
  if (cipher.Encrypt(data, int(size), out.data(), int(out.size()), false) != 0) return {};
  out.resize(size_t(cipher.GetLastLength()));
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  SetDataFolders(fuzz::Scratch().c_str(), "", "");
  std::vector<uint8_t> file;
  if (size > 0 && data[0] == 0xFF) {
    file.assign(data + 1, data + size);
  } else {
    TDataCipher cipher(kKey);
    file = Encipher(cipher, data, size);
    uint32_t sum = HiscoreChecksum(file.data(), int(file.size()));
    uint8_t sumBytes[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
    std::vector<uint8_t> tail = Encipher(cipher, sumBytes, 4);
    file.insert(file.end(), tail.begin(), tail.end());
  }
  fuzz::WriteScratch("hiscore.dat", file.data(), file.size());
  {
    THiscoreStore store(kKey, false);
    store.LoadSavedScores();
    for (const auto& [mode, table] : store.Tables()) {
      char name[64], gameData[256];
      int rank, score;
      uint8_t anonymous;
      for (int i = 0; i < store.GetScoreCount(mode); i++)
        store.GetScore(mode, i, &rank, name, sizeof name, &anonymous, &score, gameData, sizeof gameData);
    }
  }
  ClearFileSystem();
  fuzz::ClearScratch();
  return 0;
}
