// ctest-labels: pixel particles
// fxview run headless on its sample effect: the PNG shows particles around the emitter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/render/imagereaders.h"

TEST(FxView, WritesAFrameWithParticlesAroundTheEmitter) {
  std::string source = std::getenv("LF_SOURCE_DIR");
  std::string out = std::string(std::getenv("HOME")) + "/fountain.png";
  // The tool's own leak check stays out: LeakSanitizer's stop-the-world step can crash on the GL
  // driver's worker threads at exit, and this test is about the picture.
  std::string command = "ASAN_OPTIONS=detect_leaks=0 " + std::string(LF_FXVIEW) + " " + source +
                        "/tools/fxview/samples/fountain.lua --size 200x160 --frames 40 --png " + out;
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  unsigned char* pixels = nullptr;
  int w = 0, h = 0, side = 0;
  bool alpha = false;
  ASSERT_TRUE(LoadPngImage(TString(("::" + out).c_str()), pixels, w, h, side, alpha));
  ASSERT_EQ(w, 200);
  ASSERT_EQ(h, 160);
  // The emitter sits at (100, 112); sparks rise above it. The background is (0.09, 0.09, 0.11) x 255, truncated.
  auto at = [&](int x, int y) {
    const unsigned char* p = pixels + (size_t(y) * size_t(side) + size_t(x)) * 4;
    return int(p[2]) << 16 | int(p[1]) << 8 | int(p[0]);
  };
  const int background = 22 << 16 | 22 << 8 | 28;
  int lit = 0, outside = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      bool inBox = x >= 50 && x < 150 && y >= 0 && y < 125;
      if (at(x, y) != background) (inBox ? lit : outside)++;
    }
  EXPECT_EQ(at(5, 5), background);
  EXPECT_GT(lit, 100);
  EXPECT_EQ(outside, 0);
  std::free(pixels);
}
