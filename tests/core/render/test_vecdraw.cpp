// ctest-labels: unit text
// The glyph rasteriser on the texture path: exact coverage of boxes at sub-pixel phases, strokes,
// write modes, the glyph cache and malformed outlines.
#include <gtest/gtest.h>

#include <memory>

#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/text_test_util.h"

namespace {

constexpr uint32_t kBlue = 0xFF0000FFu;

// Alpha of a full-alpha colour at a coverage of c sixteenths.
int AlphaOf(int c) { return c == 0 ? 0 : c >= 16 ? 255 : (255 * 16 * c) >> 8; }

class VecDraw : public RendererFixture {
 protected:
  void SetUp() override {
    RendererFixture::SetUp();
    mTarget = MakeTexture(16, 16, TTexture::kAlpha);
    Fill(0);
    mDraw.mXScale = mDraw.mYScale = 4;  // one font unit is one pixel
    mDraw.AddColor(1, TColor(1, 1, 1, 1), 1.0f);
  }

  void Fill(uint32_t value) {
    uint32_t* p = nullptr;
    int pitch = 0;
    ASSERT_TRUE(mTarget->Lock(p, pitch));
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) p[y * pitch + x] = value;
    mTarget->Unlock();
  }
  uint32_t At(int x, int y) {
    uint32_t* p = nullptr;
    int pitch = 0;
    EXPECT_TRUE(mTarget->Lock(p, pitch));
    uint32_t v = p ? p[y * pitch + x] : 0;
    mTarget->Unlock();
    return v;
  }
  void Draw(const TOutline& outline, float x, float y) {
    mDraw.SetOrigin(x, y, mTarget);
    mDraw.DrawOutline(outline.Data(), 0, 0);
    mDraw.End();
  }

  TQvMiniVecDraw mDraw;
  std::shared_ptr<TTexture> mTarget;
};

TOutline Box2x2() { return TOutline().Box(0, -2, 2, 0).End(); }

// A 2 x 2 pixel box at origin (4 + px/4, 8 + py/4) in copy mode: each pixel's alpha is the product
// of its column's samples per quarter row and its row's quarter rows. Quarter rows are taken at
// y0 < y <= y1, so at phase 0 the box reaches a quarter row into the row below.
TEST_F(VecDraw, BoxCoverageAtSubPixelPhases) {
  // Samples of each quarter row in columns 4, 5, 6, by x phase.
  const int columns[4][3] = {{4, 4, 0}, {3, 4, 1}, {2, 4, 2}, {1, 4, 3}};
  // Quarter rows in pixel rows 6, 7, 8, by y phase.
  const int rows[4][3] = {{3, 4, 1}, {2, 4, 2}, {1, 4, 3}, {0, 4, 4}};
  mDraw.mCopyMode = true;
  for (int py = 0; py < 4; ++py) {
    for (int px = 0; px < 4; ++px) {
      Fill(0);
      Draw(Box2x2(), 4 + px / 4.0f, 8 + py / 4.0f);
      for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
          int coverage = columns[px][c] * rows[py][r];
          uint32_t want = coverage ? uint32_t(AlphaOf(coverage)) << 24 | 0xFFFFFFu : 0;
          EXPECT_EQ(At(4 + c, 6 + r), want) << "phase " << px << "," << py << " pixel " << c << "," << r;
        }
      }
      EXPECT_EQ(At(3, 7), 0u);
      EXPECT_EQ(At(7, 7), 0u);
      EXPECT_EQ(At(5, 5), 0u);
    }
  }
}

TEST_F(VecDraw, WriteModes) {
  struct Case {
    bool copy, blend;
    uint32_t want;
  };
  // A full-coverage pixel of white at alpha 127 over opaque blue.
  const Case cases[] = {
      {false, false, 0xFF7F7FFFu},  // (blue x 128 + white x 127) / 255, alpha kept
      {true, false, 0x7FFFFFFFu},   // replaced
      {false, true, 0xFF5454FFu},   // (pixel x 255 + white x 127) / 382, alpha min(255, 382)
      {true, true, 0xFF5454FFu},    // blend wins over copy
  };
  for (const Case& c : cases) {
    Fill(kBlue);
    mDraw.mCopyMode = c.copy;
    mDraw.mBlendMode = c.blend;
    mDraw.AddColor(1, TColor(1, 1, 1, 1), 0.5f);
    Draw(TOutline().Box(0, -1, 1, 0).End(), 4, 6.75f);  // exactly pixel (4, 6)
    EXPECT_EQ(At(4, 6), c.want) << c.copy << c.blend;
    EXPECT_EQ(At(5, 6), kBlue);
    EXPECT_EQ(At(4, 7), kBlue);
  }
}

TEST_F(VecDraw, BlendSkipsTransparentSpansButWritesLaterOnes) {
  Fill(kBlue);
  mDraw.mBlendMode = true;
  mDraw.AddColor(1, TColor(1, 1, 1, 1), 0.0f);
  mDraw.SetOrigin(4, 6.75f, mTarget);
  // The cache keys glyphs by outline address, as fonts keep theirs: both outlines stay alive.
  const TOutline first = TOutline().Box(0, -1, 1, 0).End(), second = TOutline().Box(4, -1, 5, 0).End();
  mDraw.DrawOutline(first.Data(), 0, 0);
  mDraw.AddColor(1, TColor(1, 1, 1, 1), 1.0f);
  mDraw.DrawOutline(second.Data(), 0, 0);
  mDraw.End();
  EXPECT_EQ(At(4, 6), kBlue);
  EXPECT_EQ(At(8, 6), 0xFF7F7FFFu);  // (pixel x 255 + white x 255) / 510
}

TEST_F(VecDraw, SpansAreClippedToTheTarget) {
  mDraw.mCopyMode = true;
  // Columns 14 to 17 of rows -1 to 0: the last column (15) is written, the rest dropped.
  // Both outlines stay alive: the cache keys glyphs by outline address.
  const TOutline wide = TOutline().Box(0, -2, 4, 0).End(), narrow = TOutline().Box(0, -1, 3, 0).End();
  Draw(wide, 14, 1.75f);
  EXPECT_EQ(At(14, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(15, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(0, 1), 0u);  // nothing wrapped into the next row
  // Left of the target: clipped at column 0.
  Fill(0);
  Draw(narrow, -2, 4.75f);
  EXPECT_EQ(At(0, 4), 0xFFFFFFFFu);
  EXPECT_EQ(At(1, 4), 0u);
}

TEST_F(VecDraw, Strokes) {
  mDraw.mCopyMode = true;
  mDraw.AddColor(255, TColor(1, 0, 0, 1), 1.0f);
  const TOutline box = TOutline().Box(0, -2, 2, 0).End();

  // Stroke 0 of width 0 turns both strokes off.
  mDraw.mStroke[0] = 0;
  mDraw.mStroke[1] = 1;
  Draw(box, 6, 7.75f);
  EXPECT_EQ(At(5, 6), 0u);
  EXPECT_EQ(At(6, 6), 0xFFFFFFFFu);

  // A one-pixel outline: red around the box, the fill drawn over it inside.
  Fill(0);
  mDraw.mStroke[0] = 1;
  mDraw.mStroke[1] = 0;
  Draw(box, 6, 7.75f);
  EXPECT_EQ(At(5, 6), 0xFFFF0000u);
  EXPECT_EQ(At(8, 6), 0xFFFF0000u);
  EXPECT_EQ(At(6, 5), 0xFFFF0000u);
  EXPECT_EQ(At(6, 6), 0xFFFFFFFFu);
  EXPECT_EQ(At(3, 6), 0u);
}

TEST_F(VecDraw, CacheHitsByWholePixelsMissesByPhase) {
  mDraw.mCopyMode = true;
  const TOutline box = Box2x2();
  Draw(box, 2, 8);
  EXPECT_EQ(mDraw.GetRasterisedCount(), 1);
  Draw(box, 9, 8);  // whole pixels away: replayed
  EXPECT_EQ(mDraw.GetRasterisedCount(), 1);
  EXPECT_EQ(mDraw.GetReplayedCount(), 1);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(At(9 + c, 6 + r), At(2 + c, 6 + r));
  Draw(box, 9.25f, 8);  // another phase
  EXPECT_EQ(mDraw.GetRasterisedCount(), 2);
  mDraw.mStroke[0] = 1;  // another transform
  Draw(box, 2, 8);
  EXPECT_EQ(mDraw.GetRasterisedCount(), 3);
  EXPECT_EQ(mDraw.GetCacheEntryCount(), 3);

  // Replays take the colours of the current call.
  mDraw.mStroke[0] = 0;
  mDraw.AddColor(1, TColor(0, 1, 0, 1), 1.0f);
  Draw(box, 12, 8);
  EXPECT_EQ(mDraw.GetRasterisedCount(), 3);
  EXPECT_EQ(At(12, 7), 0xFF00FF00u);
}

// A font that goes takes its glyphs out of the cache; the other fonts' glyphs stay.
TEST_F(VecDraw, AFontThatGoesForgetsItsCachedGlyphs) {
  TQvMiniVecDraw* previous = SetVecDraw(&mDraw);
  mDraw.mCopyMode = true;
  auto font = std::make_unique<TVecFont>(FixedFont());
  auto other = std::make_unique<TVecFont>(FixedFont());
  const uint8_t* a = font->GetOutline(font->FindGlyph('a'));
  const uint8_t* b = font->GetOutline(font->FindGlyph('b'));
  const uint8_t* kept = other->GetOutline(other->FindGlyph('a'));
  mDraw.mXScale = mDraw.mYScale = 0.5f;
  mDraw.SetOrigin(2, 12, mTarget);
  for (const uint8_t* outline : {a, b, kept}) mDraw.DrawOutline(outline, 0, 0);
  mDraw.End();
  EXPECT_EQ(mDraw.GetCacheEntryCount(), 3);
  font.reset();
  EXPECT_EQ(mDraw.GetCacheEntryCount(), 1);
  mDraw.SetOrigin(2, 12, mTarget);
  mDraw.DrawOutline(kept, 0, 0);
  mDraw.End();
  EXPECT_EQ(mDraw.GetRasterisedCount(), 3);
  EXPECT_EQ(mDraw.GetReplayedCount(), 1) << "the other font's glyph is still cached";
  other.reset();
  EXPECT_EQ(mDraw.GetCacheEntryCount(), 0);
  SetVecDraw(previous);
}

// Text drawn at a new scale every frame would add a cache entry each time: the cache starts over
// at its bound, and a glyph drawn after that is still right.
TEST_F(VecDraw, TheCacheStaysWithinItsBound) {
  mDraw.mCopyMode = true;
  const TOutline box = Box2x2();
  for (int i = 0; i < TQvMiniVecDraw::kMaxCacheEntries + 50; ++i) {
    mDraw.mXScale = 4.0f + float(i) / 8192.0f;
    Draw(box, 4, 8);
    ASSERT_LE(mDraw.GetCacheEntryCount(), TQvMiniVecDraw::kMaxCacheEntries) << i;
  }
  EXPECT_EQ(mDraw.GetCacheEntryCount(), 50);
  Fill(0);
  mDraw.mXScale = 4;
  Draw(box, 4, 8);
  EXPECT_EQ(At(5, 7), 0xFFFFFFFFu);
  EXPECT_EQ(At(7, 7), 0u);
}

TEST_F(VecDraw, EmptyGlyphDrawsNothing) {
  mDraw.mCopyMode = true;
  Draw(TOutline().End(), 4, 8);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(At(x, y), 0u);
  EXPECT_EQ(mDraw.GetCacheEntryCount(), 1);
}

TEST_F(VecDraw, ManyEdgesRestartWithALargerStore) {
  // 301 copies of the box (even-odd: one box): more edges than the first store holds.
  TOutline many;
  for (int i = 0; i < 301; ++i) many.Box(0, -2, 2, 0);
  many.End();
  mDraw.mCopyMode = true;
  Draw(many, 4, 8);
  std::vector<uint32_t> pieces;
  for (int y = 5; y < 10; ++y)
    for (int x = 3; x < 8; ++x) pieces.push_back(At(x, y));
  Fill(0);
  Draw(Box2x2(), 4, 8);
  std::vector<uint32_t> whole;
  for (int y = 5; y < 10; ++y)
    for (int x = 3; x < 8; ++x) whole.push_back(At(x, y));
  EXPECT_EQ(pieces, whole);
}

TEST_F(VecDraw, MalformedOutlinesEndSafely) {
  mDraw.mCopyMode = true;
  // An unknown command ends the glyph: the box before it is not closed, the rest never read.
  TOutline unknown;
  unknown.Style0(1).Move(0, -2).Line(2, -2).Line(2, 0).Byte(0x99).Line(0, 0).Line(0, -2).End();
  Draw(unknown, 4, 8);
  // Many groups and palette colours stay within the layer and palette tables.
  TOutline crowded;
  for (int i = 0; i < 40; ++i) crowded.Group();
  for (int i = 0; i < 300; ++i) crowded.Color(uint8_t(i), 0, 0);
  crowded.Byte(kVecFillStyle0).Byte(255).Move(0, -2).Line(2, -2).Line(2, 0).Line(0, 0).Line(0, -2).End();
  Draw(crowded, 4, 8);
  // A glyph far larger than the target is clipped to it. (The crowded glyph's first palette
  // colour, black, replaced the text colour.)
  EXPECT_EQ(mDraw.GetRasterisedCount(), 2);
  mDraw.AddColor(1, TColor(1, 1, 1, 1), 1.0f);
  Draw(TOutline().Box(-250, -250, 250, 250).End(), 4, 8);
  EXPECT_EQ(At(0, 0), 0xFFFFFFFFu);
  EXPECT_EQ(At(15, 15), 0xFFFFFFFFu);
}

TEST_F(VecDraw, MarkerRectangleUsesTheCurrentScales) {
  mDraw.mCopyMode = true;
  mDraw.mXScale = 1;  // 4 units: one pixel
  mDraw.mYScale = 4;
  mDraw.SetOrigin(3, 6.75f, mTarget);
  mDraw.DrawMarkerRect(0, -1, 4, 0, 0, 0);
  mDraw.End();
  EXPECT_EQ(At(3, 6), 0xFFFFFFFFu);
  EXPECT_EQ(At(4, 6), 0u);
  EXPECT_EQ(At(3, 5), 0u);
  EXPECT_EQ(mDraw.GetCacheEntryCount(), 0);
}

}  // namespace
