// fuzz-libs: lf_render
// A ".mvec" font and a marked-up text from one input: the text (up to the first zero byte) is laid
// out in the font, every glyph's outline is rasterised at two sub-pixel phases with strokes and a
// slant, and the layout is drawn (without a display the spans go nowhere).
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/platform/file.h"
#include "core/render/textlayout.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "fuzz/rendererend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static TRendererEnd rendererEnd;  // the layout's drawing makes the renderer
  const uint8_t* zero = static_cast<const uint8_t*>(std::memchr(data, 0, size));
  size_t textSize = zero ? size_t(zero - data) : size;
  std::vector<char> text(data, data + textSize);
  text.push_back('\0');
  std::vector<uint8_t> fontData(zero ? zero + 1 : data + size, data + size);

  TQvMiniVecDraw draw;
  TQvMiniVecDraw* previous = SetVecDraw(&draw);
  {
    TVecFont font(fontData);
    draw.mXScale = 3.3f;
    draw.mYScale = 3.1f;
    for (int i = 0; i < font.GetCount() && i < 512; ++i) {
      draw.mStroke[0] = i % 3 == 0 ? 1.5f : 0;
      draw.mStroke[1] = i % 2 == 0 ? 0.25f : 0;
      draw.mItalic = i % 5 == 0;
      draw.SetOrigin(10.25f, 20.5f, nullptr);
      draw.DrawOutline(font.GetOutline(i), 0, 0);
      draw.DrawOutline(font.GetOutline(i), 3, 1);
    }
    draw.End();
  }
  FileRegisterMemory("fonts/fuzz.mvec", fontData.data(), uint32_t(fontData.size()));
  TTextLayout* layout = TTextLayout::Create(text.data(), 200, 100, int(textSize % 16), "fonts/fuzz.mvec",
                                            int(textSize % 40), TColor(1, 1, 1, 1));
  TTextPoint point{20, 10};
  layout->UpdateHoverCommand(&point, 2);
  TRect bounds;
  layout->GetBounds(bounds, 1.5f);
  layout->SetRotation(30, 10, 10);
  DrawTextInRect(layout, TRect(0, 0, 200, 100), 1, 2, 1, nullptr);
  TTextLayout::Delete(layout);
  GetFontManager().Clear();
  SetVecDraw(previous);
  return 0;
}
