// ctest-labels: pixel photo
// The photo-shot puzzles on the OpenGL device (EGL, software renderer): the scene under the
// viewfinder is drawn into its texture from the mouse handler, outside any frame, and the photo's
// picture holds those pixels; a restored display gives the saved picture back; the mask's opaque
// pixels (read back through the sprite hit test) hide the target.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/render/dxdisplayhandler.h"
#include "core/render/texture.h"
#include "game/puzzles/families/photoshot.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

// Red left of x 600, green from it; blue added from y 300 down.
uint32_t Quarters(int x, int y) { return 0xFF000000u | (x < 600 ? 0xFF0000u : 0x00FF00u) | (y < 300 ? 0u : 0xFFu); }
uint32_t Yellow(int, int) { return 0xFFFFFF00u; }
uint32_t Grey(int, int) { return 0xFF808080u; }
// Fully opaque on the left half of a 1024-wide picture, clear on the right.
uint32_t LeftHalf(int x, int) { return x < 512 ? 0xFF204060u : 0x00000000u; }

std::vector<uint32_t> TexturePixels(const std::shared_ptr<TTexture>& t) {
  std::vector<uint32_t> out;
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!t || !t->Lock(pixels, pitch)) return out;
  for (int y = 0; y < t->GetHeight(); ++y)
    for (int x = 0; x < t->GetWidth(); ++x) out.push_back(pixels[y * pitch + x]);
  t->Unlock();
  return out;
}

class PhotoPixels : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    mGl = CreateGlDevice();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mGl->CreateDisplay(params), DEV_OK);
    TDisplayHandler::Instance()->AttachDevice(mGl.get());
  }
  void TearDown() override {
    PuzzleTest::TearDown();
    mGl.reset();
  }
  std::unique_ptr<TDisplayDevice> mGl;
};

TEST_F(PhotoPixels, PhotoHoldsTheViewfinder) {
  AddFile("puzzles/pictureshot_2/images/background.png", EncodePng(1024, 768, false, Quarters));
  // A 20 x 20 yellow mask centred on (613, 362.5), drawn over the scene in the viewfinder too.
  AddFile("puzzles/pictureshot_2/images/mask.png", EncodePng(20, 20, true, Yellow));
  SetConfig("cheatmode", "1");
  OpenPuzzle("TPictureShot_2 { name = 'puzzle', x = 0, y = 0, w = 1024, h = 640 }");
  auto* puzzle = dynamic_cast<TPictureShot_2*>(Puzzle());
  ASSERT_NE(puzzle, nullptr);
  PassIntro();

  // Nothing peeks at (600, 300): a miss, but the photo is taken all the same. The viewfinder
  // (174 x 181) is centred there, so its pixel (x, y) shows the scene's (x + 513, y + 210).
  Click(600, 300);
  const std::shared_ptr<TPhoto>& photo = puzzle->GetPhotos().at(4);
  ASSERT_TRUE(photo->IsPictureShown());
  std::vector<uint32_t> view = TexturePixels(puzzle->GetViewfinderTexture());
  std::vector<uint32_t> picture = TexturePixels(photo->GetPictureTexture());
  ASSERT_EQ(view.size(), size_t(174 * 181));
  ASSERT_EQ(picture.size(), size_t(256 * 256));
  auto at = [&](int x, int y) { return picture[size_t(y) * 256 + x]; };
  struct Probe {
    int x, y;  // in the picture
    uint32_t argb;
  };
  const Probe probes[] = {
      {42 + 10, 30 + 10, 0xFFFF0000u},    // scene (523, 220)
      {42 + 150, 30 + 10, 0xFF00FF00u},   // scene (663, 220)
      {42 + 10, 30 + 150, 0xFFFF00FFu},   // scene (523, 360)
      {42 + 150, 30 + 140, 0xFF00FFFFu},  // scene (663, 350)
      {42 + 100, 30 + 152, 0xFFFFFF00u},  // the mask's middle
      {10, 10, 0x00000000u},              // outside the copied view: blank
      {42 + 174 + 4, 100, 0x00000000u},
  };
  for (const Probe& p : probes) EXPECT_EQ(at(p.x, p.y), p.argb) << p.x << ", " << p.y;
  int differ = 0;
  for (int y = 0; y < 181; ++y)
    for (int x = 0; x < 174; ++x) differ += at(42 + x, 30 + y) != view[size_t(y) * 174 + x];
  EXPECT_EQ(differ, 0) << "the picture is the viewfinder's copy";
  EXPECT_EQ(photo->GetSavedPixels(), picture) << "saved when taken";

  // After the phase, F takes a good photo of the same view; a lost display gives it back.
  Tick(3100);
  ASSERT_FALSE(puzzle->IsPhotoPhase());
  Key('F');
  ASSERT_EQ(photo->GetAnimation(), TPhoto::kShow);
  std::vector<uint32_t> good = TexturePixels(photo->GetPictureTexture());
  EXPECT_EQ(good, picture);
  mGl->ColorFill(photo->GetPictureTexture()->GetSurface(), nullptr, 0x12345678u);
  ASSERT_EQ(TexturePixels(photo->GetPictureTexture())[0], 0x12345678u);
  puzzle->OnRestoreAssets();
  EXPECT_EQ(TexturePixels(photo->GetPictureTexture()), picture);
  SetConfig("cheatmode", "0");
}

// The mask is tested by drawing it (alpha threshold 255): only a real device answers.
TEST_F(PhotoPixels, MaskedTargetIsAMiss) {
  for (int n = 1; n <= 5; ++n)
    AddFile(TString::Format("puzzles/pictureshot_4/images/boy%d.png", n).CStr(), EncodePng(60, 80, true, Grey));
  // Centred on (512, 484.5): its opaque left half covers x < 512, y from 329 to 640.
  AddFile("puzzles/pictureshot_4/images/mask.png", EncodePng(1024, 311, true, LeftHalf));
  SetConfig("cheatmode", "1");
  OpenPuzzle("TPictureShot_4 { name = 'puzzle', x = 0, y = 0, w = 1024, h = 640 }");
  auto* puzzle = dynamic_cast<TPictureShot_4*>(Puzzle());
  ASSERT_NE(puzzle, nullptr);
  PassIntro();
  const std::shared_ptr<TPhotoElement>& boy = puzzle->GetTargetElement();
  struct Case {
    char key;
    bool good;  // state 1 peaks at (30, 337) under the mask; state 5 at (1007, 330) beside it
  };
  const Case cases[] = {{'1', false}, {'5', true}};
  for (const Case& c : cases) {
    Key(c.key);
    int32_t state = c.key - '0';
    ASSERT_EQ(puzzle->GetForcedState(), state);
    bool peaked = false;
    for (int t = 0; t < 12000 && !peaked; t += TPuzzle::kTickMs) {
      Tick(TPuzzle::kTickMs);
      peaked = boy->GetState() == state && boy->GetElapsed() >= 1000;
    }
    ASSERT_TRUE(peaked) << "state " << state;
    Click(static_cast<int>(boy->GetX()), static_cast<int>(boy->GetY()));
    EXPECT_EQ(puzzle->GetPhotos().at(4)->GetAnimation(), c.good ? TPhoto::kShow : TPhoto::kBurn) << "state " << state;
    Tick(3100);
  }
  EXPECT_EQ(puzzle->GetPhotographedStates(), std::vector<int32_t>{5});
  SetConfig("cheatmode", "0");
}

}  // namespace
