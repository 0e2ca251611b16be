// ctest-labels: pixel fairplay
// Puzzles that show the player what they want: the chairs' levels (32 and 40) take a chair
// released where the board draws its place, and say how many stand right in words that fit the
// count; the peeking photo levels (27 and 34) show the figures to catch on a card, drawn from the
// target's own pictures. The real level scripts run on the OpenGL device (headless) with stand-in
// pictures, so hit tests and the card's pixels are real.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/stringtable.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/texture.h"
#include "core/ui/text.h"
#include "game/puzzles/families/codes.h"
#include "game/puzzles/families/photoshot.h"
#include "game/puzzles/puzzlesprite.h"
#include "tests/core/render/gl/device_test_util.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/puzzles/puzzle_fixture.h"

namespace {

uint32_t Opaque(int, int) { return 0xFF8040C0u; }
uint32_t Red(int, int) { return 0xFFFF0000u; }
uint32_t Blue(int, int) { return 0xFF0000FFu; }
uint32_t Grey(int, int) { return 0xFF808080u; }

class FairPlay : public puzzletest::PuzzleTest {
 protected:
  void SetUp() override {
    PuzzleTest::SetUp();
    mGl = AttachGlScreen();
    ASSERT_TRUE(mGl);
    std::string strings = shelltest::SourceText("assets/strings.xml");
    mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
  }
  void TearDown() override {
    PuzzleTest::TearDown();
    mGl.reset();
  }
  void Image(const std::string& name, int w, int h, TPixelFn fn) { AddFile(name + ".png", EncodePng(w, h, true, fn)); }
  void Play(int level, const char* family) {
    UseScript(std::string("scripts/puzzles/") + family + ".lua");
    OpenLevel(level);
    PassIntro();
  }
  // The screen as the frame pass draws it now: 0xAARRGGBB, top row first.
  std::vector<uint32_t> Frame() {
    shelltest::gNow += 20;
    mManager->Invalidate();
    mManager->DrawFrame();
    return ReadPixels(*mGl, mGl->GetBackBuffer());
  }

  std::unique_ptr<TDisplayDevice> mGl;
};

// ---------------------------------------------------------------------------------------------
// The chairs

class Chairs : public FairPlay {
 protected:
  void SetUp() override {
    FairPlay::SetUp();
    for (int n = 1; n <= 6; ++n) Image("puzzles/passwordcrack_5/images/chair" + std::to_string(n), 96, 140, Opaque);
  }
  TPasswordCracker_5* Open(int level) {
    Play(level, "codes");
    return dynamic_cast<TPasswordCracker_5*>(Puzzle());
  }
  static TPoint At(const TVec2& v) { return TPoint{static_cast<int>(v.x), static_cast<int>(v.y)}; }
  static std::string Where(const TVec2& v) { return std::to_string(int(v.x)) + ", " + std::to_string(int(v.y)); }
  std::string ErrorText() {
    auto* text = dynamic_cast<TText*>(Find("errortext"));
    return text ? text->GetText().CStr() : "<none>";
  }
};

// The boards draw each place as a dashed oval 58 px below the seated chair's centre, 62 px to its
// sides and 18 px up and down (the chairs' pictures stand with their feet on it). Every place of
// both boards takes a chair released on its oval, at its middle and near its ends, and at the
// seat over it; a release below the oval or half way to the next place (63 px aside: the
// banquet's places stand 126 px apart) takes none.
TEST_F(Chairs, AChairReleasedOnThePlaceTheBoardDrawsStaysThere) {
  struct Board {
    int level;
    size_t places;
  };
  for (Board board : {Board{32, 5}, Board{40, 6}}) {
    SCOPED_TRACE(board.level);
    TPasswordCracker_5* chairs = Open(board.level);
    ASSERT_NE(chairs, nullptr);
    ASSERT_EQ(chairs->GetTargets().size(), board.places);
    std::shared_ptr<TPuzzleSprite> chair = chairs->FindPiece("chair1");
    ASSERT_TRUE(chair);
    TPoint home = At(chair->GetHomePosition());
    for (const auto& [name, place] : chairs->GetTargets()) {
      SCOPED_TRACE(name.CStr());
      int x = static_cast<int>(place.x), y = static_cast<int>(place.y);
      struct Drop {
        int dx, dy;
        bool stays;
      };
      for (Drop drop : {Drop{0, 58, true}, Drop{-56, 58, true}, Drop{56, 60, true}, Drop{0, 74, true},
                        Drop{0, 20, true}, Drop{0, 100, false}, Drop{63, 58, false}}) {
        Drag(home.x, home.y, x + drop.dx, y + drop.dy);
        EXPECT_EQ(Where(chair->GetPosition()), Where(drop.stays ? place : chair->GetHomePosition()))
            << "released at " << drop.dx << ", " << drop.dy << " from the seat";
        // Back home for the next drop: released on the free floor.
        if (chair->GetPosition() != chair->GetHomePosition()) Drag(x, y, 512, 600);
        ASSERT_EQ(chair->GetPosition(), chair->GetHomePosition());
      }
    }
    ClosePuzzle();
  }
}

TEST_F(Chairs, TheCountOfAWrongSeatingReadsRightForOneAndForMore) {
  Open(32);
  struct Case {
    int right;
    const char* text;
  };
  for (Case c : {Case{0, "No chair stands in its right place yet."}, Case{1, "1 chair stands in its right place."},
                 Case{3, "3 chairs stand in their right places."}}) {
    Run("EnableError(" + std::to_string(c.right) + ")");
    EXPECT_EQ(ErrorText(), c.text);
  }
}

// ---------------------------------------------------------------------------------------------
// The peeking photo shot

class Peeking : public FairPlay {
 protected:
  void SetUp() override {
    FairPlay::SetUp();
    const std::string folder = "puzzles/pictureshot_5/images/";
    Image(folder + "fight1", 150, 140, Red);
    Image(folder + "fight2", 150, 130, Blue);
    Image(folder + "fight3", 150, 140, Red);
    for (const char* decoy : {"fake", "fake1", "fake2", "fake3"}) Image(folder + decoy, 90, 150, Grey);
    Image(folder + "fight4", 150, 130, Grey);
    Image("puzzles/pictureshot_1/images/photo_background", 256, 256, Grey);
  }
  static bool Overlap(const TRect& a, const TRect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  }
  // A picture's rectangle when its centre stands at c.
  static TRect Around(const TVec2& c, const std::shared_ptr<TTexture>& t) {
    int w = t ? t->GetWidth() : 0, h = t ? t->GetHeight() : 0;
    return TRect(static_cast<int>(c.x) - w / 2, static_cast<int>(c.y) - h / 2, static_cast<int>(c.x) + (w + 1) / 2,
                 static_cast<int>(c.y) + (h + 1) / 2);
  }
};

// The card shows both fighters (red and blue here) from the start, from the target's own
// pictures and none of the decoys'; it lies in the play area, clear of every place a figure peeks
// (from hiding to its peak), of the photos' column and of the bar's buttons below the board. The
// hint still chooses a fighter to come out.
TEST_F(Peeking, TheFiguresToCatchAreShownOnACardFromTheStart) {
  for (int level : {27, 34}) {
    SCOPED_TRACE(level);
    Play(level, "photoshot");
    auto* shot = dynamic_cast<TPictureShot_5*>(Puzzle());
    ASSERT_NE(shot, nullptr);
    const std::shared_ptr<TPhotoElement>& target = shot->GetTargetElement();
    const std::shared_ptr<TPhotoElement>& decoy = shot->GetDecoyElement();
    ASSERT_TRUE(target && decoy);
    ASSERT_EQ(shot->GetWantedPictures().size(), 2u);
    EXPECT_EQ(shot->GetWantedPictures()[0], target->GetStateInfo(1).image);
    EXPECT_EQ(shot->GetWantedPictures()[1], target->GetStateInfo(3).image);
    const TRect& card = shot->GetWantedCard();
    EXPECT_GE(card.left, 0);
    EXPECT_GE(card.top, 0);
    EXPECT_LE(card.right, 1024);
    EXPECT_LE(card.bottom, 640);
    for (int32_t state = 1; state <= 5; ++state) {
      for (const auto& figure : {target, decoy}) {
        TPhotoStateInfo info = figure->GetStateInfo(state);
        for (const auto& picture : shot->GetWantedPictures()) {
          if (figure == decoy) {
            EXPECT_NE(picture, info.image) << "a decoy's picture on the card";
          }
        }
        // The whole way from hiding to the peak.
        for (float t = 0; t <= 1.0f; t += 0.125f) {
          TVec2 at = info.from * (1 - t) + info.to * t;
          EXPECT_FALSE(Overlap(card, Around(at, info.image))) << "state " << state << " at " << t;
        }
      }
      for (int k = 0; k < 5; ++k)
        EXPECT_FALSE(Overlap(card, Around(shot->GetPhotoSlotPosition(k), shot->GetPhotos().at(k)->GetTexture())))
            << "photo " << k;
    }
    std::vector<uint32_t> frame = Frame();
    auto pixel = [&](const TVec2& v) {
      return frame[static_cast<size_t>(v.y) * 1024 + static_cast<size_t>(v.x)] & 0xFFFFFFu;
    };
    EXPECT_EQ(pixel(shot->WantedPictureCentre(0)), 0xFF0000u);
    EXPECT_EQ(pixel(shot->WantedPictureCentre(1)), 0x0000FFu);
    // Each picture is drawn whole inside the card: its edges show it, the card's border shows none.
    for (size_t i = 0; i < 2; ++i) {
      TVec2 c = shot->WantedPictureCentre(i);
      float half = 150 * shot->WantedPictureScale(i) / 2;
      EXPECT_GT(half, 30) << "large enough to know them by";
      EXPECT_GE(c.x - half, static_cast<float>(card.left));
      EXPECT_LE(c.x + half, static_cast<float>(card.right));
      EXPECT_EQ(pixel(TVec2(c.x - half + 2, c.y)), i == 0 ? 0xFF0000u : 0x0000FFu);
    }
    for (const TVec2& edge : {TVec2(static_cast<float>(card.left + 1), static_cast<float>(card.top + 1)),
                              TVec2(static_cast<float>(card.right - 2), static_cast<float>(card.bottom - 2))})
      EXPECT_NE(pixel(edge), 0xFF0000u);
    Run("DoHint()");
    EXPECT_GE(shot->GetForcedState(), 1);
    EXPECT_LE(shot->GetForcedState(), 5);
    ClosePuzzle();
  }
}

}  // namespace
