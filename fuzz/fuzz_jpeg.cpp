// fuzz-libs: lf_render
// The JPEG reader.
#include <cstdint>

#include "core/render/imagereaders.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryFile file("fuzz.jpg", data, size);
  unsigned char* pixels = nullptr;
  int width, height, side;
  // A successful load leaves the caller owning the pixel array, released here with delete[]; after
  // a failed one nothing is freed.
  if (LoadJpegImage("fuzz.jpg", pixels, width, height, side)) delete[] pixels;
  return 0;
}
