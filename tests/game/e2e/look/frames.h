// The screen checks' pictures and the questions asked of them: a frame read once (a PNG file or
// the X server's screen) answers every pixel, ink and structure question of the end-to-end runs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <list>
#include <string>
#include <vector>

namespace look {

// An RGB picture, 3 bytes a pixel, rows of width * 3 bytes.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
};

// Largest side of a picture read from a file.
constexpr int kMaxSide = 8192;

// Reads a PNG file (any colour type; alpha dropped, colours kept as stored). False with a reason.
bool ReadPng(const std::string& path, Frame& frame, std::string& error);
// Reads PNG bytes from memory.
bool ReadPngMemory(const void* data, size_t size, Frame& frame, std::string& error);
// Writes an RGB PNG, lightly compressed (polls write many).
bool WritePng(const std::string& path, const Frame& frame, std::string& error);

// The part w x h at (x, y) of src (which may reach outside it: edge pixels repeat) resampled to
// outW x outH, each output pixel the area-weighted mean of the source pixels it covers.
Frame Resample(const Frame& src, int x, int y, int w, int h, int outW, int outH);

// The pixel's colour as RRGGBB (upper-case hex); positions outside take the nearest edge pixel.
std::string Hex(const Frame& frame, int x, int y);
// True when every channel of the pixel is within 24 of the colour given as six hex digits (any
// other text matches nothing).
bool Near(const Frame& frame, int x, int y, const std::string& hex);

// Ink: a dark pixel (every channel below 110) with paper beside it (a pixel up to 4 away in its
// row or column whose mean of the channels is more than 79 above its own). The region is the
// columns x0..x1-1 and rows y0..y1-1, cut to the picture.
bool IsInk(const Frame& frame, int x, int y);
// The columns of the region from the first with ink to the last (0 without ink).
int InkWidth(const Frame& frame, int x0, int y0, int x1, int y1);
// The pixels of the region that are ink in one picture and not in the other (same sizes needed;
// -1 otherwise).
long InkDifferences(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1);
// The pixels of the region whose channels lie in the ranges lo[c]..hi[c] (inclusive): how many,
// and the first and last columns holding one (-1 without).
struct Tint {
  long count = 0;
  int first = -1;
  int last = -1;
};
Tint Tinted(const Frame& frame, int x0, int y0, int x1, int y1, const int lo[3], const int hi[3]);
// Standard deviation of the grey levels (Rec. 709 luma of the stored values), 0 to 1.
double GreyDeviation(const Frame& frame);

// A picture of one colour (six hex digits; black for any other text).
Frame Uniform(int width, int height, const std::string& hex);

// Where two pictures of the same size differ, in the region x0..x1-1, y0..y1-1 (cut to the
// pictures; nothing when their sizes differ):
// The pixels with a channel that differs by more than percent % of 255.
long Changed(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1, double percent);
// The difference's solid areas: a pixel of the region differs when the grey level (as
// GreyDeviation takes it) of its channels' differences is above percent % of 255; the mask is then
// eroded by a square of radius `erode` (a pixel stays when every pixel within `erode` columns and
// rows of it differs; the region's edge pixels repeat beyond it).
struct DiffMask {
  int x0 = 0, y0 = 0, width = 0, height = 0;  // the region
  std::vector<uint8_t> on;                     // row by row
  bool At(int x, int y) const { return on[size_t(y - y0) * width + size_t(x - x0)] != 0; }
};
DiffMask Difference(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1, double percent, int erode);
// The mask eroded again by a square of radius r.
DiffMask Eroded(const DiffMask& mask, int r);
// The mask's pixels within the box bx0..bx1-1, by0..by1-1.
long CountIn(const DiffMask& mask, int bx0, int by0, int bx1, int by1);
// The largest area of pixels of the mask joined through their eight neighbours: its pixel count
// and its box (picture positions; 0 and an empty box at -1, -1 without).
struct Area {
  long count = 0;
  int x = -1, y = -1, width = 0, height = 0;
};
Area LargestArea(const DiffMask& mask);
// The pixel of the mask nearest (tx, ty), the first in rows then columns among equals; false
// without any.
bool Nearest(const DiffMask& mask, int tx, int ty, int& x, int& y);

// Pictures read once and kept while their file is unchanged (inode, size and time), the last few.
class FrameCache {
 public:
  // The picture of the file, read when it changed; null with a reason.
  const Frame* Get(const std::string& path, std::string& error);
  // Keeps a picture just written to the file.
  void Put(const std::string& path, Frame frame);
  // True when the file is unchanged since it was read or written with this very picture (a
  // poll of a still screen need not write its shot again).
  bool Holds(const std::string& path, const Frame& frame);

 private:
  struct Entry {
    std::string path;
    ino_t inode = 0;
    off_t size = 0;
    timespec mtime{};
    Frame frame;
  };
  static constexpr size_t kKept = 12;
  // The entry of the file when it is unchanged (moved to the front), else null.
  Entry* Current(const std::string& path);
  std::list<Entry> mEntries;  // most recently used first
};

// Answers one request line about pictures in files (no screen):
//   pixel FILE X Y -> RRGGBB           pixels FILE X,Y... -> RRGGBB...
//   near FILE X Y RRGGBB -> 1 or 0      structured FILE -> 1 or 0 (grey deviation over 0.02)
//   inkwidth FILE X0 Y0 X1 Y1 -> N      inkdiff FILE_A FILE_B X0 Y0 X1 Y1 -> N
//   size FILE -> W H                    deviation FILE -> the grey deviation
//   grid FILE X Y W H COLS ROWS -> RRGGBB...   the box W x H at (X, Y) cut into COLS x ROWS
//                                               cells, each cell's mean colour, row by row (a
//                                               box reaching outside repeats the edge pixels)
//   tinted FILE X0 Y0 X1 Y1 RMIN RMAX GMIN GMAX BMIN BMAX -> N FIRST LAST   (Tinted)
//   changed FILE_A FILE_B X0 Y0 X1 Y1 PERCENT -> N                          (Changed)
//   diffarea FILE_A FILE_B X0 Y0 X1 Y1 PERCENT ERODE [BX0 BY0 BX1 BY1]
//     -> N AREA X Y W H   the eroded difference's pixels (within the box B when given) and its
//                         largest area (Difference, LargestArea)
//   diffpoint FILE_A FILE_B X0 Y0 X1 Y1 PERCENT ERODE DEPTH TX TY -> X Y | none
//                         the pixel of the difference eroded again by DEPTH nearest (TX, TY)
// A picture that can't be read, or a malformed request, answers "error: <reason>". False for a
// request this function doesn't know (the caller may answer it).
bool Answer(FrameCache& cache, const std::string& line, std::string& reply);

}  // namespace look
