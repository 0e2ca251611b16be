/*
 * Reads, measures and compares PNG pictures and answers one-line text requests about them. Answer
 * takes the verb and the picture's path from a line, gets the picture through FrameCache, which
 * calls ReadPng unless it keeps a current copy, and turns the result of a measuring function into
 * the reply. Pictures are packed 8-bit RGB rows, and a region's right and bottom ends lie just
 * outside it. Grey differences go through a DiffMask, which can be eroded, counted, grouped into
 * areas or searched. Pointers from the cache last only until a later call drops the entry.
 */
#include "tests/game/e2e/look/frames.h"

#include <png.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace look {

namespace {

// Reads from a libpng reader set up for its source: any colour type and depth to 8-bit RGB, 16-bit
// values cut to their high byte, alpha dropped (colours kept as stored).
struct ReadState {
  png_structp png = nullptr;
  png_infop info = nullptr;
  std::vector<png_bytep> rows;
  ~ReadState() { png_destroy_read_struct(&png, &info, nullptr); }
};

bool ReadRows(ReadState& state, Frame& frame, std::string& error) {
  png_structp png = state.png;
  png_infop info = state.info;
  std::vector<png_bytep>& rows = state.rows;
  // libpng's errors come back here: nothing below owns memory outside frame and state.
  if (setjmp(png_jmpbuf(png))) {
    error = "damaged PNG";
    return false;
  }
  // Set before the header is read, so that a picture claiming more than kMaxSide a side fails
  // there, before width x height x 3 bytes are asked for.
  png_set_user_limits(png, kMaxSide, kMaxSide);
  png_read_info(png, info);
  png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  // Expansion turns palettes and small grey depths into 8-bit values and a transparent colour into
  // an alpha channel, which the strip below then removes. All of these must be set before
  // png_read_update_info, which works out the row size they lead to.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_strip_alpha(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The rows below are laid out at width x 3 bytes, 1920 for a width of 640. libpng writes rows of
  // its own size, so a larger one would run past the row.
  if (png_get_rowbytes(png, info) != size_t(width) * 3) {
    error = "unexpected PNG layout";
    return false;
  }
  frame.width = int(width);
  frame.height = int(height);
  frame.rgb.assign(size_t(width) * height * 3, 0);
  rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = &frame.rgb[size_t(y) * width * 3];
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  return true;
}

bool StartRead(ReadState& state, std::string& error) {
  // Quiet: errors go back to ReadRows's jump point, warnings nowhere.
  state.png = png_create_read_struct(
      PNG_LIBPNG_VER_STRING, nullptr, [](png_structp png, png_const_charp) { png_longjmp(png, 1); },
      [](png_structp, png_const_charp) {});
  state.info = state.png ? png_create_info_struct(state.png) : nullptr;
  if (!state.info) error = "out of memory";
  return state.info != nullptr;
}

struct MemorySource {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The source pixels an output pixel covers along one axis, with their shares of it.
struct Span {
  int first = 0;
  std::vector<double> weights;
};

// Shares out length source pixels over outLength output pixels by the overlap of their ranges; the
// shares of one output add up to 1. From 5 to 2 the step is 2.5: the first output takes pixels 0,
// 1 and 2 at 0.4, 0.4 and 0.2, the second takes 2, 3 and 4 at 0.2, 0.4 and 0.4.
std::vector<Span> Spans(int start, int length, int outLength) {
  std::vector<Span> spans(static_cast<size_t>(outLength));
  double step = double(length) / outLength;
  for (int o = 0; o < outLength; ++o) {
    double a = o * step, b = (o + 1) * step;
    int i0 = int(std::floor(a)), i1 = int(std::ceil(b));
    Span& span = spans[size_t(o)];
    span.first = start + i0;
    for (int i = i0; i < i1; ++i) span.weights.push_back((std::min(b, i + 1.0) - std::max(a, double(i))) / step);
  }
  return spans;
}

// Narrows the caller's own coordinates to the frame. False means that nothing is left, and callers
// return then, since their loops read pixels with no check of their own.
bool Cut(const Frame& frame, int& x0, int& y0, int& x1, int& y1) {
  x0 = std::max(x0, 0);
  y0 = std::max(y0, 0);
  x1 = std::min(x1, frame.width);
  y1 = std::min(y1, frame.height);
  return x0 < x1 && y0 < y1;
}

// The second picture of a request about two; null with the reply's error.
const Frame* Other(FrameCache& cache, const std::string& path, std::string& reply) {
  std::string error;
  const Frame* frame = cache.Get(path, error);
  if (!frame) reply = "error: " + error;
  return frame;
}

bool ParseInts(std::istringstream& in, int* values, int count) {
  for (int i = 0; i < count; ++i)
    if (!(in >> values[i])) return false;
  return true;
}

}  // namespace

bool ReadPng(const std::string& path, Frame& frame, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    error = path + ": can't be read";
    return false;
  }
  uint8_t signature[8];
  bool ok = std::fread(signature, 1, 8, file) == 8 && png_sig_cmp(signature, 0, 8) == 0;
  if (!ok) error = path + ": not a PNG";
  ReadState state;
  if (ok && (ok = StartRead(state, error))) {
    png_init_io(state.png, file);
    // The signature check has already taken 8 bytes from the file; libpng must be told, or it
    // would look for the signature in the bytes that follow.
    png_set_sig_bytes(state.png, 8);
    ok = ReadRows(state, frame, error);
    if (!ok) error = path + ": " + error;
  }
  std::fclose(file);
  return ok;
}

bool ReadPngMemory(const void* data, size_t size, Frame& frame, std::string& error) {
  if (size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0) {
    error = "not a PNG";
    return false;
  }
  ReadState state;
  if (!StartRead(state, error)) return false;
  // Starts at byte 0, as the check above only looked at the signature. It must live until ReadRows
  // returns, since libpng keeps its address.
  MemorySource source{static_cast<const uint8_t*>(data), size};
  png_set_read_fn(state.png, &source, [](png_structp png, png_bytep out, size_t length) {
    auto* from = static_cast<MemorySource*>(png_get_io_ptr(png));
    if (length > from->size - from->at) png_error(png, "cut short");
    std::memcpy(out, from->data + from->at, length);
    from->at += length;
  });
  return ReadRows(state, frame, error);
}

// Writes beside the target and renames at the end, so that path holds either its old content or a
// complete picture, never a part. frame.rgb must hold width x height x 3 bytes.
bool WritePng(const std::string& path, const Frame& frame, std::string& error) {
  std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    error = temporary + ": can't be written";
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A libpng error in a later call comes back to this condition with a non-zero value, so one
  // block cleans up after a failed set-up and a failed write alike. png and info aren't changed in
  // between, so they still hold after the jump.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    std::remove(temporary.c_str());
    error = path + ": PNG not written";
    return false;
  }
  png_init_io(png, file);
  png_set_compression_level(png, 1);
  png_set_filter(png, 0, PNG_FILTER_SUB);
  png_set_IHDR(png, info, png_uint_32(frame.width), png_uint_32(frame.height), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < frame.height; ++y) png_write_row(png, frame.rgb.data() + size_t(y) * frame.width * 3);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may be written only at fclose, so its result counts too, and the rename has to
  // come after it.
  if (std::fclose(file) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
    std::remove(temporary.c_str());
    error = path + ": can't be written";
    return false;
  }
  return true;
}

// Averages the box x, y, w, h of the source into outW x outH pixels, each source pixel weighted by
// its overlap with the output pixel. An empty source or box gives a black picture of the asked
// size.
Frame Resample(const Frame& src, int x, int y, int w, int h, int outW, int outH) {
  Frame out;
  out.width = outW;
  out.height = outH;
  out.rgb.assign(size_t(outW) * outH * 3, 0);
  if (src.width == 0 || src.height == 0 || w <= 0 || h <= 0) return out;
  std::vector<Span> columns = Spans(x, w, outW);
  std::vector<Span> rows = Spans(y, h, outH);
  // Across first: each source row the output needs, once, into rows of outW pixels; then down.
  // Edge pixels repeat outside the source: positions are clamped when read.
  // Each output column's source columns, clamped, in one flat table of `taps` a column.
  size_t taps = 0;
  // Spans differ in length: from 5 pixels to 3 they cover 2, 3 and 2, so taps is 3. Shorter ones
  // are filled up with offset 0 at weight 0, which adds nothing and lets the inner loop run the
  // same count for each column.
  for (const Span& column : columns) taps = std::max(taps, column.weights.size());
  std::vector<int> offsets(size_t(outW) * taps, 0);
  std::vector<float> weights(size_t(outW) * taps, 0.0f);
  for (int ox = 0; ox < outW; ++ox) {
    const Span& column = columns[size_t(ox)];
    for (size_t i = 0; i < column.weights.size(); ++i) {
      offsets[size_t(ox) * taps + i] = Clamp(column.first + int(i), 0, src.width - 1) * 3;
      weights[size_t(ox) * taps + i] = float(column.weights[i]);
    }
  }
  std::vector<float> across(size_t(h) * outW * 3);
  for (int r = 0; r < h; ++r) {
    const uint8_t* line = src.At(0, Clamp(y + r, 0, src.height - 1));
    float* dst = &across[size_t(r) * outW * 3];
    const int* offset = offsets.data();
    const float* weight = weights.data();
    for (int ox = 0; ox < outW; ++ox, dst += 3) {
      float red = 0, green = 0, blue = 0;
      for (size_t i = 0; i < taps; ++i, ++offset, ++weight) {
        const uint8_t* p = line + *offset;
        red += p[0] * *weight;
        green += p[1] * *weight;
        blue += p[2] * *weight;
      }
      dst[0] = red;
      dst[1] = green;
      dst[2] = blue;
    }
  }
  std::vector<float> sum(size_t(outW) * 3);
  for (int oy = 0; oy < outH; ++oy) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    const Span& row = rows[size_t(oy)];
    for (size_t j = 0; j < row.weights.size(); ++j) {
      // row.first counts from the source's top but across starts at the box's, hence the - y. The
      // clamp catches a span that rounding has carried a row past the box.
      const float* line = &across[size_t(Clamp(row.first - y + int(j), 0, h - 1)) * outW * 3];
      float weight = float(row.weights[j]);
      for (size_t i = 0; i < sum.size(); ++i) sum[i] += line[i] * weight;
    }
    uint8_t* dst = &out.rgb[size_t(oy) * outW * 3];
    // Adding 0.5 before the cut rounds to the nearest: 127.6 becomes 128. Clamping first makes
    // 255.5 the highest value, which still cuts to 255.
    for (size_t i = 0; i < sum.size(); ++i) dst[i] = uint8_t(std::clamp(sum[i], 0.0f, 255.0f) + 0.5f);
  }
  return out;
}

std::string Hex(const Frame& frame, int x, int y) {
  if (frame.width == 0 || frame.height == 0) return "";
  const uint8_t* p = frame.At(Clamp(x, 0, frame.width - 1), Clamp(y, 0, frame.height - 1));
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", p[0], p[1], p[2]);
  return text;
}

// Each channel may be up to 24 away: 808080 accepts 104 to 152 in each. A colour that isn't six
// hex digits gives false, which the caller can't tell from a real mismatch.
bool Near(const Frame& frame, int x, int y, const std::string& hex) {
  if (hex.size() != 6 || frame.width == 0 || frame.height == 0) return false;
  const uint8_t* p = frame.At(Clamp(x, 0, frame.width - 1), Clamp(y, 0, frame.height - 1));
  for (int c = 0; c < 3; ++c) {
    int hi = HexDigit(hex[size_t(c) * 2]), lo = HexDigit(hex[size_t(c) * 2 + 1]);
    if (hi < 0 || lo < 0) return false;
    if (std::abs(p[c] - (hi * 16 + lo)) > 24) return false;
  }
  return true;
}

// Ink is a dark pixel with a much lighter one within four pixels left, right, above or below. A
// pixel of 30, 30, 30 has the sum 90 and needs a neighbour whose sum is at least 328. Of a large
// dark block only the rim, four pixels deep, can count. x and y must lie in the frame, as they
// aren't clamped here.
bool IsInk(const Frame& frame, int x, int y) {
  const uint8_t* p = frame.At(x, y);
  if (std::max({p[0], p[1], p[2]}) >= 110) return false;
  // Sums of the three channels: a mean more than 79.05 above is a sum at least 238 above.
  int own = p[0] + p[1] + p[2];
  auto paper = [&](int px, int py) {
    const uint8_t* q = frame.At(px, py);
    return q[0] + q[1] + q[2] - own >= 238;
  };
  for (int d = 1; d <= 4; ++d) {
    if ((x - d >= 0 && paper(x - d, y)) || (x + d < frame.width && paper(x + d, y)) ||
        (y - d >= 0 && paper(x, y - d)) || (y + d < frame.height && paper(x, y + d)))
      return true;
  }
  return false;
}

// Measures from the first to the last column with ink, gaps included. Light pixels just outside
// the region still help to decide, as IsInk looks at the whole frame.
int InkWidth(const Frame& frame, int x0, int y0, int x1, int y1) {
  if (!Cut(frame, x0, y0, x1, y1)) return 0;
  int first = -1, last = -1;
  for (int x = x0; x < x1; ++x) {
    for (int y = y0; y < y1; ++y) {
      if (IsInk(frame, x, y)) {
        if (first < 0) first = x;
        last = x;
        break;
      }
    }
  }
  return first < 0 ? 0 : last - first + 1;
}

long InkDifferences(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1) {
  // -1 keeps a mismatch of sizes apart from 0, no difference; Answer turns it into an error.
  if (a.width != b.width || a.height != b.height) return -1;
  if (!Cut(a, x0, y0, x1, y1)) return 0;
  long count = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      if (IsInk(a, x, y) != IsInk(b, x, y)) ++count;
  return count;
}

Tint Tinted(const Frame& frame, int x0, int y0, int x1, int y1, const int lo[3], const int hi[3]) {
  Tint tint;
  if (!Cut(frame, x0, y0, x1, y1)) return tint;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = frame.At(x, y);
      if (p[0] < lo[0] || p[0] > hi[0] || p[1] < lo[1] || p[1] > hi[1] || p[2] < lo[2] || p[2] > hi[2]) continue;
      ++tint.count;
      if (tint.first < 0 || x < tint.first) tint.first = x;
      tint.last = std::max(tint.last, x);
    }
  }
  return tint;
}

double GreyDeviation(const Frame& frame) {
  size_t n = size_t(frame.width) * frame.height;
  if (n == 0) return 0;
  double sum = 0, squares = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint8_t* p = &frame.rgb[i * 3];
    double grey = (0.212656 * p[0] + 0.715158 * p[1] + 0.072186 * p[2]) / 255.0;
    sum += grey;
    squares += grey * grey;
  }
  double mean = sum / double(n);
  // Mean of the squares less the square of the mean: half black and half white gives 0.5 - 0.25, a
  // deviation of 0.5. On an even picture rounding can leave the difference just below zero, where
  // the root would not be a number.
  return std::sqrt(std::max(0.0, squares / double(n) - mean * mean));
}

// A digit pair that can't be read makes its channel 0, so FF80zz gives 255, 128, 0; a text that
// isn't six long gives black.
Frame Uniform(int width, int height, const std::string& hex) {
  Frame frame;
  frame.width = width;
  frame.height = height;
  uint8_t rgb[3] = {0, 0, 0};
  for (int c = 0; c < 3 && hex.size() == 6; ++c) {
    int hi = HexDigit(hex[size_t(c) * 2]), lo = HexDigit(hex[size_t(c) * 2 + 1]);
    rgb[c] = hi < 0 || lo < 0 ? 0 : uint8_t(hi * 16 + lo);
  }
  frame.rgb.resize(size_t(width) * height * 3);
  for (size_t i = 0; i < frame.rgb.size(); i += 3) std::copy(rgb, rgb + 3, &frame.rgb[i]);
  return frame;
}

// Counts a pixel as soon as one channel differs by more than the limit: 10 percent is 25.5, so 25
// passes and 26 counts. Pictures of different sizes give 0 as well, so the caller has to compare
// the sizes first.
long Changed(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1, double percent) {
  if (a.width != b.width || a.height != b.height || !Cut(a, x0, y0, x1, y1)) return 0;
  double limit = percent / 100.0 * 255.0;
  long count = 0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      if (std::abs(p[0] - q[0]) > limit || std::abs(p[1] - q[1]) > limit || std::abs(p[2] - q[2]) > limit) ++count;
    }
  }
  return count;
}

// One pass of an erosion along rows (step 1) or columns (step width): a pixel stays when no pixel
// off lies within r of it on its line. Beyond the line's ends the end pixels repeat, so they count
// as on there (an end pixel that is off is within reach itself).
void ErodeLines(const std::vector<uint8_t>& in, std::vector<uint8_t>& out, int lines, int length, size_t lineStep,
                size_t step, int r) {
  std::vector<int> left(static_cast<size_t>(length));
  for (int line = 0; line < lines; ++line) {
    const size_t first = size_t(line) * lineStep;
    // The distance back to the last pixel off (a long way before the line's start).
    int last = -r - 1;
    for (int i = 0; i < length; ++i) {
      if (!in[first + size_t(i) * step]) last = i;
      left[size_t(i)] = i - last;
    }
    int next = length + r + 1;
    for (int i = length - 1; i >= 0; --i) {
      if (!in[first + size_t(i) * step]) next = i;
      out[first + size_t(i) * step] = left[size_t(i)] > r && next - i > r;
    }
  }
}

DiffMask Eroded(const DiffMask& mask, int r) {
  if (r <= 0 || mask.width == 0) return mask;
  // Rows, then columns: a pixel stays when the whole square around it is on.
  DiffMask across = mask, out = mask;
  // In the first pass lines lie a width apart and pixels 1 apart; in the second the two swap. A
  // lone area of 5 x 5 eroded by 1 keeps its inner 3 x 3.
  ErodeLines(mask.on, across.on, mask.height, mask.width, size_t(mask.width), 1, r);
  ErodeLines(across.on, out.on, mask.width, mask.height, 1, size_t(mask.width), r);
  return out;
}

// Weights the channel differences before the limit applies: a change of 255 in blue alone comes to
// 18.4 and stays under a limit of 10 percent, 25.5, while Changed would count it. Differences are
// taken without sign, so a rise in one channel can't cancel a fall in another.
DiffMask Difference(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1, double percent, int erode) {
  DiffMask mask;
  if (a.width != b.width || a.height != b.height || !Cut(a, x0, y0, x1, y1)) return mask;
  mask.x0 = x0;
  mask.y0 = y0;
  mask.width = x1 - x0;
  mask.height = y1 - y0;
  mask.on.assign(size_t(mask.width) * mask.height, 0);
  double limit = percent / 100.0 * 255.0;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const uint8_t* p = a.At(x, y);
      const uint8_t* q = b.At(x, y);
      double grey = 0.212656 * std::abs(p[0] - q[0]) + 0.715158 * std::abs(p[1] - q[1]) + 0.072186 * std::abs(p[2] - q[2]);
      mask.on[size_t(y - y0) * mask.width + size_t(x - x0)] = grey > limit;
    }
  }
  // Erosion sees only the region, and what lies past its border counts as on, so an area cut by
  // the border isn't eaten away from that side.
  return Eroded(mask, erode);
}

// The box is in frame coordinates, like the mask's x0 and y0. Cutting it to the mask keeps At in
// range, and a box that misses the mask counts 0.
long CountIn(const DiffMask& mask, int bx0, int by0, int bx1, int by1) {
  bx0 = std::max(bx0, mask.x0);
  by0 = std::max(by0, mask.y0);
  bx1 = std::min(bx1, mask.x0 + mask.width);
  by1 = std::min(by1, mask.y0 + mask.height);
  long count = 0;
  for (int y = by0; y < by1; ++y)
    for (int x = bx0; x < bx1; ++x) count += mask.At(x, y);
  return count;
}

// Collects each area by a flood fill over all eight neighbours, so pixels touching only at a
// corner belong together. The stack is a vector, so a large area can't use up the call stack.
Area LargestArea(const DiffMask& mask) {
  Area best;
  std::vector<uint8_t> seen(mask.on.size(), 0);
  std::vector<size_t> stack;
  for (size_t start = 0; start < mask.on.size(); ++start) {
    if (!mask.on[start] || seen[start]) continue;
    Area area;
    int minX = mask.width, minY = mask.height, maxX = -1, maxY = -1;
    seen[start] = 1;
    stack.assign(1, start);
    while (!stack.empty()) {
      size_t i = stack.back();
      stack.pop_back();
      int x = int(i % size_t(mask.width)), y = int(i / size_t(mask.width));
      ++area.count;
      minX = std::min(minX, x);
      maxX = std::max(maxX, x);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = x + dx, ny = y + dy;
          if (nx < 0 || ny < 0 || nx >= mask.width || ny >= mask.height) continue;
          size_t n = size_t(ny) * mask.width + size_t(nx);
          if (mask.on[n] && !seen[n]) {
            // Marked when pushed, not when popped, so that a pixel reached from several neighbours
            // is stacked and counted once.
            seen[n] = 1;
            stack.push_back(n);
          }
        }
      }
    }
    // Of areas of equal size the first in row order stays. The assignment overwrites all of best,
    // so the box has to be filled in after it, moved to frame coordinates.
    if (area.count > best.count) {
      best = area;
      best.x = mask.x0 + minX;
      best.y = mask.y0 + minY;
      best.width = maxX - minX + 1;
      best.height = maxY - minY + 1;
    }
  }
  return best;
}

// Compares squared distances, which order like the real ones: 3 across and 4 down is 25. A tie
// goes to the first in row order. x and y stay untouched when no pixel is on.
bool Nearest(const DiffMask& mask, int tx, int ty, int& x, int& y) {
  long best = -1;
  for (int py = mask.y0; py < mask.y0 + mask.height; ++py) {
    for (int px = mask.x0; px < mask.x0 + mask.width; ++px) {
      if (!mask.At(px, py)) continue;
      long d = long(px - tx) * (px - tx) + long(py - ty) * (py - ty);
      if (best < 0 || d < best) {
        best = d;
        x = px;
        y = py;
      }
    }
  }
  return best >= 0;
}

// Returns the kept picture only while the file's inode, size and modification time, to the
// nanosecond, all match; otherwise the entry is dropped. The inode can give away a file replaced
// by a rename even when size and time agree.
FrameCache::Entry* FrameCache::Current(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return nullptr;
  for (auto it = mEntries.begin(); it != mEntries.end(); ++it) {
    if (it->path != path) continue;
    if (it->inode == info.st_ino && it->size == info.st_size && it->mtime.tv_sec == info.st_mtim.tv_sec &&
        it->mtime.tv_nsec == info.st_mtim.tv_nsec) {
      // Moves the entry to the front without copying its pixels, which leaves the one unused
      // longest at the back, where Put drops entries.
      mEntries.splice(mEntries.begin(), mEntries, it);
      return &mEntries.front();
    }
    mEntries.erase(it);
    break;
  }
  return nullptr;
}

// The pointer belongs to the cache and may dangle after the next Get or Put, so a caller that
// needs two pictures at once has to copy the first, as Answer does.
const Frame* FrameCache::Get(const std::string& path, std::string& error) {
  if (Entry* entry = Current(path)) return &entry->frame;
  Frame frame;
  if (!ReadPng(path, frame, error)) return nullptr;
  Put(path, std::move(frame));
  // Put keeps nothing when the file is gone by then, and the front would be another picture or
  // none.
  if (mEntries.empty() || mEntries.front().path != path) {
    error = path + ": changed while read";
    return nullptr;
  }
  return &mEntries.front().frame;
}

// False also when the picture isn't kept or its file has changed; the PNG itself isn't read here.
bool FrameCache::Holds(const std::string& path, const Frame& frame) {
  Entry* entry = Current(path);
  return entry && entry->frame.width == frame.width && entry->frame.height == frame.height &&
         entry->frame.rgb == frame.rgb;
}

void FrameCache::Put(const std::string& path, Frame frame) {
  // The old entry goes first, so a path has at most one and Current can stop at its first match.
  mEntries.remove_if([&](const Entry& e) { return e.path == path; });
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return;
  Entry entry;
  entry.path = path;
  entry.inode = info.st_ino;
  entry.size = info.st_size;
  entry.mtime = info.st_mtim;
  entry.frame = std::move(frame);
  mEntries.push_front(std::move(entry));
  while (mEntries.size() > kKept) mEntries.pop_back();
}

// False means that the verb isn't one of these and reply is untouched; true means that reply holds
// the answer or an error. Words are split at white space, so a path can't contain any.
bool Answer(FrameCache& cache, const std::string& line, std::string& reply) {
  std::istringstream in(line);
  std::string verb, path, error;
  in >> verb;
  static const char* const kVerbs[] = {"pixel", "pixels", "near",  "structured", "deviation", "inkwidth",
                                       "inkdiff", "size", "grid", "tinted", "changed", "diffarea", "diffpoint"};
  if (std::find_if(std::begin(kVerbs), std::end(kVerbs), [&](const char* v) { return verb == v; }) == std::end(kVerbs))
    return false;
  if (!(in >> path)) {
    reply = "error: " + verb + " without a picture";
    return true;
  }
  const Frame* frame = cache.Get(path, error);
  if (!frame) {
    reply = "error: " + error;
    return true;
  }
  int v[6];
  if (verb == "pixel" || verb == "near") {
    std::string colour;
    if (!ParseInts(in, v, 2) || (verb == "near" && !(in >> colour))) {
      reply = "error: " + verb + " needs a position" + (verb == "near" ? " and a colour" : "");
    } else {
      reply = verb == "pixel" ? Hex(*frame, v[0], v[1]) : Near(*frame, v[0], v[1], colour) ? "1" : "0";
    }
  } else if (verb == "pixels") {
    std::string item;
    reply.clear();
    while (in >> item) {
      int x, y;
      char comma;
      std::istringstream point(item);
      if (!(point >> x >> comma >> y) || comma != ',') {
        reply = "error: no position in \"" + item + "\"";
        return true;
      }
      reply += (reply.empty() ? "" : " ") + Hex(*frame, x, y);
    }
  } else if (verb == "structured") {
    reply = GreyDeviation(*frame) > 0.02 ? "1" : "0";
  } else if (verb == "deviation") {
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", GreyDeviation(*frame));
    reply = text;
  } else if (verb == "size") {
    reply = std::to_string(frame->width) + " " + std::to_string(frame->height);
  } else if (verb == "grid") {
    // Cells of at least a pixel, and a reply of a few kilobytes at most.
    if (!ParseInts(in, v, 6) || std::abs(v[0]) > kMaxSide * 2 || std::abs(v[1]) > kMaxSide * 2 || v[2] < 1 || v[3] < 1 || v[2] > kMaxSide || v[3] > kMaxSide || v[4] < 1 ||
        v[5] < 1 || v[4] > v[2] || v[5] > v[3] || v[4] * v[5] > 1024) {
      reply = "error: grid needs a box and at most 1024 cells, none smaller than a pixel";
      return true;
    }
    // The numbers are x, y, width, height, cells across and cells down: 0 0 640 480 4 3 answers
    // twelve colours, row by row, each the mean of 160 x 160 pixels.
    Frame cells = Resample(*frame, v[0], v[1], v[2], v[3], v[4], v[5]);
    reply.clear();
    for (int y = 0; y < cells.height; ++y)
      for (int x = 0; x < cells.width; ++x) reply += (reply.empty() ? "" : " ") + Hex(cells, x, y);
  } else if (verb == "tinted") {
    int lo[3], hi[3];
    bool ok = ParseInts(in, v, 4);
    for (int c = 0; ok && c < 3; ++c) ok = static_cast<bool>(in >> lo[c] >> hi[c]);
    if (!ok) {
      reply = "error: tinted needs a region and three ranges";
      return true;
    }
    Tint tint = Tinted(*frame, v[0], v[1], v[2], v[3], lo, hi);
    reply = std::to_string(tint.count) + " " + std::to_string(tint.first) + " " + std::to_string(tint.last);
  } else if (verb == "inkwidth") {
    reply = ParseInts(in, v, 4) ? std::to_string(InkWidth(*frame, v[0], v[1], v[2], v[3])) : "error: inkwidth needs a region";
  } else if (verb == "changed" || verb == "diffarea" || verb == "diffpoint") {
    // Two pictures, a region, a percentage; the difference's erosion; a box, or a depth and a point.
    std::string other;
    double percent = 0;
    // more[0] is the erosion. After it come diffarea's box in more[1] to more[4], or diffpoint's
    // depth in more[1] and point in more[2] and more[3]. What a verb doesn't take stays 0 and
    // passes the range check below.
    int more[5] = {0, 0, 0, 0, 0};
    size_t extra = verb == "changed" ? 0 : verb == "diffarea" ? 1 : 4;
    bool ok = (in >> other) && ParseInts(in, v, 4) && (in >> percent) && percent >= 0 && percent <= 100 &&
              ParseInts(in, more, int(extra));
    // diffarea's box is optional: all four or none.
    bool box = false;
    if (ok && verb == "diffarea") {
      // The words left are counted before they are parsed, so that three or five numbers are
      // refused rather than taken for no box or cut short.
      std::string rest, word;
      int words = 0;
      while (in >> word) {
        rest += " " + word;
        ++words;
      }
      std::istringstream boxIn(rest);
      box = words == 4 && ParseInts(boxIn, more + 1, 4);
      ok = words == 0 || box;
    }
    if (!ok || more[0] < 0 || more[0] > 64 || (verb == "diffpoint" && (more[1] < 0 || more[1] > 64))) {
      reply = "error: " + verb + " needs two pictures, a region, a percentage" +
              (verb == "changed" ? "" : verb == "diffarea" ? ", an erosion and maybe a box" : ", an erosion, a depth and a point");
      return true;
    }
    // The first picture may leave the cache while the second is read: keep a copy.
    Frame first = *frame;
    const Frame* second = Other(cache, other, reply);
    if (!second) return true;
    // Checked here because Changed and Difference would give 0 or an empty mask, which reads as no
    // difference.
    if (first.width != second->width || first.height != second->height) {
      reply = "error: pictures of different sizes";
      return true;
    }
    if (verb == "changed") {
      reply = std::to_string(Changed(first, *second, v[0], v[1], v[2], v[3], percent));
      return true;
    }
    DiffMask mask = Difference(first, *second, v[0], v[1], v[2], v[3], percent, more[0]);
    if (verb == "diffarea") {
      // The box limits only this count; the largest area is still sought in the whole region.
      long n = box ? CountIn(mask, more[1], more[2], more[3], more[4]) : CountIn(mask, v[0], v[1], v[2], v[3]);
      Area area = LargestArea(mask);
      reply = std::to_string(n) + " " + std::to_string(area.count) + " " + std::to_string(area.x) + " " +
              std::to_string(area.y) + " " + std::to_string(area.width) + " " + std::to_string(area.height);
    } else {
      int x = 0, y = 0;
      // Eroding once more by the depth leaves pixels that far inside what is on, and the one
      // nearest the point is taken. An erosion of 1 and a depth of 3 act like an erosion of 4.
      reply = Nearest(Eroded(mask, more[1]), more[2], more[3], x, y) ? std::to_string(x) + " " + std::to_string(y) : "none";
    }
  } else {  // inkdiff
    std::string other;
    if (!(in >> other) || !ParseInts(in, v, 4)) {
      reply = "error: inkdiff needs two pictures and a region";
      return true;
    }
    Frame first = *frame;
    const Frame* second = Other(cache, other, reply);
    if (!second) return true;
    long n = InkDifferences(first, *second, v[0], v[1], v[2], v[3]);
    reply = n < 0 ? "error: pictures of different sizes" : std::to_string(n);
  }
  return true;
}

}  // namespace look
