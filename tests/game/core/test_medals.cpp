// ctest-labels: unit shell
#include "core/platform/prefsdb.h"
#include "core/services/qvhiscores.h"
#include "game/core/settings.h"
#include "tests/game/core/player_fixture.h"

namespace {

// The fixture replaces the Lua function that receives game messages with a counter, so a test can
// tell a medal that was announced from one that was merely saved. It starts from PlayerTest, so
// the medals belong to "Ann", player 0.
class Medals : public shelltest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    // The script is made anew for each test, so the count starts at 0. Other messages are accepted
    // and ignored.
    mScript->DoLuaString("announced = 0 function SendGameMessage(m) if m == 'startMedalAnim' then "
                         "announced = announced + 1 end end");
  }
  int Announced() { return static_cast<int>(mScript->GetGlobalNumber("announced")); }
};

TEST_F(Medals, AMedalIsSavedOnceAndAnnouncedOnce) {
  // Medals are numbered from 0 here but from 1 in "last_achievement": award 3 leaves "4".
  mSettings->AwardMedal(3, true);
  EXPECT_EQ(Announced(), 1);
  EXPECT_STREQ(State("last_achievement").CStr(), "4");
  EXPECT_STREQ(State("MedalEarnedName").CStr(), "vinzor-marquelle-pellund_bottle");
  EXPECT_TRUE(mSettings->IsMedalShownInGame("vinzor-marquelle-pellund_bottle"));
  EXPECT_EQ(mSettings->GetPrefsDB()->GetInt("vinzor-marquelle-pellund_bottle_ingame", 0, 0), 1);

  // The marker "x" would be overwritten if the repeated award wrote the state again.
  TGameState::Get()->SetState("last_achievement", "x");
  mSettings->AwardMedal(3, true);
  EXPECT_EQ(Announced(), 1);
  EXPECT_STREQ(State("last_achievement").CStr(), "x");
  EXPECT_EQ(mSettings->NumEarnedMedals(), 1);
  EXPECT_EQ(mSettings->NumMedalsToSubmit(), 1);
  EXPECT_STREQ(mSettings->GetMedalName(0).CStr(), "vinzor-marquelle-pellund_bottle");
  EXPECT_EQ(mSettings->GetMedalType(0), 0);
  EXPECT_STREQ(mSettings->GetMedalGameMode(0).CStr(), "vinzor-marquelle-pellund_story");
  EXPECT_STREQ(mSettings->GetMedalName(1).CStr(), "");

  // A medal seen on the medals screen is never announced in play.
  mSettings->SetSawMedal("vinzor-marquelle-pellund_allstars", true);
  // The medal is still added to the earned ones, so the count goes to 2 while the announcements
  // stay at 1.
  mSettings->AwardMedal(9, true);
  EXPECT_EQ(Announced(), 1);
  EXPECT_EQ(mSettings->NumEarnedMedals(), 2);
}

TEST_F(Medals, AQuietAwardStillLetsALaterOneAnnounce) {
  // The quiet award writes the state and saves the medal, but leaves its shown mark unset. That
  // mark is what lets the second award announce without counting the medal twice.
  mSettings->AwardMedal(6, false);
  EXPECT_EQ(Announced(), 0);
  EXPECT_STREQ(State("last_achievement").CStr(), "7");
  EXPECT_FALSE(mSettings->IsMedalShownInGame("vinzor-marquelle-pellund_expert"));
  mSettings->AwardMedal(6, true);
  EXPECT_EQ(Announced(), 1);
  EXPECT_EQ(mSettings->NumEarnedMedals(), 1);
  // Valid medals run from 0 to 9, so the numbers on either side are ignored.
  mSettings->AwardMedal(10, true);
  mSettings->AwardMedal(-1, true);
  EXPECT_EQ(mSettings->NumEarnedMedals(), 1);
}

TEST_F(Medals, NamesLogHighScoreAndMedalsOfAllLevels) {
  EXPECT_STREQ(mSettings->GetQVMedalName(0).CStr(), "vinzor-marquelle-pellund_zude");
  EXPECT_STREQ(mSettings->GetQVMedalName(9).CStr(), "vinzor-marquelle-pellund_allstars");
  EXPECT_STREQ(mSettings->GetQVMedalName(10).CStr(), "");
  EXPECT_STREQ(mSettings->GetQVMedalName(-1).CStr(), "");
  EXPECT_STREQ(mSettings->GetQVGameModeName(0).CStr(), "vinzor-marquelle-pellund_story");
  EXPECT_STREQ(mSettings->GetQVGameModeName(1).CStr(), "");

  mSettings->LogHighScore(1000, true, false);
  EXPECT_STREQ(State("LastGameHiScore").CStr(), "1000");
  ASSERT_EQ(mSettings->NumEarnedMedals(), 1);
  EXPECT_STREQ(mSettings->GetMedalName(0).CStr(), "vinzor-marquelle-pellund_zude");
  EXPECT_STREQ(mSettings->GetMedalGameData(0).CStr(), "12345");
  EXPECT_EQ(mSettings->GetMedalType(0), 0);
  // The second entry gets type 1, and the lower 900 doesn't replace the player's 1000.
  mSettings->LogHighScore(900, false, true);
  EXPECT_EQ(mSettings->GetMedalType(1), 1);
  int score = 0;
  ASSERT_TRUE(mSettings->GetHiscores()->GetPlayerScore(2, &score, nullptr, nullptr, 0));
  EXPECT_EQ(score, 1000);

  // The main character of every level earns medal 0, announced by the last find.
  for (int level = 1; level <= 40; ++level) {
    TGameState::Get()->SetState("level", level);
    mSettings->OnMainCharacterFound();
  }
  EXPECT_EQ(mSettings->GetMainCharactersToSpend(), 40);
  EXPECT_EQ(mSettings->MainCharactersToFind(), 0);
  EXPECT_EQ(Announced(), 1);
  EXPECT_STREQ(State("last_achievement").CStr(), "1");
}

TEST_F(Medals, AllStarsOfAllLevels) {
  // Of the 40 x 5 = 200 stars, 199 are written straight to the database, past SetStarFound, which
  // makes the award.
  for (int level = 1; level <= 40; ++level)
    for (int star = 0; star < 5; ++star)
      if (level != 40 || star != 2)
        mSettings->GetPrefsDB()->SetInt(TString::Format("star_found_%d_%d", level, star), 1, 0, false);
  // Setting a star that is already found leaves level 40 at 4 stars, so the set stays incomplete
  // and nothing is announced.
  mSettings->SetStarFound(40, 0, true);
  EXPECT_EQ(Announced(), 0);
  EXPECT_EQ(mSettings->GetStarsFound(40), 4);
  mSettings->SetStarFound(40, 2, true);
  EXPECT_EQ(Announced(), 1);
  EXPECT_STREQ(State("MedalEarnedName").CStr(), "vinzor-marquelle-pellund_allstars");
}

}  // namespace
