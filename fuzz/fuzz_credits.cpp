// fuzz-libs: lf_game_screens
// The credits file: lines of any length and ending, bars and brackets, read into the three
// columns, padded and doubled, and laid out as the credits window does.
#include <cstdint>

#include "core/platform/file.h"
#include "core/render/textlayout.h"
#include "game/screens/creditstext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FileRegisterMemory("fuzzcredits.txt", data, static_cast<uint32_t>(size));
  TCreditsColumns columns = ReadCreditsFile("fuzzcredits.txt", "ff7f00ff");
  FileRegisterMemory("fuzzcredits.txt", nullptr, 0);
  FinishCreditsColumns(columns, 200, 0);
  for (const TString* text : {&columns.left, &columns.right, &columns.centre}) {
    TTextLayout* layout = TTextLayout::Create(*text, 300, 200, TTextLayout::kCenterX, nullptr, 16, TColor(1, 1, 1, 1));
    TRect bounds;
    layout->GetBounds(bounds, 1.0f);
    TTextLayout::Delete(layout);
  }
  return 0;
}
