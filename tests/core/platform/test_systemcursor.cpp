// ctest-labels: unit runner
#include "core/platform/platform.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Checks the built-in cursor twice: the generator's output must equal the committed source byte
// for byte, and the embedded PNG must decode to the expected pixels. Files are read in binary so
// line ends count, and one that cannot be opened reads as empty. HOME and LF_SOURCE_DIR must be
// set.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SystemCursor, CommittedImageIsWhatTheToolMakes) {
  std::string out = std::string(std::getenv("HOME")) + "/systemcursor.cpp";
  ASSERT_EQ(std::system((std::string(LF_CURSORPNG) + " " + out).c_str()), 0);
  std::string made = ReadText(out);
  // Without this, two unreadable files would compare as equal.
  EXPECT_FALSE(made.empty());
  EXPECT_EQ(made, ReadText(std::string(std::getenv("LF_SOURCE_DIR")) + "/src/core/platform/systemcursor.cpp"));
  std::remove(out.c_str());
}

TEST(SystemCursor, IsA32By32ArrowWithItsTipAtTheTopLeft) {
  uint32_t size = 0;
  const unsigned char* png = SystemCursorPng(&size);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png, size));
  EXPECT_EQ(image.width, 32u);
  EXPECT_EQ(image.height, 32u);
  // Has to be checked before the next line replaces the stored format with the one wanted for
  // decoding.
  EXPECT_TRUE(image.format & PNG_FORMAT_FLAG_COLORMAP);
  image.format = PNG_FORMAT_RGBA;
  // The size depends on the format just set: 32 * 32 * 4 = 4096 bytes.
  std::vector<unsigned char> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  auto pixel = [&](int x, int y) { return &pixels[static_cast<size_t>((y * 32 + x) * 4)]; };
  // The tip is opaque black, the body white, the far corner clear.
  EXPECT_EQ(pixel(0, 0)[0], 0);
  EXPECT_EQ(pixel(0, 0)[3], 255);
  EXPECT_EQ(pixel(2, 5)[0], 255);
  EXPECT_EQ(pixel(2, 5)[3], 255);
  EXPECT_EQ(pixel(31, 31)[3], 0);
  EXPECT_EQ(pixel(20, 2)[3], 0);
}

}  // namespace
