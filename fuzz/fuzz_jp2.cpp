// fuzz-libs: lf_render
// The JPEG-2000 reader (JP2 files and code streams).
#include <cstdint>

#include "core/render/imagereaders.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitJpeg2000();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryFile file("fuzz.jp2", data, size);
  unsigned char* pixels = nullptr;
  int width, height, side;
  bool alpha;
  if (LoadJp2Image("fuzz.jp2", pixels, width, height, side, alpha)) delete[] pixels;
  return 0;
}
