// ctest-labels: unit fairplay
// The level map's picture as the content build made it: the land sits in a frame (a sand band with
// an ink line along the picture's edge), and the road with its glow stays inside that frame, so the
// frame shows whole down both sides, where the road turns, and the road's ends show whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/file.h"
#include "core/render/imagereaders.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The built picture, decoded by the engine's own reader.
class MapPicture : public testing::Test {
 protected:
  void SetUp() override {
    std::ifstream in(fs::path(std::getenv("LF_BINARY_DIR")) / "assets/backgrounds/metamap_2.png", std::ios::binary);
    mBytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ASSERT_FALSE(mBytes.empty()) << "no built level map picture";
    FileRegisterMemory(kName, mBytes.data(), uint32_t(mBytes.size()));
    bool alpha = false;
    ASSERT_TRUE(LoadPngImage(kName, mPixels, mWidth, mHeight, mSide, alpha));
  }
  void TearDown() override {
    free(mPixels);
    FileRegisterMemory(kName, nullptr, 0);
  }
  Rgb At(int x, int y) const {
    const unsigned char* p = mPixels + (size_t(y) * mSide + x) * 4;
    return Rgb{p[2], p[1], p[0]};
  }

  static constexpr const char* kName = "mapframe/metamap_2.png";
  std::vector<char> mBytes;
  unsigned char* mPixels = nullptr;
  int mWidth = 0, mHeight = 0, mSide = 0;
};

// The frame's two colours: the dark ink of its line and the sand of its band.
bool IsInk(const Rgb& c) { return c.r < 110 && c.g < 80 && c.b < 60; }
bool IsSand(const Rgb& c) { return std::abs(c.r - 233) <= 12 && std::abs(c.g - 196) <= 12 && std::abs(c.b - 106) <= 12; }

TEST_F(MapPicture, TheFrameShowsWholeDownBothSidesWithTheRoadInside) {
  ASSERT_EQ(mWidth, 1024);
  ASSERT_EQ(mHeight, 768);
  // From below the land's wavy top edge to above the shore: each side is the ink line on the
  // picture's edge, then the sand band (7 pixels in all). Anything the road drew over the band
  // (its sand fill meeting the frame would still leave no ink line, its border and glow no sand)
  // shows as a broken row.
  int broken = 0;
  std::string first;
  for (int y = 120; y <= 720; ++y) {
    const struct {
      const char* side;
      int ink, sandFrom, sandTo;
    } sides[] = {{"left", 0, 3, 5}, {"right", mWidth - 1, mWidth - 6, mWidth - 4}};
    for (const auto& s : sides) {
      bool whole = IsInk(At(s.ink, y));
      for (int x = s.sandFrom; x <= s.sandTo; ++x) whole = whole && IsSand(At(x, y));
      if (!whole && broken++ == 0) {
        Rgb ink = At(s.ink, y), sand = At(s.sandFrom, y);
        first = std::string(s.side) + " side, row " + std::to_string(y) + ": edge (" + std::to_string(ink.r) + ", " +
                std::to_string(ink.g) + ", " + std::to_string(ink.b) + "), band (" + std::to_string(sand.r) +
                ", " + std::to_string(sand.g) + ", " + std::to_string(sand.b) + ")";
      }
    }
  }
  EXPECT_EQ(broken, 0) << "rows where something covers the frame; the first: " << first;
}

// The badge centres of the map script, in level order.
std::vector<std::pair<int, int>> LevelSpots() {
  std::ifstream in(fs::path(std::getenv("LF_SOURCE_DIR")) / "assets/scripts/mapspots.lua");
  std::stringstream text;
  text << in.rdbuf();
  std::string body = text.str();
  body = body.substr(std::min(body.find("kLevelSpots"), body.size()));
  std::vector<std::pair<int, int>> spots;
  // Each "{ x, y }" after the table's own opening brace.
  for (size_t at = body.find('{', body.find('{') + 1); at != std::string::npos; at = body.find('{', at + 1)) {
    int x = 0, y = 0;
    if (std::sscanf(body.c_str() + at, "{ %d , %d }", &x, &y) == 2) spots.emplace_back(x, y);
  }
  return spots;
}

// Out from the first level and from the last along their row, the road's end shows before the
// frame: its ink border, then the ground around it (neither ink nor sand).
TEST_F(MapPicture, TheRoadEndsInsideTheFrameBeyondTheFirstAndTheLastLevel) {
  std::vector<std::pair<int, int>> spots = LevelSpots();
  ASSERT_EQ(spots.size(), 40u);
  const struct {
    const char* which;
    std::pair<int, int> end, before;
  } ends[] = {{"level 1", spots[0], spots[1]}, {"level 40", spots[39], spots[38]}};
  for (const auto& e : ends) {
    ASSERT_EQ(e.end.second, e.before.second) << e.which << ": the road's end runs along a row";
    int dir = e.end.first > e.before.first ? 1 : -1;
    int y = e.end.second;
    int endAt = -1;
    bool border = false;
    // The frame's band is the 7 pixels at each edge.
    for (int x = e.end.first; x >= 7 && x < mWidth - 7; x += dir) {
      Rgb c = At(x, y);
      if (IsInk(c)) {
        border = true;
      } else if (border && !IsSand(c)) {
        endAt = x;
        break;
      }
    }
    EXPECT_GE(endAt, 0) << "beyond " << e.which << " the road runs on into the frame along row " << y;
  }
}

}  // namespace
