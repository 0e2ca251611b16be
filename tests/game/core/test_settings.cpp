// ctest-labels: unit shell
#include "core/platform/prefsdb.h"
#include "game/core/settings.h"
#include "game/scenes/scene.h"
#include "tests/game/core/game_fixture.h"

#include <string>

namespace {

using shelltest::Repeat;
using shelltest::GameTest;

// These tests start without a player, unlike those built on PlayerTest, so that the first start,
// the making and deleting of players and the restart can be checked from an empty user folder.
// Settings read back through their methods are compared with the raw rows in the database.
class Settings : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
  }
  void TearDown() override {
    // The settings go first because the base class ends the platform they were made on.
    TSettings::Destroy();
    GameTest::TearDown();
  }
  // Quits and starts the program again on the same user folder.
  void Restart() {
    // The order is that of a real quit and start: settings, then platform, then both anew.
    // DestroyPlatform also drops the game state, so whatever a test reads afterwards comes from
    // the user folder or from fresh defaults. The script object stays the same.
    TSettings::Destroy();
    DestroyPlatform();
    MakePlatform();
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
  }
  std::string Stored(const char* key, int user) {
    return mSettings->GetPrefsDB()->GetString(key, "<none>", user).CStr();
  }

  TSettings* mSettings = nullptr;
};

TEST_F(Settings, FirstStartHasNoPlayerAndAppliesTheWindowedChoice) {
  EXPECT_EQ(mSettings->GetCurrentUser(), -1);
  EXPECT_EQ(mSettings->GetNumUsers(), 0);
  EXPECT_STREQ(mSettings->GetCurrentUserName().CStr(), "");
  // The single call was made by ApplyPreferences in SetUp; with no stored choice the display
  // starts full screen.
  EXPECT_EQ(shelltest::gDisplayCalls, std::vector<std::string>{"1024x768 full"});

  // No player index is given, as the display choice has to work before there is a player.
  mSettings->GetPrefsDB()->SetInt("fullscreen", 0);
  shelltest::gDisplayCalls.clear();
  mSettings->ApplyPreferences();
  EXPECT_EQ(shelltest::gDisplayCalls, std::vector<std::string>{"1024x768 window"});
}

TEST_F(Settings, NewProfileSurvivesARestartWithItsNameVolumesAndLists) {
  mSettings->CreateNewUser("Ann");
  EXPECT_EQ(mSettings->GetCurrentUser(), 0);
  // The levels differ from those of a fresh profile, so finding them in the second player's rows
  // shows that they were copied.
  mSettings->GetPrefsDB()->SetInt("soundlevel", 400, 0);
  mSettings->GetPrefsDB()->SetInt("musiclevel", 300, 0);
  // A second player copies the volumes of the player current when it is made.
  mSettings->CreateNewUser("Bob");
  EXPECT_EQ(mSettings->GetCurrentUser(), 1);
  mSettings->SetCurrentUser(0);

  Restart();
  ASSERT_EQ(mSettings->GetNumUsers(), 2);
  EXPECT_EQ(mSettings->GetCurrentUser(), 0);
  EXPECT_STREQ(mSettings->GetCurrentUserName().CStr(), "Ann");
  EXPECT_STREQ(mSettings->GetUserName(1).CStr(), "Bob");
  for (int user : {0, 1}) {
    EXPECT_EQ(Stored("soundlevel", user), "400");
    EXPECT_EQ(Stored("musiclevel", user), "300");
    EXPECT_EQ(Stored("soundoff", user), "0");
    // One open level and 39 locked ones make the 40 items a level list must hold.
    EXPECT_EQ(Stored("level_status", user), "available;" + Repeat("locked;", 39));
    EXPECT_EQ(Stored("level_points", user), Repeat("0;", 40));
    for (const char* list : {"special_piece_found_status", "main_character_found_status",
                             "chapter_element_found_status", "expert_goal"})
      EXPECT_EQ(Stored(list, user), Repeat("false;", 40)) << list;
    EXPECT_EQ(Stored("current_level_serialization", user), "");
    // Comics belong to the first level of each chapter, 8 x (n - 1) + 1, and to the last level of
    // the game. Other levels get no row at all, as level 2 shows.
    for (int level : {1, 9, 17, 25, 33, 40})
      EXPECT_EQ(Stored(TString::Format("showComics_%d", level).CStr(), user), "1") << level;
    EXPECT_EQ(Stored("showComics_2", user), "<none>");
  }
  EXPECT_STREQ(mSettings->GetLevelStatus(1).CStr(), "available");
  EXPECT_STREQ(mSettings->GetLevelStatus(2).CStr(), "locked");
  EXPECT_EQ(State("level").ToInt(), 1);
  EXPECT_EQ(State("maxlevel").ToInt(), 1);
}

// For a player that exists, the choice follows the deleted index and not who was current: with
// player 0 current, deleting 2 of three selects 1. Deleting 0 has no player before it, so the last
// of the two remaining, again 1, is selected.
TEST_F(Settings, DeletingAPlayerSelectsThePreviousOrTheLast) {
  struct Case {
    int players, current, deleted, expectCurrent, expectCount;
  };
  const Case cases[] = {
      {3, 2, 0, 1, 2},   // nothing before 0: the last remaining player
      {3, 0, 2, 1, 2},   // the one before the deleted
      {3, 2, 1, 0, 2},
      {1, 0, 0, -1, 0},  // none left
      {2, 0, 5, 0, 2},   // out of range: nothing removed, index 4 names no player
  };
  for (const Case& c : cases) {
    // The file is removed between the end of the old settings and the making of the new ones, so
    // each case starts with no players and the indexes count from 0.
    TSettings::Destroy();
    std::filesystem::remove(UserFolder() / "prefsdb.dat");
    mSettings = TSettings::Create();
    for (int i = 0; i < c.players; ++i) mSettings->CreateNewUser(TString::Format("P%d", i));
    // The player made last is current at this point, so the case's own choice has to be set.
    mSettings->SetCurrentUser(c.current);
    mSettings->DeleteUser(c.deleted);
    EXPECT_EQ(mSettings->GetNumUsers(), c.expectCount) << c.players << " delete " << c.deleted;
    EXPECT_EQ(mSettings->GetCurrentUser(), c.expectCurrent) << c.players << " delete " << c.deleted;
  }
}

TEST_F(Settings, AStaleCurrentPlayerCountsAsNoneAndMakesNoPhantomProfiles) {
  mSettings->CreateNewUser("Ann");
  // Index 7 names no player when there is one profile. It must read as -1, or later writes would
  // land in rows for a player who doesn't exist.
  mSettings->GetPrefsDB()->SetInt("curuser", 7);
  EXPECT_EQ(mSettings->GetCurrentUser(), -1);
  EXPECT_STREQ(mSettings->GetCurrentUserName().CStr(), "");
  EXPECT_STREQ(mSettings->GetUserName(5).CStr(), "");
  EXPECT_STREQ(mSettings->GetUserName(-3).CStr(), "");
  mSettings->SetStoredPowerups(3);  // lands in the global rows
  // The count is still 1 after the write, and Ann's own rows haven't received the value either.
  EXPECT_EQ(mSettings->GetNumUsers(), 1);
  EXPECT_EQ(Stored("stored_powerups", -1), "3");
  EXPECT_EQ(Stored("stored_powerups", 0), "<none>");
}

// Stored levels run in thousandths: 500 becomes a volume of 0.5. Group 1000 follows "soundlevel",
// 1001 follows "musiclevel" and -1 is the master volume.
TEST_F(Settings, VolumesReachTheSoundGroupsAndSoundOffSilencesTheMaster) {
  mSettings->CreateNewUser("Ann");
  TSoundManager* sound = Sound();
  // Sound() gives null if the platform holds another kind of sound manager, so the test stops here
  // before using it.
  ASSERT_NE(sound, nullptr);
  EXPECT_FLOAT_EQ(sound->GetVolume(1000), 0.75f);
  EXPECT_FLOAT_EQ(sound->GetVolume(1001), 0.75f);

  mSettings->GetPrefsDB()->SetInt("soundlevel", 500, 0);
  mSettings->GetPrefsDB()->SetInt("musiclevel", 250, 0);
  // Writing the rows doesn't change what is heard by itself; ApplyVolumes carries them to the
  // groups. Group 0 takes the sound level too.
  mSettings->ApplyVolumes();
  EXPECT_FLOAT_EQ(sound->GetVolume(-1), 1.0f);
  EXPECT_FLOAT_EQ(sound->GetVolume(1000), 0.5f);
  EXPECT_FLOAT_EQ(sound->GetVolume(0), 0.5f);
  EXPECT_FLOAT_EQ(sound->GetVolume(1001), 0.25f);

  // Muting leaves the stored levels alone, which is how the music gets back to 0.25 when the sound
  // is switched on again below.
  mSettings->ToggleSoundMute();
  EXPECT_EQ(Stored("soundoff", 0), "1");
  EXPECT_STREQ(State("mute").CStr(), "1");
  EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.0f);
  EXPECT_FLOAT_EQ(sound->GetVolume(1001), 0.0f);
  mSettings->ApplyVolumes();  // a stored "soundoff" keeps the master at 0
  EXPECT_FLOAT_EQ(sound->GetVolume(-1), 0.0f);

  mSettings->ToggleSoundMute();
  EXPECT_EQ(Stored("soundoff", 0), "0");
  EXPECT_FLOAT_EQ(sound->GetVolume(-1), 1.0f);
  EXPECT_FLOAT_EQ(sound->GetVolume(1001), 0.25f);
}

TEST_F(Settings, LevelListsAlwaysHoldFortyItems) {
  mSettings->CreateNewUser("Ann");
  TPrefsDB* db = mSettings->GetPrefsDB();
  // A short list is padded with a fresh profile's values; the last item needs no ";".
  db->SetString("level_status", "complete;playing;available", 0);
  // The empty middle item reads as 0 and keeps its place, so the 7 still belongs to level 3.
  db->SetString("level_points", "100;;7", 0);
  db->SetString("expert_goal", "true;false;true", 0);
  // The rows were written straight to the database, past the settings, so the player is selected
  // again before they are read.
  mSettings->SetCurrentUser(0);
  EXPECT_STREQ(mSettings->GetLevelStatus(2).CStr(), "playing");
  EXPECT_STREQ(mSettings->GetLevelStatus(3).CStr(), "available");
  EXPECT_STREQ(mSettings->GetLevelStatus(4).CStr(), "locked");
  EXPECT_EQ(mSettings->GetLevelPoints(1), 100);
  EXPECT_EQ(mSettings->GetLevelPoints(2), 0);
  EXPECT_EQ(mSettings->GetLevelPoints(3), 7);
  EXPECT_TRUE(mSettings->HasExpertLevelAchieved(3));
  EXPECT_FALSE(mSettings->HasExpertLevelAchieved(4));

  // Reads outside 1..40 answer the neutral value and change nothing stored.
  EXPECT_STREQ(mSettings->GetLevelStatus(0).CStr(), "");
  EXPECT_STREQ(mSettings->GetLevelStatus(41).CStr(), "");
  EXPECT_EQ(mSettings->GetLevelPoints(-1), 0);
  EXPECT_FALSE(mSettings->IsMainCharacterFound(41));
  // Writes outside 1 to 40 are dropped; the row of 40 "false;" items at the end shows that the
  // list didn't grow.
  mSettings->SetLevelStatus(0, "complete");
  mSettings->SetMainCharacterFound(41, true);

  mSettings->SetLevelStatus(4, "available");
  // Changing one item stores the whole list in its padded form: 4 items and 36 locked ones make
  // 40.
  EXPECT_EQ(Stored("level_status", 0), "complete;playing;available;available;" + Repeat("locked;", 36));
  mSettings->SetExpertGoal(1, false);
  EXPECT_EQ(Stored("expert_goal", 0), "false;false;true;" + Repeat("false;", 37));
  EXPECT_EQ(Stored("main_character_found_status", 0), Repeat("false;", 40));
}

TEST_F(Settings, CountersSkinsAndNamesOfTheCurrentPlayer) {
  mSettings->CreateNewUser("Ann");
  EXPECT_TRUE(mSettings->IsNameInUse("Ann"));
  // Names are compared with regard to case, and an empty name never counts as taken.
  EXPECT_FALSE(mSettings->IsNameInUse("ann"));
  EXPECT_FALSE(mSettings->IsNameInUse(""));

  // A new player owns item 1 and has it selected. Buying records an item in its own row, while
  // SetSkinItem chooses the one in use.
  EXPECT_EQ(mSettings->GetSkinItem("metamap_zude"), 1);
  EXPECT_TRUE(mSettings->HasSkinItem("metamap_zude", 1));
  EXPECT_FALSE(mSettings->HasSkinItem("metamap_zude", 2));
  mSettings->BuySkinItem("metamap_zude", 2);
  EXPECT_TRUE(mSettings->HasSkinItem("metamap_zude", 2));
  EXPECT_EQ(Stored("metamap_zude_2", 0), "1");
  mSettings->SetSkinItem("metamap_zude", 2);
  EXPECT_EQ(mSettings->GetSkinItem("metamap_zude"), 2);

  mSettings->SetSpecialElementsToSpend(2, 5);
  // Kind 6 is outside the known kinds, so the 9 is dropped and reads back as 0. Kind 2 is the
  // counter kept in "caries_left".
  mSettings->SetSpecialElementsToSpend(6, 9);
  EXPECT_EQ(mSettings->GetCariesToSpend(), 5);
  EXPECT_EQ(Stored("caries_left", 0), "5");
  EXPECT_EQ(mSettings->GetSpecialElementsToSpend(6), 0);
  EXPECT_EQ(mSettings->GetSpecialElementsToSpend(0), 0);

  mSettings->ChangeCurrentUserName("Anna");
  EXPECT_STREQ(mSettings->GetUserName(0).CStr(), "Anna");
}

TEST_F(Settings, TheSceneInProgressIsSavedWithItsLevelAndResetWhenCompleted) {
  mSettings->CreateNewUser("Ann");
  TGameState::Get()->SetState("level", 3);
  mSettings->SaveCurrentLevel();  // no scene loaded: nothing to save
  EXPECT_EQ(Stored("current_level_serialization", 0), "");
  std::shared_ptr<TScene> scene = shelltest::CacheEmptyScene(3);
  // The scene's own text carries no level number; SaveCurrentLevel puts "level=3;" before it so
  // that the saved play can be matched to its level.
  scene->Deserialize("2;4560;0;0;");
  mSettings->SetTutorialOn(true);  // a lesson on: saved all the same
  mSettings->SaveCurrentLevel();
  EXPECT_EQ(Stored("current_level_serialization", 0), "level=3;2;4560;0;0;");
  EXPECT_STREQ(mSettings->GetCurrentLevelSerialization().CStr(), "level=3;2;4560;0;0;");
  mSettings->SetTutorialOn(false);

  mSettings->SetLevelStatus(3, "playing");
  // Completing the level clears the saved text and also resets the scene still in the cache, or
  // the next play would go on from the old state.
  mSettings->CompleteCurrentLevel();
  EXPECT_EQ(Stored("current_level_serialization", 0), "");
  EXPECT_EQ(scene->Serialize(), "0;0;0;0;");  // a fresh play of the scene
  // Selecting the same player again is enough to empty the cache. The test still holds the scene
  // through its own pointer, so the null below means that the cache let go of it.
  mSettings->SetCurrentUser(0);  // a player change empties the scene cache
  EXPECT_EQ(TScene::Find(3), nullptr);
}

}  // namespace
