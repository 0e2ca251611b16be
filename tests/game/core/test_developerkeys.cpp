// ctest-labels: unit shell firstplay
// The map's chapter keys leave the player where finishing those chapters would: the chapters'
// levels done, the next level open and reached, the comics already seen marked so.
#include <string>

#include "core/platform/prefsdb.h"
#include "game/core/settings.h"
#include "tests/game/core/player_fixture.h"

namespace {

class DeveloperKeys : public shelltest::PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    SetConfig("cheatmode", "1");
  }
  std::string Status(int level) { return mSettings->GetLevelStatus(level).CStr(); }
  bool ComicsAfter(int level) {
    TGameState::Get()->SetState("level", level);
    return mSettings->IsShowComics();
  }
};

TEST_F(DeveloperKeys, EachChapterKeyOpensTheNextChapter) {
  struct Case {
    int command;  // keys '1' to '5'
    int last;     // the last level done
  };
  for (const Case& c : {Case{0, 8}, Case{1, 16}, Case{2, 24}, Case{3, 32}}) {
    SCOPED_TRACE("command " + std::to_string(c.command));
    mSettings->CreateNewUser(TString::Format("Key %d", c.command + 1));  // a fresh player, made current
    ASSERT_EQ(Status(2), "locked");
    mSettings->RunCheat(c.command);
    for (int level = 1; level <= c.last; ++level) EXPECT_EQ(Status(level), "complete") << level;
    EXPECT_EQ(Status(c.last + 1), "available");
    EXPECT_EQ(Status(c.last + 2), "locked");
    EXPECT_EQ(mSettings->GetMaxLevel(), c.last + 1);
    EXPECT_EQ(std::string(State("maxlevel").CStr()), std::to_string(c.last + 1));
    int chapter = c.last / 8 + 1;
    EXPECT_STREQ(mSettings->GetChapterStatus(chapter).CStr(), "available");
    EXPECT_STREQ(mSettings->GetChapterStatus(chapter + 1).CStr(), "locked");
    // The comics of the chapters played are behind the player; the next chapter's come when its
    // first level is won.
    for (int level = 1; level <= c.last; level += 8) EXPECT_FALSE(ComicsAfter(level)) << level;
    EXPECT_TRUE(ComicsAfter(c.last + 1));
    EXPECT_FALSE(mSettings->IsGameFinished());
  }
}

TEST_F(DeveloperKeys, TheLastKeyFinishesTheGame) {
  mSettings->RunCheat(4);
  for (int level = 1; level <= 40; ++level) EXPECT_EQ(Status(level), "complete") << level;
  EXPECT_EQ(mSettings->GetMaxLevel(), 40);
  EXPECT_TRUE(mSettings->IsGameFinished());
  EXPECT_FALSE(ComicsAfter(33));
  EXPECT_FALSE(ComicsAfter(40));  // the final comics, seen when the game was finished
}

// A level in play inside the keyed chapters is done and its saved play goes; levels further on
// keep their state, and an earlier key never takes back what a later one opened.
TEST_F(DeveloperKeys, LevelsPastTheKeyKeepTheirState) {
  mSettings->SetLevelStatus(5, "playing");
  mSettings->GetPrefsDB()->SetString("current_level_serialization", "level=5;2;4560;0;0;", 0);
  mSettings->RunCheat(0);
  EXPECT_EQ(Status(5), "complete");
  EXPECT_STREQ(mSettings->GetCurrentLevelSerialization().CStr(), "");

  mSettings->RunCheat(2);
  mSettings->SetLevelStatus(25, "playing");
  mSettings->RunCheat(1);
  EXPECT_EQ(Status(24), "complete");
  EXPECT_EQ(Status(25), "playing");
  EXPECT_EQ(Status(26), "locked");
  EXPECT_EQ(mSettings->GetMaxLevel(), 25);
}

}  // namespace
