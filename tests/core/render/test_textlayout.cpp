// ctest-labels: unit text
// Text layout with a fixed-metrics font: at size 20 one font unit is one pixel, every glyph
// advances 8 pixels, the first glyph of a line starts 1 pixel in, a line is 20 pixels high with
// its baseline 15 pixels down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/textlayout.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/text_test_util.h"

namespace {

class Layout : public testing::Test {
 protected:
  void SetUp() override {
    mFont = FixedFont(false);
    FileRegisterMemory("fonts/fixed.mvec", mFont.data(), uint32_t(mFont.size()));
  }
  void TearDown() override {
    for (TTextLayout* l : mLayouts) TTextLayout::Delete(l);
    GetFontManager().Clear();
  }

  TTextLayout* Make(const std::string& text, int width = 200, int height = 100, int flags = 0) {
    mLayouts.push_back(TTextLayout::Create(TString(text.c_str()), width, height, flags,
                                           "fonts/fixed.mvec", 20, TColor(1, 1, 1, 1)));
    return mLayouts.back();
  }

  // The bytes of each run of a line.
  static std::vector<std::string> Runs(const TTextLayout* l, int line) {
    std::vector<std::string> out;
    const std::string text = l->GetText().CStr();
    for (const TTextRun& r : l->GetLine(line).runs)
      out.push_back(r.last >= r.first ? text.substr(r.first, r.last - r.first + 1) : "");
    return out;
  }
  // The text of each line, runs joined.
  static std::vector<std::string> LineTexts(const TTextLayout* l) {
    std::vector<std::string> out;
    for (int i = 0; i < l->GetLineCount(); ++i) {
      std::string joined;
      for (const std::string& r : Runs(l, i)) joined += r;
      out.push_back(joined);
    }
    return out;
  }
  // The first run of a line whose bytes are the text.
  static const TTextRun* Find(const TTextLayout* l, const std::string& text) {
    for (int i = 0; i < l->GetLineCount(); ++i) {
      std::vector<std::string> runs = Runs(l, i);
      for (size_t k = 0; k < runs.size(); ++k)
        if (runs[k] == text) return &l->GetLine(i).runs[k];
    }
    return nullptr;
  }

  std::vector<uint8_t> mFont;
  std::vector<TTextLayout*> mLayouts;
};

using TLines = std::vector<std::string>;

TEST_F(Layout, RunMetricsAndLineGeometry) {
  TTextLayout* l = Make("abc");
  ASSERT_EQ(l->GetLineCount(), 1);
  const TTextLine& line = l->GetLine(0);
  EXPECT_EQ(line.height, 20);
  EXPECT_EQ(line.baseline, 60);  // (ascent 12 + top margin 3) x 4 quarter pixels
  ASSERT_EQ(line.runs.size(), 1u);
  EXPECT_FLOAT_EQ(line.runs[0].scale, 4.0f);
  EXPECT_EQ(line.runs[0].startX, 0);
  EXPECT_EQ(line.runs[0].endX, 25);  // 1 + 3 x 8
  EXPECT_EQ(line.x, 0);
  EXPECT_FLOAT_EQ(line.xOffset, 1.5f);  // first-glyph offset 4 / 4 + 0.5
  EXPECT_EQ(l->GetTotalHeight(), 20);
}

TEST_F(Layout, Tags) {
  TTextLayout* l = Make("a<b>b</b><i>c</i><u>d</u><bold>e</bold><font size='10' color='#ff8000'>f</font>g");
  EXPECT_EQ(LineTexts(l), TLines{"abcdefg"});
  EXPECT_TRUE(Find(l, "b")->bold);
  EXPECT_FALSE(Find(l, "a")->bold);
  EXPECT_TRUE(Find(l, "c")->italic);
  EXPECT_TRUE(Find(l, "d")->underline);
  EXPECT_TRUE(Find(l, "e")->bold);  // '<bold>' reads as '<b>'
  EXPECT_FALSE(Find(l, "g")->bold);
  EXPECT_EQ(Find(l, "f")->size, 10);
  EXPECT_EQ(Find(l, "f")->color, TColor(1, 128 / 255.0f, 0, 1));
  EXPECT_EQ(Find(l, "g")->size, 20);
  EXPECT_EQ(Find(l, "g")->color, TColor(1, 1, 1, 1));
  // Every tag closes the run; the runs between two tags are empty.
  for (const TTextRun& r : l->GetLine(0).runs) EXPECT_LE(r.last - r.first, 0);
}

TEST_F(Layout, Colours) {
  struct Case {
    const char* value;
    TColor want;
  };
  const Case cases[] = {
      {"#ff8000", TColor(1, 128 / 255.0f, 0, 1)},
      {"ff8000", TColor(1, 128 / 255.0f, 0, 1)},
      {"11223380", TColor(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 0x80 / 255.0f)},
      // '#' and eight digits: the low 24 bits, opaque (the alpha byte read as blue).
      {"#11223380", TColor(0x22 / 255.0f, 0x33 / 255.0f, 0x80 / 255.0f, 1)},
      {"#00FF00", TColor(0, 1, 0, 1)},  // values keep their case
  };
  for (const Case& c : cases) {
    TTextLayout* l = Make(std::string("<font color='") + c.value + "'>x");
    ASSERT_NE(Find(l, "x"), nullptr);
    EXPECT_EQ(Find(l, "x")->color, c.want) << c.value;
  }
  // A link colour is always opaque; without one it is the font colour.
  TTextLayout* l = Make("<a id='go' color='11223380'>x</a><a id='up'>y");
  EXPECT_EQ(Find(l, "x")->linkColor, TColor(0x22 / 255.0f, 0x33 / 255.0f, 0x80 / 255.0f, 1));
  EXPECT_EQ(Find(l, "x")->linkId, TString("go"));
  EXPECT_EQ(Find(l, "y")->linkColor, TColor(1, 1, 1, 1));
  // An unquoted value is not found.
  l = Make("<font color=#ff0000>z");
  EXPECT_EQ(Find(l, "z")->color, TColor(1, 1, 1, 1));
}

TEST_F(Layout, EscapesAndUnknownTags) {
  TTextLayout* l = Make("\\<b>x\\\\y<what ever>z<q");
  EXPECT_EQ(LineTexts(l), (TLines{"\\<b>x\\\\yz<q"}));
  EXPECT_FALSE(Find(l, "\\<b>x\\\\y")->bold);
  // Shown: '<', 'b', '>', 'x', '\', 'y', 'z', '<', 'q': nine glyphs.
  EXPECT_EQ(l->GetLine(0).runs.back().endX, (4 + 9 * 32) / 4);
}

TEST_F(Layout, LineBreaks) {
  EXPECT_EQ(Make("abc<br>")->GetLineCount(), 1);
  TTextLayout* l = Make("a\n\nb");
  ASSERT_EQ(l->GetLineCount(), 3);
  EXPECT_EQ(l->GetLine(1).height, 20);
  EXPECT_EQ(l->GetTotalHeight(), 60);
  l = Make("a<br pad='5'>b</p>c");
  EXPECT_EQ(LineTexts(l), (TLines{"a", "b", "c"}));
  EXPECT_EQ(l->GetLine(0).height, 25);
  EXPECT_EQ(l->GetLine(1).height, 20);
  EXPECT_EQ(Make("")->GetLineCount(), 0);
}

TEST_F(Layout, Wrapping) {
  struct Case {
    const char* text;
    int width;
    TLines want;
  };
  const Case cases[] = {
      {"aaa bbb", 58, {"aaa bbb"}},          // 1 + 7 x 8 + 1 margin = 58
      {"aaa bbb", 57, {"aaa", "bbb"}},       // the space is dropped
      {"abcdefgh", 40, {"abcd", "efgh"}},    // breaks before the overflowing character
      {"ab", 4, {"a", "b"}},                 // narrower than one character
      {"\xC3\xA9\xC3\xA9", 4, {"\xC3\xA9", "\xC3\xA9"}},  // also for two-byte characters
      {" aaaa", 30, {" aa", "aa"}},          // a space at x 0 is no break
      {"aa bb<b>cc</b>", 40, {"aa", "bbcc"}},
      {"aaaa\nbb", 200, {"aaaa", "bb"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LineTexts(Make(c.text, c.width)), c.want) << c.text << " in " << c.width;
}

TEST_F(Layout, SoftHyphen) {
  const std::string text = "aa\xC2\xAD" "bbbb";
  // Unused, it takes no room and is in no run.
  TTextLayout* l = Make(text, 50);
  EXPECT_EQ(LineTexts(l), TLines{"aabbbb"});
  EXPECT_EQ(l->GetLine(0).runs.back().endX, 49);  // 1 + 6 x 8
  // Breaking there, it ends the first line.
  l = Make(text, 30);
  EXPECT_EQ(LineTexts(l), (TLines{"aa\xC2\xAD", "bbb", "b"}));
  EXPECT_EQ(l->GetLine(0).runs.back().endX, 25);  // 1 + 3 x 8, the hyphen included
}

TEST_F(Layout, Alignment) {
  TTextLayout* l = Make("abc", 200, 100, TTextLayout::kCenterX);
  EXPECT_EQ(l->GetLine(0).x, 100);
  EXPECT_FLOAT_EQ(l->GetLine(0).xOffset, -12.5f + 1.5f);
  l = Make("abc", 200, 100, TTextLayout::kRight);
  EXPECT_EQ(l->GetLine(0).x, 199);
  EXPECT_FLOAT_EQ(l->GetLine(0).xOffset, -25 + 1.5f);
  // '<center>' ends the line before it; '</center>' ends the centred line.
  l = Make("ab<center>cd</center>ef<right>gh");
  EXPECT_EQ(LineTexts(l), (TLines{"ab", "cd", "ef", "gh"}));
  EXPECT_EQ(l->GetLine(0).x, 0);
  EXPECT_EQ(l->GetLine(1).x, 100);
  EXPECT_EQ(l->GetLine(2).x, 0);
  EXPECT_EQ(l->GetLine(3).x, 199);
  // An outline widens the margins and moves left-aligned lines right.
  l = Make("<outline size='3'>ab");
  EXPECT_EQ(l->GetLine(0).x, 3);
  EXPECT_FLOAT_EQ(Find(l, "ab")->outlineWidth, 3.0f);
  EXPECT_FLOAT_EQ(Find(Make("<outline>ab"), "ab")->outlineWidth, 2.0f);
}

TEST_F(Layout, VerticalPlacement) {
  struct Case {
    int flags, top;
    float yOffset;
  };
  const Case cases[] = {{0, 0, 0}, {TTextLayout::kCenterY, 50, -20}, {TTextLayout::kBottom, 100, -40}};
  for (const Case& c : cases) {
    TTextLayout* l = Make("a\nb", 200, 100, c.flags);
    EXPECT_EQ(l->GetTop(), c.top);
    EXPECT_FLOAT_EQ(l->GetYOffset(), c.yOffset);
  }
}

TEST_F(Layout, StacksDeeperThan32AreClamped) {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += "<font size='" + std::to_string(i) + "'>";
  text += "a";
  for (int i = 0; i < 9; ++i) text += "</font>";
  text += "b";
  for (int i = 0; i < 31; ++i) text += "</font>";
  text += "c";
  for (int i = 0; i < 40; ++i) text += "<center>";
  for (int i = 0; i < 40; ++i) text += "</center>";
  text += "d";
  TTextLayout* l = Make(text);
  EXPECT_EQ(Find(l, "a")->size, 31);  // entry 31 holds the 31st push; later pushes store nothing
  EXPECT_EQ(Find(l, "b")->size, 31);  // depth 31 after nine pops
  EXPECT_EQ(Find(l, "c")->size, 20);  // balanced: back to the layout's own size
  int lineOfD = l->GetLineCount() - 1;
  EXPECT_EQ(Runs(l, lineOfD).back(), "d");
  EXPECT_EQ(l->GetLine(lineOfD).x, 0);  // alignment balanced too
}

TEST_F(Layout, FallbackFontForMissingGlyphs) {
  // The fixed font has no 'é'; the fallback (the built-in font) has it. '€' is in neither.
  TTextLayout* l = Make("a\xC3\xA9" "b\xF0\x9F\x98\x80" "c");
  EXPECT_EQ(Runs(l, 0), (std::vector<std::string>{"a", "\xC3\xA9", "b\xF0\x9F\x98\x80" "c"}));
  const TTextRun& fallback = l->GetLine(0).runs[1];
  TVecFont* fixed = GetFontManager().GetFont("fonts/fixed.mvec");
  EXPECT_EQ(fallback.ownFont, fixed);
  EXPECT_NE(fallback.font, fixed);
  EXPECT_EQ(l->GetLine(0).runs[2].font, fixed);
  // The character in neither font takes no room: "b" and "c" are 16 pixels.
  EXPECT_EQ(l->GetLine(0).runs[2].endX - l->GetLine(0).runs[2].startX, 16);
}

TEST_F(Layout, LinkHitTestAndHover) {
  TTextLayout* l = Make("ab<a id='go'>cd</a>ef\nxy");
  // "cd" spans x 17 to 33 of the line, which starts 1.5 pixels in.
  struct Case {
    int x, y;
    const char* want;
  };
  const Case cases[] = {{19, 5, "go"}, {34, 5, "go"}, {18, 5, ""}, {35, 5, ""},
                        {19, 19, "go"}, {19, 20, ""}, {19, -1, ""}};
  for (const Case& c : cases)
    EXPECT_EQ(l->GetCommandAt(TTextPoint{c.x, c.y}, 0), TString(c.want)) << c.x << "," << c.y;
  // Line spacing widens each line upwards.
  EXPECT_EQ(l->GetCommandAt(TTextPoint{19, -3}, 4), TString("go"));

  TTextPoint on{20, 5}, off{60, 5};
  EXPECT_TRUE(l->UpdateHoverCommand(&on, 0));
  EXPECT_EQ(l->GetHoverCommand(), TString("go"));
  EXPECT_FALSE(l->UpdateHoverCommand(&on, 0));
  EXPECT_TRUE(l->UpdateHoverCommand(&off, 0));
  EXPECT_TRUE(l->UpdateHoverCommand(&on, 0));
  EXPECT_TRUE(l->UpdateHoverCommand(nullptr, 0));
  EXPECT_EQ(l->GetHoverCommand(), TString());
}

TEST_F(Layout, BoundsAndLinesFromEnd) {
  TRect r;
  Make("abc")->GetBounds(r, 1);
  EXPECT_EQ(r, TRect(1, 0, 26, 20));
  Make("abc\nab", 200, 100, TTextLayout::kCenterX)->GetBounds(r, 2);
  // Line 1: 100 + 2 x (-12.5 + 1.5) = 78 to 100 + 2 x 25 - 22 = 128; line 2 is narrower.
  EXPECT_EQ(r, TRect(78, 0, 128, 80));
  Make("", 200, 100, TTextLayout::kCenterY)->GetBounds(r, 1);
  EXPECT_EQ(r, TRect(0, 50, 0, 50));

  TTextLayout* five = Make("a\nb\nc\nd\ne", 200, 50);
  EXPECT_EQ(five->CountLinesFromEnd(1, 0), 3);
  EXPECT_EQ(five->CountLinesFromEnd(0.5f, 0), 0);
  EXPECT_EQ(Make("")->CountLinesFromEnd(1, 0), 0);
}

TEST_F(Layout, SettersLayOutOnlyOnChange) {
  TTextLayout* l = Make("abc");
  const int first = l->GetLayoutCount();
  l->SetText("abc");
  l->SetColor(TColor(1, 1, 1, 1));
  l->SetFontSize(20);
  l->SetFont("fonts/fixed.mvec");
  EXPECT_EQ(l->GetLayoutCount(), first);
  l->SetFontSize(10);
  EXPECT_EQ(l->GetLayoutCount(), first + 1);
  EXPECT_EQ(l->GetLine(0).height, 10);
  l->SetFont(nullptr);
  EXPECT_EQ(l->GetLayoutCount(), first + 2);
  EXPECT_EQ(l->GetFontName(), TString("__DEFAULT"));
  l->SetRotation(0.00001f, 3, 4);  // nearly unrotated counts as unrotated, laid out again
  EXPECT_EQ(l->GetLayoutCount(), first + 3);
}

// Drawing into a texture with the fixed font (boxes for glyphs, an empty space).
class LayoutDraw : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    mFont = FixedFont(false);
    FileRegisterMemory("fonts/fixed.mvec", mFont.data(), uint32_t(mFont.size()));
    mPrevious = SetVecDraw(&mDraw);
    mTarget = MakeTexture(64, 32, TTexture::kAlpha);
  }
  void TearDown() override {
    SetVecDraw(mPrevious);
    TTextLayout::Delete(mLayout);
    GetFontManager().Clear();
    RendererFixture::TearDown();
  }
  void Draw(const std::string& text, bool copy = true, bool blend = false) {
    TTextLayout::Delete(mLayout);
    mLayout = TTextLayout::Create(TString(text.c_str()), 64, 32, 0, "fonts/fixed.mvec", 20,
                                  TColor(1, 1, 1, 1));
    mLayout->mCopyMode = copy;
    mLayout->mBlendMode = blend;
    Clear();
    DrawTextInRect(mLayout, TRect(0, 0, 64, 32), 1, 0, 1, mTarget);
  }
  void Redraw() {
    Clear();
    DrawTextInRect(mLayout, TRect(0, 0, 64, 32), 1, 0, 1, mTarget);
  }
  void Clear() {
    uint32_t* p = nullptr;
    int pitch = 0;
    ASSERT_TRUE(mTarget->Lock(p, pitch));
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) p[y * pitch + x] = 0;
    mTarget->Unlock();
  }
  std::vector<uint32_t> Pixels() {
    uint32_t* p = nullptr;
    int pitch = 0;
    std::vector<uint32_t> out;
    if (!mTarget->Lock(p, pitch)) return out;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x) out.push_back(p[y * pitch + x]);
    mTarget->Unlock();
    return out;
  }
  uint32_t At(int x, int y) { return Pixels()[size_t(y) * 64 + x]; }
  static int Alpha(uint32_t p) { return int(p >> 24); }

  TQvMiniVecDraw mDraw;
  TQvMiniVecDraw* mPrevious = nullptr;
  std::vector<uint8_t> mFont;
  TTextLayout* mLayout = nullptr;
  std::shared_ptr<TTexture> mTarget;
};

TEST_F(LayoutDraw, UnderlineAndCursorBar) {
  // Two empty glyphs underlined: from the origin (1.5, 15), x 0 to 16 units, 2 to 2.75 pixels down.
  Draw("<u>  </u>");
  EXPECT_EQ(Alpha(At(1, 17)), 95);   // 2 samples x 3 quarter rows
  EXPECT_EQ(Alpha(At(2, 17)), 191);  // 4 x 3
  EXPECT_EQ(Alpha(At(16, 17)), 191);
  EXPECT_EQ(Alpha(At(17, 17)), 95);
  EXPECT_EQ(Alpha(At(18, 17)), 0);
  EXPECT_EQ(Alpha(At(5, 16)), 0);
  EXPECT_EQ(Alpha(At(5, 18)), 0);

  // A cursor alone: a line with no glyph starts at 0.5; the bar is 3 quarter pixels wide and
  // reaches from the ascent (12 above the baseline) to the descent (4 below).
  Draw("<cursor>");
  EXPECT_EQ(Alpha(At(0, 15)), 127);  // 2 samples x 4 quarter rows
  EXPECT_EQ(Alpha(At(1, 15)), 63);
  EXPECT_EQ(Alpha(At(0, 3)), 95);    // top row: 3 quarter rows
  EXPECT_EQ(Alpha(At(0, 19)), 31);   // bottom row: 1 quarter row
  EXPECT_EQ(Alpha(At(0, 2)), 0);
  EXPECT_EQ(Alpha(At(2, 15)), 0);
}

TEST_F(LayoutDraw, BoldAndOutlineStrokes) {
  Draw("a");
  std::vector<uint32_t> plain = Pixels();
  // Glyph ink 1..7 units from the pen at 1.5: columns 2 to 8, rows 5 to 15.
  EXPECT_EQ(At(5, 10), 0xFFFFFFFFu);
  EXPECT_EQ(At(10, 10), 0u);
  // The bold stroke (0.25 pixel each side) adds coverage to the glyph's edge pixels only.
  auto coverage = [&](bool bold) {
    Draw(bold ? "<b>a</b>" : "a", false, true);
    std::vector<uint32_t> px = Pixels();
    int sum = 0, lit = 0;
    for (uint32_t p : px) sum += int(p >> 24), lit += (p >> 24) != 0;
    return std::make_pair(sum, lit);
  };
  auto [plainSum, plainLit] = coverage(false);
  auto [boldSum, boldLit] = coverage(true);
  EXPECT_GT(boldSum, plainSum + 255);
  EXPECT_GE(boldLit, plainLit);
  EXPECT_EQ(plainLit, int(std::count_if(plain.begin(), plain.end(), [](uint32_t p) { return p >> 24; })));

  // A 2-pixel outline moves the line 2 pixels right and surrounds the ink (x 4.5 to 10.5).
  Draw("<outline color='#ff0000' size='2'>a");
  EXPECT_EQ(At(6, 10), 0xFFFFFFFFu);  // the fill over the outline
  EXPECT_EQ(At(3, 10), 0xFFFF0000u);  // the outline
  EXPECT_EQ(At(11, 10), 0xFFFF0000u);
  EXPECT_EQ(At(1, 10), 0u);
}

TEST_F(LayoutDraw, HoveredLinkTakesItsColour) {
  Draw("<a id='go' color='#00ff00'>a</a>");
  EXPECT_EQ(At(5, 10), 0xFFFFFFFFu);
  TTextPoint on{4, 5};
  ASSERT_TRUE(mLayout->UpdateHoverCommand(&on, 0));
  Redraw();
  EXPECT_EQ(At(5, 10), 0xFF00FF00u);
}

TEST_F(LayoutDraw, RotationTurnsTheLine) {
  Draw("aaa");
  auto extent = [&](int& w, int& h) {
    int x0 = 64, x1 = -1, y0 = 32, y1 = -1;
    std::vector<uint32_t> px = Pixels();
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 64; ++x)
        if (px[size_t(y) * 64 + x] >> 24) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    w = x1 - x0 + 1;
    h = y1 - y0 + 1;
  };
  int w = 0, h = 0;
  extent(w, h);
  EXPECT_GT(w, h);
  mLayout->SetRotation(90, 16, 16);
  Redraw();
  int rw = 0, rh = 0;
  extent(rw, rh);
  EXPECT_NEAR(rw, h, 1);
  EXPECT_NEAR(rh, w, 1);
}

}  // namespace
