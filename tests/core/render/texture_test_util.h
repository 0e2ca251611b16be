// Test images as memory files: PNG and JPEG encoders and a holder that registers the files.
#pragma once

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include "core/platform/file.h"

using TBytes = std::vector<unsigned char>;

// Pixel (x, y) of a generated picture, 0xAARRGGBB.
using TPixelFn = uint32_t (*)(int x, int y);

// The default picture for EncodePng and the callback form of EncodeJpeg. Red grows by 7 per column
// and green by 5 per row, each masked to a byte so it cannot spill into the next channel: pixel
// (1, 2) is 0xFF070A40, and at x 37 red wraps from 259 to 3.
inline uint32_t Gradient(int x, int y) {
  return 0xFF000000u | uint32_t((x * 7) & 0xFF) << 16 | uint32_t((y * 5) & 0xFF) << 8 | 0x40u;
}

inline void AppendPngBytes(png_structp png, png_bytep data, size_t n) {
  // The io pointer is the TBytes that EncodePng hands to png_set_write_fn; libpng delivers the
  // file in pieces, so each is appended.
  auto* out = static_cast<TBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}

// 8-bit RGBA, or RGB when withAlpha is false.
inline TBytes EncodePng(int width, int height, bool withAlpha, TPixelFn pixel = Gradient) {
  TBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendPngBytes, nullptr);
  png_set_IHDR(png, info, width, height, 8, withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Four bytes per pixel fit both formats; for RGB only the first width * 3 bytes are used.
  TBytes row(size_t(width) * 4);
  for (int y = 0; y < height; ++y) {
    unsigned char* p = row.data();
    for (int x = 0; x < width; ++x) {
      uint32_t v = pixel(x, y);
      *p++ = uint8_t(v >> 16);
      *p++ = uint8_t(v >> 8);
      *p++ = uint8_t(v);
      if (withAlpha) *p++ = uint8_t(v >> 24);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// 8-bit colour, or grey when components is 1, from packed samples, at quality 100 without subsampling.
inline TBytes EncodeJpeg(int width, int height, int components, const TBytes& samples) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  // The error manager must be in place before jpeg_create_compress, which can already report
  // through it.
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  // Starting from null and 0 makes jpeg_mem_dest allocate with malloc, hence the std::free below.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = components;
  info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  // Reads in_color_space and resets quality and sampling, so the colour space is set before it and
  // the other two after it.
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 100, TRUE);
  for (int c = 0; c < info.num_components; c++) info.comp_info[c].h_samp_factor = info.comp_info[c].v_samp_factor = 1;
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(info.next_scanline) * width * components);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  // The buffer and size are final only once jpeg_finish_compress has run.
  TBytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

// RGB at quality 100 without subsampling.
inline TBytes EncodeJpeg(int width, int height, TPixelFn pixel = Gradient) {
  TBytes samples(size_t(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t v = pixel(x, y);
      // Rows are packed without padding: at width 4, pixel (1, 2) starts at byte (2 * 4 + 1) * 3 =
      // 27.
      unsigned char* p = &samples[(size_t(y) * width + x) * 3];
      p[0] = uint8_t(v >> 16);
      p[1] = uint8_t(v >> 8);
      p[2] = uint8_t(v);
    }
  }
  return EncodeJpeg(width, height, 3, samples);
}

// Memory files that live as long as the holder.
class TMemoryFiles {
 public:
  ~TMemoryFiles() {
    // The destructor body runs before the members are destroyed, so the bytes still exist during
    // these calls.
    for (const std::string& name : mNames) FileRegisterMemory(name.c_str(), nullptr, 0);
  }
  void Add(const std::string& name, TBytes bytes) {
    mFiles.push_back(std::move(bytes));
    mNames.push_back(name);
    // Registers the stored copy, not the argument, which dies on return; entries stay in mFiles
    // until the holder goes, even after Remove.
    FileRegisterMemory(name.c_str(), mFiles.back().data(), uint32_t(mFiles.back().size()));
  }
  void Remove(const std::string& name) { FileRegisterMemory(name.c_str(), nullptr, 0); }

 private:
  std::list<TBytes> mFiles;
  std::vector<std::string> mNames;
};
