// fuzz-libs: lf_render
// Binary ".anm" frame animations: every count and string length checked against the bytes left.
#include <cstdint>

#include "core/platform/file.h"
#include "core/render/animatedtexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileRegisterMemory("fuzz/input.anm", data, uint32_t(size));
  // No sheet image exists, so a readable description still gives no texture.
  std::shared_ptr<TAnimatedTexture> texture = TAnimatedTexture::Get("fuzz/input.anm", "", "");
  FileRegisterMemory("fuzz/input.anm", nullptr, 0);
  return texture ? 1 : 0;
}
