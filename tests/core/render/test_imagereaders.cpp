// ctest-labels: unit images
#include <gtest/gtest.h>

#include <openjpeg.h>
#include <png.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/render/imagereaders.h"
#include "tests/core/render/texture_test_util.h"

namespace {

using Bytes = std::vector<unsigned char>;

// ---- encoders for the test images ----

struct PngImage {
  // The test tables fill this struct by position, so reordering the fields would silently change
  // or break the cases.
  int width, height, bitDepth, colorType;
  Bytes data;  // rows as the file holds them, packed
  bool interlaced = false;
  std::vector<png_color> palette = {};
  // May be shorter than the palette; entries past its end are opaque. With alphas {0x80, 0x00} for
  // three colours, the third pixel comes out with 0xFF.
  Bytes paletteAlpha = {};
  bool transparentColor = false;
  png_color_16 transparent{};
  // 0 writes no gamma chunk. With 1.0 the reader brightens the samples: grey 128 is expected as
  // 0xBA (186), about 255 * (128 / 255) ^ (1 / 2.2).
  double gamma = 0;
};

Bytes EncodePng(const PngImage& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Must be set before the first write: libpng then passes its output to AppendPngBytes, with out
  // as the target.
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bitDepth, s.colorType,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty()) png_set_PLTE(png, info, s.palette.data(), int(s.palette.size()));
  if (!s.paletteAlpha.empty())
    png_set_tRNS(png, info, s.paletteAlpha.data(), int(s.paletteAlpha.size()), nullptr);
  if (s.transparentColor) png_set_tRNS(png, info, nullptr, 0, &s.transparent);
  if (s.gamma > 0) png_set_gAMA(png, info, s.gamma);
  png_write_info(png, info);
  // Rows are padded to whole bytes, so three 2-bit pixels take one byte: 0x18 is 00 01 10 00,
  // palette entries 0, 1 and 2.
  size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<png_bytep> rows;
  for (int y = 0; y < s.height; y++) rows.push_back(const_cast<png_bytep>(s.data.data() + rowBytes * y));
  // Also handles interlacing: libpng goes over the full rows once per pass, so data stays in plain
  // row order for both kinds.
  png_write_image(png, rows.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

struct Rgb {
  unsigned char r, g, b;
};

struct MemorySink {
  Bytes bytes;
  // Kept apart from the size of bytes because the encoder may seek back and overwrite what it has
  // already written.
  size_t position = 0;
};

OPJ_SIZE_T SinkWrite(void* data, OPJ_SIZE_T n, void* user) {
  auto* sink = static_cast<MemorySink*>(user);
  // Grows the buffer just when the write passes its end. With 100 bytes held, 4 bytes written at
  // position 20 replace bytes 20 to 23 and the size stays 100.
  if (sink->bytes.size() < sink->position + n) sink->bytes.resize(sink->position + n);
  memcpy(sink->bytes.data() + sink->position, data, n);
  sink->position += n;
  return n;
}
OPJ_OFF_T SinkSkip(OPJ_OFF_T n, void* user) {
  // Moves the position without storing anything; if a later write lies beyond the end, its resize
  // fills the gap with zeros.
  static_cast<MemorySink*>(user)->position += size_t(n);
  return n;
}
OPJ_BOOL SinkSeek(OPJ_OFF_T n, void* user) {
  static_cast<MemorySink*>(user)->position = size_t(n);
  return OPJ_TRUE;
}

// Lossless; samples are component-major, each width x height.
Bytes EncodeJpeg2000(bool jp2File, int width, int height, int components, int precision,
                     const std::vector<int>& samples) {
  std::vector<opj_image_cmptparm_t> parameters(static_cast<size_t>(components));
  for (auto& p : parameters) {
    memset(&p, 0, sizeof p);
    p.dx = p.dy = 1;
    p.w = OPJ_UINT32(width);
    p.h = OPJ_UINT32(height);
    p.prec = OPJ_UINT32(precision);
  }
  // Allocates a plane of samples per component from the sizes set above; opj_image_destroy frees
  // them together with the image.
  opj_image_t* image = opj_image_create(OPJ_UINT32(components), parameters.data(),
                                        components >= 3 ? OPJ_CLRSPC_SRGB : OPJ_CLRSPC_GRAY);
  // The encoder works from the image area as well as from the component sizes, so both have to be
  // set.
  image->x1 = OPJ_UINT32(width);
  image->y1 = OPJ_UINT32(height);
  // Planes follow one another in samples: for a 3 x 2 image, pixel 4 of component 1 is samples[1 *
  // 6 + 4], the value at index 10.
  for (int c = 0; c < components; c++)
    for (int i = 0; i < width * height; i++) image->comps[c].data[i] = samples[size_t(c * width * height + i)];

  opj_cparameters_t encoding;
  opj_set_default_encoder_parameters(&encoding);
  // One resolution means no wavelet levels, which lets images as small as 1 x 1 be encoded.
  encoding.numresolution = 1;
  encoding.tcp_numlayers = 1;
  // Rate 0 sets no size limit, so the single layer keeps all the data. Exact pixel comparisons in
  // the tests rely on this.
  encoding.tcp_rates[0] = 0;
  encoding.cp_disto_alloc = 1;
  opj_codec_t* codec = opj_create_compress(jp2File ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
  opj_setup_encoder(codec, &encoding, image);
  MemorySink sink;
  // OPJ_FALSE makes this an output stream.
  opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
  // No free function is given, because the sink is a local variable that outlives the stream.
  opj_stream_set_user_data(stream, &sink, nullptr);
  opj_stream_set_write_function(stream, SinkWrite);
  opj_stream_set_skip_function(stream, SinkSkip);
  opj_stream_set_seek_function(stream, SinkSeek);
  // The three steps must run in this order, and a failure skips the rest. The result is checked
  // after the cleanup, so a failed encode still releases everything.
  bool ok = opj_start_compress(codec, image, stream) && opj_encode(codec, stream) && opj_end_compress(codec, stream);
  opj_stream_destroy(stream);
  opj_destroy_codec(codec);
  opj_image_destroy(image);
  EXPECT_TRUE(ok);
  return sink.bytes;
}

// ---- reading ----

enum Kind { kPng, kJpeg, kJp2 };

struct Image {
  bool ok = false;
  unsigned char* pixels = nullptr;
  int width = -1, height = -1, side = -1;
  bool hasAlpha = false;
  Kind kind = kPng;

  Image() = default;
  // The destructor frees the pixels, so a copy would free the same buffer twice.
  Image(const Image&) = delete;
  ~Image() {
    // The PNG reader's buffer is released with free, those of the other two with delete[]. The
    // kind must therefore be set before a reader fills pixels.
    if (kind == kPng)
      free(pixels);
    else
      delete[] pixels;
  }
  uint32_t At(int x, int y) const {
    // Rows are side pixels apart, not width, so x and y may also point into the margin. Bytes B,
    // G, R, A become 0xAARRGGBB: 1E 14 0A 28 reads as 0x280A141E.
    const unsigned char* p = pixels + (size_t(y) * side + x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
};

class ImageReaders : public testing::Test {
 protected:
  void SetUp() override { InitJpeg2000(); }
  void TearDown() override {
    // Withdraws the names while mFiles still holds the bytes that they point to.
    for (const std::string& name : mNames) FileRegisterMemory(name.c_str(), nullptr, 0);
  }

  // Reads the bytes under name with the reader of kind.
  void Read(Kind kind, const std::string& name, const Bytes& bytes, Image& image) {
    // The bytes are kept here because the registration points into them. When mFiles grows, its
    // elements are moved and keep their heap buffers, so earlier registrations stay valid.
    mFiles.push_back(bytes);
    mNames.push_back(name);
    FileRegisterMemory(name.c_str(), mFiles.back().data(), uint32_t(mFiles.back().size()));
    image.kind = kind;
    image.pixels = reinterpret_cast<unsigned char*>(1);  // must be reset by the reader
    if (kind == kPng)
      image.ok = LoadPngImage(name.c_str(), image.pixels, image.width, image.height, image.side, image.hasAlpha);
    else if (kind == kJpeg)
      image.ok = LoadJpegImage(name.c_str(), image.pixels, image.width, image.height, image.side);
    else
      image.ok = LoadJp2Image(name.c_str(), image.pixels, image.width, image.height, image.side, image.hasAlpha);
    // On failure the pointer must be null: the destructor of Image would otherwise release the
    // dummy address 1.
    if (image.ok)
      EXPECT_NE(image.pixels, nullptr);
    else
      EXPECT_EQ(image.pixels, nullptr);
  }

  std::vector<Bytes> mFiles;
  std::vector<std::string> mNames;
};

// Every pixel of the image area, row by row.
std::vector<uint32_t> ImagePixels(const Image& image) {
  std::vector<uint32_t> out;
  for (int y = 0; y < image.height; y++)
    for (int x = 0; x < image.width; x++) out.push_back(image.At(x, y));
  return out;
}

bool OutsideIsZero(const Image& image) {
  // Walks the whole side x side square, skipping the picture area, and stops at the first non-zero
  // margin pixel.
  for (int y = 0; y < image.side; y++)
    for (int x = 0; x < image.side; x++)
      if ((x >= image.width || y >= image.height) && image.At(x, y) != 0) return false;
  return true;
}

uint32_t Crc32(const unsigned char* data, size_t n) {
  uint32_t crc = 0xFFFFFFFF;
  for (size_t i = 0; i < n; i++) {
    crc ^= data[i];
    // Works bit by bit with the reflected polynomial that PNG uses. 0u - (crc & 1) is all ones
    // when the low bit is set and zero otherwise, so it switches the XOR without a branch.
    for (int k = 0; k < 8; k++) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBigEndian(Bytes& bytes, size_t at, uint32_t value, int n) {
  // Highest byte first: 60000 (0xEA60) with n = 2 stores 0xEA, then 0x60. The caller makes sure
  // that at + n stays within bytes.
  for (int i = 0; i < n; i++) bytes[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * (n - 1 - i)));
}

// ---- PNG ----

TEST_F(ImageReaders, PngVariantsDecodeToBgraWords) {
  struct Case {
    const char* name;
    PngImage png;
    // The smallest power of two that holds both dimensions: 3 x 2 gives 4, 5 x 5 gives 8 and 1 x 1
    // stays 1.
    int side;
    // True for an alpha channel or a palette with alphas, but false for a single transparent
    // colour, although that pixel does come out with alpha 0.
    bool hasAlpha;
    std::vector<uint32_t> pixels;
  };
  png_color_16 black{};
  // Pixels are written as 0xAARRGGBB. 16-bit samples keep their high byte: 0x1234 becomes 0x12,
  // and 0xFF00 becomes 0xFF where rescaling would give 0xFE. The 1-bit row 0xA0 starts with bits
  // 1, 0, 1, hence white, black, white.
  std::vector<Case> cases = {
      {"rgba", {2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA, {10, 20, 30, 40, 250, 0, 5, 255}}, 2, true,
       {0x280A141E, 0xFFFA0005}},
      {"rgb", {3, 2, 8, PNG_COLOR_TYPE_RGB, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}}, 4, false,
       {0xFF010203, 0xFF040506, 0xFF070809, 0xFF0A0B0C, 0xFF0D0E0F, 0xFF101112}},
      {"palette with transparency",
       {3, 1, 2, PNG_COLOR_TYPE_PALETTE, {0x18}, false, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}, {0x80, 0x00}}, 4, true,
       {0x80010203, 0x00040506, 0xFF070809}},
      {"palette", {2, 1, 8, PNG_COLOR_TYPE_PALETTE, {1, 0}, false, {{1, 2, 3}, {4, 5, 6}}}, 2, false,
       {0xFF040506, 0xFF010203}},
      {"rgb with transparent colour",
       {2, 1, 8, PNG_COLOR_TYPE_RGB, {0, 0, 0, 9, 9, 9}, false, {}, {}, true, black}, 2, false,
       {0x00000000, 0xFF090909}},
      {"grey 16-bit", {2, 1, 16, PNG_COLOR_TYPE_GRAY, {0x12, 0x34, 0xFF, 0x00}}, 2, false, {0xFF121212, 0xFFFFFFFF}},
      {"grey 1-bit", {3, 1, 1, PNG_COLOR_TYPE_GRAY, {0xA0}}, 4, false, {0xFFFFFFFF, 0xFF000000, 0xFFFFFFFF}},
      {"grey alpha", {1, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA, {0x40, 0x7F}}, 1, true, {0x7F404040}},
      {"rgba 16-bit", {1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA, {1, 0, 2, 0, 3, 0, 4, 0}}, 1, true, {0x04010203}},
      {"linear gamma", {1, 1, 8, PNG_COLOR_TYPE_GRAY, {128}, false, {}, {}, false, {}, 1.0}, 1, false,
       {0xFFBABABA}},
  };
  // Interlaced 5 x 5 RGBA with every pixel distinct.
  Case interlaced{"interlaced", {5, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA, {}, true}, 8, true, {}};
  // 5 x 5 is the smallest square in which all seven interlace passes hold a pixel; at width 4 the
  // second pass, which starts at column 4, would be empty. Distinct values reveal a pixel put in
  // the wrong place.
  for (int i = 0; i < 25; i++) {
    unsigned char r = static_cast<unsigned char>(i * 7), g = static_cast<unsigned char>(i * 3 + 1),
                  b = static_cast<unsigned char>(255 - i), a = static_cast<unsigned char>(100 + i);
    interlaced.png.data.insert(interlaced.png.data.end(), {r, g, b, a});
    interlaced.pixels.push_back(uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | b);
  }
  cases.push_back(interlaced);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    Read(kPng, std::string(c.name) + ".png", EncodePng(c.png), image);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, c.png.width);
    EXPECT_EQ(image.height, c.png.height);
    EXPECT_EQ(image.side, c.side);
    EXPECT_EQ(image.hasAlpha, c.hasAlpha);
    EXPECT_EQ(ImagePixels(image), c.pixels);
    EXPECT_TRUE(OutsideIsZero(image));
  }
}

TEST_F(ImageReaders, PngBufferIsPowerOfTwoSquareWithZeroedMargin) {
  PngImage png{300, 200, 8, PNG_COLOR_TYPE_RGB, Bytes(300 * 200 * 3, 0x11)};
  Image image;
  Read(kPng, "wide.png", EncodePng(png), image);
  ASSERT_TRUE(image.ok);
  EXPECT_EQ(image.side, 512);
  // The last pixel of the picture: its row starts at 199 * 512, so a reader that packed rows by
  // width would miss it.
  EXPECT_EQ(image.At(299, 199), 0xFF111111u);
  EXPECT_TRUE(OutsideIsZero(image));
}

TEST_F(ImageReaders, MissingFileAndOtherFormatsFailQuietly) {
  TLogCapture log;
  unsigned char* pixels = nullptr;
  int w, h, side;
  bool alpha;
  EXPECT_FALSE(LoadPngImage("nothing-here.png", pixels, w, h, side, alpha));
  EXPECT_FALSE(LoadJpegImage("nothing-here.jpg", pixels, w, h, side));
  EXPECT_FALSE(LoadJp2Image("nothing-here.jp2", pixels, w, h, side, alpha));
  EXPECT_EQ(pixels, nullptr);
  Image image;
  Read(kPng, "really-a-jpeg.png", EncodeJpeg(1, 1, 1, {0}), image);
  EXPECT_FALSE(image.ok);
  Image jp2;
  Read(kJp2, "really-a-png.jp2", EncodePng({1, 1, 8, PNG_COLOR_TYPE_GRAY, {0}}), jp2);
  EXPECT_FALSE(jp2.ok);
  // An absent file or a foreign signature is no error worth a line; the damaged files in later
  // tests do log one.
  EXPECT_TRUE(log.Lines().empty());
}

// Under the address sanitizer, the largest single allocation made while a hook is installed.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                          void (*)(const volatile void*)) __attribute__((weak));
std::atomic<size_t> gLargestAllocation{0};
void RecordAllocation(const volatile void*, size_t size) {
  size_t seen = gLargestAllocation.load();
  // A failed exchange reloads seen, so the loop ends once the value is stored or another thread
  // has recorded a larger one. The hook runs inside the allocator and must not allocate.
  while (size > seen && !gLargestAllocation.compare_exchange_weak(seen, size)) {
  }
}
void IgnoreFree(const volatile void*) {}

// A 78-byte file whose text chunk claims 1.95 GB.
TEST_F(ImageReaders, PngChunkLengthDoesNotSizeAnAllocation) {
  // The symbol is weak, so its address is null when the program is built without the sanitizer,
  // and calling it would crash.
  if (!__sanitizer_install_malloc_and_free_hooks) GTEST_SKIP() << "needs the address sanitizer's hooks";
  // The 1 x 1 header chunk is complete with its checksum, so reading gets as far as the text
  // chunk. Its length, 0x74400000, is 1,950,351,360 bytes.
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                0, 0, 0, 13, 'I', 'H', 'D', 'R', 0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0, 0x90, 0x77, 0x53, 0xDE,
                0x74, 0x40, 0, 0, 't', 'E', 'X', 't'};
  // Pads the 41 bytes above with 37 more, far fewer than the chunk claims.
  file.resize(78, 'x');
  TLogCapture log;
  gLargestAllocation = 0;
  __sanitizer_install_malloc_and_free_hooks(RecordAllocation, IgnoreFree);
  Image image;
  Read(kPng, "huge-text.png", file, image);
  __sanitizer_install_malloc_and_free_hooks(nullptr, nullptr);
  EXPECT_FALSE(image.ok);
  // 8 MiB leaves room for the decoder's ordinary buffers while an allocation of the claimed size
  // would stand out.
  EXPECT_LT(gLargestAllocation.load(), size_t(8) << 20);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("LoadPngImage: huge-text.png: "), std::string::npos);
}

// ---- JPEG ----

TEST_F(ImageReaders, JpegDecodesToBgrWithOpaqueAlpha) {
  struct Case {
    const char* name;
    int width, height, components;
    // JPEG transforms 8 x 8 blocks, so a block of one colour loses almost nothing and a tolerance
    // of 2 is enough. A width of 20 needs three entries, the last covering columns 16 to 19.
    std::vector<Rgb> blocks;  // one colour per 8 x 8 block, left to right
    int side;
  };
  const std::vector<Case> cases = {
      {"colour", 16, 8, 3, {{200, 30, 90}, {10, 240, 128}}, 16},
      {"grey", 8, 8, 1, {{100, 100, 100}}, 8},
      {"odd size", 20, 5, 3, {{0, 0, 255}, {255, 255, 0}, {60, 60, 60}}, 32},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes samples;
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        Rgb rgb = c.blocks[size_t(x / 8)];
        if (c.components == 1)
          samples.push_back(rgb.r);
        else
          samples.insert(samples.end(), {rgb.r, rgb.g, rgb.b});
      }
    Image image;
    Read(kJpeg, std::string(c.name) + ".jpg", EncodeJpeg(c.width, c.height, c.components, samples), image);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    EXPECT_EQ(image.side, c.side);
    for (int y = 0; y < c.height; y++)
      for (int x = 0; x < c.width; x++) {
        Rgb rgb = c.blocks[size_t(x / 8)];
        const unsigned char* p = image.pixels + (size_t(y) * image.side + x) * 4;
        // The buffer holds blue first, so p[0] is compared with b and p[2] with r.
        ASSERT_NEAR(p[0], rgb.b, 2) << x << "," << y;
        ASSERT_NEAR(p[1], rgb.g, 2) << x << "," << y;
        ASSERT_NEAR(p[2], rgb.r, 2) << x << "," << y;
        ASSERT_EQ(p[3], 255) << x << "," << y;
      }
  }
}

TEST_F(ImageReaders, JpegCutShortEndsWithFakeEndMarker) {
  Bytes samples(64 * 64 * 3);
  for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<unsigned char>(i * 13 % 251);
  Bytes whole = EncodeJpeg(64, 64, 3, samples);
  // Drops the last quarter: the headers survive and the picture data ends early.
  Bytes cut(whole.begin(), whole.begin() + long(whole.size() * 3 / 4));
  TLogCapture log;
  Image image;
  Read(kJpeg, "cut.jpg", cut, image);
  // Running out of data is a warning for the decoder, not an error, so the picture is still
  // returned at full size.
  EXPECT_TRUE(image.ok);
  EXPECT_EQ(image.side, 64);
  EXPECT_TRUE(log.Contains("cut.jpg")) << "the warning is logged";
}

// ---- JPEG-2000 ----

TEST_F(ImageReaders, Jpeg2000ComponentsAndEdgeReplication) {
  struct Case {
    const char* name;
    bool jp2File;
    int components, precision;
    bool hasAlpha;
    std::vector<uint32_t> pixels;  // 3 x 2
  };
  // Component c of pixel i holds base[c] + i.
  const int base[4] = {10, 50, 90, 130};
  const std::vector<Case> cases = {
      {"rgb file", true, 3, 8, false,
       {0xFF0A325A, 0xFF0B335B, 0xFF0C345C, 0xFF0D355D, 0xFF0E365E, 0xFF0F375F}},
      {"rgba code stream", false, 4, 8, true,
       {0x820A325A, 0x830B335B, 0x840C345C, 0x850D355D, 0x860E365E, 0x870F375F}},
      {"grey file", true, 1, 8, false,
       {0xFF0A0A0A, 0xFF0B0B0B, 0xFF0C0C0C, 0xFF0D0D0D, 0xFF0E0E0E, 0xFF0F0F0F}},
      {"grey 4-bit code stream", false, 1, 4, false,
       {0xFFA0A0A0, 0xFFB0B0B0, 0xFFC0C0C0, 0xFFD0D0D0, 0xFFE0E0E0, 0xFFF0F0F0}},
      {"rgb 12-bit code stream", false, 3, 12, false,
       {0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000, 0xFF000000}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int> samples;
    // Component-major, as the encoder wants it. 4-bit samples are expected shifted up, not
    // stretched: 10 becomes 0xA0 and 15 becomes 0xF0.
    for (int k = 0; k < c.components; k++)
      for (int i = 0; i < 6; i++) samples.push_back(base[k] + i);  // grey 10..15 fits 4 bits
    // 10 is stored as 160, and the reader's top 8 of 12 bits bring back 10.
    if (c.precision == 12)
      for (int& v : samples) v <<= 4;  // the top 8 bits are the 8-bit values
    Image image;
    // The name says ".jp2" whatever the content.
    Read(kJp2, std::string(c.name) + ".jp2", EncodeJpeg2000(c.jp2File, 3, 2, c.components, c.precision, samples),
         image);
    ASSERT_TRUE(image.ok);
    EXPECT_EQ(image.width, 3);
    EXPECT_EQ(image.height, 2);
    EXPECT_EQ(image.side, 4);
    EXPECT_EQ(image.hasAlpha, c.hasAlpha);
    std::vector<uint32_t> expected = c.pixels;
    // The zeros in the 12-bit row are never compared; the result has to equal that of the 8-bit
    // RGB file.
    if (c.precision == 12) expected = cases[0].pixels;
    EXPECT_EQ(ImagePixels(image), expected);
    // Unlike the PNG margin, this one repeats the edge: column 3 copies column 2, and rows 2 and 3
    // copy row 1.
    for (int y = 0; y < 4; y++) {
      EXPECT_EQ(image.At(3, y), image.At(2, y < 2 ? y : 1)) << "row " << y;
      for (int x = 0; x < 3; x++) EXPECT_EQ(image.At(x, y), image.At(x, y < 2 ? y : 1)) << x << "," << y;
    }
  }
}

TEST_F(ImageReaders, Jpeg2000NeedsRegisteredFormats) {
  // The encoder calls OpenJPEG directly, so the file can be made whether or not the reader's
  // formats are registered.
  Bytes file = EncodeJpeg2000(true, 1, 1, 1, 8, {7});
  ShutdownJpeg2000();
  Image before;
  Read(kJp2, "unregistered.jp2", file, before);
  EXPECT_FALSE(before.ok);
  // Registering again after a shutdown must work, and the same bytes then load.
  InitJpeg2000();
  Image after;
  Read(kJp2, "registered.jp2", file, after);
  EXPECT_TRUE(after.ok);
}

// ---- damaged files of every kind ----

TEST_F(ImageReaders, HugeDeclaredSizeIsRefusedWithLogLine) {
  // PNG: width and height in the header chunk, with its checksum redone.
  Bytes png = EncodePng({1, 1, 8, PNG_COLOR_TYPE_GRAY, {0}});
  // After the 8-byte signature, the chunk's length and its type, width is at 16 and height at 20.
  // The checksum at 29 covers the 17 bytes from the type on; left stale, it would get the file
  // refused for the wrong reason.
  PutBigEndian(png, 16, 100000, 4);
  PutBigEndian(png, 20, 100000, 4);
  PutBigEndian(png, 29, Crc32(png.data() + 12, 17), 4);
  // JPEG: height and width in the frame header.
  Bytes jpeg = EncodeJpeg(8, 8, 1, Bytes(64, 0));
  // Looks for the baseline frame marker FF C0, starting after the two-byte start marker. Marker,
  // segment length and precision take 5 bytes, so height is at i + 5 and width at i + 7.
  for (size_t i = 2; i + 9 < jpeg.size(); i++)
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      PutBigEndian(jpeg, i + 5, 60000, 2);
      PutBigEndian(jpeg, i + 7, 60000, 2);
      break;
    }
  // Code stream: image and tile size in the SIZ segment.
  Bytes j2k = EncodeJpeg2000(false, 1, 1, 1, 8, {0});
  // Offsets 8 and 12 are the image size, 24 and 28 the tile size. Raising both keeps the picture a
  // single tile.
  for (size_t at : {8, 12, 24, 28}) PutBigEndian(j2k, at, 50000, 4);

  struct Case {
    Kind kind;
    const char* name;
    const Bytes& bytes;
  };
  for (const Case& c : {Case{kPng, "huge.png", png}, Case{kJpeg, "huge.jpg", jpeg}, Case{kJp2, "huge.jp2", j2k}}) {
    SCOPED_TRACE(c.name);
    // A new capture for each case, so a line from an earlier file cannot satisfy the check.
    TLogCapture log;
    Image image;
    Read(c.kind, c.name, c.bytes, image);
    EXPECT_FALSE(image.ok);
    EXPECT_TRUE(log.Contains(c.name));
  }
}

TEST_F(ImageReaders, TruncatedAndCorruptFilesFailCleanly) {
  Bytes rgb(32 * 24 * 3);
  for (size_t i = 0; i < rgb.size(); i++) rgb[i] = static_cast<unsigned char>(i * 29 % 256);
  std::vector<int> planes(32 * 24 * 3);
  for (size_t i = 0; i < planes.size(); i++) planes[i] = int(i * 29 % 256);
  struct Source {
    Kind kind;
    const char* name;
    Bytes bytes;
  };
  const std::vector<Source> sources = {
      {kPng, "damaged.png", EncodePng({32, 24, 8, PNG_COLOR_TYPE_RGB, rgb})},
      {kJpeg, "damaged.jpg", EncodeJpeg(32, 24, 3, rgb)},
      {kJp2, "damaged.jp2", EncodeJpeg2000(true, 32, 24, 3, 8, planes)},
      {kJp2, "damaged-stream.jp2", EncodeJpeg2000(false, 32, 24, 3, 8, planes)},
  };
  TLogCapture log;
  for (const Source& s : sources) {
    size_t n = s.bytes.size();
    std::vector<Bytes> damaged;
    // The first cuts fall at fixed places near the start, the others scale with the file. The
    // order matters: the check after the loop takes the sixth entry, n / 2.
    for (size_t cut : {size_t(0), size_t(5), size_t(12), size_t(30), n / 3, n / 2, n - 1})
      damaged.emplace_back(s.bytes.begin(), s.bytes.begin() + long(cut));
    // Makes 13 variants, from dense to sparse damage: step 1 changes bytes 1, 9, 17 and so on,
    // step 37 each 44th byte from 37. The XOR value runs from 0x5B to 0x7F, never zero, so each
    // byte touched really changes.
    for (size_t step = 1; step < 40; step += 3) {
      Bytes flipped = s.bytes;
      for (size_t at = step; at < n; at += 7 + step) flipped[at] ^= static_cast<unsigned char>(0x5A + step);
      damaged.push_back(flipped);
    }
    for (size_t i = 0; i < damaged.size(); i++) {
      SCOPED_TRACE(std::string(s.name) + " variant " + std::to_string(i));
      Image image;
      Read(s.kind, s.name, damaged[i], image);
      // Damage may hit sample data alone and still decode, so success is allowed, but then the
      // size must be the original 32 x 24.
      if (image.ok) {
        EXPECT_EQ(image.side, 32);
        EXPECT_EQ(image.width, 32);
        EXPECT_EQ(image.height, 24);
      }
      // Unregister at once: the next variant reuses the name.
      FileRegisterMemory(s.name, nullptr, 0);
    }
    // PNG and the cut-off forms fail; the PNG reader logs why.
    Image cut;
    // Variant 5 is the file cut to half its length. The other kinds are read as well, but no
    // result is demanded of them, as a shortened JPEG can still load.
    Read(s.kind, s.name, damaged[5], cut);
    if (s.kind == kPng) {
      EXPECT_FALSE(cut.ok);
    }
  }
}

}  // namespace
