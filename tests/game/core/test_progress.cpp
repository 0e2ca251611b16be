// ctest-labels: unit shell
#include "core/platform/prefsdb.h"
#include "core/services/qvhiscores.h"
#include "game/core/settings.h"
#include "tests/game/core/player_fixture.h"

#include <string>

namespace {

// These tests drive the settings through the "level" state and the stored rows of player 0,
// following a level from its score to its completion, the unlocking of the next one and the medals
// that come with it.
class Progress : public shelltest::PlayerTest {
 protected:
  // Methods that take no level, such as CompleteCurrentLevel and OnChapterElementFound, work on
  // the level in this state, so it has to be set before they are called.
  void SetLevel(int level) { TGameState::Get()->SetState("level", level); }
  std::string Stored(const char* key) { return mSettings->GetPrefsDB()->GetString(key, "<none>", 0).CStr(); }
};

// A score is 5000 per chapter number, 5000 for the main character, 5000 for the chapter element
// and 1000 a star. A time below the expert time E adds 10000 + trunc(15000 x (E - t) / E). Level 9
// is in chapter (9 - 1) / 8 + 1 = 2, so it starts from 10000.
TEST_F(Progress, LevelScoreTable) {
  struct Case {
    int level;
    int seconds;
    bool mainCharacter, chapterElement;
    int stars;
    int expected;
  };
  const Case cases[] = {
      {1, 250, false, false, 0, 22500},  // 5000 + 10000 + trunc(15000 x 0.5)
      {1, 500, false, false, 0, 5000},   // the expert time itself earns no bonus
      {1, 0, false, false, 0, 30000},    // 5000 + 25000
      {40, 0, true, true, 5, 65000},     // 25000 + 5000 + 5000 + 5000 + 25000
      {9, 400, false, true, 2, 17000},   // chapter 2: 10000 + 5000 + 2000, no bonus at 400 s
      {6, 100, true, false, 0, 30384},   // E = 325 s: 5000 + 5000 + 10000 + trunc(15000 x 225 / 325)
  };
  for (const Case& c : cases) {
    SetLevel(c.level);
    // FinishLevelPlay scores a level in the "playing" state; on a "complete" one it would just
    // return the stored points.
    mSettings->SetLevelStatus(c.level, "playing");
    mSettings->SetMainCharacterFound(c.level, c.mainCharacter);
    mSettings->SetChapterElementFound(c.level, c.chapterElement);
    for (int star = 0; star < 5; ++star) mSettings->SetStarFound(c.level, star, star < c.stars);
    TGameState::Get()->SetState("lastSceneTime", c.seconds);
    // A lower score isn't stored, so the points have to go back to 0 between rows: level 1's 22500
    // would otherwise hide the 5000 of the next row.
    mSettings->SetLevelPoints(c.level, 0);
    EXPECT_EQ(mSettings->FinishLevelPlay(c.level), c.expected) << "level " << c.level << ", " << c.seconds << " s";
    EXPECT_EQ(mSettings->GetLevelPoints(c.level), c.expected);
    EXPECT_EQ(State("lastLevelScore"), TString::Format("%d", c.expected));
    mSettings->SetLevelPoints(c.level, 0);
  }
}

TEST_F(Progress, OnlyABetterScoreIsStoredAndAddsTheSumToTheLocalTable) {
  SetLevel(1);
  mSettings->SetLevelStatus(1, "playing");
  // Points on another level show that the local table gets the sum over the levels: 22500 + 1000 =
  // 23500.
  mSettings->SetLevelPoints(2, 1000);
  TGameState::Get()->SetState("lastSceneTime", 250);
  EXPECT_EQ(mSettings->FinishLevelPlay(1), 22500);
  EXPECT_EQ(Stored("level_points"), "22500;1000;" + shelltest::Repeat("0;", 38));
  EXPECT_STREQ(State("LastGameHiScore").CStr(), "23500");
  int score = 0;
  ASSERT_TRUE(mSettings->GetHiscores()->GetPlayerScore(2, &score, nullptr, nullptr, 0));
  EXPECT_EQ(score, 23500);

  TGameState::Get()->SetState("lastSceneTime", 500);  // 5000: lower, returned but not stored
  EXPECT_EQ(mSettings->FinishLevelPlay(1), 5000);
  EXPECT_EQ(mSettings->GetLevelPoints(1), 22500);
  EXPECT_STREQ(State("LastGameHiScore").CStr(), "23500");
  EXPECT_STREQ(State("lastLevelScore").CStr(), "5000") << "the pop-up shows this play's score";

  // Outside "playing" and "replay" the stored points come back unchanged.
  mSettings->SetLevelStatus(1, "complete");
  // A time of 0 would score 30000 if this play counted, so the unchanged 22500 shows that no score
  // was worked out.
  TGameState::Get()->SetState("lastSceneTime", 0);
  EXPECT_EQ(mSettings->FinishLevelPlay(1), 22500);
  EXPECT_EQ(mSettings->GetLevelPoints(1), 22500);
}

// NextLevel both completes the current level and moves to the following one, so forty calls from a
// fresh profile walk the whole game. The game must not count as finished before the fortieth.
TEST_F(Progress, FortyNextLevelsCompleteTheGame) {
  for (int i = 0; i < 40; ++i) {
    EXPECT_EQ(mSettings->GetCurrentLevel(), i + 1);
    EXPECT_FALSE(mSettings->IsGameFinished());
    mSettings->NextLevel();
  }
  for (int level = 1; level <= 40; ++level) EXPECT_STREQ(mSettings->GetLevelStatus(level).CStr(), "complete") << level;
  EXPECT_TRUE(mSettings->IsGameFinished());
  // The highest level reached stops at 40, as there is no level 41 to open.
  EXPECT_EQ(mSettings->GetMaxLevel(), 40);
  EXPECT_STREQ(State("maxlevel").CStr(), "40");
  EXPECT_TRUE(mSettings->IsShowNewLevelAnim());
  // The last level unlocks nothing further.
  EXPECT_FALSE(mSettings->CompleteCurrentLevel());
}

// The result of CompleteCurrentLevel doesn't say whether something was unlocked: it is true here
// although level 9 was already open, and false on level 40.
TEST_F(Progress, CompletingUnlocksOnlyALockedNextLevel) {
  SetLevel(8);
  mSettings->SetLevelStatus(8, "playing");
  mSettings->SetLevelStatus(9, "available");
  EXPECT_TRUE(mSettings->CompleteCurrentLevel());
  EXPECT_STREQ(mSettings->GetLevelStatus(8).CStr(), "complete");
  // Level 9 wasn't locked, so there is no opening to animate and the highest level reached isn't
  // raised. SetLevelStatus doesn't raise it either, hence the 1.
  EXPECT_FALSE(mSettings->IsShowNewLevelAnim());
  EXPECT_EQ(mSettings->GetMaxLevel(), 1);

  // A locked state is not completed by finishing it (only the next level opens).
  SetLevel(3);
  EXPECT_TRUE(mSettings->CompleteCurrentLevel());
  EXPECT_STREQ(mSettings->GetLevelStatus(3).CStr(), "locked");
  EXPECT_STREQ(mSettings->GetLevelStatus(4).CStr(), "available");
  EXPECT_EQ(mSettings->GetMaxLevel(), 4);
  EXPECT_TRUE(mSettings->IsShowNewLevelAnim());
}

TEST_F(Progress, ChaptersAndTheirCollectibles) {
  // Chapters run from 1 to 5, but numbers outside still get an answer: 0 reads as available and 6
  // as locked.
  const std::pair<int, const char*> status[] = {{0, "available"}, {1, "available"}, {2, "locked"}, {5, "locked"},
                                                {6, "locked"}};
  for (auto [chapter, expected] : status) EXPECT_STREQ(mSettings->GetChapterStatus(chapter).CStr(), expected);
  // A chapter opens with its first level, which for chapter 2 is (2 - 1) x 8 + 1 = 9.
  mSettings->SetLevelStatus(9, "available");
  EXPECT_STREQ(mSettings->GetChapterStatus(2).CStr(), "available");

  // Level 8 is the last of chapter 1 and level 9 the first of chapter 2, so the two finds must go
  // to different counters.
  SetLevel(8);
  mSettings->OnChapterElementFound();
  EXPECT_EQ(mSettings->GetBobiesToSpend(), 1);
  EXPECT_STREQ(State("last_achievement").CStr(), "chapter_element_1");
  mSettings->OnChapterElementFound();  // a second find of the same level counts nothing
  EXPECT_EQ(mSettings->GetBobiesToSpend(), 1);
  SetLevel(9);
  mSettings->OnChapterElementFound();
  EXPECT_EQ(mSettings->GetCariesToSpend(), 1);
  EXPECT_STREQ(State("last_achievement").CStr(), "chapter_element_2");
  EXPECT_EQ(mSettings->ChapterElementsToFind(false, 1), 7);
  EXPECT_EQ(mSettings->ChapterElementsToFind(false, 2), 7);
  // With true the count covers all chapters, 40 - 2 = 38, whereas the calls with false count
  // within one chapter, 8 - 1 = 7. Chapter 9 has no finds, which leaves the full 8.
  EXPECT_EQ(mSettings->ChapterElementsToFind(true, 0), 38);
  EXPECT_EQ(mSettings->ChapterElementsToFind(false, 9), 8);

  // Chapter 1 complete earns medal 1 ("2").
  for (int level = 1; level <= 7; ++level) {
    SetLevel(level);
    mSettings->OnChapterElementFound();
  }
  EXPECT_STREQ(State("last_achievement").CStr(), "2");
  EXPECT_EQ(mSettings->NumEarnedMedals(), 1);
  EXPECT_STREQ(mSettings->GetMedalName(0).CStr(), "vinzor-marquelle-pellund_bob");
}

TEST_F(Progress, OtherPlayingLevelsAndRestart) {
  // Both "playing" and "replay" count as a level in play. The search skips the level passed in and
  // gives -1 when no other is found.
  mSettings->SetLevelStatus(3, "playing");
  mSettings->SetLevelStatus(5, "replay");
  EXPECT_TRUE(mSettings->IsAnotherPlayingLevel(5));
  EXPECT_EQ(mSettings->GetAnotherPlayingLevel(1), 3);
  EXPECT_EQ(mSettings->GetAnotherPlayingLevel(3), 5);
  mSettings->ResetOtherPlayingLevels(5);
  EXPECT_STREQ(mSettings->GetLevelStatus(3).CStr(), "available");
  EXPECT_STREQ(mSettings->GetLevelStatus(5).CStr(), "replay");
  EXPECT_FALSE(mSettings->IsAnotherPlayingLevel(5));
  EXPECT_EQ(mSettings->GetAnotherPlayingLevel(5), -1);

  mScript->DoLuaString("function SwapToModal(s) swapped = s end");
  SetLevel(5);
  mSettings->RestartLevel();
  // A level being replayed falls back to "complete", so restarting it doesn't take away the
  // earlier finish.
  EXPECT_STREQ(mSettings->GetLevelStatus(5).CStr(), "complete");
  EXPECT_STREQ(mScript->GetGlobalString("swapped").CStr(), "scripts/ingameload.lua");
}

TEST_F(Progress, TablesTutorialsAndComics) {
  // Levels outside 1 to 40 take the composition of the nearest end. The expert time does so just
  // at the lower end: level 0 gives level 1's time, but level 41 gives 0.
  EXPECT_EQ(mSettings->GetLevelComposition(0), mSettings->GetLevelComposition(1));
  EXPECT_EQ(mSettings->GetLevelComposition(41), mSettings->GetLevelComposition(40));
  EXPECT_EQ(mSettings->GetLevelComposition(1), (std::map<int, int>{{0, 8}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
  EXPECT_EQ(mSettings->GetLevelComposition(13), (std::map<int, int>{{0, 5}, {1, 3}, {2, 3}, {3, 4}, {4, 0}, {5, 0}}));
  // These times are in milliseconds, while "lastSceneTime" is in seconds: level 1's 500000 is the
  // 500 s of the score table.
  const std::pair<int, int> expert[] = {{0, 500000}, {1, 500000}, {2, 400000}, {5, 350000},
                                        {9, 325000}, {10, 400000}, {41, 0}};
  for (auto [level, time] : expert) EXPECT_EQ(mSettings->GetExpertTime(level), time) << level;
  EXPECT_STREQ(mSettings->GetCurrentPuzzle().CStr(), "scripts/puzzle_1.lua");

  EXPECT_FALSE(mSettings->IsTutorialDoneByName("kHintTut"));
  // The name stands for tutorial 3, which is written both to the player's row, as "1", and to the
  // game state, as "true", for that number alone.
  mSettings->SetTutorialDoneByName("kHintTut", true);
  EXPECT_EQ(Stored("tutorialdone_3"), "1");
  EXPECT_STREQ(State("tutorial_3_done").CStr(), "true");
  EXPECT_STREQ(State("tutorial_4_done").CStr(), "false");
  EXPECT_TRUE(mSettings->IsTutorialDoneByName("kHintTut"));
  // An unknown name is ignored, and reading it back gives false.
  mSettings->SetTutorialDoneByName("hint", true);
  EXPECT_FALSE(mSettings->IsTutorialDoneByName("hint"));
  mSettings->SetSilhouetteTutorialDone(true);
  EXPECT_TRUE(mSettings->IsTutorialDone(6));

  EXPECT_TRUE(mSettings->IsShowComics());  // level 1
  SetLevel(40);
  EXPECT_FALSE(mSettings->IsShowComics());  // until the game is finished
  // The last level's comics depend on this row, not on the level's own status.
  mSettings->GetPrefsDB()->SetInt("game_finished", 1, 0);
  EXPECT_TRUE(mSettings->IsShowComics());
  EXPECT_TRUE(mSettings->IsShowSceneBriefing());
  // The choice is kept for each level, in a row that ends in the current level's number.
  mSettings->SetShowLevelObjectives(false);
  EXPECT_FALSE(mSettings->IsShowSceneBriefing());
  EXPECT_EQ(Stored("showLevelObjectives_40"), "0");
}

TEST_F(Progress, CheatsWorkOnlyInCheatMode) {
  mSettings->RunCheat(1);
  EXPECT_STREQ(mSettings->GetLevelStatus(16).CStr(), "locked");
  SetConfig("cheatmode", "1");
  // Command 1 completes the first (1 + 1) x 8 = 16 levels and opens level 17. The same call did
  // nothing before cheat mode was set.
  mSettings->RunCheat(1);
  EXPECT_STREQ(mSettings->GetLevelStatus(16).CStr(), "complete");
  EXPECT_STREQ(mSettings->GetLevelStatus(17).CStr(), "available");
  EXPECT_EQ(mSettings->GetMaxLevel(), 17);
  EXPECT_STREQ(State("loadToModalTarget").CStr(), "levelscreen.lua");
  // Command 7 awards the ten medals quietly, so none of those awards marks its medal as shown.
  mSettings->RunCheat(7);
  EXPECT_EQ(mSettings->NumEarnedMedals(), 10);
  EXPECT_FALSE(mSettings->IsMedalShownInGame("vinzor-marquelle-pellund_zude"));
}

}  // namespace
