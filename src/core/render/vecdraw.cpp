/*
 * Draws vector outlines as anti-aliased horizontal spans, through the renderer or straight into a
 * locked texture. DrawOutline replays cached spans or calls Rasterise, which turns the commands
 * into edges measured in quarter pixels. ScanConvert walks these by quarter row, Accumulate
 * collects coverage and EmitRow turns each pixel row into OutputSpan calls, recording them for the
 * cache. Spans wait in a batch until Flush, so drawing must finish with End, which also unlocks
 * the target. CreateVecDraw installs the shared instance and has TestRenderTarget choose the
 * vertex offsets that suit the device.
 */
#include "core/render/vecdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/render/displaycalibration.h"
#include "core/render/rect.h"
#include "core/render/renderer.h"
#include "core/render/renderstate.h"
#include "core/render/texture.h"
#include "core/render/vecfont.h"

namespace {

constexpr int kRowOrigin = TQvMiniVecDraw::kRowPixels / 2;  // the pen pixel's index in a row
constexpr int kSpanBlock = 8192;
// Stands in a span's coverage field to close a glyph's list; real coverage indices reach at most
// 31.
constexpr uint8_t kEndRecord = 255;
// The bucket table never grows beyond this many quarter rows, so stored span rows fit 16 bits.
constexpr int kMaxRows = 1 << 17;
constexpr int kMaxPaletteEntry = 253;  // 254 and 255 are the strokes' entries

// Low byte first, with sign: the bytes 0x80 0xFF give -128, which is -1.0 after the division by
// 128.
int16_t Read16(const uint8_t* p) { return int16_t(uint16_t(p[0] | p[1] << 8)); }

// Rounded half away from zero.
int RoundAway(float v) { return TruncToInt(v >= 0 ? v + 0.5f : v - 0.5f); }

// The quarter row of a y.
int RowOf(float y) { return y >= 0 ? TruncToInt(y) : TruncToInt(y - 1); }

}  // namespace

TQvMiniVecDraw::TQvMiniVecDraw() : mCacheHeads(kCacheBuckets, -1) {
  std::memset(static_cast<void*>(mBatch), 0, sizeof(mBatch));
  // z and w are set once here, since OutputSpan writes just x, y and the colour.
  for (TDxVertex& v : mBatch) {
    v.z = 0.1f;
    v.w = 0.5f;
  }
  mEdges.reserve(mEdgeCapacity);
}

TQvMiniVecDraw::~TQvMiniVecDraw() {
  if (RenderState().vecDraw == this) RenderState().vecDraw = nullptr;
}

// The strokes (255 and 254) and the first fill colour have slots of their own. The remaining
// entries share slot 2 and therefore one ramp, set by the latest AddColor among them.
int TQvMiniVecDraw::SlotOf(int entry) {
  if (entry == 255) return 0;
  if (entry == 254) return 1;
  if (entry == 1) return 3;
  return 2;
}

void TQvMiniVecDraw::AddColor(int entry, const TColor& color, float factor) {
  if (entry < 0 || entry > 255) return;
  TColor32 packed = TColor32::FromColor(color);
  int alpha = std::clamp(TruncToInt(float(packed.GetAlpha()) * factor), 0, 255);
  auto withAlpha = [&](int a) {
    TColor32 c = packed;
    c.SetAlpha(uint8_t(a));
    return c;
  };
  static const int kEdgeLevels[4] = {17, 40, 73, 128};
  for (int k = 0; k < 4; ++k) mEdgeColors[entry][k] = withAlpha((alpha * kEdgeLevels[k]) >> 8);
  TColor32* ramp = mRamp[SlotOf(entry)];
  // Full coverage of a pixel is 16, four quarter rows of four quarter pixels. The ramp rises to
  // the full alpha at index 15; the upper half serves sums above 16, which overlapping runs can
  // give. With alpha 255, index 7 yields (255 * 128) >> 8 = 127.
  for (int k = 0; k < 32; ++k) ramp[k] = withAlpha((alpha * (k < 16 ? 16 * (k + 1) : 255)) >> 8);
}

// Splits the origin into whole pixels and a phase in quarters: x = 10.6 gives 10 and 42 % 4 = 2.
// Changing the target first ends the old one, so waiting spans still reach it. The new target
// stays locked until End; if its lock fails, mPixels stays null and Flush drops the spans.
bool TQvMiniVecDraw::SetOrigin(float x, float y, const std::shared_ptr<TTexture>& target) {
  if (!target) TRenderer::Instance()->SetTexture(nullptr);
  mOriginX = TruncToInt(x);
  mOriginY = TruncToInt(y);
  mPhaseX = TruncToInt(4 * x) % 4;
  mPhaseY = TruncToInt(4 * y) % 4;
  if (target != mTarget) {
    End();
    mTarget = target;
    if (mTarget) {
      mTargetWidth = mTarget->GetWidth();
      mTargetHeight = mTarget->GetHeight();
      uint32_t* pixels = nullptr;
      int pitch = 0;
      if (mTarget->Lock(pixels, pitch)) {
        mPixels = pixels;
        mPitch = pitch;
      }
    }
  }
  return true;
}

// The pen is in quarter pixels. Its whole-pixel part is left out of the key and only the phase
// kept, so one recording serves all positions with that phase: 13 is pixel 3, phase 1, and -1 is
// pixel -1, phase 3. The key holds the outline's address, not its contents, so ForgetOutlines has
// to be called before that memory is reused.
void TQvMiniVecDraw::DrawOutline(const uint8_t* outline, int penX, int penY) {
  if (!outline) return;
  int px = penX + mPhaseX, py = penY + mPhaseY;
  TCacheKey key{outline, int8_t(px & 3), int8_t(py & 3), mXScale, mYScale, mStroke[0], mStroke[1],
                mItalic, mCos, mSin};
  size_t bucket = reinterpret_cast<uintptr_t>(outline) % kCacheBuckets;
  for (int i = mCacheHeads[bucket]; i >= 0; i = mCache[i].next) {
    if (!(mCache[i].key == key)) continue;
    ++mReplayed;
    int baseX = mOriginX + (px >> 2), baseY = mOriginY + (py >> 2);
    for (size_t s = mCache[i].spanIndex; s < mSpans.size() && mSpans[s].coverage != kEndRecord; ++s) {
      const TSpanRecord& r = mSpans[s];
      // The colour is looked up at replay, so a recorded glyph follows the current ramp.
      OutputSpan(baseX + r.startX, baseX + r.endX, baseY + r.y, mRamp[r.slot & 3][r.coverage & 31]);
    }
    return;
  }
  // A full cache is emptied as a whole, and before the new entry is made, because the entry stores
  // an index into mSpans.
  if (mCacheEntries >= kMaxCacheEntries || mSpans.size() >= kMaxCachedSpans) ClearCache();
  mCache.push_back(TCacheEntry{key, mSpans.size(), mCacheHeads[bucket]});
  mCacheHeads[bucket] = int(mCache.size()) - 1;
  ++mCacheEntries;
  // While this is set, EmitRow also stores each span it outputs.
  mRecording = true;
  Rasterise(outline, px, py);
  mRecording = false;
  // A closing record ends every glyph's list.
  if (mSpans.capacity() == mSpans.size()) mSpans.reserve(mSpans.size() + kSpanBlock);
  mSpans.push_back(TSpanRecord{0, 0, 0, kEndRecord, 0});
}

// Builds a closed five-point outline in the glyph format, with coordinates in 128ths: 2.5 is
// stored as 320, bytes 64 and 1. It goes straight to Rasterise, past the cache, since mMarker is
// refilled for each rectangle and its address would not identify the shape.
void TQvMiniVecDraw::DrawMarkerRect(float x0, float y0, float x1, float y1, int penX, int penY) {
  auto stored = [](float v) {
    return int16_t(std::clamp(RoundAway(v * 128), int(INT16_MIN), int(INT16_MAX)));
  };
  const float xs[4] = {x0, x1, x1, x0}, ys[4] = {y0, y0, y1, y1};
  mMarker.assign({kVecFillStyle0, 1});
  for (int i = 0; i <= 4; ++i) {
    int16_t v[2] = {stored(xs[i % 4]), stored(ys[i % 4])};
    mMarker.push_back(i == 0 ? kVecMoveTo : kVecLineTo);
    for (int16_t c : v) {
      mMarker.push_back(uint8_t(uint16_t(c) & 0xFF));
      mMarker.push_back(uint8_t(uint16_t(c) >> 8));
    }
  }
  mMarker.push_back(kVecEnd);
  Rasterise(mMarker.data(), penX + mPhaseX, penY + mPhaseY);
}

void TQvMiniVecDraw::ResetGlyph() {
  mEdgeColors[0][0] = mEdgeColors[0][1] = mEdgeColors[0][2] = mEdgeColors[0][3] = TColor32();
  mPaletteCount = 0;
  // Layers 0 and 1 belong to the strokes, so fills start at 2.
  mLayer = 2;
  mGroupBase = 0;
  mFillStyle[0] = mFillStyle[1] = 0;
  // Low above high keeps the row loop from running for a glyph without edges.
  mLowRow = 99999;
  mHighRow = -99999;
  mEdges.clear();
  std::fill(mBuckets.begin(), mBuckets.end(), -1);
  mCurX = mCurY = 0;
}

void TQvMiniVecDraw::Rasterise(const uint8_t* outline, int px, int py) {
  ++mRasterised;
  // The table grows with the vertical scale: 2.5 needs 3 * 1024 = 3072 rows, so the size doubles
  // to 4096, and row 0 of the glyph lies at 1536. A scale that is not finite counts as 1.
  float rows = std::clamp((std::isfinite(mYScale) ? std::trunc(std::fabs(mYScale) + 1) : 1.0f) * 1024,
                          1024.0f, float(kMaxRows));
  size_t needed = size_t(rows);
  size_t size = std::max<size_t>(mBuckets.size(), 1024);
  while (size < needed) size *= 2;
  mBuckets.assign(size, -1);
  mOriginRow = int(needed / 2);

  // When AddEdge runs out of room it drops all edges, doubles the capacity and sets mRestart. The
  // outline is then read again from the start, until one pass fits.
  for (;;) {
    ResetGlyph();
    mRestart = false;
    const uint8_t* p = outline;
    bool done = false;
    while (!done) {
      switch (*p) {
        case kVecNewGroup:
          mLayer = std::min(mLayer + 1, kMaxLayer);
          mGroupBase = mPaletteCount;
          mFillStyle[0] = mFillStyle[1] = 0;
          break;
        case kVecFillStyle0:
        case kVecFillStyle1:
          // Styles count from the group's first colour, so style 2 in a group that begins after 3
          // colours is entry 5. Style 0 means no fill and is not shifted.
          mFillStyle[*p - kVecFillStyle0] = p[1] ? std::min(p[1] + mGroupBase, 255) : 0;
          break;
        case kVecMoveTo:
          mCurX = Read16(p + 1) / 128.0f;
          mCurY = Read16(p + 3) / 128.0f;
          break;
        case kVecLineTo:
          AddSegment(mCurX, mCurY, Read16(p + 1) / 128.0f, Read16(p + 3) / 128.0f);
          break;
        case kVecCurveTo: {
          // The start is copied because AddSegment moves the current point along.
          float x0 = mCurX, y0 = mCurY;
          float cx = Read16(p + 1) / 128.0f, cy = Read16(p + 3) / 128.0f;
          float ex = Read16(p + 5) / 128.0f, ey = Read16(p + 7) / 128.0f;
          // Three straight pieces replace the quadratic curve. From 0 with control 9 and end 9,
          // they end at 5, 8 and 9.
          for (int i = 1; i <= 3; ++i) {
            float t = i / 3.0f;
            AddSegment(mCurX, mCurY, x0 + 2 * t * (cx - x0) + t * t * (x0 - 2 * cx + ex),
                       y0 + 2 * t * (cy - y0) + t * t * (y0 - 2 * cy + ey));
          }
          break;
        }
        case kVecColor:
          // Colours beyond the limit are skipped, so they cannot reach the strokes' entries.
          if (mPaletteCount < kMaxPaletteEntry) {
            ++mPaletteCount;
            AddColor(mPaletteCount, TColor(p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, 1.0f), 1.0f);
          }
          break;
        default:  // the end, or an unknown command: the glyph ends
          done = true;
          // Returns to the loop test without asking for the length of a command that ends the
          // glyph.
          continue;
      }
      p += VecCommandLength(*p);
    }
    if (!mRestart) break;
  }
  ScanConvert(px, py);
}

void TQvMiniVecDraw::AddSegment(float x0, float y0, float x1, float y1) {
  // The first zero width ends the loop, so a second stroke needs a first one.
  for (int i = 0; i < 2 && mStroke[i] != 0; ++i) AddStroke(i, x0, y0, x1, y1);
  AddEdge(x0, y0, x1, y1, mFillStyle[0] ? mFillStyle[0] : mFillStyle[1], mLayer);
  mCurX = x1;
  mCurY = y1;
}

// Surrounds the segment with a hexagon that has a pointed cap at both ends. At scale 1, a width of
// 0.5 gives h = 2, and the segment (0,0)-(10,0) gets the points (0,-2), (-2,0), (0,2), (10,2),
// (12,0) and (10,-2). The division by the scales makes up for AddEdge multiplying by them. The
// early return avoids dividing by zero.
void TQvMiniVecDraw::AddStroke(int stroke, float x0, float y0, float x1, float y1) {
  float length = std::hypot(x1 - x0, y1 - y0);
  if (length == 0 || mXScale == 0 || mYScale == 0) return;
  float h = 4 * mStroke[stroke];
  float ex = h / mXScale * (x1 - x0) / length;
  float ey = h / mYScale * (y1 - y0) / length;
  const float pts[6][2] = {{x0 + ey, y0 - ex}, {x0 - ex, y0 - ey}, {x0 - ey, y0 + ex},
                           {x1 - ey, y1 + ex}, {x1 + ex, y1 + ey}, {x1 + ey, y1 - ex}};
  for (int i = 0; i < 6; ++i) {
    const float* a = pts[i];
    const float* b = pts[(i + 1) % 6];
    AddEdge(a[0], a[1], b[0], b[1], 1, stroke);
  }
}

// The transform order is slant, scale, then rotation. Edges are stored pointing down, whichever
// way they were drawn.
void TQvMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, int style, int layer) {
  if (mRestart) return;
  if (mEdges.size() >= mEdgeCapacity) {
    while (mEdgeCapacity <= mEdges.size()) mEdgeCapacity *= 2;
    mEdges.clear();
    mEdges.reserve(mEdgeCapacity);
    std::fill(mBuckets.begin(), mBuckets.end(), -1);
    mRestart = true;
    return;
  }
  if (mItalic) {
    // Slants to the right going up: a point at y = -9 moves 3 units right.
    x0 -= y0 / 3;
    x1 -= y1 / 3;
  }
  x0 *= mXScale;
  x1 *= mXScale;
  y0 *= mYScale;
  y1 *= mYScale;
  if (mSin != 0) {
    float rx0 = x0 * mCos - y0 * mSin, ry0 = x0 * mSin + y0 * mCos;
    float rx1 = x1 * mCos - y1 * mSin, ry1 = x1 * mSin + y1 * mCos;
    x0 = rx0, y0 = ry0, x1 = rx1, y1 = ry1;
  }
  bool upward = false;
  if (y0 > y1) {
    std::swap(x0, x1);
    std::swap(y0, y1);
    upward = true;
  }
  // For strokes the style field holds the direction instead of a colour, which ScanConvert adds up
  // as a winding number.
  if (layer <= 1) style = upward ? 1 : 0;
  int first = RowOf(y0), last = RowOf(y1);
  // An edge within one quarter row, such as y 3.2 to 3.9, crosses no sampling line. Dropping it
  // also keeps y1 - y0 above zero for the slope.
  if (first == last) return;
  // Edges outside the bucket table are dropped.
  long bucket = long(first) + mOriginRow;
  if (bucket < 0 || bucket >= long(mBuckets.size())) return;
  // An edge that starts inside the table but ends below it is kept, and only its last row is
  // limited.
  long lastRow = std::min(long(last) + mOriginRow, long(mBuckets.size()) - 1);
  TEdge edge{x0, y0, x1, y1, mBuckets[bucket], -1, 0, 0, uint8_t(style), uint8_t(layer)};
  mEdges.push_back(edge);
  mBuckets[bucket] = int(mEdges.size()) - 1;
  mLowRow = std::min(mLowRow, int(bucket));
  mHighRow = std::max(mHighRow, int(lastRow));
}

void TQvMiniVecDraw::ScanConvert(int px, int py) {
  std::vector<int> active;
  int paint[kMaxLayer + 1];
  int winding[2];
  int penPixelX = px >> 2;
  int phaseX = px & 3;
  int outputRow = ((mLowRow - mOriginRow + py) >> 2) + mOriginY;
  for (int r = mLowRow; r <= mHighRow; ++r) {
    int y = r - mOriginRow;
    outputRow = ((y + py) >> 2) + mOriginY;
    // Edges that ended leave; the others step on.
    size_t kept = 0;
    for (int e : active) {
      TEdge& edge = mEdges[e];
      // Edges stay in the list by index, sorted by x, and each moves by its slope from one quarter
      // row to the next.
      if (edge.y1 < y) continue;
      edge.x += edge.step;
      active[kept++] = e;
    }
    active.resize(kept);
    // Edges may cross between rows, so the order has to be renewed.
    std::stable_sort(active.begin(), active.end(),
                     [&](int a, int b) { return mEdges[a].x < mEdges[b].x; });
    for (int e = mBuckets[r]; e >= 0; e = mEdges[e].nextInBucket) {
      TEdge& edge = mEdges[e];
      edge.step = (edge.x1 - edge.x0) / (edge.y1 - edge.y0);
      // This row lies at or above the edge's start, so x is extrapolated backwards. An edge
      // starting at 3.4 enters at row 3 and is first counted in row 4, by the y0 test below.
      edge.x = edge.step * (y - edge.y0) + edge.x0 + phaseX;
      auto at = std::find_if(active.begin(), active.end(),
                             [&](int a) { return !(mEdges[a].x < edge.x); });
      active.insert(at, e);
    }
    mBuckets[r] = -1;

    std::fill(paint, paint + kMaxLayer + 1, 0);
    winding[0] = winding[1] = 0;
    int start = -999, end = -999, entry = 0;
    auto close = [&]() {
      if (end > start) Accumulate(start, end - 1);
    };
    for (int e : active) {
      const TEdge& edge = mEdges[e];
      if (!(edge.y0 < y)) continue;
      int left = 0;
      // The highest painted layer decides the colour left of this edge, so fills cover strokes and
      // later groups cover earlier ones.
      for (int layer = mLayer; layer >= 0; --layer) {
        if (paint[layer]) {
          left = paint[layer];
          break;
        }
      }
      int xe = RoundAway(edge.x);
      // Nothing is painted up to this edge, so the previous run is closed and a new one may begin
      // here.
      if (left == 0) {
        close();
        start = end = xe;
      } else {
        // The old run is closed while mSlot still names its slot; the new colour continues where
        // it ended.
        if (left != entry) {
          close();
          start = end;
          entry = left;
          mSlot = SlotOf(entry);
        }
        end = xe;
      }
      int layer = edge.layer;
      if (layer <= 1) {
        // Counting directions keeps overlapping stroke hexagons filled where toggling would punch
        // holes.
        winding[layer] += edge.style == 1 ? 1 : -1;
        paint[layer] = winding[layer] ? 255 - layer : 0;
      } else {
        // The same colour met again ends the fill, and another colour takes over from it.
        paint[layer] = paint[layer] == edge.style ? 0 : edge.style;
      }
    }
    close();
    // A pixel row is complete after its fourth quarter row. The call after the loop emits a row
    // left incomplete and does nothing if no slot is in use.
    if (((y + py) & 3) == 3) EmitRow(outputRow, penPixelX, py);
  }
  EmitRow(outputRow, penPixelX, py);
}

// Adds the run a to b, both inclusive, as differences whose running sum is each pixel's coverage.
// For 5 to 10, pixel 1 gets +3, pixel 2 gets +1 - 1 and pixel 3 gets -3, so pixels 1 and 2 hold 3
// quarters each. The 6400 moves negative positions into the row and must agree with kRowOrigin.
// Index last + 1 can equal kRowPixels, so a row needs one extra cell.
void TQvMiniVecDraw::Accumulate(int a, int b) {
  long first = (long(a) + 6400) >> 2;
  long end = long(b) + 6401;
  if (first < 0) first = 0;
  if (end < 0 || first >= kRowPixels) return;
  long last = std::min(end >> 2, long(kRowPixels - 1));
  int16_t* row = mRows[mSlot];
  row[first] += int16_t(4 - (a & 3));
  row[first + 1] += int16_t(a & 3);
  row[last] += int16_t((end & 3) - 4);
  row[last + 1] -= int16_t(end & 3);
  mRowUsed[mSlot] = true;
  mLowPixel = std::min(mLowPixel, int(first));
  mHighPixel = std::max(mHighPixel, int(last));
}

// Sums the differences and outputs a span wherever the coverage changes, so equal neighbours form
// one span. Cells are zeroed on the way, leaving the row ready for the next pixel row. Recorded
// positions are relative to the pen pixel, as DrawOutline's replay expects.
void TQvMiniVecDraw::EmitRow(int outputRow, int penPixelX, int py) {
  int base = mOriginX + penPixelX - kRowOrigin;
  for (int slot = 0; slot < 4; ++slot) {
    if (!mRowUsed[slot]) continue;
    mRowUsed[slot] = false;
    int16_t* row = mRows[slot];
    int coverage = 0, previous = mLowPixel;
    for (int x = mLowPixel; x <= mHighPixel + 1; ++x) {
      int d = row[x];
      if (d == 0) continue;
      row[x] = 0;
      if (coverage >= 1) {
        int index = std::min(coverage, 32) - 1;
        OutputSpan(base + previous, base + x, outputRow, mRamp[slot][index]);
        if (mRecording) {
          if (mSpans.capacity() == mSpans.size()) mSpans.reserve(mSpans.size() + kSpanBlock);
          mSpans.push_back(TSpanRecord{int16_t(previous - kRowOrigin), int16_t(x - kRowOrigin),
                                       int16_t(outputRow - mOriginY - (py >> 2)), uint8_t(index),
                                       uint8_t(slot)});
        }
      }
      coverage += d;
      previous = x;
    }
  }
  // Reset after all slots, because they share this range.
  mLowPixel = kRowPixels - 1;
  mHighPixel = 0;
}

void TQvMiniVecDraw::OutputSpan(int x0, int x1, int y, TColor32 color) {
  TDxVertex* v = &mBatch[mBatchCount];
  v[0].x = float(x0) + mStartOffset;
  v[1].x = float(x1) + mEndOffset;
  v[0].y = v[1].y = float(y) + mYOffset;
  v[0].diffuse = v[1].diffuse = color;
  mBatchCount += 2;
  // Tested after writing, so the capacity must be even and no larger than the array.
  if (mBatchCount >= mBatchCapacity) Flush();
}

void TQvMiniVecDraw::Flush() {
  if (mBatchCount == 0) return;
  if (mTarget) {
    if (mPixels) WriteBatchToTarget();
  } else {
    TRenderer::Instance()->DrawVertices(2, TVertexSet::Transformed(mBatch, mBatchCount));
  }
  mBatchCount = 0;
}

// Recovers whole pixel positions by taking the offsets off again, so the offsets must be the ones
// OutputSpan added. Spans are clipped to the target here.
void TQvMiniVecDraw::WriteBatchToTarget() {
  for (int i = 0; i + 1 < mBatchCount; i += 2) {
    const TDxVertex& a = mBatch[i];
    const TDxVertex& b = mBatch[i + 1];
    int row = TruncToInt(a.y - mYOffset);
    if (row < 0 || row >= mTargetHeight) continue;
    int x0 = TruncToInt(a.x - mStartOffset), x1 = TruncToInt(b.x - mEndOffset);
    if (x0 >= mTargetWidth) continue;
    x0 = std::max(x0, 0);
    x1 = std::min(x1, mTargetWidth);
    const TColor32 color = a.diffuse;
    const unsigned alpha = color.GetAlpha();
    // Also rules out the division by zero that two zero alphas would cause below.
    if (mBlendMode && alpha == 0) continue;
    const unsigned channel[3] = {color.GetRed(), color.GetGreen(), color.GetBlue()};
    uint32_t* pixel = mPixels + size_t(row) * size_t(mPitch);
    for (int x = x0; x < x1; ++x) {
      uint32_t p = pixel[x];
      if (mBlendMode) {
        unsigned under = p >> 24;
        // Alphas add up and colours are averaged by alpha: 200 at alpha 100 under 50 at alpha 50
        // gives 22500 / 150 = 150.
        uint32_t out = std::min(255u, alpha + under) << 24;
        for (int c = 0; c < 3; ++c) {
          unsigned old = (p >> (16 - 8 * c)) & 0xFF;
          out |= ((old * under + channel[c] * alpha) / (alpha + under)) << (16 - 8 * c);
        }
        pixel[x] = out;
      } else if (mCopyMode) {
        pixel[x] = color.GetPacked();
      } else {
        // The target's own alpha is kept and the colour mixed over it: 200 at alpha 51 over 100
        // gives 30600 / 255 = 120.
        uint32_t out = p & 0xFF000000u;
        for (int c = 0; c < 3; ++c) {
          unsigned old = (p >> (16 - 8 * c)) & 0xFF;
          out |= ((old * (255 - alpha) + channel[c] * alpha) / 255) << (16 - 8 * c);
        }
        pixel[x] = out;
      }
    }
  }
}

void TQvMiniVecDraw::End() {
  // Has to come first, as writing the batch needs the pixels still locked.
  Flush();
  if (!mTarget) return;
  if (mPixels) {
    mTarget->Unlock();
    if (TPlatform* platform = GetPlatform()) {
      if (TWindowManagerService* windows = platform->GetWindowManager()) windows->Invalidate();
    }
  }
  mTarget.reset();
  mPixels = nullptr;
}

void TQvMiniVecDraw::ClearCache() {
  std::fill(mCacheHeads.begin(), mCacheHeads.end(), -1);
  mCache.clear();
  mSpans.clear();
  mCacheEntries = 0;
}

void TQvMiniVecDraw::ForgetOutlines(const uint8_t* begin, const uint8_t* end) {
  auto inside = [&](const TCacheEntry& e) {
    // std::less orders pointers into unrelated blocks, which plain < does not guarantee.
    return std::less_equal<const uint8_t*>()(begin, e.key.outline) && std::less<const uint8_t*>()(e.key.outline, end);
  };
  if (std::none_of(mCache.begin(), mCache.end(), inside)) return;
  // The other entries keep their spans; the chains are linked again in the same order.
  std::erase_if(mCache, inside);
  std::fill(mCacheHeads.begin(), mCacheHeads.end(), -1);
  // Erasing moved the entries, so the old chain indices no longer hold. The removed entries' spans
  // stay in mSpans until ClearCache, which keeps the other span indices valid.
  for (size_t i = 0; i < mCache.size(); ++i) {
    size_t bucket = reinterpret_cast<uintptr_t>(mCache[i].key.outline) % kCacheBuckets;
    mCache[i].next = mCacheHeads[bucket];
    mCacheHeads[bucket] = int(i);
  }
  mCacheEntries = int(mCache.size());
}

void TQvMiniVecDraw::DrawProbeSpan(int qx0, int qx1, int qrow) {
  int row = mOriginY + (qrow >> 2);
  for (int pixel = qx0 >> 2; pixel <= qx1 >> 2; ++pixel) {
    // Counts the quarters of this pixel inside the inclusive range: 4 to 7 covers pixel 1 fully,
    // giving 4 and thus level 3.
    int covered = std::min(qx1, pixel * 4 + 3) - std::max(qx0, pixel * 4) + 1;
    if (covered <= 0) continue;
    OutputSpan(mOriginX + pixel, mOriginX + pixel + 1, row, mEdgeColors[0][covered - 1]);
  }
}

// Unpacks the three offsets from one number below 128. Probe 45 gives -0.75 from bits 3 and 4,
// 0.25 from the low three bits, and 0.25 from the rest. A negative probe selects fixed defaults.
void TQvMiniVecDraw::UseProbe(int probe) {
  if (probe >= 0)
    SetOffsets(((probe >> 3) & 3) / 4.0f - 1, (probe & 7) / 4.0f - 1, (probe >> 5) / 4.0f);
  else
    SetOffsets(-0.75f, -0.75f, 0.25f);
}

// Draws two one-pixel spans with each offset combination, reads the texture back, and keeps the
// combination that lights exactly the intended pixels most brightly.
void TQvMiniVecDraw::TestRenderTarget() {
  constexpr int kWidth = 800, kHeight = 512, kCombinations = 128;
  // A start on the renderer and driver of an earlier one takes its answer without drawing.
  const TAdapterIdentifier adapter = CalibratedAdapter();
  if (TSpanCalibration kept; KeptSpanCalibration(adapter, kCombinations - 1, kBatchSize, kept)) {
    mBatchCapacity = kept.batchCapacity;
    UseProbe(kept.probe);
    return;
  }
  TRenderer* renderer = TRenderer::Instance();
  std::shared_ptr<TTexture> texture;
  for (;;) {
    texture = TTexture::Create(kWidth, kHeight, true);
    if (!texture) break;
    if (renderer->BeginRenderTarget(texture, 0)) {
      renderer->FillRect(TRect(0, 0, kWidth, 4), TColor(0, 0, 0, 1), nullptr);
      renderer->Begin2d();
      // DrawProbeSpan takes its colour from entry 0.
      AddColor(0, TColor(1, 1, 1, 1), 1.0f);
      SetOrigin(0, 0, nullptr);
      for (int g = 0; g < kCombinations; ++g) {
        UseProbe(g);
        DrawProbeSpan(4 + 16 * g, 7 + 16 * g, 4);
        DrawProbeSpan(8 + 16 * g, 11 + 16 * g, 8);
      }
      End();
      renderer->End2d();
      renderer->EndRenderTarget();
    }
    int winner = -1, best = -1, blank = 0;
    uint32_t* pixels = nullptr;
    int pitch = 0;
    if (texture->Lock(pixels, pitch)) {
      auto at = [&](int x, int y) { return pixels[size_t(y) * pitch + x] & 0xFFFFFFu; };
      for (int g = 0; g < kCombinations; ++g) {
        int x = 1 + 4 * g;
        const uint32_t probe[8] = {at(x - 1, 1), at(x, 1),     at(x + 1, 1), at(x, 0),
                                   at(x, 2),     at(x + 1, 2), at(x + 2, 2), at(x + 1, 3)};
        bool any = false, others = false;
        for (int i = 0; i < 8; ++i) {
          any = any || probe[i] != 0;
          // Probes 1 and 5 are the two intended pixels, one per span; the other six are neighbours
          // that must stay black.
          if (i != 1 && i != 5) others = others || probe[i] != 0;
        }
        if (!any) ++blank;
        if (others || probe[1] == 0 || probe[5] == 0) continue;
        auto sum = [](uint32_t c) { return int(c & 0xFF) + int((c >> 8) & 0xFF) + int(c >> 16); };
        int score = sum(probe[1]) + sum(probe[5]);
        // On equal scores the later combination wins.
        if (score >= best) {
          best = score;
          winner = g;
        }
      }
      texture->Unlock();
    } else {
      blank = kCombinations;
    }
    UseProbe(winner);
    // If no combination worked and over 75 of the 128 drew nothing, the test runs again with
    // batches of 64. The check against 64 limits this to one repeat.
    if (winner < 0 && blank > 75 && mBatchCapacity != 64) {
      mBatchCapacity = 64;
      texture.reset();
      continue;
    }
    // Only a found answer is kept: a device that drew nothing is asked again next time.
    if (winner >= 0) KeepSpanCalibration(adapter, {winner, mBatchCapacity});
    break;
  }
  if (texture) renderer->FillRect(TRect(0, 0, kWidth, 4), TColor(0, 0, 0, 0), texture);
}

TQvMiniVecDraw* GetVecDraw() { return RenderState().vecDraw; }

void CreateVecDraw() {
  if (RenderState().vecDraw) return;
  RenderState().vecDraw = new TQvMiniVecDraw();
  RenderState().vecDraw->TestRenderTarget();
}

// The destructor clears the shared pointer, so a later CreateVecDraw starts afresh.
void DestroyVecDraw() { delete RenderState().vecDraw; }

// The previous instance is returned, not deleted, so the caller has to put it back or delete it.
TQvMiniVecDraw* SetVecDraw(TQvMiniVecDraw* vecDraw) {
  TQvMiniVecDraw* previous = RenderState().vecDraw;
  RenderState().vecDraw = vecDraw;
  return previous;
}
