// ctest-labels: unit shell
#include "game/shell/gamemain.h"
#include "tests/game/shell/shell_fixture.h"

#include <string>
#include <vector>

namespace {

// Holds each value sent as "key=value", in order of arrival. It lives outside the fixture, so the
// test empties it before use.
std::vector<std::string> gSent;

class TRecordingHandler : public TGameStateHandler {
 public:
  bool SetValue(const TString& key, const TString& value) override {
    gSent.push_back(std::string(key.CStr()) + "=" + value.CStr());
    return false;
  }
};

using GameMainTest = shelltest::ShellTest;

TEST_F(GameMainTest, TheMetricsPlanIsSentInOrder) {
  gSent.clear();
  // The version has to be set before the plan is declared, because the plan sends it as
  // add-value=1.0.3.
  SetConfig("version", "1.0.3");
  TGameState::AddHandler(new TRecordingHandler);
  DeclareMetricsPlan();
  std::vector<std::string> expected = {
      "SessionTime=1",          "begin-session=SessionData",      "add-value=1.0.3",
      "add-timer=SessionTime",  "add-timer=StoryModeSessionTime", "add-timer=ComicScreenTime",
      "add-timer=HelpScreenTime", "add-timer=MainMenuScreenTime", "add-timer=MedalScreenTime",
      "end-session=SessionData", "NumMedalsEarned=0"};
  // Each mark adds four entries, from begin-elapsed(15)=Progress-15 to
  // end-elapsed(15)=Progress-15. With the 11 above that makes 27, and a missing, extra or swapped
  // entry fails the comparison.
  for (int minutes : {15, 30, 45, 59}) {
    std::string block = "Progress-" + std::to_string(minutes);
    expected.push_back("begin-elapsed(" + std::to_string(minutes) + ")=" + block);
    expected.push_back("add-state=level");
    expected.push_back("add-state=NumMedalsEarned");
    expected.push_back("end-elapsed(" + std::to_string(minutes) + ")=" + block);
  }
  EXPECT_EQ(gSent, expected);
}

}  // namespace
