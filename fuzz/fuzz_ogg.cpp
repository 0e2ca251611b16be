// fuzz-libs: lf_audio
// Ogg Vorbis sounds through the engine file layer: opened streaming and in memory (short ones are
// decoded whole), read to the end in pieces, then read again from the start and from a position
// taken from the input.
#include <cstdint>
#include <vector>

#include "core/audio/oggdatasource.h"
#include "fuzz/fuzz_support.h"

namespace {

// Decoded bytes read per opening at most: enough for every seed, bounded for the fuzzer.
constexpr uint64_t kReadLimit = 4u << 20;

void ReadThrough(TSoundDataSource& source, uint32_t jump) {
  if (source.GetChannels() <= 0 || source.GetRate() <= 0) __builtin_trap();
  std::vector<uint8_t> buffer(8192);
  uint32_t position = 0;
  while (position < kReadLimit) {
    uint32_t n = source.Read(buffer.data(), position, uint32_t(buffer.size()));
    if (n > buffer.size()) __builtin_trap();
    if (n == 0) break;
    position += n;
  }
  source.Read(buffer.data(), 0, 100);
  source.Read(buffer.data(), jump, uint32_t(buffer.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  uint32_t jump = 0;
  for (size_t i = 0; i < 4 && i < size; ++i) jump = jump << 8 | data[size - 1 - i];
  fuzz::MemoryFile file("fuzz/input.ogg", data, size);
  TOggDataSourceBuilder builder;
  for (bool streaming : {true, false}) {
    std::shared_ptr<TSoundDataSource> source = builder.Build("fuzz/input.ogg", streaming);
    if (source) ReadThrough(*source, jump % (source->GetTotalBytes() + 1));
  }
  return 0;
}
