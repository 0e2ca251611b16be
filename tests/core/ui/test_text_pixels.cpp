// ctest-labels: pixel textwidgets
// A marked-up text window and a text edit focused by a click, drawn by the frame pass on the
// OpenGL device headless. With the fixed-metrics font at size 20 the i-th glyph's ink reaches
// from x 2.5 + 8 i to 8.5 + 8 i of its window and from y 5 to 15 below the line's top, plus the
// rasteriser's calibrated offset of less than a pixel: columns 3 to 7 (+ 8 i) and rows 6 to 14
// are fully inked, column 1 + 8 i stays empty.

#include <cstdlib>
#include <string>

#include "core/platform/file.h"
#include "core/render/vecdraw.h"
#include "core/ui/text.h"
#include "tests/core/render/renderer_pixel_fixture.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/core/ui/text_ui_fixture.h"

namespace {

constexpr uint32_t kBlack = 0xFF000000u, kWhite = 0xFFFFFFFFu, kRed = 0xFFFF0000u, kGreen = 0xFF00FF00u;
constexpr int kWidth = 160, kHeight = 64;

class TextPixels : public TextUiOn<RendererPixelFixture> {
 protected:
  TextPixels() {
    mWidth = kWidth;
    mHeight = kHeight;
  }
  void SetUp() override {
    TextUiOn::SetUp();
    mPrevious = SetVecDraw(nullptr);
    CreateVecDraw();
    AddScreen(true);
  }
  void TearDown() override {
    mManager.reset();
    DestroyVecDraw();
    SetVecDraw(mPrevious);
    TextUiOn::TearDown();
  }
  template <class T>
  T* Add(int x, int y, const char* label) {
    auto* w = new T();
    mManager->GetBaseWindow()->AddChild(w, true);
    w->Init(mStyles.Make("{ x = " + std::to_string(x) + ", y = " + std::to_string(y) +
                         ", w = 144, h = 20, font = { 'fonts/fixed.mvec', 20, { 1, 1, 1, 1 } }, label = \"" +
                         label + "\" }"));
    return w;
  }
  // Moves the clock on and sends an idle event: the top modal's tasks run, then a frame is drawn
  // when something invalidated the screen.
  std::vector<uint32_t> Idle(int ms) {
    gFakeNow += uint32_t(ms);
    mManager->HandleEvent(Ev(kEventIdle));
    return Pixels();
  }
  std::vector<uint32_t> Frame() {
    mManager->Invalidate();
    return Idle(100);
  }
  // The colours of the glyphs' fully inked columns and the empty columns between them along a
  // row of a window at (left, top), one letter per glyph ('w' white, 'r' red, 'g' green), then
  // '.' for each of the given number of empty glyph cells after them.
  static std::string Row(const std::vector<uint32_t>& px, int left, int top, int glyphs) {
    std::string out;
    for (int i = 0; i < glyphs; ++i) {
      uint32_t c = px[size_t(top + 10) * kWidth + size_t(left + 5 + 8 * i)];
      char letter = c == kWhite ? 'w' : c == kRed ? 'r' : c == kGreen ? 'g' : c == kBlack ? '.' : '?';
      for (int x = 3; x <= 7; ++x)
        if (px[size_t(top + 10) * kWidth + size_t(left + x + 8 * i)] != c) letter = '?';
      for (int y = 6; y <= 14; ++y)
        if (px[size_t(top + y) * kWidth + size_t(left + 5 + 8 * i)] != c) letter = '?';
      for (int y = 0; y < 20; ++y)
        if (px[size_t(top + y) * kWidth + size_t(left + 1 + 8 * i)] != kBlack) letter = '!';
      out += letter;
    }
    return out;
  }
  // Writes the picture into the test's home folder, to look at.
  void Save(const std::vector<uint32_t>& px, const char* name) {
    static const std::vector<uint32_t>* shown;
    shown = &px;
    TBytes png = EncodePng(kWidth, kHeight, false, [](int x, int y) { return (*shown)[size_t(y) * kWidth + x]; });
    std::string path = std::string(std::getenv("HOME")) + "/" + name;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
      std::fwrite(png.data(), 1, png.size(), f);
      std::fclose(f);
    }
  }

  TQvMiniVecDraw* mPrevious = nullptr;
  TStyleMaker mStyles;
};

}  // namespace

TEST_F(TextPixels, MarkedUpTextAndAFocusedEditWithItsCaret) {
  Add<TText>(8, 4, "ab<font color='#ff0000'>cd</font><a id='go' color='#00ff00'>ef</a>");
  TTextEdit* edit = Add<TTextEdit>(8, 32, "");
  std::vector<uint32_t> px = Frame();
  EXPECT_EQ(Row(px, 8, 4, 7), "wwrrww.");
  EXPECT_EQ(Row(px, 8, 32, 3), "...");

  // The pointer over the link: its glyphs take the link colour, until the pointer leaves.
  mManager->HandleEvent(Ev(kEventMouseMove, 8 + 36, 4 + 10));
  EXPECT_EQ(Row(Idle(100), 8, 4, 7), "wwrrgg.");
  mManager->HandleEvent(Ev(kEventMouseMove, 2, 60));
  EXPECT_EQ(Row(Idle(100), 8, 4, 7), "wwrrww.");

  // The blink clock started with the edit at 1000: the caret is off up to 400 ms of each 800 and
  // on after. It is a bar 0.75 pixel wide at the pen, from 12 above the baseline (row 15) to 4
  // below; an empty line's pen starts at 0.5.
  auto caret = [&](const std::vector<uint32_t>& p, int x, int y) {
    return int(p[size_t(32 + y) * kWidth + 8 + x] & 0xFF);
  };
  // A click focuses the empty edit; nothing else invalidates the screen, so the caret shows only
  // when its own phase change redraws.
  mManager->HandleEvent(Ev(kEventLeftDown, 100, 40));
  mManager->HandleEvent(Ev(kEventLeftUp, 100, 40));
  ASSERT_EQ(mManager->GetFocus(), edit);
  gFakeNow = 1000 + 800 + 100;
  px = Frame();
  EXPECT_EQ(caret(px, 0, 10), 0);
  px = Idle(400);
  EXPECT_NEAR(caret(px, 0, 10), 127, 2);  // half a pixel wide
  EXPECT_NEAR(caret(px, 1, 10), 63, 2);   // a quarter
  EXPECT_EQ(caret(px, 2, 10), 0);

  // Typed characters arrive as character events; the caret follows the pen (x 17.5 after "hi").
  for (char c : std::string("hi")) mManager->HandleEvent(Ev(kEventChar, 0, 0, c));
  ASSERT_EQ(edit->GetText(), TString("hi"));
  px = Idle(100);
  Save(px, "text_caret_on.png");
  EXPECT_EQ(Row(px, 8, 32, 2), "ww");
  EXPECT_NEAR(caret(px, 17, 10), 127, 2);
  EXPECT_NEAR(caret(px, 18, 10), 63, 2);
  EXPECT_EQ(caret(px, 19, 10), 0);
  EXPECT_NEAR(caret(px, 17, 4), 127, 2);
  EXPECT_NEAR(caret(px, 17, 18), 127, 2);
  EXPECT_NEAR(caret(px, 17, 3) + caret(px, 17, 19), 127, 3);  // the ends share one row's cover
  EXPECT_EQ(caret(px, 17, 2), 0);
  EXPECT_EQ(caret(px, 17, 20), 0);
  px = Idle(400);  // the off phase
  EXPECT_EQ(Row(px, 8, 32, 3), "ww.");

  // Without the focus the caret stays away in its on phase.
  mManager->SetFocus(nullptr);
  px = Idle(400);
  EXPECT_EQ(caret(px, 17, 10), 0);
  EXPECT_EQ(Row(px, 8, 32, 3), "ww.");
}
