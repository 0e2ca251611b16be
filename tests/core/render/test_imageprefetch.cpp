// ctest-labels: unit images speed
// Pictures decoded ahead on worker threads: the same pixels as the reader gives on the main
// thread, only PNG files the asset search would pick, each taken once, the rest freed by Stop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/render/imageprefetch.h"
#include "core/render/imagereaders.h"
#include "tests/core/render/texture_test_util.h"

namespace {

// Runs the prefetcher against pictures held in memory. Each test passes names without extensions
// to Start, waits for the workers, then calls Take with full file names and compares or frees what
// comes back. The wait matters, since a picture may still be undecoded before it. LoadPngImage
// serves as the reference for size, alpha flag and pixels.
uint32_t Checker(int x, int y) { return ((x + y) & 1) ? 0x80FF0000u : 0xFF00FF00u; }

struct TDecodedPicture {
  std::vector<unsigned char> pixels;
  int width = 0, height = 0, side = 0;
  bool hasAlpha = false;
};

TDecodedPicture Copy(unsigned char* pixels, int width, int height, int side, bool hasAlpha) {
  // The buffer is a square of side x side pixels at 4 bytes each, so the margin outside width x
  // height is copied and compared too.
  TDecodedPicture out{std::vector<unsigned char>(pixels, pixels + size_t(side) * side * 4), width, height, side,
                      hasAlpha};
  // Copy takes over the buffer and frees it, so callers must not touch their pointer afterwards.
  std::free(pixels);
  return out;
}

class ImagePrefetch : public ::testing::Test {
 protected:
  void SetUp() override {
    mFiles.Add("pics/a.png", EncodePng(5, 3, true, Checker));
    mFiles.Add("pics/b.png", EncodePng(17, 9, false));
    mFiles.Add("pics/c.png", EncodePng(2, 2, true));
    mFiles.Add("pics/c.jpg", EncodeJpeg(2, 2, 1, TBytes(4, 0x80)));  // the search finds .jpg first
    // A valid signature and a header chunk length of 13, then the end of the file: it looks like a
    // PNG but cannot be decoded.
    mFiles.Add("pics/broken.png", TBytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13});
  }
  // Runs before mFiles is destroyed, so prefetching is stopped while the file bytes still exist.
  void TearDown() override { imageprefetch::Stop(); }

  TDecodedPicture OnMainThread(const char* path) {
    unsigned char* pixels = nullptr;
    int w = 0, h = 0, side = 0;
    bool alpha = false;
    EXPECT_TRUE(LoadPngImage(path, pixels, w, h, side, alpha)) << path;
    return Copy(pixels, w, h, side, alpha);
  }

  TMemoryFiles mFiles;
};

TEST_F(ImagePrefetch, TakenPicturesMatchTheReaderAndComeOnce) {
  // The repeated "pics/a" counts once, and "?group=1" is not part of the file name that is looked
  // up.
  imageprefetch::Start({"pics/a", "pics/b?group=1", "pics/c", "pics/missing", "pics/a"});
  EXPECT_EQ(imageprefetch::Pending(), 2u) << "a and b; c is a JPEG to the search, missing is absent";
  imageprefetch::WaitForWorkers();
  // The second path is in capitals: lookup ignores case.
  for (const char* path : {"pics/a.png", "PICS/B.PNG"}) {
    TPrefetchedImage image;
    ASSERT_TRUE(imageprefetch::Take(path, image)) << path;
    TDecodedPicture got = Copy(image.pixels, image.width, image.height, image.side, image.hasAlpha);
    TDecodedPicture want = OnMainThread(path);
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    EXPECT_EQ(got.side, want.side);
    EXPECT_EQ(got.hasAlpha, want.hasAlpha);
    EXPECT_TRUE(got.pixels == want.pixels) << path;
    TPrefetchedImage again;
    EXPECT_FALSE(imageprefetch::Take(path, again)) << "taken once";
  }
  EXPECT_EQ(imageprefetch::Pending(), 0u);
  TPrefetchedImage none;
  EXPECT_FALSE(imageprefetch::Take("pics/c.png", none));
}

TEST_F(ImagePrefetch, ABrokenFileIsLeftToTheReaderAndStopFreesWhatWasNotTaken) {
  std::vector<TString> names;
  for (int i = 0; i < 12; ++i) {
    std::string name = "pics/many" + std::to_string(i);
    mFiles.Add(name + ".png", EncodePng(64, 64, true));
    names.emplace_back(name.c_str());
  }
  names.emplace_back("pics/broken");
  imageprefetch::Start(names);
  // 12 good files and the broken one: a file that will fail to decode still counts as pending.
  EXPECT_EQ(imageprefetch::Pending(), 13u);
  imageprefetch::WaitForWorkers();
  TPrefetchedImage image;
  EXPECT_FALSE(imageprefetch::Take("pics/broken.png", image)) << "failed, or never started: the reader's turn";
  ASSERT_TRUE(imageprefetch::Take("pics/many0.png", image)) << "the first in the list, decoded";
  EXPECT_EQ(image.width, 64);
  // Take handed the buffer over, so Stop no longer frees it.
  std::free(image.pixels);
  // The others (decoded, being decoded or waiting) go with Stop; the sanitizers see no leak.
  imageprefetch::Stop();
  EXPECT_EQ(imageprefetch::Pending(), 0u);
  EXPECT_FALSE(imageprefetch::Take("pics/many1.png", image));
}

}  // namespace
