// ctest-labels: pixel distracters effects
// The distracters a player can click: belt, chef, flash, leaves and signs, with scripted random
// numbers against timings and places worked out by hand from the scene-file keys.
#include <gtest/gtest.h>

#include <cmath>

#include "game/scenes/effects/belt.h"
#include "game/scenes/effects/chef.h"
#include "game/scenes/effects/flash.h"
#include "game/scenes/effects/leaves.h"
#include "game/scenes/effects/signs.h"
#include "tests/game/scenes/effects/distracter_fixture.h"

namespace {

using effecttest::DistracterClickTest;
using effecttest::DistracterTest;
using effecttest::TQuad;

class Distracters : public DistracterTest {};
class DistracterClicks : public DistracterClickTest {};

int Byte(float a) { return static_cast<int>(a * 255); }

// --- belt ---

const char kBelt[] = "xpos=\"600\" ypos=\"470\" effect=\"belt\" item_textures=\"scenefx/beltA\"";

TEST_F(Distracters, BeltPlacesItemsBetween301And601StepsApart) {
  AddPicture("scenefx/belttile", 80, 40);
  AddPicture("scenefx/beltA", 30, 20);
  // Never by chance: the first item on the first step after a reset at a large count, the next
  // 601 steps later; no number is drawn while the gap is within 300.
  std::shared_ptr<TSceneContainer> c = Container(kBelt);
  auto belt = Effect<TSceneEffectBelt>(c);
  ASSERT_NE(belt, nullptr);
  At(1000);
  Steps(*c, 1);
  ASSERT_EQ(belt->GetItems().size(), 1u);
  // At the container's place less half the item, then moved by half a tile over 100 steps.
  EXPECT_FLOAT_EQ(belt->GetItems()[0].x, 585.4f);
  EXPECT_FLOAT_EQ(belt->GetItems()[0].y, 460.2f);
  mDraws = 0;
  Steps(*c, 300);
  EXPECT_EQ(mDraws, 0);
  Steps(*c, 300);
  EXPECT_EQ(mDraws, 300);
  EXPECT_EQ(belt->GetItems().size(), 1u);
  Steps(*c, 1);
  EXPECT_EQ(belt->GetItems().size(), 2u);

  // Always by chance: 301 steps apart; the number must be below the chance of 30 in 10000.
  mFallback = 0;
  std::shared_ptr<TSceneContainer> d = Container(kBelt);
  auto eager = Effect<TSceneEffectBelt>(d);
  At(1000);
  Steps(*d, 1);
  Steps(*d, 300);
  EXPECT_EQ(eager->GetItems().size(), 1u);
  Script({30});
  Steps(*d, 1);
  EXPECT_EQ(eager->GetItems().size(), 1u);
  Script({29});
  Steps(*d, 1);
  EXPECT_EQ(eager->GetItems().size(), 2u);
}

TEST_F(Distracters, BeltKeysDistanceMinSetsTheChanceAndDistanceMaxTheGap) {
  AddPicture("scenefx/belttile", 80, 40);
  const struct {
    const char* keys;
    int chance;
    uint32_t gap;
  } cases[] = {{"", 30, 300},
               {"distance_min=\"70\"", 70, 300},
               {"frequency=\"10\" distance_min=\"70\"", 70, 300},
               {"frequency=\"10\"", 10, 300},
               {"distance_max=\"140\"", 30, 140}};
  for (const auto& k : cases) {
    auto belt = Effect<TSceneEffectBelt>(Container(std::string("effect=\"belt\" ") + k.keys));
    ASSERT_NE(belt, nullptr);
    EXPECT_EQ(belt->GetChance(), k.chance) << k.keys;
    EXPECT_EQ(belt->GetMinGap(), k.gap) << k.keys;
  }
}

TEST_F(Distracters, BeltTilesRunToTheScreensEdgeAndAdvanceWithTheBelt) {
  AddPicture("scenefx/belttile", 80, 40);
  AddPicture("scenefx/beltA", 30, 20);
  std::shared_ptr<TSceneContainer> c = Container(kBelt);
  // Half-tile steps from (560, 450) until a tile's left edge passes 1024: 14 tiles.
  std::vector<TQuad> q = Drawn(*c);
  ASSERT_EQ(q.size(), 14u);
  EXPECT_EQ(q[0].left, 520);
  EXPECT_EQ(q[0].top, 430);
  EXPECT_EQ(q[13].left, 520 + 13 * 40);
  EXPECT_EQ(q[13].top, 430 + 13 * 20);
  // Half a cycle on, every tile is a quarter tile further down the belt.
  At(1);
  mFallback = kNever;
  Steps(*c, 50);
  q = Drawn(*c);
  ASSERT_GE(q.size(), 14u);
  EXPECT_EQ(q[0].left, 540);
  EXPECT_EQ(q[0].top, 440);
  EXPECT_EQ(q[0].alpha, 255);
}

TEST_F(Distracters, BeltWithoutATilePictureDrawsNoTilesAndATinyTileIsBounded) {
  AddPicture("scenefx/beltA", 30, 20);
  AddPicture("scenefx/dot", 1, 1);
  std::shared_ptr<TSceneContainer> c = Container(std::string(kBelt) + " texture=\"scenefx/absent\"");
  At(1000);
  Steps(*c, 1);
  std::vector<TQuad> q = Drawn(*c);
  ASSERT_EQ(q.size(), 1u);  // the item alone
  EXPECT_EQ(q[0].right - q[0].left, 30);
  // A one-pixel tile steps half a pixel: the belt would need some 2,000 tiles to reach the edge.
  std::shared_ptr<TSceneContainer> tiny = Container("effect=\"belt\" texture=\"scenefx/dot\"");
  EXPECT_EQ(Drawn(*tiny).size(), size_t(TSceneEffectBelt::kMaxTiles));
}

TEST_F(Distracters, BeltStopFreezesAndFadesItsItemsAndReactivationEmptiesIt) {
  AddPicture("scenefx/belttile", 80, 40);
  AddPicture("scenefx/beltA", 30, 20);
  std::shared_ptr<TSceneContainer> c = Container(kBelt);
  auto belt = Effect<TSceneEffectBelt>(c);
  At(1000);
  Steps(*c, 10);
  ASSERT_EQ(belt->GetItems().size(), 1u);
  const float x = belt->GetItems()[0].x, y = belt->GetItems()[0].y;
  const TQuad tile = Drawn(*c)[0];
  c->SuspendEffect();
  Steps(*c, 51);  // the stop is seen at the first update: 50 steps on, half faded
  EXPECT_EQ(belt->GetItems()[0].x, x);
  EXPECT_EQ(belt->GetItems()[0].y, y);
  EXPECT_FLOAT_EQ(belt->GetFade(), 0.5f);
  std::vector<TQuad> q = Drawn(*c);
  ASSERT_EQ(q.size(), 15u);
  EXPECT_EQ(q[0].left, tile.left);  // the tiles stand still at full alpha
  EXPECT_EQ(q[0].alpha, 255);
  EXPECT_NEAR(q[14].alpha, Byte(0.5f), 1);
  Steps(*c, 1000);  // no items while stopped, whatever the gap
  EXPECT_EQ(belt->GetItems().size(), 1u);
  EXPECT_EQ(belt->GetFade(), 0);
  c->ResumeEffect();
  mFallback = kNever;
  Steps(*c, 1);
  ASSERT_EQ(belt->GetItems().size(), 1u);  // emptied, then a fresh one at the head
  EXPECT_FLOAT_EQ(belt->GetItems()[0].x, 585.4f);
  EXPECT_EQ(belt->GetFade(), 1);
}

TEST_F(DistracterClicks, BeltItemsPopOnTheirPixelsOnce) {
  AddPicture("scenefx/belttile", 80, 40);
  AddHalfPicture("scenefx/beltA", 20);
  bool sound = AddSound("audio/sfx/sfx_bubble_pop");
  // A slow belt: two items one above the other.
  std::shared_ptr<TSceneContainer> c = Container(std::string(kBelt) + " cycle_duration=\"100000\"");
  auto belt = Effect<TSceneEffectBelt>(c);
  At(1000);
  Steps(*c, 1);
  EXPECT_FALSE(Click(c, 592, 460));  // the transparent half
  c->SuspendEffect();
  EXPECT_FALSE(Click(c, 580, 460));  // stopped: refused
  Steps(*c, 1);
  c->ResumeEffect();
  Steps(*c, 1);  // emptied on the way back on
  EXPECT_TRUE(belt->GetItems().empty());
  At(2400);
  Steps(*c, 1);
  At(3100);
  Steps(*c, 1);
  ASSERT_EQ(belt->GetItems().size(), 2u);
  size_t before = sound ? Streams() : 0;
  EXPECT_TRUE(Click(c, 580, 460));
  EXPECT_EQ(belt->GetItems()[0].clickStep, 3101u);
  EXPECT_TRUE(Click(c, 580, 460));  // the next item under the point
  EXPECT_EQ(belt->GetItems()[1].clickStep, 3101u);
  EXPECT_FALSE(Click(c, 580, 460));
  Drawn(*c);
  Drawn(*c);
  if (sound) {
    EXPECT_EQ(Streams(), before + 2);  // one pop per item, at its first drawing
  }
}

// --- chef ---

TEST_F(Distracters, ChefLeftWalkStartsRightOfTheMiddleAndATurnWalksBackFromTheSameX) {
  AddPicture("scenefx/chefA", 100, 200);
  const struct {
    uint32_t pick;
    float x;
  } starts[] = {{0, 768}, {249, 1017}, {499, 1017}};
  for (const auto& s : starts) {
    std::shared_ptr<TSceneContainer> c = Container("effect=\"chef\" texture=\"scenefx/chefA\"");
    auto chef = Effect<TSceneEffectChef>(c);
    At(1000);
    // Chance (no: the gap decides), figure, length 150 + 100, travel 500 + 0.5 x 300, left, x.
    Script({kNever, 0, 100, 500, 0, s.pick});
    Steps(*c, 1);
    ASSERT_EQ(chef->GetPhase(), TSceneEffectChef::kWalkLeft) << s.pick;
    EXPECT_EQ(chef->GetLength(), 250u);
    EXPECT_FLOAT_EQ(chef->GetTravel(), 650);
    EXPECT_EQ(chef->GetPosition().x, s.x);
    EXPECT_EQ(chef->GetPosition().y, 868);  // just below the screen
    EXPECT_TRUE(chef->IsMirrored());
  }

  std::shared_ptr<TSceneContainer> c = Container("effect=\"chef\" texture=\"scenefx/chefA\"");
  auto chef = Effect<TSceneEffectChef>(c);
  At(1000);
  Script({kNever, 0, 100, 500, 0, 249});
  Steps(*c, 1);
  Script({0});  // the turn at mid-length: 0 is below the 50 percent
  Steps(*c, 125);
  EXPECT_EQ(chef->GetPhase(), TSceneEffectChef::kTurning);
  EXPECT_FLOAT_EQ(chef->GetPosition().x, 1017 - 325);
  EXPECT_FLOAT_EQ(chef->GetPosition().y, 668);  // fully up
  Steps(*c, 5);
  std::vector<TQuad> q = Drawn(*c);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NEAR(q[0].right - q[0].left, 50, 0.01);  // half way to nothing
  EXPECT_NEAR((q[0].left + q[0].right) / 2, 692, 0.01);
  Steps(*c, 15);
  EXPECT_EQ(chef->GetPhase(), TSceneEffectChef::kWalkRight);
  EXPECT_FALSE(chef->IsMirrored());
  EXPECT_FLOAT_EQ(chef->GetPosition().x, 692);
  EXPECT_FLOAT_EQ(chef->GetPosition().y, 668);
  Steps(*c, 1);
  EXPECT_FLOAT_EQ(chef->GetPosition().x, 367 + 126.0f / 250 * 650);
  // The walk back ends at the length, and the next figure waits for its gap.
  Steps(*c, 124);
  EXPECT_EQ(chef->GetPhase(), TSceneEffectChef::kHidden);
  EXPECT_TRUE(Drawn(*c).empty());
}

TEST_F(Distracters, ChefEmptyOrReversedLengthsGiveTheShortest) {
  AddPicture("scenefx/chefA", 100, 200);
  for (const char* keys : {"duration_min=\"300\" duration_max=\"300\"", "duration_min=\"300\" duration_max=\"200\""}) {
    std::shared_ptr<TSceneContainer> c = Container(std::string("effect=\"chef\" texture=\"scenefx/chefA\" ") + keys);
    auto chef = Effect<TSceneEffectChef>(c);
    At(1000);
    Script({kNever, 0, 500, 0, 77});
    Steps(*c, 1);
    EXPECT_EQ(chef->GetLength(), 300u) << keys;
    EXPECT_FLOAT_EQ(chef->GetTravel(), 650) << keys;  // the numbers after it stay in order
    EXPECT_EQ(chef->GetPosition().x, 845) << keys;
  }
}

TEST_F(DistracterClicks, ChefFigureTakesOneClickPerAppearance) {
  AddPicture("scenefx/chefA", 100, 200);
  bool sound = AddSound("audio/sfx/sfx_bubble_pop");
  std::shared_ptr<TSceneContainer> c = Container("effect=\"chef\" texture=\"scenefx/chefA\"");
  auto chef = Effect<TSceneEffectChef>(c);
  EXPECT_FALSE(Click(c, 500, 700));  // no figure yet
  At(1000);
  // Standing at 102.4 + 397, not mirrored, 150 steps long; no turn.
  Script({kNever, 0, 0, 0, 2, 397, 1});
  Steps(*c, 76);
  ASSERT_EQ(chef->GetPhase(), TSceneEffectChef::kStanding);
  EXPECT_FLOAT_EQ(chef->GetPosition().y, 668);
  c->SuspendEffect();
  EXPECT_FALSE(Click(c, 500, 650));
  c->ResumeEffect();
  size_t before = sound ? Streams() : 0;
  EXPECT_FALSE(Click(c, 560, 650));  // beside it
  EXPECT_TRUE(Click(c, 500, 650));
  EXPECT_EQ(chef->GetClickStep(), 1076u);
  EXPECT_FALSE(Click(c, 500, 650));
  if (sound) {
    EXPECT_EQ(Streams(), before + 1);
  }
  Steps(*c, 5);
  EXPECT_FALSE(Click(c, 500, 650));
}

// --- flash ---

TEST_F(Distracters, FlashComesAtLeast301StepsApartAndDiesAwayIn18) {
  AddPicture("scenefx/flash", 64, 64);
  mFallback = 0;  // every chance taken
  Script({0});    // no head start
  std::shared_ptr<TSceneContainer> c = Container("xpos=\"300\" ypos=\"200\" effect=\"flash\"");
  auto flash = Effect<TSceneEffectFlash>(c);
  At(0);
  Steps(*c, 301);
  EXPECT_EQ(flash->GetLastFlash(), 0u);
  Steps(*c, 1);
  EXPECT_EQ(flash->GetLastFlash(), 301u);
  Steps(*c, 300);
  EXPECT_EQ(flash->GetLastFlash(), 301u);
  Steps(*c, 1);
  EXPECT_EQ(flash->GetLastFlash(), 602u);

  const struct {
    uint32_t d;
    float alpha;
  } cases[] = {{0, 1}, {1, 0.9128f}, {9, 0.2929f}, {18, 0}};
  for (const auto& k : cases) {
    EXPECT_NEAR(TSceneEffectFlash::AlphaAt(k.d), k.alpha, 1e-4) << k.d;
    At(602 + k.d);
    std::vector<TQuad> q = Drawn(*c);
    ASSERT_EQ(q.size(), 1u) << k.d;
    EXPECT_NEAR(q[0].alpha, Byte(k.alpha), 1) << k.d;
    EXPECT_TRUE(q[0].additive);
    EXPECT_EQ(q[0].left, 268);
    EXPECT_EQ(q[0].top, 168);
    EXPECT_FALSE(mAdditiveAfter);
  }
  At(602 + 19);
  EXPECT_TRUE(Drawn(*c).empty());

  // The chance is a percentage: 5 lets only 0 to 4 through. A stop lets none through.
  At(1000);
  Script({5});
  Steps(*c, 1);
  EXPECT_EQ(flash->GetLastFlash(), 602u);
  c->SuspendEffect();
  Steps(*c, 500);
  EXPECT_EQ(flash->GetLastFlash(), 602u);
}

TEST_F(Distracters, FlashHeadStartBringsTheFirstFlashSooner) {
  AddPicture("scenefx/flash", 64, 64);
  mFallback = 0;
  Script({100});  // last flash 100 steps before step 0
  std::shared_ptr<TSceneContainer> c = Container("effect=\"flash\"");
  auto flash = Effect<TSceneEffectFlash>(c);
  At(0);
  Steps(*c, 201);
  EXPECT_EQ(flash->GetLastFlash(), 0u - 100u);
  Steps(*c, 1);
  EXPECT_EQ(flash->GetLastFlash(), 201u);
  // A zero gap: no remainder by zero, and every step may flash.
  std::shared_ptr<TSceneContainer> eager = Container("effect=\"flash\" min_distance=\"0\"");
  auto quick = Effect<TSceneEffectFlash>(eager);
  At(5);
  Steps(*eager, 1);
  EXPECT_EQ(quick->GetLastFlash(), 5u);
  Steps(*eager, 1);
  EXPECT_EQ(quick->GetLastFlash(), 6u);
}

// --- leaves ---

TEST_F(Distracters, LeavesFallBetween101And301StepsApart) {
  AddPicture("scenefx/leafA", 40, 40);
  // Never by chance (and slow, so the first stays on the screen): 301 steps apart.
  std::shared_ptr<TSceneContainer> c =
      Container("effect=\"leaves\" texture=\"scenefx/leafA\" speed_min=\"0.1\" speed_max=\"0.1\"");
  auto leaves = Effect<TSceneEffectLeaves>(c);
  At(1000);
  Steps(*c, 1);
  ASSERT_EQ(leaves->GetLeaves().size(), 1u);
  Steps(*c, 300);
  EXPECT_EQ(leaves->GetLeaves().size(), 1u);
  Steps(*c, 1);
  EXPECT_EQ(leaves->GetLeaves().size(), 2u);

  // Always by chance: 101 apart, falling "speed_min" pixels a step with the lowest draw.
  mFallback = 0;
  std::shared_ptr<TSceneContainer> d = Container("effect=\"leaves\" texture=\"scenefx/leafA\"");
  auto eager = Effect<TSceneEffectLeaves>(d);
  At(1000);
  Steps(*d, 101);
  ASSERT_EQ(eager->GetLeaves().size(), 1u);
  const TMat3& first = eager->GetLeaves()[0].sprite->mSpec.mTransform;
  EXPECT_FLOAT_EQ(first.m[2][1], -20 + 101);  // from half its height above the screen
  Steps(*d, 1);
  EXPECT_EQ(eager->GetLeaves().size(), 2u);

  // The highest draw: nearly "speed_max".
  mFallback = 99;
  std::shared_ptr<TSceneContainer> e = Container("effect=\"leaves\" texture=\"scenefx/leafA\"");
  auto fast = Effect<TSceneEffectLeaves>(e);
  At(1000);
  Steps(*e, 1);
  ASSERT_EQ(fast->GetLeaves().size(), 1u);
  float y = fast->GetLeaves()[0].sprite->mSpec.mTransform.m[2][1];
  Steps(*e, 10);
  EXPECT_NEAR(fast->GetLeaves()[0].sprite->mSpec.mTransform.m[2][1] - y, 29.8f, 1e-3);
}

TEST_F(Distracters, LeavesStopComingOnAStopAndFadeWhileTheyFall) {
  AddPicture("scenefx/leafA", 40, 40);
  mFallback = 0;
  std::shared_ptr<TSceneContainer> c = Container("effect=\"leaves\" texture=\"scenefx/leafA\"");
  auto leaves = Effect<TSceneEffectLeaves>(c);
  At(1000);
  Steps(*c, 1);
  c->SuspendEffect();
  float y = leaves->GetLeaves()[0].sprite->mSpec.mTransform.m[2][1];
  Steps(*c, 51);
  EXPECT_FLOAT_EQ(leaves->GetFade(), 0.5f);
  EXPECT_FLOAT_EQ(leaves->GetLeaves()[0].sprite->mSpec.mTransform.m[2][1], y + 51);
  std::vector<TQuad> q = Drawn(*c);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NEAR(q[0].alpha, Byte(0.5f), 1);
  Steps(*c, 400);
  EXPECT_EQ(leaves->GetLeaves().size(), 1u);  // none came, the one is still falling
  c->ResumeEffect();
  Steps(*c, 1);
  EXPECT_EQ(leaves->GetFade(), 1);
  EXPECT_EQ(leaves->GetLeaves().size(), 2u);  // it stays, and a new one comes at once
  // A reset empties the sky.
  c->Reset();
  EXPECT_TRUE(leaves->GetLeaves().empty());
}

TEST_F(DistracterClicks, InactiveLeavesRefuseClicks) {
  AddPicture("scenefx/leafA", 40, 40);
  bool sound = AddSound("audio/sfx/sfx_bubble_pop");
  mFallback = 0;
  Script({0, 0, 0, 0, 0, 500});  // chance, picture, turn, mirror, flip, x 500
  std::shared_ptr<TSceneContainer> c = Container("effect=\"leaves\" texture=\"scenefx/leafA\"");
  auto leaves = Effect<TSceneEffectLeaves>(c);
  At(1000);
  Steps(*c, 100);
  Drawn(*c);
  const TMat3& m = leaves->GetLeaves()[0].sprite->mSpec.mTransform;
  float x = m.m[2][0], y = m.m[2][1];
  ASSERT_GT(y, 40);
  c->SuspendEffect();
  EXPECT_FALSE(Click(c, x, y));
  c->ResumeEffect();
  size_t before = sound ? Streams() : 0;
  EXPECT_FALSE(Click(c, x + 30, y));
  EXPECT_TRUE(Click(c, x, y));
  EXPECT_EQ(leaves->GetLeaves()[0].clickStep, 1100u);
  EXPECT_FALSE(Click(c, x, y));
  Drawn(*c);
  Drawn(*c);
  if (sound) {
    EXPECT_EQ(Streams(), before + 1);
  }
}

// --- signs ---

TEST_F(Distracters, SignsComeNoSoonerThan301NoLaterThan801LeftFirst) {
  AddPicture("scenefx/signA", 60, 40);
  const struct {
    uint32_t number;
    int first;
  } cases[] = {{0, 301}, {kNever, 801}};
  for (const auto& k : cases) {
    mFallback = k.number;
    std::shared_ptr<TSceneContainer> c = Container("effect=\"signs\" texture=\"scenefx/signA\"");
    auto signs = Effect<TSceneEffectSigns>(c);
    At(0);
    Steps(*c, k.first);
    for (const auto& s : signs->GetSigns()) EXPECT_FALSE(s.inUse) << k.first;
    Steps(*c, 1);
    EXPECT_TRUE(signs->GetSigns()[0].inUse) << k.first;
    EXPECT_FALSE(signs->GetSigns()[1].inUse);
    EXPECT_FALSE(signs->GetSigns()[2].inUse);
  }
}

TEST_F(Distracters, SignsPeekInFromTheirEdgesAndNoneStartsWhileAllAreOut) {
  AddPicture("scenefx/signA", 60, 40);
  mFallback = 0;
  std::shared_ptr<TSceneContainer> c = Container("effect=\"signs\" texture=\"scenefx/signA\"");
  At(0);
  Steps(*c, 302);  // the left one at 301: centre 0 - 200, travel 200, life 200
  // Half way through its life it stands fully in, its foot on the edge, at the middle of its
  // drift: turned a quarter, 40 wide and 60 high around (20, 184).
  At(401);
  c->Update();
  std::vector<TQuad> q = Drawn(*c);
  ASSERT_EQ(q.size(), 1u);
  EXPECT_NEAR(q[0].left, 0, 0.01);
  EXPECT_NEAR(q[0].right, 40, 0.01);
  EXPECT_NEAR(q[0].top, 154, 0.01);
  EXPECT_NEAR(q[0].bottom, 214, 0.01);
  // A quarter in: 20 (2 sin 45 - 1) pixels in, 100 cos 45 short of the middle of its drift.
  At(351);
  c->Update();
  q = Drawn(*c);
  ASSERT_EQ(q.size(), 1u);
  const float s45 = std::sin(3.1415927f / 4);
  EXPECT_NEAR(q[0].right, 20 + 20 * (2 * s45 - 1), 0.01);
  EXPECT_NEAR((q[0].top + q[0].bottom) / 2, 184 - 100 * s45, 0.01);

  // Long lives: right at 602, bottom at 903, then all three are out.
  std::shared_ptr<TSceneContainer> d =
      Container("effect=\"signs\" texture=\"scenefx/signA\" duration_min=\"1000\" duration_max=\"1000\"");
  auto signs = Effect<TSceneEffectSigns>(d);
  At(0);
  Steps(*d, 603);
  EXPECT_TRUE(signs->GetSigns()[1].inUse);
  EXPECT_FALSE(signs->GetSigns()[2].inUse);
  Steps(*d, 301);
  EXPECT_TRUE(signs->GetSigns()[2].inUse);
  mDraws = 0;
  Steps(*d, 300);
  EXPECT_EQ(mDraws, 0);  // no sign starts, no number is drawn
  // The bottom one, a quarter into its life, rises from the bottom edge unturned.
  At(903 + 250);
  d->Update();
  q = Drawn(*d);
  ASSERT_EQ(q.size(), 3u);
  EXPECT_NEAR(q[2].bottom, 768 + 20 - 20 * (2 * s45 - 1), 0.01);
  EXPECT_NEAR(q[2].right - q[2].left, 60, 0.01);
  EXPECT_NEAR((q[2].left + q[2].right) / 2, 512 - 200 - 100 * s45, 0.01);
}

TEST_F(DistracterClicks, ASignsTransparentPixelIsNotAHit) {
  AddHalfPicture("scenefx/signA", 40);
  mFallback = 0;
  std::shared_ptr<TSceneContainer> c = Container("effect=\"signs\" texture=\"scenefx/signA\"");
  auto signs = Effect<TSceneEffectSigns>(c);
  At(0);
  Steps(*c, 302);
  At(401);  // the left one fully in around (20, 184); its picture's left half above the middle
  c->Update();
  c->SuspendEffect();
  EXPECT_FALSE(Click(c, 20, 170));
  c->ResumeEffect();
  EXPECT_FALSE(Click(c, 20, 198));
  EXPECT_TRUE(Click(c, 20, 170));
  EXPECT_EQ(signs->GetSigns()[0].clickStep, 401u);
  EXPECT_FALSE(Click(c, 20, 170));
  // It fades over 100 steps and is freed when its life ends.
  EXPECT_FLOAT_EQ(TSceneEffectSigns::AlphaAt(401, 451), 0.5f);
  EXPECT_EQ(TSceneEffectSigns::AlphaAt(401, 501), 0);
  At(502);
  c->Update();
  EXPECT_FALSE(signs->GetSigns()[0].inUse);
}

}  // namespace
