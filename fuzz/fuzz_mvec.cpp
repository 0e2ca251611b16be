// fuzz-libs: lf_render
// ".mvec" vector fonts: the checks at load time and every glyph's metrics and outline walked.
#include <cstdint>
#include <vector>

#include "core/render/vecfont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TVecFont font(std::vector<uint8_t>(data, data + size));
  float sum = font.GetAscent() + font.GetDescent() + font.GetPadding(true) + font.GetPadding(false);
  for (int i = -1; i <= font.GetCount(); i++) {
    sum += font.GetAdvance(i) + font.GetLeftBearing(i) + font.GetWidth(i) + font.GetFitScale(i);
    const uint8_t* outline = font.GetOutline(i);
    if (!outline) continue;
    // A checked stream ends with its end command.
    for (int length; *outline != kVecEnd; outline += length) {
      length = VecCommandLength(*outline);
      if (length == 0) __builtin_trap();
    }
  }
  for (uint32_t code : {0x20u, 0x41u, 0xE9u, 0x20ACu, 0xFFFFFFFFu}) font.FindGlyph(code);
  return sum == 12345.0f;
}
