// ctest-labels: unit onlinescores playflow
// The high-score screen with no score server set up (the built-in address is a placeholder): the
// local table works and says so when empty, the player is told online scores are not set up, no
// button offers the world tables or sending, and "Privacy policy" says nothing leaves the computer.
#include <filesystem>
#include <fstream>

#include "core/platform/log.h"
#include "core/services/qvhiscores.h"
#include "game/core/onlinescores.h"
#include "game/screens/hiscorewindow.h"
#include "tests/game/screens/screen_fixture.h"

namespace {

class NoScoreServer : public shelltest::LiveScreenTest {
 protected:
  void SetUp() override {
    LiveScreenTest::SetUp();
    // The client reads "hiscoreserver.txt" in the current folder, the program's: new for each test.
    ASSERT_FALSE(std::filesystem::exists("hiscoreserver.txt"));
    UseSourceScripts({"screenkit", "hiscore", "message"});
    UseSourceStrings();
  }
  // The settings made afresh, so the score client reads the current folder again.
  void NewSettings() {
    TSettings::Destroy();
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
    mSettings->SetCurrentUser(0);
    mSettings->UpdateGameState();
  }
  void Open() {
    Run("return function() gResult = DoModal('scripts/hiscore.lua') end");
    Tick(8);
  }
};

TEST_F(NoScoreServer, OnlyAServerFileOrAModuleSetsUpOnlineScores) {
  NewSettings();
  EXPECT_EQ(mSettings->GetHiscores()->GetServerUrl(), TString(kDefaultHiscoreServer));
  EXPECT_FALSE(OnlineScoresSetUp());
  EXPECT_FALSE(OnlineScoresSetUp(nullptr));
  std::ofstream("hiscoreserver.txt") << "https://scores.example.net/go/hiscore\n";
  NewSettings();
  EXPECT_TRUE(OnlineScoresSetUp());
  std::ofstream("hiscoreserver.txt") << "\n";  // an empty line names nothing
  NewSettings();
  EXPECT_FALSE(OnlineScoresSetUp());
}

TEST_F(NoScoreServer, TheLocalTableAloneWithTheReasonAndNoServerButtons) {
  NewSettings();
  mSettings->GetHiscores()->AddLocalScore(50, true, nullptr);
  Open();
  EXPECT_TRUE(IsShown("offline"));
  EXPECT_TRUE(IsShown("name1"));
  EXPECT_FALSE(IsShown("empty"));
  for (const char* name : {"rightpanel", "rightpanelsmall", "info", "eligible", "server", "error"})
    EXPECT_FALSE(IsShown(name)) << name;
  // Privacy policy: a message that nothing leaves the computer, and a log line.
  TLogCapture log;
  ClickWindow("privacy");
  EXPECT_NE(Find("messageDialog"), nullptr);
  EXPECT_TRUE(log.Contains("Privacy policy: online scores are not set up"));
  ClickWindow("ok");
  EXPECT_EQ(Find("messageDialog"), nullptr);
  EXPECT_NE(Find("hiscorewindow"), nullptr);
}

TEST_F(NoScoreServer, AnEmptyTableSaysItIsEmpty) {
  NewSettings();
  Open();
  EXPECT_TRUE(IsShown("empty"));
  EXPECT_FALSE(IsShown("name1"));
}

}  // namespace
