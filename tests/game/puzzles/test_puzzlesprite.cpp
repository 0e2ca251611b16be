// ctest-labels: unit puzzle
// Puzzle sprites: home position, scale and transform resets, overlays, dismissal and hit tests.
#include "game/puzzles/puzzlesprite.h"

#include <gtest/gtest.h>

#include "core/platform/config.h"
#include "core/render/sprite.h"
#include "core/render/sprites/animatedsprite.h"
#include "core/render/texture.h"
#include "tests/game/screens/screens_fixture.h"

namespace {

// Exercises puzzle pieces that wrap a sprite: a table of actions checks position, scale, home and
// active state, and further tests cover hit testing, overlay animations and pieces with no
// picture. Tests build their own pieces, so no piece carries over from one to the next. The
// fixture turns the hittestchildren setting on before each test and blanks it afterwards.
class PuzzleSprite : public ::testing::Test {
 protected:
  void SetUp() override { SetConfig("hittestchildren", "1"); }
  void TearDown() override { SetConfig("hittestchildren", ""); }
  // A piece showing a 40 x 20 opaque picture centred on (100, 50).
  std::shared_ptr<TPuzzleSprite> Piece() {
    auto sprite = TSprite::Create(0, TTexture::Create(40, 20, true));
    return TPuzzleSprite::CreateFromSprite("piece", sprite, TVec2(100, 50));
  }
  // As a fixture member it is constructed before SetUp and destroyed after TearDown, so it
  // outlives the pieces, which are locals of the test bodies.
  shelltest::RecordingDisplay mDisplay;
};

TVec2 Pos(const std::shared_ptr<TPuzzleSprite>& p) { return p->GetPosition(); }
TVec2 Scale(const std::shared_ptr<TPuzzleSprite>& p) {
  // The diagonal equals the scale only while the transform holds no rotation or skew, so a case
  // that rotates a piece could not use this helper.
  const TMat3& t = p->GetSprite()->mSpec.mTransform;
  return TVec2(t.m[0][0], t.m[1][1]);
}

TEST_F(PuzzleSprite, HomeScaleTransformAndDismissal) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table must stay without captures.
    void (*act)(TPuzzleSprite&);
    TVec2 position, scale, home;
    // Expected for both IsActive() and the sprite's visibility, which have to agree.
    bool active;
  };
  const Case cases[] = {
      {"as built", [](TPuzzleSprite&) {}, {100, 50}, {1, 1}, {100, 50}, true},
      {"moved", [](TPuzzleSprite& p) { p.SetPositionInt(300, 200); }, {300, 200}, {1, 1}, {100, 50}, true},
      {"new home only", [](TPuzzleSprite& p) { p.SetHomePosition(7.5f, 8); }, {100, 50}, {1, 1}, {7.5f, 8}, true},
      {"new home, then home",
       [](TPuzzleSprite& p) {
         // Moving away first gives ReturnHome() a distance to cover; ending at (7.5, 8) shows that
         // it uses the new home, not the one given at creation.
         p.SetPosition(1, 2);
         p.SetHomePosition(7.5f, 8);
         p.ReturnHome();
       },
       {7.5f, 8},
       {1, 1},
       {7.5f, 8},
       true},
      {"moved and home", [](TPuzzleSprite& p) {
         p.SetPosition(1, 2);
         p.ReturnHome();
       }, {100, 50}, {1, 1}, {100, 50}, true},
      {"scaled, scale reset",
       [](TPuzzleSprite& p) {
         p.GetSprite()->mSpec.mTransform.Scale(2.5f);
         // Position stays at (100, 50): only the scale part of the matrix may change here.
         p.ResetScale();
       },
       {100, 50},
       {1, 1},
       {100, 50},
       true},
      {"scaled", [](TPuzzleSprite& p) { p.GetSprite()->mSpec.mTransform.Scale(2.5f); }, {100, 50}, {2.5f, 2.5f},
       {100, 50}, true},
      {"transform reset",
       [](TPuzzleSprite& p) {
         p.GetSprite()->mSpec.mTransform.Scale(3);
         // Unlike ResetScale() this drops the translation too, so the piece lands on (0, 0), while
         // its home remains (100, 50).
         p.ResetTransform();
       },
       {0, 0},
       {1, 1},
       {100, 50},
       true},
      {"dismissed", [](TPuzzleSprite& p) { p.Dismiss(); }, {100, 50}, {1, 1}, {100, 50}, false},
  };
  for (const Case& c : cases) {
    auto piece = Piece();
    c.act(*piece);
    // Exact comparison works because the expected values, such as 7.5 and 2.5, have exact binary
    // forms.
    EXPECT_EQ(Pos(piece).x, c.position.x) << c.what;
    EXPECT_EQ(Pos(piece).y, c.position.y) << c.what;
    EXPECT_EQ(Scale(piece).x, c.scale.x) << c.what;
    EXPECT_EQ(Scale(piece).y, c.scale.y) << c.what;
    EXPECT_EQ(piece->GetHomePosition().x, c.home.x) << c.what;
    EXPECT_EQ(piece->GetHomePosition().y, c.home.y) << c.what;
    EXPECT_EQ(piece->IsActive(), c.active) << c.what;
    EXPECT_EQ(piece->GetSprite()->IsVisible(), c.active) << c.what;
  }
}

TEST_F(PuzzleSprite, HitTestsCoverThePictureAndNeverADismissedPiece) {
  auto piece = Piece();
  // The 40 x 20 picture centred on (100, 50): left and top inclusive, right and bottom exclusive.
  EXPECT_TRUE(piece->HitTest(100, 50, -1));
  // 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40, so this is the top left corner, still inside.
  EXPECT_TRUE(piece->HitTest(80, 40, -1));
  EXPECT_FALSE(piece->HitTest(120, 50, -1));
  EXPECT_FALSE(piece->HitTest(100, 60, -1));
  EXPECT_FALSE(piece->HitTest(79, 50, -1));
  piece->Dismiss();
  // The same point was hit before the dismissal, so only Dismiss() can explain the miss.
  EXPECT_FALSE(piece->HitTest(100, 50, -1));
}

TEST_F(PuzzleSprite, OverlaysAreChildrenUntilClearedOrDismissed) {
  auto piece = Piece();
  auto a = TAnimatedSprite::Create(0);
  auto b = TAnimatedSprite::Create(0);
  piece->AddAnimation(a);
  piece->AddAnimation(b);
  EXPECT_EQ(piece->GetAnimations().size(), 2u);
  EXPECT_EQ(piece->GetSprite()->GetChildren().size(), 2u);
  piece->ClearAnimations();
  EXPECT_TRUE(piece->GetAnimations().empty());
  EXPECT_TRUE(piece->GetSprite()->GetChildren().empty());
  // Attached again so that Dismiss() has an overlay to remove.
  piece->AddAnimation(a);
  piece->Dismiss();
  EXPECT_TRUE(piece->GetAnimations().empty());
  EXPECT_TRUE(piece->GetSprite()->GetChildren().empty());
  piece->SetName("found");
  EXPECT_EQ(piece->GetName(), TString("found"));
}

TEST_F(PuzzleSprite, APieceWithoutPictureOrSpriteExistsAndIsNeverHit) {
  auto piece = TPuzzleSprite::CreateFromSprite("empty", nullptr, TVec2(10, 10));
  // A null sprite still yields a piece with a sprite of its own, which the calls below rely on.
  ASSERT_NE(piece->GetSprite(), nullptr);
  EXPECT_FALSE(piece->HitTest(10, 10, -1));
  EXPECT_FALSE(piece->HitTest(0, 0, -1));
  // No expectation follows: drawing without a picture just has to return.
  piece->Draw();
  auto missing = TPuzzleSprite::Create("missing", "images/none_such", TVec2(5, 5));
  EXPECT_FALSE(missing->HitTest(5, 5, -1));
  EXPECT_EQ(missing->GetPosition().x, 5);
}

}  // namespace
