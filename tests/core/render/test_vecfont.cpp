// ctest-labels: unit fonts
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/platform/enginecontext.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/vecfont.h"

namespace {

// ---- hand-made fonts ----

struct TGlyphShape {
  // BuildFont writes these fields in this order as one record; the stream goes after all the
  // records and the record keeps its offset.
  uint32_t code;
  int16_t left, width, top, bottom, advance;
  std::vector<uint8_t> stream;
};

// Stores the low bytes of v, lowest first. The vector is not grown, so at + bytes must lie within
// it.
void Put(std::vector<uint8_t>& d, size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) d[at + i] = uint8_t(v >> (8 * i));
}

std::vector<uint8_t> BuildFont(const std::vector<TGlyphShape>& glyphs) {
  // A 12-byte header and one 18-byte record per glyph, all sized up front, so that the streams can
  // be appended behind them.
  std::vector<uint8_t> d(12 + 18 * glyphs.size(), 0);
  std::copy_n("MVC4", 4, d.begin());
  Put(d, 4, uint32_t(glyphs.size()), 2);
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const TGlyphShape& g = glyphs[i];
    size_t r = 12 + 18 * i;
    Put(d, r, g.code, 4);
    // Negative values are kept as two's complement: a top of -1280 becomes 0xFB00, stored as 00
    // FB, and S16 turns it back into -1280.
    Put(d, r + 4, uint16_t(g.left), 2);
    Put(d, r + 6, uint16_t(g.width), 2);
    Put(d, r + 8, uint16_t(g.top), 2);
    Put(d, r + 10, uint16_t(g.bottom), 2);
    Put(d, r + 12, uint16_t(g.advance), 2);
    // The offset counts from the start of the file and must be taken before the stream is
    // appended. With six glyphs the first stream starts at 12 + 18 * 6 = 120. A glyph with an
    // empty stream gets the offset where the next one begins, or the end of the file.
    Put(d, r + 14, uint32_t(d.size()), 4);
    d.insert(d.end(), g.stream.begin(), g.stream.end());
  }
  return d;
}

const std::vector<uint8_t> kSquare = {2, 1, 4, 0, 0, 0, 0, 5, 0, 4, 0, 0, 5, 0, 4, 0, 4, 8};

// Values in 1/128 unit: 'W' reaches 10 units up, 'g' 3 down, '_' 5 down, U+0100 7.8 down, U+00C5
// 14 up.
std::vector<TGlyphShape> MetricGlyphs() {
  return {
      {' ', 0, 0, 0, 0, 512, {8}},
      {'W', 10, 1000, -1280, 0, 1100, kSquare},
      {'_', 0, 900, 0, 640, 900, kSquare},
      {'g', 20, 800, -900, 384, 850, kSquare},
      {0xC5, 5, 1000, -1792, 0, 1024, kSquare},
      {0x100, 5, 1000, -1000, 1000, 1024, kSquare},
  };
}

// ---- FreeType reference ----

struct TSeg {
  int op;  // kVecMoveTo, kVecLineTo, kVecCurveTo
  // x, y pairs in font units: one pair for a move or a line, two for a curve, the control point
  // before the end point.
  std::vector<double> xy;
};

// Owns the FreeType library and one open face. The constructor can only record a failure, not stop
// the test, so a caller must check face for null before using it.
struct TRef {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  explicit TRef(const std::string& path) {
    EXPECT_EQ(FT_Init_FreeType(&library), 0);
    EXPECT_EQ(FT_New_Face(library, path.c_str(), 0, &face), 0) << path;
  }
  ~TRef() {
    // The face goes first, as it belongs to the library.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
  }
  // Font units of the .mvec format are 1/16 em; y down.
  double Units(FT_Pos v) const { return double(v) * 16.0 / face->units_per_EM; }
};

struct TDecompose {
  const TRef* ref;
  std::vector<TSeg> segs;
  void Add(int op, std::initializer_list<const FT_Vector*> points) {
    TSeg s{op, {}};
    for (const FT_Vector* p : points) {
      // Dividing by 64 undoes the enlargement made in FreeTypeOutline, and the minus on y turns
      // FreeType's upward axis into the downward one of the .mvec format.
      s.xy.push_back(ref->Units(p->x) / 64.0);
      s.xy.push_back(-ref->Units(p->y) / 64.0);
    }
    segs.push_back(s);
  }
};

// Loads the glyph into the face's single glyph slot and replays its outline as a list of commands.
// Only the outline points are enlarged, so the caller can still read the slot's metrics in plain
// font units, until the next glyph is loaded.
std::vector<TSeg> FreeTypeOutline(TRef& ref, FT_UInt index) {
  EXPECT_EQ(FT_Load_Glyph(ref.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING), 0);
  FT_Outline& o = ref.face->glyph->outline;
  // TrueType leaves out a curve point halfway between two control points, and FreeType computes it
  // in integers. Between 3 and 4 the middle would lose its half; between 192 and 256 it is 224,
  // which is 3.5 * 64.
  for (int i = 0; i < o.n_points; ++i) {  // 64x so implied points are exact
    o.points[i].x *= 64;
    o.points[i].y *= 64;
  }
  TDecompose d{&ref, {}};
  // FreeType takes plain function pointers, so the lambdas capture nothing and get the collector
  // through u. The cubic callback returns non-zero, which stops the walk and fails the check
  // below: only lines and quadratic curves are expected.
  FT_Outline_Funcs funcs = {
      [](const FT_Vector* to, void* u) { static_cast<TDecompose*>(u)->Add(kVecMoveTo, {to}); return 0; },
      [](const FT_Vector* to, void* u) { static_cast<TDecompose*>(u)->Add(kVecLineTo, {to}); return 0; },
      [](const FT_Vector* c, const FT_Vector* to, void* u) {
        static_cast<TDecompose*>(u)->Add(kVecCurveTo, {c, to});
        return 0;
      },
      [](const FT_Vector*, const FT_Vector*, const FT_Vector*, void*) { return 1; }, 0, 0};
  EXPECT_EQ(FT_Outline_Decompose(&o, &funcs, &d), 0);
  return d.segs;
}

// The step through int16_t restores the sign: bytes 00 FB read as 0xFB00, which is -1280.
int16_t S16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// The drawing commands of a stream; fill-style commands are checked and skipped.
std::vector<TSeg> StreamOutline(const uint8_t* p) {
  std::vector<TSeg> segs;
  for (;;) {
    uint8_t op = *p;
    if (op == kVecEnd) break;
    int n = VecCommandLength(op);
    EXPECT_GT(n, 0);
    // A length of 0 marks an unknown command. Without this break p would stay where it is and the
    // loop would never end.
    if (n == 0) break;
    if (op == kVecFillStyle0) {
      EXPECT_EQ(p[1], 1);
    } else {
      EXPECT_TRUE(op == kVecMoveTo || op == kVecLineTo || op == kVecCurveTo) << int(op);
      TSeg s{op, {}};
      // Byte 0 is the opcode; each coordinate after it takes two bytes, in steps of 1/128 unit.
      for (int i = 1; i < n; i += 2) s.xy.push_back(S16(p + i) / 128.0);
      segs.push_back(s);
    }
    p += n;
  }
  return segs;
}

// The raw top and bottom of a record (1/128 unit).
void RecordTopBottom(const std::vector<uint8_t>& file, int index, int& top, int& bottom) {
  // Read from the file's bytes, at the offsets BuildFont uses: a 12-byte header, 18-byte records,
  // top at byte 8 and bottom at byte 10 of the record.
  top = S16(&file[12 + 18 * index + 8]);
  bottom = S16(&file[12 + 18 * index + 10]);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  // A file that can't be opened gives an empty vector, which then fails the caller's comparison.
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string BinaryDir() { return std::getenv("LF_BINARY_DIR") ? std::getenv("LF_BINARY_DIR") : "."; }

std::vector<uint8_t> RunTool(const std::string& font, const std::string& ranges, const std::string& out) {
  // The quotes keep a path with spaces, or an empty range list, as one argument. The tool's error
  // output is dropped, so the command itself is printed on failure.
  std::string command = std::string(LF_MVECFONT) + " '" + font + "' '" + out + "' '" + ranges + "' 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadFile(out);
}

// Half a stored step, plus float slack.
constexpr double kPrecision = 0.5 / 128 + 1e-6;

// Each glyph of the font file matches FreeType's reading of the source font.
void ExpectMatchesFreeType(const std::string& fontPath, const std::vector<uint8_t>& file,
                           const std::vector<uint32_t>& codes) {
  TRef ref(fontPath);
  // ASSERT leaves only this helper; the calling test carries on after it.
  ASSERT_NE(ref.face, nullptr);
  // The font gets a copy, because RecordTopBottom below still reads the raw records from file.
  TVecFont font{std::vector<uint8_t>(file)};
  for (uint32_t code : codes) {
    SCOPED_TRACE(testing::Message() << "U+" << std::hex << code);
    int index = font.FindGlyph(code);
    ASSERT_GE(index, 0);
    FT_UInt ftIndex = FT_Get_Char_Index(ref.face, code);
    // FreeType answers 0 for a character the face has no glyph for.
    ASSERT_NE(ftIndex, 0u);
    std::vector<TSeg> expected = FreeTypeOutline(ref, ftIndex);
    // Valid only because FreeTypeOutline has just loaded this glyph into the slot.
    const FT_Glyph_Metrics& m = ref.face->glyph->metrics;
    EXPECT_NEAR(font.GetAdvance(index), ref.Units(m.horiAdvance), kPrecision);
    EXPECT_NEAR(font.GetLeftBearing(index), ref.Units(m.horiBearingX), kPrecision);
    EXPECT_NEAR(font.GetWidth(index), ref.Units(m.width), kPrecision);
    int top, bottom;
    RecordTopBottom(file, index, top, bottom);
    // horiBearingY is the height of the glyph's top above the baseline, so with y down the top is
    // its negative. With a bearing of 1400 and a height of 1800 the top is at -1400 and the bottom
    // at 400, below the baseline.
    EXPECT_NEAR(top / 128.0, -ref.Units(m.horiBearingY), kPrecision);
    EXPECT_NEAR(bottom / 128.0, ref.Units(m.height - m.horiBearingY), kPrecision);

    std::vector<TSeg> actual = StreamOutline(font.GetOutline(index));
    // Equal counts make expected[i] valid in the loop, and equal opcodes below mean equal numbers
    // of coordinates, so expected[i].xy[k] is valid too.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
      ASSERT_EQ(actual[i].op, expected[i].op) << "command " << i;
      for (size_t k = 0; k < actual[i].xy.size(); ++k)
        EXPECT_NEAR(actual[i].xy[k], expected[i].xy[k], kPrecision) << "command " << i;
    }
  }
}

const std::string kSans = std::string(LF_DEJAVU_DIR) + "/DejaVuSans.ttf";

// ---- the built-in font and the converter ----

TEST(VecFontTool, BuiltInFontIsTheConvertersOutputForDejaVuSans) {
  // The image linked into the program, the .mvec file and a fresh run of the converter must agree
  // byte for byte, so a font image left behind by a change to the converter is noticed here.
  std::vector<uint8_t> image(gDefaultFontImage, gDefaultFontImage + gDefaultFontImageSize);
  EXPECT_EQ(image, ReadFile(LF_DEFAULT_MVEC));
  // Running the converter again gives the same bytes.
  EXPECT_EQ(image, RunTool(kSans, LF_DEFAULT_FONT_RANGES, BinaryDir() + "/vecfont_again.mvec"));

  ExpectMatchesFreeType(kSans, image, {'A', 'g', '%', '@', 0xE9, 0xDF, 0x2030, 0x20AC, 0x2122, 0x2153});
}

TEST(VecFontTool, ConvertsAnotherFaceAndRange) {
  std::string serif = std::string(LF_DEJAVU_DIR) + "/DejaVuSerif-Italic.ttf";
  std::vector<uint8_t> file = RunTool(serif, "0041-0043,0151,03A9", BinaryDir() + "/vecfont_serif.mvec");
  TVecFont font{std::vector<uint8_t>(file)};
  // Three codes from the range 0041-0043 and two single ones; the list is in hexadecimal.
  EXPECT_EQ(font.GetCount(), 5);
  ExpectMatchesFreeType(serif, file, {'A', 'B', 'C', 0x151, 0x3A9});
}

TEST(VecFontTool, RefusesBadArguments) {
  std::string out = BinaryDir() + "/vecfont_bad.mvec";
  // In turn: no range, no hex digits, a range without an end, a reversed range, one past the last
  // Unicode code point 10FFFF, and a trailing comma.
  for (const char* ranges : {"", "zz", "0041-", "0050-0041", "110000", "0041,"}) {
    std::string command = std::string(LF_MVECFONT) + " " + kSans + " " + out + " '" + ranges + "' 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0) << ranges;
  }
  std::string command = std::string(LF_MVECFONT) + " /nonexistent.ttf " + out + " 0041 2>/dev/null";
  EXPECT_NE(std::system(command.c_str()), 0);
}

TEST(VecFont, BuiltInCoverage) {
  TVecFont font{std::vector<uint8_t>(gDefaultFontImage, gDefaultFontImage + gDefaultFontImageSize)};
  ASSERT_EQ(font.GetCount(), 468);
  // Codes at the edges of the covered blocks; the next loop takes their neighbours just outside,
  // such as 0x2028 between 0x2027 and 0x202A.
  for (uint32_t code : {0x20u, 0x7Eu, 0xA1u, 0xFFu, 0x2C6u, 0x2DCu, 0x200Eu, 0x2027u, 0x202Au, 0x206Fu,
                        0x20A0u, 0x20CFu, 0x2100u, 0x2183u})
    EXPECT_GE(font.FindGlyph(code), 0) << std::hex << code;
  for (uint32_t code : {0x1Fu, 0x7Fu, 0xA0u, 0x100u, 0x2C7u, 0x2028u, 0x2070u, 0x20D0u, 0x2184u, 0x10000u})
    EXPECT_EQ(font.FindGlyph(code), -1) << std::hex << code;

  // The space is the single end command; a code point DejaVu lacks is stored the same, with no advance.
  int space = font.FindGlyph(' ');
  EXPECT_EQ(font.GetOutline(space)[0], kVecEnd);
  EXPECT_GT(font.GetAdvance(space), 0);
  int lacking = font.FindGlyph(0x20CF);
  EXPECT_EQ(font.GetOutline(lacking)[0], kVecEnd);
  EXPECT_EQ(font.GetAdvance(lacking), 0);

  // Capital height of DejaVu Sans (1493/2048 em) and its deepest ASCII descender but '_'.
  EXPECT_NEAR(font.GetAscent(), 1493 * 16 / 2048.0, 1e-4);
  EXPECT_GT(font.GetDescent(), 0);
  // Some accented capitals and deep glyphs are squeezed into the line cell; ordinary letters aren't.
  int squeezed = 0;
  for (int i = 0; i < font.GetCount(); ++i) squeezed += font.GetFitScale(i) < 1.0f;
  EXPECT_GT(squeezed, 0);
  EXPECT_EQ(font.GetFitScale(font.FindGlyph('A')), 1.0f);
  EXPECT_LT(font.GetFitScale(font.FindGlyph(0xC5)), 1.0f);  // A with ring above
}

// ---- the font object ----

TEST(VecFont, MetricsLineCellAndFitFactors) {
  TVecFont font(BuildFont(MetricGlyphs()));
  ASSERT_EQ(font.GetCount(), 6);
  EXPECT_FLOAT_EQ(font.GetAscent(), 10.0f);   // 'W'
  EXPECT_FLOAT_EQ(font.GetDescent(), 3.0f);   // 'g'; '_' and U+0100 don't count
  EXPECT_FLOAT_EQ(font.GetEmFraction(), 0.8f);
  EXPECT_FLOAT_EQ(font.GetPadding(true), 13 * 0.15f / 0.8f);
  EXPECT_FLOAT_EQ(font.GetPadding(false), 13 * 0.05f / 0.8f);

  // The cell's reach above and below the baseline: 10 + 2.4375 = 12.4375 and 3 + 0.8125 = 3.8125,
  // 16.25 together, of which the 13 units of ascent and descent are 0.8. A glyph reaching further
  // is scaled by reach allowed over reach needed: '_' gets 3.8125 / 5 = 0.7625, U+00C5 gets
  // 12.4375 / 14, about 0.89.
  const float a = 10 + 13 * 0.15f / 0.8f, d = 3 + 13 * 0.05f / 0.8f;
  struct {
    uint32_t code;
    float fit;
  } cases[] = {
      {' ', 1.0f}, {'W', 1.0f}, {'g', 1.0f}, {'_', d / 5.0f}, {0xC5, a / 14.0f}, {0x100, d / 7.8125f},
  };
  for (const auto& c : cases) {
    int i = font.FindGlyph(c.code);
    ASSERT_GE(i, 0) << c.code;
    EXPECT_FLOAT_EQ(font.GetFitScale(i), c.fit) << c.code;
  }
  int g = font.FindGlyph('g');
  EXPECT_FLOAT_EQ(font.GetAdvance(g), 850 / 128.0f);
  EXPECT_FLOAT_EQ(font.GetLeftBearing(g), 20 / 128.0f);
  EXPECT_FLOAT_EQ(font.GetWidth(g), 800 / 128.0f);
  EXPECT_EQ(font.GetOutline(g)[0], kVecFillStyle0);

  // The font has six glyphs, so 6 is the first index past the end. FindGlyph's -1 can be passed
  // straight to the getters: it measures nothing and has a neutral scale of 1, but its outline is
  // null.
  for (int bad : {-1, 6, 1000}) {
    EXPECT_EQ(font.GetAdvance(bad), 0);
    EXPECT_EQ(font.GetLeftBearing(bad), 0);
    EXPECT_EQ(font.GetWidth(bad), 0);
    EXPECT_EQ(font.GetFitScale(bad), 1.0f);
    EXPECT_EQ(font.GetOutline(bad), nullptr);
  }
  EXPECT_EQ(font.FindGlyph('a'), -1);
  EXPECT_EQ(font.FindGlyph(0), -1);
  EXPECT_EQ(font.FindGlyph(0xFFFFFFFF), -1);
}

TEST(VecFont, WithoutWTheTallestGlyphGivesTheAscent) {
  std::vector<TGlyphShape> glyphs = MetricGlyphs();
  // Index 1 is 'W'. The tallest glyph left is U+00C5, whose top of -1792 is 1792 / 128 = 14 units
  // up.
  glyphs.erase(glyphs.begin() + 1);
  TVecFont font(BuildFont(glyphs));
  EXPECT_FLOAT_EQ(font.GetAscent(), 14.0f);
}

struct TBadCase {
  const char* name;
  std::vector<uint8_t> data;
  // Whether loading this data must leave a log line.
  bool logged;
};

std::vector<TBadCase> BadCases() {
  std::vector<uint8_t> good = BuildFont(MetricGlyphs());
  auto patched = [&](size_t at, uint32_t v, int bytes) {
    std::vector<uint8_t> d = good;
    Put(d, at, v, bytes);
    return d;
  };
  // The stream offset field of the sixth record, U+0100: 12 + 90 + 14 = 116.
  const size_t lastOffset = 12 + 18 * 5 + 14;
  // The low three bytes of the offset are enough for a file this small: the last stream starts at
  // 193 and the file ends at 211.
  uint32_t lastStream = good[lastOffset] | good[lastOffset + 1] << 8 | good[lastOffset + 2] << 16;
  std::vector<uint8_t> endless = good;
  endless.pop_back();  // the last glyph loses its end command
  std::vector<uint8_t> cutCommand = good;
  cutCommand.resize(lastStream + 3);  // inside the first command's operand
  // Data without the magic is turned down silently; once the magic matches, each fault must be
  // logged. A count of 65535 would need 1179642 bytes where the file has 211.
  // BadFileGivesAnEmptyFont picks the fourth entry by index, so new cases belong at the end.
  return {
      {"empty", {}, false},
      {"no magic", {'M', 'V', 'C', '3', 1, 0, 0, 0, 0, 0, 0, 0}, false},
      {"magic only", {'M', 'V', 'C', '4'}, true},
      {"records cut", std::vector<uint8_t>(good.begin(), good.begin() + 12 + 18 * 5 + 10), true},
      {"count too large", patched(4, 65535, 2), true},
      {"offset at the end", patched(lastOffset, uint32_t(good.size()), 4), true},
      {"offset huge", patched(lastOffset, 0xFFFFFFFF, 4), true},
      {"unknown opcode", patched(lastStream, 9, 1), true},
      {"opcode zero", patched(lastStream, 0, 1), true},
      {"no end command", endless, true},
      {"command cut", cutCommand, true},
  };
}

TEST(VecFont, BadDataGivesAnEmptyFont) {
  for (TBadCase& c : BadCases()) {
    // A new capture for each case, opened before the font is built, so that only this font's log
    // lines count.
    TLogCapture log;
    TVecFont font(std::move(c.data));
    EXPECT_EQ(font.GetCount(), 0) << c.name;
    EXPECT_EQ(font.FindGlyph('W'), -1) << c.name;
    EXPECT_EQ(font.GetOutline(0), nullptr) << c.name;
    EXPECT_EQ(font.GetAscent(), 0) << c.name;
    EXPECT_EQ(font.GetDescent(), 0) << c.name;
    EXPECT_EQ(!log.Lines().empty(), c.logged) << c.name;
  }
}

TEST(VecFont, GlyphsMaySharePartsOfOneStream) {
  // Three glyphs point into one stream at successive commands; a record of count 0 is valid too.
  std::vector<uint8_t> d = BuildFont({{'a', 0, 0, 0, 0, 0, kSquare}, {'b', 0, 0, 0, 0, 0, {}},
                                      {'c', 0, 0, 0, 0, 0, {}}});
  // One byte holds the whole offset here, as three records end at 12 + 18 * 3 = 66. A longer font
  // would need the higher bytes as well.
  uint32_t stream = d[12 + 14];
  Put(d, 12 + 18 + 14, stream + 2, 4);
  Put(d, 12 + 36 + 14, stream + 7, 4);
  TVecFont font(std::move(d));
  ASSERT_EQ(font.GetCount(), 3);
  EXPECT_EQ(font.GetOutline(2)[0], kVecLineTo);
  EXPECT_EQ(TVecFont(BuildFont({})).GetCount(), 0);
}

// ---- the font cache ----

class FontManagerTest : public testing::Test {
 protected:
  void TearDown() override {
    // Files registered in memory outlive the test object, so each name is withdrawn here or a
    // later test could still find it.
    for (const char* name : mRegistered) FileRegisterMemory(name, nullptr, 0);
    mManager.Clear();
  }
  void Register(const char* name, const std::vector<uint8_t>& data) {
    FileRegisterMemory(name, data.data(), uint32_t(data.size()));
    // Only the pointer is kept, so names must last until TearDown; the tests pass string literals.
    mRegistered.push_back(name);
  }
  TFontManager mManager;
  std::vector<const char*> mRegistered;
};

TEST_F(FontManagerTest, MissingFileFallsBackToTheBuiltInFontOnce) {
  TLogCapture log;
  TVecFont* font = mManager.GetFont("fonts/nothere.mvec");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetCount(), 468);
  // The name is not tried again: a file that appears later is not read.
  std::vector<uint8_t> small = BuildFont(MetricGlyphs());
  // Registered only after the failed lookup, to show that the manager remembers the outcome for a
  // name and not just the font.
  Register("fonts/nothere.mvec", small);
  EXPECT_EQ(mManager.GetFont("fonts/nothere.mvec"), font);
  // Said once, naming the file.
  EXPECT_EQ(std::count_if(log.Lines().begin(), log.Lines().end(),
                          [](const std::string& line) {
                            return line == "Font file fonts/nothere.mvec could not be opened; the default font stands in";
                          }),
            1);

  TVecFont* builtIn = mManager.GetFont("__DEFAULT");
  EXPECT_EQ(builtIn->GetCount(), 468);
  EXPECT_NE(builtIn, font);
  EXPECT_EQ(mManager.GetFont("__DEFAULT"), builtIn);
  EXPECT_FALSE(log.Contains("Font not found"));
}

TEST_F(FontManagerTest, FilesAndTheDefaultFile) {
  std::vector<uint8_t> own = BuildFont(MetricGlyphs());
  std::vector<uint8_t> fallback = BuildFont({{'x', 0, 0, 0, 0, 100, {8}}});
  Register("fonts/own.mvec", own);
  EXPECT_EQ(mManager.GetFont("fonts/own.mvec")->GetCount(), 6);
  Register("fonts/default.mvec", fallback);
  TVecFont* missing = mManager.GetFont("fonts/missing.mvec");
  EXPECT_EQ(missing->GetCount(), 1);
  EXPECT_EQ(mManager.GetFont("fonts/default.mvec")->GetCount(), 1);
  // "__DEFAULT" is always the built-in font.
  EXPECT_EQ(mManager.GetFont("__DEFAULT")->GetCount(), 468);

  // Without Clear the manager would go on returning the one-glyph font it remembers for the
  // missing name, and the last step down to the built-in font would not be seen. No font pointer
  // taken before this is used after it.
  mManager.Clear();
  FileRegisterMemory("fonts/default.mvec", nullptr, 0);
  EXPECT_EQ(mManager.GetFont("fonts/missing.mvec")->GetCount(), 468);
}

TEST_F(FontManagerTest, BadFileGivesAnEmptyFont) {
  std::vector<TBadCase> cases = BadCases();
  // The fourth case, "records cut": it has the right magic, so the fault is logged. A file that
  // exists but is broken gives its own empty font, not the default one.
  Register("fonts/bad.mvec", cases[3].data);
  TLogCapture log;
  TVecFont* font = mManager.GetFont("fonts/bad.mvec");
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->GetCount(), 0);
  EXPECT_FALSE(log.Lines().empty());
}

TEST_F(FontManagerTest, NamesOfOneFileShareOneFont) {
  std::vector<uint8_t> own = BuildFont(MetricGlyphs());
  Register("fonts/A.mvec", own);
  TVecFont* font = mManager.GetFont("fonts/A.mvec");
  ASSERT_EQ(font->GetCount(), 6);
  // Names differing only in the case of their letters must give the same object, not merely an
  // equal font.
  for (const char* name : {"fonts/a.mvec", "FONTS/A.MVEC", "fonts/A.mvec"}) EXPECT_EQ(mManager.GetFont(name), font) << name;
}

TEST(FontManagerContext, ASecondContextStartsWithoutTheFirstsFonts) {
  std::vector<uint8_t> six = BuildFont(MetricGlyphs());
  std::vector<uint8_t> one = BuildFont({{'x', 0, 0, 0, 0, 100, {8}}});
  for (const std::vector<uint8_t>* data : {&six, &one}) {
    // Each pass has a context of its own, closed before the next opens. Both register the same
    // name, so a font cache carried over would give 6 glyphs in the second pass instead of 1.
    TEngineContextScope scope;
    FileRegisterMemory("fonts/context.mvec", data->data(), uint32_t(data->size()));
    EXPECT_EQ(GetFontManager().GetFont("fonts/context.mvec")->GetCount(), data == &six ? 6 : 1);
  }
}

}  // namespace
