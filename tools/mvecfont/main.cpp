// mvecfont: converts a scalable font into a ".mvec" vector font.
//
//   mvecfont [--omit-missing] <font file> <output.mvec> <ranges>
//
// ranges: comma-separated hexadecimal code points or spans, e.g. "0020-007E,00A1-00FF,20AC".
// Coordinates are stored in 1/2048 em (a font unit is 1/16 em, stored values are 1/128 unit), y down.
// A code point the font has no glyph for is stored as an empty glyph with zero advance, or left
// out with --omit-missing (text layout then takes it from the fallback font).
// Cubic curves (CFF fonts) are approximated by four quadratic pieces each.
// The output depends only on the font file and the ranges.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace {

// Reads the code points into a sorted set, turns each glyph's outline into a byte stream through
// FreeType's decompose callbacks, and writes a header, a table of fixed-size records and then the
// streams. The callbacks of one glyph share a Converter, which carries the target stream, the
// current point and a failure flag checked once at the end. A glyph that fails to convert stops
// the run before the output file is opened. Because the set is ordered and free of duplicates,
// records come out by rising code point.
constexpr int kRecordSize = 18;
// The header is a 4-byte tag, a 2-byte count and 6 bytes left zero. A record's 18 bytes are the
// code (4), five 16-bit metrics (10) and the stream offset (4).
constexpr int kHeaderSize = 12;
// Stored values per em.
constexpr double kStoredPerEm = 2048.0;
// Outline points are scaled by this before decomposition so implied on-curve points stay exact.
constexpr int kPointScale = 64;

// Metrics are in stored units. An empty stream marks a glyph to leave out; a blank glyph still
// holds its end byte.
struct Glyph {
  uint32_t code = 0;
  int16_t left = 0, width = 0, top = 0, bottom = 0, advance = 0;
  std::vector<uint8_t> stream;
};

struct Converter {
  double scale = 1.0;  // stored value per font unit
  bool failed = false;
  std::vector<uint8_t>* out = nullptr;
  // FreeType passes a curve's control and end points but not its start, which CubicTo takes from
  // here.
  FT_Vector last = {0, 0};  // current point, in scaled outline units

  // With 1000 units per em the scale is 2.048, so 500 becomes 1024. A value outside 16 bits sets
  // the flag and yields 0, letting the decomposition run on until ConvertGlyph rejects the glyph.
  int16_t Stored(double fontUnits) {
    long v = std::lround(fontUnits * scale);
    if (v < INT16_MIN || v > INT16_MAX) {
      failed = true;
      return 0;
    }
    return static_cast<int16_t>(v);
  }
  void Put16(int16_t v) {
    // Low byte first: -2 is stored as FE FF.
    uint16_t u = static_cast<uint16_t>(v);
    out->push_back(static_cast<uint8_t>(u & 0xFF));
    out->push_back(static_cast<uint8_t>(u >> 8));
  }
  void Point(const FT_Vector* p) { Point(static_cast<double>(p->x), static_cast<double>(p->y)); }
  // Undoes kPointScale and flips y, which points up in the font. At scale 2.048 the scaled point
  // (32000, 6400) is stored as (1024, -205).
  void Point(double x, double y) {
    Put16(Stored(x / kPointScale));
    Put16(Stored(-y / kPointScale));
  }
};

// A command byte comes before its points: 4 moves, 5 draws a line, 6 draws a quadratic with
// control and end point. Returning 0 tells FreeType to go on; range errors travel through the
// failed flag instead.
int MoveTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Converter*>(user);
  c->out->push_back(4);
  c->Point(to);
  c->last = *to;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* c = static_cast<Converter*>(user);
  c->out->push_back(5);
  c->Point(to);
  c->last = *to;
  return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* c = static_cast<Converter*>(user);
  c->out->push_back(6);
  c->Point(control);
  c->Point(to);
  c->last = *to;
  return 0;
}
// Each quarter of the cubic (split by parameter) becomes one quadratic whose control point is
// (3 (c1 + c2) - p0 - p3) / 4 of that quarter.
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* c = static_cast<Converter*>(user);
  const double px[4] = {double(c->last.x), double(c1->x), double(c2->x), double(to->x)};
  const double py[4] = {double(c->last.y), double(c1->y), double(c2->y), double(to->y)};
  auto at = [](const double* v, double t) {
    double u = 1 - t;
    return u * u * u * v[0] + 3 * u * u * t * v[1] + 3 * u * t * t * v[2] + t * t * t * v[3];
  };
  auto slope = [](const double* v, double t) {
    double u = 1 - t;
    return 3 * (u * u * (v[1] - v[0]) + 2 * u * t * (v[2] - v[1]) + t * t * (v[3] - v[2]));
  };
  constexpr int kPieces = 4;
  for (int i = 0; i < kPieces; ++i) {
    // A quarter's inner control points lie a third of its parameter span along the end tangents,
    // so h is 1/12. For the values 0, 32, 64, 96 the slope is 96, the first quarter is 0, 8, 16,
    // 24, and its quadratic control is (3 * 24 - 0 - 24) / 4 = 12.
    double t0 = double(i) / kPieces, t1 = double(i + 1) / kPieces, h = (t1 - t0) / 3;
    double q[2][4];
    for (int axis = 0; axis < 2; ++axis) {
      const double* v = axis == 0 ? px : py;
      q[axis][0] = at(v, t0);
      q[axis][3] = at(v, t1);
      q[axis][1] = q[axis][0] + h * slope(v, t0);
      q[axis][2] = q[axis][3] - h * slope(v, t1);
    }
    c->out->push_back(6);
    c->Point((3 * (q[0][1] + q[0][2]) - q[0][0] - q[0][3]) / 4, (3 * (q[1][1] + q[1][2]) - q[1][0] - q[1][3]) / 4);
    if (i == kPieces - 1)
      c->Point(to);
    else
      c->Point(q[0][3], q[1][3]);
  }
  c->last = *to;
  return 0;
}

// "0041-0043,20AC" gives four codes; overlapping spans merge in the set.
bool ParseRanges(const char* text, std::set<uint32_t>& codes) {
  std::string s(text);
  size_t pos = 0;
  // The test is <= so that a trailing comma yields one more, empty item, which is rejected because
  // strtoul finds no digits in it.
  while (pos <= s.size()) {
    size_t comma = s.find(',', pos);
    std::string item = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
    char* end = nullptr;
    unsigned long first = std::strtoul(item.c_str(), &end, 16);
    unsigned long last = first;
    if (end == item.c_str()) return false;
    if (*end == '-') {
      const char* rest = end + 1;
      last = std::strtoul(rest, &end, 16);
      if (end == rest) return false;
    }
    // Refuses trailing text and reversed spans, and caps the span before the loop below inserts it
    // code by code.
    if (*end != '\0' || last < first || last > 0x10FFFF) return false;
    for (unsigned long c = first; c <= last; ++c) codes.insert(static_cast<uint32_t>(c));
    if (comma == std::string::npos) break;
    pos = comma + 1;
  }
  return !codes.empty();
}

// True means the run may go on, even for a missing glyph; false stops it. With omitMissing the
// stream stays empty, which tells main to skip the glyph.
bool ConvertGlyph(FT_Face face, Glyph& g, int& missing, bool omitMissing) {
  FT_UInt index = FT_Get_Char_Index(face, g.code);
  if (index == 0 && omitMissing) {
    ++missing;
    return true;
  }
  if (index == 0) {
    // The first missing code prints the heading and later ones join the same line, which main
    // ends.
    std::fprintf(stderr, "%sU+%04X", missing == 0 ? "mvecfont: no glyph, stored empty:" : " ", g.code);
    ++missing;
    g.stream.push_back(8);
    return true;
  }
  // Unscaled loading keeps metrics and points in font units, so c.scale is the only conversion to
  // stored values.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    std::fprintf(stderr, "mvecfont: cannot load the glyph of U+%04X\n", g.code);
    return false;
  }
  Converter c;
  c.scale = kStoredPerEm / face->units_per_EM;
  c.out = &g.stream;
  const FT_Glyph_Metrics& m = face->glyph->metrics;
  g.left = c.Stored(static_cast<double>(m.horiBearingX));
  g.width = c.Stored(static_cast<double>(m.width));
  // The bearing runs from the baseline up to the top edge. A bearing of 700 and a height of 900
  // give top -700 and bottom 200 before scaling.
  g.top = c.Stored(-static_cast<double>(m.horiBearingY));
  g.bottom = c.Stored(static_cast<double>(m.height - m.horiBearingY));
  g.advance = c.Stored(static_cast<double>(m.horiAdvance));

  FT_Outline& outline = face->glyph->outline;
  if (outline.n_contours > 0) {
    // FreeType halves the sum of two neighbouring control points in integers: 3 and 4 would lose
    // the half, while 192 and 256 give 224, which is 3.5 * 64. The points change in place, and the
    // next FT_Load_Glyph replaces them.
    for (int i = 0; i < outline.n_points; ++i) {
      outline.points[i].x *= kPointScale;
      outline.points[i].y *= kPointScale;
    }
    g.stream.push_back(2);  // fill style 0 = palette entry 1, the text colour
    g.stream.push_back(1);
    FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    if (FT_Outline_Decompose(&outline, &funcs, &c) != 0) c.failed = true;
  }
  // A glyph without contours, such as a space, consists of this end byte alone and keeps its
  // advance.
  g.stream.push_back(8);
  if (c.failed) {
    std::fprintf(stderr, "mvecfont: the glyph of U+%04X does not convert\n", g.code);
    return false;
  }
  return true;
}

// Overwrites bytes that must already exist, low byte first.
void Put(std::vector<uint8_t>& out, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

int main(int argc, char** argv) {
  // Dropping the option shifts the arguments, so the three required ones are at 1 to 3 either way.
  bool omitMissing = argc > 1 && std::strcmp(argv[1], "--omit-missing") == 0;
  if (omitMissing) {
    ++argv;
    --argc;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: mvecfont [--omit-missing] <font file> <output.mvec> <ranges>\n");
    return 2;
  }
  std::set<uint32_t> codes;
  // The header holds the glyph count in 16 bits, hence the limit.
  if (!ParseRanges(argv[3], codes) || codes.size() > 65535) {
    std::fprintf(stderr, "mvecfont: bad ranges \"%s\"\n", argv[3]);
    return 2;
  }

  FT_Library library = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 1;
  if (FT_New_Face(library, argv[1], 0, &face) != 0 || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
    std::fprintf(stderr, "mvecfont: cannot read the scalable font %s\n", argv[1]);
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 1;
  }

  std::vector<Glyph> glyphs;
  glyphs.reserve(codes.size());
  int missing = 0;
  bool ok = true;
  for (uint32_t code : codes) {
    Glyph g;
    g.code = code;
    if (!ConvertGlyph(face, g, missing, omitMissing)) {
      ok = false;
      break;
    }
    if (!g.stream.empty()) glyphs.push_back(std::move(g));
  }
  FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!ok) return 1;

  // The whole table is reserved up front, so appended streams never move a record. Two glyphs take
  // 12 + 36 bytes, which puts the first stream at 48.
  std::vector<uint8_t> out(kHeaderSize + kRecordSize * glyphs.size(), 0);
  std::memcpy(out.data(), "MVC4", 4);
  Put(out, 4, static_cast<uint32_t>(glyphs.size()), 2);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const Glyph& g = glyphs[i];
    size_t r = kHeaderSize + kRecordSize * i;
    Put(out, r, g.code, 4);
    Put(out, r + 4, static_cast<uint16_t>(g.left), 2);
    Put(out, r + 6, static_cast<uint16_t>(g.width), 2);
    Put(out, r + 8, static_cast<uint16_t>(g.top), 2);
    Put(out, r + 10, static_cast<uint16_t>(g.bottom), 2);
    Put(out, r + 12, static_cast<uint16_t>(g.advance), 2);
    // The offset is counted from the start of the file and must be taken before the stream is
    // appended.
    Put(out, r + 14, static_cast<uint32_t>(out.size()), 4);
    out.insert(out.end(), g.stream.begin(), g.stream.end());
  }

  FILE* f = std::fopen(argv[2], "wb");
  if (!f) {
    std::fprintf(stderr, "mvecfont: cannot write %s\n", argv[2]);
    return 1;
  }
  bool written = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose stands first so that the file is closed even after a short write.
  written = std::fclose(f) == 0 && written;
  if (!written) {
    std::fprintf(stderr, "mvecfont: cannot write %s\n", argv[2]);
    std::remove(argv[2]);
    return 1;
  }
  if (missing > 0 && !omitMissing) std::fprintf(stderr, "\n");
  return 0;
}
