// ctest-labels: unit scores shell
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/services/qvhiscores.h"
#include "../platform/filetest.h"

namespace {

// Checks the high-score client on a temporary user folder, with the config values set before a
// client is built. A restart is played by letting one client go out of scope and building another
// on the same folder. The constructor flag decides whether scores reach the disk, and the player
// and mode parameters set last decide whom later calls concern.
class QvHiscoresTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mTemp.Path().c_str(), "", "");
    ClearConfig();
    SetConfig("encryptionkey", "Vq7Mp2LxR9dK");
    SetConfig("gamename", "game");
    SetConfig("version", "1.2");
  }
  void TearDown() override {
    ClearFileSystem();
    SetDataFolders("", "", "");
    ClearConfig();
  }

  // Exists before SetUp and outlasts TearDown, which detaches the data folders before the
  // directory goes.
  filetest::TempFolder mTemp{"qvhiscores"};
};

TEST_F(QvHiscoresTest, ScoresOfThePlayerAndModeSurviveARestartWithLowerCaseGuids) {
  {
    TQvHiscores client(true);
    EXPECT_STREQ(client.GetGameId().CStr(), "game");
    client.SetParameter(TQvHiscores::kParamGameMode, "game_story");
    client.SetParameter(TQvHiscores::kParamPlayer, "Ann");
    client.AddLocalScore(500, true, nullptr);
    client.SetParameter(TQvHiscores::kParamPlayer, "Bob");
    client.AddLocalScore(700, true, nullptr);
    // Bob is the current player here, so after the restart Ann has no medal and Bob has one.
    client.AddMedal("game_zude", 0, "");
  }
  TQvHiscores client(true);
  client.SetParameter(TQvHiscores::kParamGameMode, "game_story");
  client.SetParameter(TQvHiscores::kParamPlayer, "Ann");
  // Counts the rows of both players, not just Ann's.
  ASSERT_EQ(client.GetScoreCount(true), 2);
  EXPECT_EQ(client.GetScoreCount(false), 0);
  int score = 0, rank = 0;
  // Positions count from 1 by falling score: Bob's 700 is first, Ann's 500 second. Position 1 is
  // refused below because it isn't Ann's.
  ASSERT_TRUE(client.GetPlayerScore(2, &score, &rank, nullptr, 0));
  EXPECT_EQ(score, 500);
  EXPECT_EQ(rank, 2);
  EXPECT_FALSE(client.GetPlayerScore(1, &score, &rank, nullptr, 0));
  EXPECT_EQ(client.GetMedalCount(), 0);
  client.SetParameter(TQvHiscores::kParamPlayer, "Bob");
  EXPECT_EQ(client.GetMedalCount(), 1);

  const THiscoreTable* table = client.GetStore().FindTable("game_story");
  ASSERT_NE(table, nullptr);
  EXPECT_STREQ(table->rows[0].version.CStr(), "1.2");
  for (const THiscoreRow& row : table->rows) {
    std::string guid = row.guid.CStr();
    ASSERT_EQ(guid.size(), 32u);
    for (char c : guid) EXPECT_TRUE(std::isdigit(c) || (c >= 'a' && c <= 'f')) << guid;
  }
  EXPECT_NE(table->rows[0].guid, table->rows[1].guid);

  // Another mode has its own table.
  client.SetParameter(TQvHiscores::kParamGameMode, "game_other");
  EXPECT_EQ(client.GetScoreCount(true), 0);
}

TEST_F(QvHiscoresTest, WithoutSavingNothingReachesTheDiskAndAccountsAreRemembered) {
  {
    TQvHiscores client(false);
    client.SetParameter(TQvHiscores::kParamPlayer, "Ann");
    client.AddLocalScore(5, true, nullptr);
    EXPECT_FALSE(client.GetAccount(nullptr, nullptr));
    // Put straight into the store under the current player's name, which is how GetAccount finds
    // it.
    client.GetStore().Accounts()["Ann"] = THiscoreAccount{"Ann", "ann42", "secret"};
    TString user, password;
    ASSERT_TRUE(client.GetAccount(&user, &password));
    EXPECT_STREQ(user.CStr(), "ann42");
    EXPECT_STREQ(password.CStr(), "");  // a password is never handed out
  }
  // Checked after the client is gone, so a save made on destruction would be noticed too.
  EXPECT_FALSE(FileExists("user:hiscore.dat"));
}

}  // namespace
