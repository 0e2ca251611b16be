// ctest-labels: pixel untrusted distracters effects
// A scene file's duration ranges at the ends of the int range: each end is held to
// [0, TSceneEffect::kMaxDuration] before the range's spread and the pick inside it are worked out.
#include <gtest/gtest.h>

#include <string>

#include "game/scenes/effects/chef.h"
#include "game/scenes/effects/signs.h"
#include "tests/game/scenes/effects/distracter_fixture.h"

namespace {

class UntrustedEffects : public effecttest::DistracterTest {};

const std::string kExtremes = " duration_min=\"-2147483648\" duration_max=\"2147483647\"";

TEST_F(UntrustedEffects, TheChefsLengthIsPickedInsideTheHeldRange) {
  AddPicture("scenefx/chefA", 100, 200);
  std::shared_ptr<TSceneContainer> c = Container("effect=\"chef\" texture=\"scenefx/chefA\"" + kExtremes);
  auto chef = Effect<TSceneEffectChef>(c);
  ASSERT_NE(chef, nullptr);
  At(1000);
  // Chance, figure, then the length's pick: 0 + 1234 % 1,000,000.
  Script({kNever, 0, 1234, 500, 0, 77});
  Steps(*c, 1);
  EXPECT_EQ(chef->GetLength(), 1234u);
  EXPECT_FLOAT_EQ(chef->GetTravel(), 650);  // the numbers after it stay in order
}

TEST_F(UntrustedEffects, ASignsLifeIsPickedInsideTheHeldRange) {
  AddPicture("scenefx/signA", 60, 40);
  // Every number 500: the life is 0 + 500 / 1000 of 1,000,000 steps.
  mFallback = 500;
  std::shared_ptr<TSceneContainer> c = Container("effect=\"signs\" texture=\"scenefx/signA\"" + kExtremes);
  auto signs = Effect<TSceneEffectSigns>(c);
  ASSERT_NE(signs, nullptr);
  At(0);
  Steps(*c, 802);  // by the longest gap the first sign is out
  ASSERT_TRUE(signs->GetSigns()[0].inUse);
  EXPECT_EQ(signs->GetSigns()[0].duration, 500000u);
}

}  // namespace
