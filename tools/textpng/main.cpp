// textpng: lays out a marked-up text in a font and writes it as a PNG, drawn by the glyph
// rasteriser into a texture, so a person can look at the text the engine makes.
//
//   textpng <font.mvec or __DEFAULT> <size> <width> <height> <text> <output.png> [scale]
//
// The text is drawn white-on-dark in blend mode; "\n" in the argument is a line break.
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/recording_device.h"
#include "core/render/renderer.h"
#include "core/render/textlayout.h"
#include "core/render/texture.h"
#include "core/render/vecdraw.h"
#include "core/render/vecfont.h"

namespace {

bool WritePng(const char* path, const uint32_t* pixels, int pitch, int width, int height) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_init_io(png, f);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<uint8_t> row(size_t(width) * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixels[size_t(y) * pitch + x];
      row[x * 3] = uint8_t(p >> 16);
      row[x * 3 + 1] = uint8_t(p >> 8);
      row[x * 3 + 2] = uint8_t(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: textpng <font> <size> <width> <height> <text> <output.png> [scale]\n");
    return 2;
  }
  std::string font = argv[1];
  if (font != "__DEFAULT") font = "::" + font;
  int size = std::atoi(argv[2]), width = std::atoi(argv[3]), height = std::atoi(argv[4]);
  float scale = argc > 7 ? float(std::atof(argv[7])) : 1.0f;
  std::string text = argv[5];
  for (size_t at; (at = text.find("\\n")) != std::string::npos;) text.replace(at, 2, "\n");

  TRecordingDevice device;
  TDisplayParams params;
  params.width = 64;
  params.height = 64;
  if (device.CreateDisplay(params) != DEV_OK) return 1;
  TRenderer::Instance();
  TDisplayHandler::Instance()->AttachDevice(&device);
  auto* vecDraw = new TQvMiniVecDraw();
  SetVecDraw(vecDraw);

  std::shared_ptr<TTexture> target = TTexture::Create(width, height, true);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!target || !target->Lock(pixels, pitch)) return 1;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[size_t(y) * pitch + x] = 0xFF203040u;
  target->Unlock();

  TTextLayout* layout = TTextLayout::Create(TString(text.c_str()), width, height, 0, font.c_str(),
                                            size, TColor(1, 1, 1, 1));
  DrawTextInRect(layout, TRect(0, 0, width, height), scale, 0, 1.0f, target);
  TTextLayout::Delete(layout);

  bool ok = target->Lock(pixels, pitch) && WritePng(argv[6], pixels, pitch, width, height);
  target->Unlock();
  target.reset();
  GetFontManager().Clear();
  delete vecDraw;
  TRenderer::Destroy();
  return ok ? 0 : 1;
}
