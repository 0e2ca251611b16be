// fuzz-libs: lf_render
// The PNG reader.
#include <cstdint>
#include <cstdlib>

#include "core/render/imagereaders.h"
#include "fuzz/fuzz_support.h"

// Offers the input to the PNG loader as an in-memory file, and frees the pixels only when the load
// reports success.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::MemoryFile file("fuzz.png", data, size);
  unsigned char* pixels = nullptr;
  int width, height, side;
  bool alpha;
  if (LoadPngImage("fuzz.png", pixels, width, height, side, alpha)) free(pixels);
  return 0;
}
