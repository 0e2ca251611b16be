#include "core/platform/guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <random>

namespace {

void FillRandomBytes(uint8_t* out, size_t size) {
  size_t done = 0;
  while (done < size) {
    ssize_t got = getrandom(out + done, size - done, 0);
    if (got > 0) {
      done += static_cast<size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      break;
    }
  }
  if (done < size) {
    std::random_device device;
    for (; done < size; ++done) out[done] = static_cast<uint8_t>(device());
  }
}

}  // namespace

void CreateGuid(uint8_t guid[16]) {
  FillRandomBytes(guid, 16);
  // The third field is stored little-endian: its high byte, which carries the
  // version, is byte 7. Byte 8 carries the variant.
  guid[7] = static_cast<uint8_t>((guid[7] & 0x0F) | 0x40);
  guid[8] = static_cast<uint8_t>((guid[8] & 0x3F) | 0x80);
}
