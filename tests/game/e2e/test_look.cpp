// ctest-labels: e2echecks screenchecks
// The runs' eyes: the scaling of a window's picture to the game screen, ink at its thresholds, the
// colour tolerance, where two pictures differ, and pictures through a PNG file and back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/game/e2e/look/frames.h"

namespace {

look::Frame Grey(int width, int height, std::initializer_list<int> values) {
  look::Frame frame;
  frame.width = width;
  frame.height = height;
  for (int v : values) frame.rgb.insert(frame.rgb.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
  return frame;
}

look::Frame Filled(int width, int height, uint8_t r, uint8_t g, uint8_t b) {
  look::Frame frame;
  frame.width = width;
  frame.height = height;
  for (int i = 0; i < width * height; ++i) frame.rgb.insert(frame.rgb.end(), {r, g, b});
  return frame;
}

void Paint(look::Frame& frame, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = &frame.rgb[(size_t(y) * frame.width + x) * 3];
  p[0] = r;
  p[1] = g;
  p[2] = b;
}

int Red(const look::Frame& frame, int x, int y) { return frame.At(x, y)[0]; }

// A request to the eyes and the reply it must get.
struct Asked {
  std::string request;
  std::string reply;
};

void ExpectReplies(look::FrameCache& cache, const std::vector<Asked>& cases) {
  for (const Asked& c : cases) {
    std::string reply;
    EXPECT_TRUE(look::Answer(cache, c.request, reply)) << c.request;
    EXPECT_EQ(reply, c.reply) << c.request;
  }
}

TEST(LookResample, EachOutputPixelIsTheMeanOfTheAreaItCovers) {
  // Halved: pairs. By 1.25 (a 1280-pixel screen to 1024): shares 0.8/0.2, 0.6/0.4, 0.4/0.6, 0.2/0.8.
  look::Frame half = look::Resample(Grey(4, 1, {0, 100, 200, 255}), 0, 0, 4, 1, 2, 1);
  EXPECT_EQ(Red(half, 0, 0), 50);
  EXPECT_EQ(Red(half, 1, 0), 228);
  look::Frame fifths = look::Resample(Grey(5, 1, {0, 100, 200, 50, 250}), 0, 0, 5, 1, 4, 1);
  EXPECT_EQ(Red(fifths, 0, 0), 20);
  EXPECT_EQ(Red(fifths, 1, 0), 140);
  EXPECT_EQ(Red(fifths, 2, 0), 110);
  EXPECT_EQ(Red(fifths, 3, 0), 210);
  // Down as across, from a part of the source.
  look::Frame column = look::Resample(Grey(2, 4, {9, 0, 9, 40, 9, 80, 9, 200}), 1, 0, 1, 4, 1, 2);
  EXPECT_EQ(Red(column, 0, 0), 20);
  EXPECT_EQ(Red(column, 0, 1), 140);
}

TEST(LookResample, APartReachingOutsideRepeatsTheEdge) {
  look::Frame frame = look::Resample(Grey(2, 1, {10, 90}), -1, 0, 4, 1, 4, 1);
  EXPECT_EQ(look::Hex(frame, 0, 0), "0A0A0A");
  EXPECT_EQ(look::Hex(frame, 1, 0), "0A0A0A");
  EXPECT_EQ(look::Hex(frame, 2, 0), "5A5A5A");
  EXPECT_EQ(look::Hex(frame, 3, 0), "5A5A5A");
}

TEST(LookInk, DarkBesidePaperAtLeast80LighterWithinFour) {
  struct Case {
    const char* what;
    uint8_t dark[3];
    uint8_t paper[3];
    int gap;  // columns between the dark pixel and the paper
    bool ink;
  };
  const Case cases[] = {
      {"black on white", {0, 0, 0}, {255, 255, 255}, 0, true},
      {"a channel at 110 is not dark", {0, 110, 0}, {255, 255, 255}, 0, false},
      {"a channel at 109 is dark", {0, 109, 0}, {255, 255, 255}, 0, true},
      {"paper 79 lighter is none", {20, 20, 20}, {99, 99, 99}, 0, false},
      {"paper 80 lighter", {20, 20, 20}, {100, 100, 100}, 0, true},
      {"lighter by the mean of the channels", {20, 20, 20}, {5, 255, 80}, 0, true},
      {"paper four away", {0, 0, 0}, {255, 255, 255}, 3, true},
      {"paper five away is too far", {0, 0, 0}, {255, 255, 255}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The dark pixel at x 2, a dark run after it, then the paper.
    look::Frame frame = Filled(12, 1, 0, 0, 0);
    for (int x = 2; x <= 2 + c.gap; ++x) Paint(frame, x, 0, c.dark[0], c.dark[1], c.dark[2]);
    for (int x = 0; x < 2; ++x) Paint(frame, x, 0, c.dark[0], c.dark[1], c.dark[2]);
    for (int x = 3 + c.gap; x < 12; ++x) Paint(frame, x, 0, c.paper[0], c.paper[1], c.paper[2]);
    EXPECT_EQ(look::IsInk(frame, 2, 0), c.ink);
  }
}

TEST(LookInk, WidthAndDifferencesOfARegion) {
  // A 5-pixel dark stroke (x 10 to 14, row 6) on paper; a stroke at the region's edge still finds
  // its paper outside the region.
  look::Frame frame = Filled(40, 12, 240, 230, 200);
  for (int x = 10; x <= 14; ++x) Paint(frame, x, 6, 30, 30, 30);
  EXPECT_EQ(look::InkWidth(frame, 0, 0, 40, 12), 5);
  EXPECT_EQ(look::InkWidth(frame, 12, 6, 40, 7), 3);
  EXPECT_EQ(look::InkWidth(frame, 0, 0, 40, 6), 0);
  EXPECT_EQ(look::InkWidth(frame, -10, -10, 100, 100), 5);
  EXPECT_EQ(look::InkWidth(Filled(40, 12, 0, 0, 0), 0, 0, 40, 12), 0);
  look::Frame moved = Filled(40, 12, 240, 230, 200);
  for (int x = 12; x <= 16; ++x) Paint(moved, x, 6, 30, 30, 30);
  EXPECT_EQ(look::InkDifferences(frame, moved, 0, 0, 40, 12), 4);
  EXPECT_EQ(look::InkDifferences(frame, moved, 13, 0, 40, 12), 2);
  EXPECT_EQ(look::InkDifferences(frame, Filled(4, 4, 0, 0, 0), 0, 0, 4, 4), -1);
}

TEST(LookColour, NearWithin24InEveryChannel) {
  look::Frame frame = Filled(2, 2, 100, 150, 200);
  EXPECT_TRUE(look::Near(frame, 1, 1, "7C96E0"));   // red and blue 24 above
  EXPECT_FALSE(look::Near(frame, 1, 1, "7D96C8"));  // red 25 above
  EXPECT_TRUE(look::Near(frame, 1, 1, "4c7eb0"));   // every channel 24 below, lower-case digits
  EXPECT_FALSE(look::Near(frame, 1, 1, "4C7EAF"));  // blue 25 below
  for (const char* bad : {"", "64", "6496C8FF", "G496C8", "-1-1-1"}) EXPECT_FALSE(look::Near(frame, 0, 0, bad)) << bad;
  // Outside the picture: the nearest edge pixel.
  EXPECT_EQ(look::Hex(frame, -5, 9), "6496C8");
}

TEST(LookFiles, APictureWrittenIsReadBackAndAnswered) {
  std::string path = (std::filesystem::temp_directory_path() / ("look-" + std::to_string(getpid()) + ".png")).string();
  look::Frame frame = Filled(30, 20, 247, 214, 174);
  for (int x = 5; x < 25; ++x) Paint(frame, x, 10, 0, 0, 0);
  std::string error;
  ASSERT_TRUE(look::WritePng(path, frame, error)) << error;
  look::Frame back;
  ASSERT_TRUE(look::ReadPng(path, back, error)) << error;
  EXPECT_EQ(back.rgb, frame.rgb);
  look::FrameCache cache;
  const std::vector<Asked> cases = {
      {"pixel " + path + " 5 10", "000000"},
      {"pixels " + path + " 0,0 24,10 99,99", "F7D6AE 000000 F7D6AE"},
      {"near " + path + " 0 0 F0D0B0", "1"},
      {"inkwidth " + path + " 0 0 30 20", "20"},
      {"inkdiff " + path + " " + path + " 0 0 30 20", "0"},
      {"structured " + path, "1"},
      {"size " + path, "30 20"},
      {"pixel " + path, "error: pixel needs a position"},
      {"pixel " + path + ".none 1 1", "error: " + path + ".none: can't be read"},
  };
  ExpectReplies(cache, cases);
  std::string reply;
  EXPECT_FALSE(look::Answer(cache, "shot " + path + " 1", reply));
  // A file changed behind the cache is read again.
  ASSERT_TRUE(look::WritePng(path, Filled(30, 20, 0, 0, 0), error)) << error;
  EXPECT_TRUE(look::Answer(cache, "pixel " + path + " 0 0", reply));
  EXPECT_EQ(reply, "000000");
  EXPECT_TRUE(look::Answer(cache, "structured " + path, reply));
  EXPECT_EQ(reply, "0");
  std::filesystem::remove(path);
  EXPECT_FALSE(look::ReadPngMemory("\x89PNG\r\n\x1a\n", 8, back, error));
}

TEST(LookFiles, GridMeansAndTintedPixelsOfABox) {
  std::string path = (std::filesystem::temp_directory_path() / ("look-grid-" + std::to_string(getpid()) + ".png")).string();
  // Greys 0 40 100 200 over 20 60 100 100, then two columns of paper with the pencil's red
  // (E8603C) at (4, 0) and in range at (5, 1) (blue 99), out of range at (4, 1) (blue 100).
  look::Frame frame = Grey(6, 2, {0, 40, 100, 200, 240, 240, 20, 60, 100, 100, 240, 240});
  Paint(frame, 4, 0, 232, 96, 60);
  Paint(frame, 5, 1, 232, 96, 99);
  Paint(frame, 4, 1, 232, 96, 100);
  std::string error;
  ASSERT_TRUE(look::WritePng(path, frame, error)) << error;
  look::FrameCache cache;
  const std::string red = " 193 271 57 135 21 99";
  const std::vector<Asked> cases = {
      // (0 + 40 + 20 + 60) / 4 = 30, (100 + 200 + 100 + 100) / 4 = 125.
      {"grid " + path + " 0 0 4 2 2 1", "1E1E1E 7D7D7D"},
      // Row by row: (40 + 100) / 2 = 70, (60 + 100) / 2 = 80.
      {"grid " + path + " 1 0 2 2 1 2", "464646 505050"},
      // Reaching left of the picture: the edge column counts again, (0 + 0 + 20 + 20) / 4 = 10.
      {"grid " + path + " -1 0 2 2 1 1", "0A0A0A"},
      {"tinted " + path + " 0 0 6 2" + red, "2 4 5"},
      {"tinted " + path + " 5 0 6 2" + red, "1 5 5"},
      {"tinted " + path + " 0 0 4 2" + red, "0 -1 -1"},
      {"tinted " + path + " 10 10 20 20" + red, "0 -1 -1"},
      // Greys 90 to 110 in every channel: 100 three times.
      {"tinted " + path + " -5 -5 50 50 90 110 90 110 90 110", "3 2 3"},
      {"grid " + path + " 0 0 4 2 2", "error: grid needs a box and at most 1024 cells, none smaller than a pixel"},
      {"grid " + path + " 0 0 4 2 5 1", "error: grid needs a box and at most 1024 cells, none smaller than a pixel"},
      {"grid " + path + " 0 0 0 2 1 1", "error: grid needs a box and at most 1024 cells, none smaller than a pixel"},
      {"grid " + path + " 0 0 4000 4000 64 17", "error: grid needs a box and at most 1024 cells, none smaller than a pixel"},
      {"tinted " + path + " 0 0 6 2 1 2 3", "error: tinted needs a region and three ranges"},
      {"grid", "error: grid without a picture"},
  };
  ExpectReplies(cache, cases);
  std::filesystem::remove(path);
}

TEST(LookDifference, ChangedPixelsHaveAChannelBeyondThePercentage) {
  // 6 % of 255 is 15.3: a channel 16 away changes the pixel, 15 in every channel doesn't.
  look::Frame a = look::Uniform(5, 1, "646464");
  look::Frame b = a;
  Paint(b, 0, 0, 115, 115, 115);
  Paint(b, 1, 0, 116, 100, 100);
  Paint(b, 2, 0, 100, 84, 100);
  Paint(b, 4, 0, 100, 100, 200);
  EXPECT_EQ(look::Changed(a, b, 0, 0, 5, 1, 6), 3);
  EXPECT_EQ(look::Changed(a, b, 1, 0, 3, 1, 6), 2);
  EXPECT_EQ(look::Changed(a, b, -9, -9, 99, 99, 30), 1);  // 76.5: only the blue 100 away
  EXPECT_EQ(look::Changed(a, look::Uniform(4, 1, "646464"), 0, 0, 5, 1, 6), 0);
  EXPECT_EQ(look::Hex(look::Uniform(2, 2, "F7d6AE"), 1, 1), "F7D6AE");
  EXPECT_EQ(look::Hex(look::Uniform(2, 2, "nocolour"), 0, 0), "000000");
}

TEST(LookDifference, SolidAreasOfTheDifferenceAfterErosion) {
  // On black: a 5 x 4 block of grey 30 (x 1 to 5, rows 2 to 5), a green dot at (9, 1), a red
  // pixel at (10, 6) whose grey level, 0.212656 x 90 = 19.1, is under 8 % of 255 (20.4).
  look::Frame a = look::Uniform(12, 8, "000000");
  look::Frame b = a;
  for (int y = 2; y <= 5; ++y)
    for (int x = 1; x <= 5; ++x) Paint(b, x, y, 30, 30, 30);
  Paint(b, 9, 1, 0, 255, 0);
  Paint(b, 10, 6, 90, 0, 0);
  look::DiffMask mask = look::Difference(a, b, 0, 0, 12, 8, 8, 0);
  EXPECT_EQ(look::CountIn(mask, 0, 0, 12, 8), 21);
  EXPECT_EQ(look::CountIn(mask, 4, 0, 12, 3), 3);  // (4, 2), (5, 2) and the dot
  look::Area area = look::LargestArea(mask);
  EXPECT_EQ(area.count, 20);
  EXPECT_EQ(area.x, 1);
  EXPECT_EQ(area.y, 2);
  EXPECT_EQ(area.width, 5);
  EXPECT_EQ(area.height, 4);
  // Eroded by a 3 x 3 square: the block's inside (x 2 to 4, rows 3 and 4); the dot goes.
  look::DiffMask eroded = look::Difference(a, b, 0, 0, 12, 8, 8, 1);
  EXPECT_EQ(look::CountIn(eroded, 0, 0, 12, 8), 6);
  area = look::LargestArea(eroded);
  EXPECT_EQ(area.count, 6);
  EXPECT_EQ(area.x, 2);
  EXPECT_EQ(area.y, 3);
  EXPECT_EQ(area.width, 3);
  EXPECT_EQ(area.height, 2);
  // A region of rows 2 to 5 only: its edge rows repeat beyond it, so the block's rows all stay.
  EXPECT_EQ(look::CountIn(look::Difference(a, b, 0, 2, 12, 6, 8, 1), 0, 0, 12, 8), 12);
  // Nearest a point: the first of equals in rows, then columns; none in an empty mask.
  int x = 0, y = 0;
  ASSERT_TRUE(look::Nearest(eroded, 0, 0, x, y));
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  ASSERT_TRUE(look::Nearest(eroded, 3, 9, x, y));
  EXPECT_EQ(x, 3);
  EXPECT_EQ(y, 4);
  EXPECT_FALSE(look::Nearest(look::Eroded(eroded, 1), 3, 3, x, y));
  // Diagonal neighbours join; pictures of different sizes have no difference.
  look::Frame c = a;
  Paint(c, 0, 0, 255, 255, 255);
  Paint(c, 1, 1, 255, 255, 255);
  EXPECT_EQ(look::LargestArea(look::Difference(a, c, 0, 0, 12, 8, 8, 0)).count, 2);
  EXPECT_EQ(look::LargestArea(look::Difference(a, look::Uniform(3, 3, "FFFFFF"), 0, 0, 3, 3, 8, 0)).count, 0);
}

TEST(LookDifference, RequestsAboutTwoPictures) {
  std::string dir = std::filesystem::temp_directory_path().string() + "/look-diff-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  look::Frame a = look::Uniform(12, 8, "000000");
  look::Frame b = a;
  for (int y = 2; y <= 5; ++y)
    for (int x = 1; x <= 5; ++x) Paint(b, x, y, 30, 30, 30);
  std::string error;
  ASSERT_TRUE(look::WritePng(dir + "/a.png", a, error)) << error;
  ASSERT_TRUE(look::WritePng(dir + "/b.png", b, error)) << error;
  ASSERT_TRUE(look::WritePng(dir + "/small.png", look::Uniform(3, 3, "000000"), error)) << error;
  const std::string pair = dir + "/a.png " + dir + "/b.png";
  look::FrameCache cache;
  const std::vector<Asked> cases = {
      {"changed " + pair + " 0 0 12 8 6", "20"},
      {"changed " + pair + " 0 0 12 8 12", "0"},  // 30 is not above 30.6
      {"diffarea " + pair + " 0 0 12 8 8 0", "20 20 1 2 5 4"},
      {"diffarea " + pair + " 0 0 12 8 8 1 0 0 3 12", "2 6 2 3 3 2"},
      {"diffarea " + pair + " 6 0 12 8 8 0", "0 0 -1 -1 0 0"},
      {"diffpoint " + pair + " 0 0 12 8 8 0 1 11 0", "4 3"},
      {"diffpoint " + pair + " 0 0 12 8 8 0 2 0 0", "none"},
      {"diffarea " + pair + " 0 0 12 8 8 1 0 0", "error: diffarea needs two pictures, a region, a percentage, an erosion and maybe a box"},
      {"changed " + pair + " 0 0 12 8 101", "error: changed needs two pictures, a region, a percentage"},
      {"diffpoint " + pair + " 0 0 12 8 8 0 1", "error: diffpoint needs two pictures, a region, a percentage, an erosion, a depth and a point"},
      {"changed " + dir + "/a.png " + dir + "/small.png 0 0 3 3 6", "error: pictures of different sizes"},
      {"changed " + dir + "/a.png " + dir + "/none.png 0 0 3 3 6", "error: " + dir + "/none.png: can't be read"},
  };
  ExpectReplies(cache, cases);
  std::filesystem::remove_all(dir);
}

}  // namespace
