// The glyph rasteriser: fills and strokes vector-font outlines with 4 x 4 supersampling and sends
// the coverage as horizontal spans, either to the screen as line lists or into a locked texture.
// Rasterised glyphs are cached as span lists keyed by outline and transform.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/render/color.h"
#include "core/render/drawspec.h"

class TTexture;

class TQvMiniVecDraw {
 public:
  TQvMiniVecDraw();
  virtual ~TQvMiniVecDraw();
  TQvMiniVecDraw(const TQvMiniVecDraw&) = delete;
  TQvMiniVecDraw& operator=(const TQvMiniVecDraw&) = delete;

  // Transform of the following glyphs: output quarter pixels per font unit, rotation, italic
  // slant, stroke widths in pixels (a zero stroke 0 turns both strokes off).
  float mXScale = 1, mYScale = 1;
  float mCos = 1, mSin = 0;
  bool mItalic = false;
  float mStroke[2] = {0, 0};
  // Write modes for a target texture.
  bool mCopyMode = false;
  bool mBlendMode = false;

  // Palette entry n (255 outline, 254 bold stroke, 1 text, others from the outline stream); the
  // colour's alpha is multiplied by the factor.
  void AddColor(int entry, const TColor& color, float factor);
  // Origin pixel and sub-pixel phase of the following glyphs; with a target the spans go into
  // its pixels (locked here), else to the screen.
  bool SetOrigin(float x, float y, const std::shared_ptr<TTexture>& target);
  // Rasterises (or replays) one outline at the pen position, quarter pixels from the origin.
  void DrawOutline(const uint8_t* outline, int penX, int penY);
  // A filled rectangle in font units through the current transform (not cached).
  void DrawMarkerRect(float x0, float y0, float x1, float y1, int penX, int penY);
  void Flush();
  // Flushes and releases the target.
  void End();

  // Calibrates the span offsets against the device's line drawing (or takes the answer an earlier
  // start kept for this renderer and driver).
  void TestRenderTarget();

  // Cached glyphs, keyed by outline address: a font that goes forgets its outlines
  // (ForgetOutlines of its data), so a later font at the same addresses never replays them.
  void ClearCache();
  // Drops the cached glyphs whose outlines lie in [begin, end).
  void ForgetOutlines(const uint8_t* begin, const uint8_t* end);
  int GetCacheEntryCount() const { return mCacheEntries; }
  // Glyphs rasterised (cache misses) and replayed (hits) so far.
  int GetRasterisedCount() const { return mRasterised; }
  int GetReplayedCount() const { return mReplayed; }
  float GetStartOffset() const { return mStartOffset; }
  float GetEndOffset() const { return mEndOffset; }
  float GetYOffset() const { return mYOffset; }
  void SetOffsets(float start, float end, float y) {
    mStartOffset = start;
    mEndOffset = end;
    mYOffset = y;
  }
  int GetBatchCapacity() const { return mBatchCapacity; }

  static constexpr int kBatchSize = 256;
  static constexpr int kRowPixels = 3200;
  static constexpr int kCacheBuckets = 2039;
  // The cache starts over when a new glyph would pass either bound (text drawn at a changing
  // scale or angle makes new entries every frame).
  static constexpr int kMaxCacheEntries = 4096;
  static constexpr size_t kMaxCachedSpans = 1 << 20;
  static constexpr int kMaxLayer = 3;

 private:
  // The offsets of a probe combination (0 .. 127), or the fallback ones for -1.
  void UseProbe(int probe);
  struct TEdge {
    float x0, y0, x1, y1;
    int nextInBucket;
    int nextActive;
    float x, step;
    uint8_t style, layer;
  };
  struct TSpanRecord {
    int16_t startX, endX, y;
    uint8_t coverage, slot;
  };
  struct TCacheKey {
    const uint8_t* outline;
    int8_t phaseX, phaseY;
    float xScale, yScale, stroke0, stroke1;
    bool italic;
    float cosine, sine;
    bool operator==(const TCacheKey&) const = default;
  };
  struct TCacheEntry {
    TCacheKey key;
    size_t spanIndex;
    int next;
  };

  static int SlotOf(int entry);
  void Rasterise(const uint8_t* outline, int px, int py);
  void ResetGlyph();
  void AddEdge(float x0, float y0, float x1, float y1, int style, int layer);
  void AddStroke(int stroke, float x0, float y0, float x1, float y1);
  void AddSegment(float x0, float y0, float x1, float y1);
  void ScanConvert(int px, int py);
  void Accumulate(int a, int b);
  void EmitRow(int outputRow, int penPixelX, int py);
  void OutputSpan(int x0, int x1, int y, TColor32 color);
  void WriteBatchToTarget();
  void DrawProbeSpan(int qx0, int qx1, int qrow);

  // Span batch.
  TDxVertex mBatch[kBatchSize];
  int mBatchCount = 0;
  int mBatchCapacity = kBatchSize;
  // Palette: four edge colours per entry; ramps per slot.
  TColor32 mEdgeColors[256][4];
  TColor32 mRamp[4][32];
  // Origin.
  int mOriginX = 0, mOriginY = 0, mPhaseX = 0, mPhaseY = 0;
  // Per glyph.
  std::vector<TEdge> mEdges;
  size_t mEdgeCapacity = 512;
  bool mRestart = false;
  std::vector<int> mBuckets;
  int mOriginRow = 0;
  int mLowRow = 0, mHighRow = 0;
  int mLayer = 2, mGroupBase = 0, mPaletteCount = 0;
  int mFillStyle[2] = {0, 0};
  float mCurX = 0, mCurY = 0;
  // Accumulation rows: coverage differences per slot.
  int16_t mRows[4][kRowPixels + 2] = {};
  bool mRowUsed[4] = {};
  int mLowPixel = kRowPixels - 1, mHighPixel = 0;
  int mSlot = 3;
  // Span offsets found by the self test.
  float mStartOffset = 0.25f, mEndOffset = 0.25f, mYOffset = 0.25f;
  // Target.
  std::shared_ptr<TTexture> mTarget;
  uint32_t* mPixels = nullptr;
  int mTargetWidth = 0, mTargetHeight = 0, mPitch = 0;
  // Glyph cache.
  std::vector<int> mCacheHeads;
  std::vector<TCacheEntry> mCache;
  std::vector<TSpanRecord> mSpans;
  bool mRecording = false;
  int mCacheEntries = 0;
  int mRasterised = 0;
  int mReplayed = 0;
  std::vector<uint8_t> mMarker;
};

// The rasteriser the platform made on its first display set-up; null before.
TQvMiniVecDraw* GetVecDraw();
// Made once and self-tested; DestroyVecDraw frees it.
void CreateVecDraw();
void DestroyVecDraw();
// Lets tests install their own (or none); returns the previous one, which the caller then owns.
TQvMiniVecDraw* SetVecDraw(TQvMiniVecDraw* vecDraw);
