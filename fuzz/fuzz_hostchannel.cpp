// fuzz-libs: lf_platform
// The host channel's record reader: the input, fed in pieces whose sizes the first byte chooses,
// must come out as one record per 12 bytes, in order.
#include <cstdint>
#include <cstring>

#include "core/platform/hostchannel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > (1u << 16)) return 0;
  const size_t step = 1 + data[0] % 29;
  ++data;
  --size;
  THostRecordReader reader;
  size_t taken = 0;
  for (size_t at = 0; at < size; at += step) {
    reader.Feed(data + at, size - at < step ? size - at : step);
    THostRecord record;
    while (reader.Take(record)) {
      unsigned char bytes[kHostRecordSize];
      EncodeHostRecord(record, bytes);
      if (std::memcmp(bytes, data + taken * kHostRecordSize, kHostRecordSize) != 0) __builtin_trap();
      ++taken;
    }
  }
  if (taken != size / kHostRecordSize || reader.Buffered() >= kHostRecordSize) __builtin_trap();
  return 0;
}
