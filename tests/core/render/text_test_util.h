// Outline streams and small ".mvec" fonts built in memory, for the rasteriser and layout tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

#include "core/render/vecfont.h"

// An outline command stream; coordinates in font units (stored as 1/128 unit).
class TOutline {
 public:
  TOutline& Style0(uint8_t style) { return Op(kVecFillStyle0).Byte(style); }
  TOutline& Group() { return Op(kVecNewGroup); }
  TOutline& Color(uint8_t r, uint8_t g, uint8_t b) { return Op(kVecColor).Byte(r).Byte(g).Byte(b); }
  TOutline& Move(float x, float y) { return Op(kVecMoveTo).Xy(x, y); }
  TOutline& Line(float x, float y) { return Op(kVecLineTo).Xy(x, y); }
  TOutline& Curve(float cx, float cy, float x, float y) { return Op(kVecCurveTo).Xy(cx, cy).Xy(x, y); }
  TOutline& End() { return Op(kVecEnd); }
  TOutline& Byte(uint8_t b) {
    mBytes.push_back(b);
    return *this;
  }
  // A filled rectangle (style 1), traced clockwise.
  TOutline& Box(float x0, float y0, float x1, float y1) {
    return Style0(1).Move(x0, y0).Line(x1, y0).Line(x1, y1).Line(x0, y1).Line(x0, y0);
  }
  const uint8_t* Data() const { return mBytes.data(); }
  const std::vector<uint8_t>& Bytes() const { return mBytes; }

 private:
  TOutline& Op(uint8_t op) { return Byte(op); }
  TOutline& Xy(float x, float y) {
    for (float v : {x, y}) {
      uint16_t u = uint16_t(int16_t(v * 128));
      mBytes.push_back(uint8_t(u & 0xFF));
      mBytes.push_back(uint8_t(u >> 8));
    }
    return *this;
  }
  std::vector<uint8_t> mBytes;
};

struct TTestGlyph {
  uint32_t code;
  float left, width, top, bottom, advance;  // font units
  std::vector<uint8_t> outline;
};

// A ".mvec" image of the glyphs (sorted by code here).
inline std::vector<uint8_t> BuildFont(std::vector<TTestGlyph> glyphs) {
  std::sort(glyphs.begin(), glyphs.end(), [](auto& a, auto& b) { return a.code < b.code; });
  std::vector<uint8_t> out(12 + 18 * glyphs.size(), 0);
  out[0] = 'M', out[1] = 'V', out[2] = 'C', out[3] = '4';
  out[4] = uint8_t(glyphs.size() & 0xFF);
  out[5] = uint8_t(glyphs.size() >> 8);
  auto put = [&](size_t at, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[at + i] = uint8_t(v >> (8 * i));
  };
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TTestGlyph& g = glyphs[i];
    size_t r = 12 + 18 * i;
    put(r, g.code, 4);
    const float fields[5] = {g.left, g.width, g.top, g.bottom, g.advance};
    for (int f = 0; f < 5; ++f) put(r + 4 + 2 * f, uint16_t(int16_t(fields[f] * 128)), 2);
    put(r + 14, uint32_t(out.size()), 4);
    out.insert(out.end(), g.outline.begin(), g.outline.end());
  }
  return out;
}

// The fixed-metrics font of the layout tests: ascent 12 ('W' top), descent 4 ('g' bottom), so a
// line cell of size 20 is 1 pixel per unit. Every glyph is 8 units wide with advance 8 and an
// ink box from x 1 to 7, y -10 to 0; the space is empty. Characters: a-z, A-Z, digits, space,
// '<', '>', '\', soft hyphen, 'é' (U+00E9) optional.
inline std::vector<uint8_t> FixedFont(bool withEAcute = true, bool boxes = true) {
  std::vector<TTestGlyph> glyphs;
  auto add = [&](uint32_t code, float top, float bottom, bool ink) {
    TOutline o;
    if (ink && boxes) o.Box(1, top, 7, bottom);
    o.End();
    glyphs.push_back(TTestGlyph{code, 0, 8, top, bottom, 8, o.Bytes()});
  };
  for (uint32_t c = 'a'; c <= 'z'; ++c) add(c, -10, c == 'g' ? 4 : 0, true);
  for (uint32_t c = 'A'; c <= 'Z'; ++c) add(c, c == 'W' ? -12 : -10, 0, true);
  for (uint32_t c = '0'; c <= '9'; ++c) add(c, -10, 0, true);
  for (uint32_t c : {uint32_t('<'), uint32_t('>'), uint32_t('\\'), 0xADu}) add(c, -10, 0, true);
  if (withEAcute) add(0xE9, -10, 0, true);
  add(' ', 0, 0, false);
  return BuildFont(std::move(glyphs));
}
