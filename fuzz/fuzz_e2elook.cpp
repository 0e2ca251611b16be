// fuzz-libs: e2e_lookcore
// The end-to-end runs' screen reader (tests/game/e2e/look): a picture file and a request about it.
// Input: the request's first line ("inkwidth 0 0 9 9", the picture's path put after the verb), then
// the PNG bytes.
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "tests/game/e2e/look/frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, '\n', size));
  size_t lineSize = end ? size_t(end - data) : 0;
  std::string line(reinterpret_cast<const char*>(data), lineSize);
  const uint8_t* png = end ? end + 1 : data;
  size_t pngSize = size - size_t(png - data);

  // The same bytes read from memory and from a file, then asked about.
  look::Frame frame;
  std::string error;
  if (look::ReadPngMemory(png, pngSize, frame, error)) {
    look::Hex(frame, -1, frame.height);
    look::InkWidth(frame, -5, -5, frame.width + 5, frame.height + 5);
    look::GreyDeviation(look::Resample(frame, -1, -1, frame.width + 2, frame.height + 1, 7, 5));
  }
  std::string path = fuzz::WriteScratch("look.png", png, pngSize);
  look::FrameCache cache;
  size_t space = line.find(' ');
  std::string request = space == std::string::npos ? line + " " + path : line.substr(0, space) + " " + path + line.substr(space);
  std::string reply;
  look::Answer(cache, request, reply);
  return 0;
}
