// ctest-labels: unit untrusted shell
// Numbers from the player's file (edited or damaged) stay in range before any arithmetic: a
// level's points and the furthest level behind the map's ranking.
#include <climits>
#include <string>

#include "core/platform/prefsdb.h"
#include "core/services/qvhiscores.h"
#include "game/core/settings.h"
#include "game/screens/metamap.h"
#include "tests/game/core/player_fixture.h"

namespace {

class UntrustedProgress : public shelltest::PlayerTest {};

TEST_F(UntrustedProgress, StoredLevelPointsAreClampedOnLoadAndSummedWithoutOverflow) {
  // Every level at the int maximum, but level 2 below zero and level 3 not a number.
  std::string points = "2147483647;-2147483648;abc;";
  for (int level = 4; level <= 40; ++level) points += "99999999999;";
  mSettings->GetPrefsDB()->SetString("level_points", points.c_str(), mSettings->GetCurrentUser(), true);
  mSettings->ApplyPreferences();
  EXPECT_EQ(mSettings->GetLevelPoints(1), 100000);
  EXPECT_EQ(mSettings->GetLevelPoints(2), 0);
  EXPECT_EQ(mSettings->GetLevelPoints(3), 0);
  EXPECT_EQ(mSettings->GetLevelPoints(40), 100000);

  // The total that reaches the local table: 38 levels at 100,000 and level 2 now 700.
  mSettings->SetLevelPoints(2, 700);
  int score = 0;
  ASSERT_TRUE(mSettings->GetHiscores()->GetPlayerScore(2, &score, nullptr, nullptr, 0));
  EXPECT_EQ(score, 38 * 100000 + 700);
  // A value past the range from the script side is held to it too.
  mSettings->SetLevelPoints(3, INT_MAX);
  EXPECT_EQ(mSettings->GetLevelPoints(3), 100000);
}

TEST(UntrustedRanking, TheFurthestLevelIsHeldToTheLevelsBeforeTheRankingIsWorkedOut) {
  const struct {
    int maxLevel, ranking;
  } cases[] = {{INT_MIN, 79}, {-5, 79}, {0, 79}, {1, 79}, {40, 1}, {41, 1}, {INT_MAX, 1}};
  for (const auto& c : cases) EXPECT_EQ(TMetamap::RankingFor(c.maxLevel), c.ranking) << c.maxLevel;
}

}  // namespace
