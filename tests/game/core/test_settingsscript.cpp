// ctest-labels: unit shell
#include "game/core/settings.h"
#include "tests/game/core/game_fixture.h"

namespace {

// Calls every script function of the settings object; a missing one stops the script early.
const char kScript[] = R"lua(
failures = ""
function check(ok, what) if not ok then failures = failures .. what .. "; " end end
function DoModal(path) lastModal = path end
function SwapToModal(path) lastModal = path end

-- Display, sound, players
check(GetNumUsers() == 0, "no players")
CreateNewUser("Ann")
CreateNewUser("Bob")
check(GetNumUsers() == 2, "two players")
SetCurrentUser(1.9)
check(GetCurrentUserName() == "Bob", "SetCurrentUser(1.9)")
SetCurrentUser(-0.5)
check(GetCurrentUserName() == "Ann", "SetCurrentUser(-0.5)")
ChangeCurrentUserName("Anna")
check(IsNameInUse("Anna") == true and IsNameInUse("Ann") == false, "IsNameInUse")
check(type(ToggleFullScreen()) == "boolean", "ToggleFullScreen")
ToggleSoundMute()
check(GetState("mute") == "1", "ToggleSoundMute")
SetCurrentGameMode(0)
check(CheatsEnabled() == false, "CheatsEnabled")
QuitToMainMenu()  -- with no modal window above the base screen: nothing
DeleteUser(1)
check(GetNumUsers() == 1 and GetCurrentUserName() == "Anna", "DeleteUser")

-- Scores and medals
LogHighScore(1000, true, false)
check(NumEarnedMedals() == 1 and NumMedalsToSubmit() == 1, "medal counts")
local zude = GetMedalName(0)
check(zude == "vinzor-marquelle-pellund_zude", "GetMedalName")
check(GetMedalType(0) == 0, "GetMedalType")
check(GetMedalGameMode(0) == "vinzor-marquelle-pellund_story", "GetMedalGameMode")
check(GetMedalGameData(0) == "12345", "GetMedalGameData")
check(GetSawMedal(zude) == false, "GetSawMedal before")
SetSawMedal(zude, true)
check(GetSawMedal(zude) == true, "SetSawMedal")
check(GetQVGameModeName(0) == "vinzor-marquelle-pellund_story" and GetQVGameModeName(1) == "", "GetQVGameModeName")
check(GetQVMedalName(9) == "vinzor-marquelle-pellund_allstars" and GetQVMedalName(10) == "", "GetQVMedalName")
SetMedalsSubmited(true)
check(IsMedalsSubmited() == true, "IsMedalsSubmited")

-- Levels
check(GetChapterStatus(1) == "available" and GetChapterStatus(2) == "locked", "GetChapterStatus")
check(GetLevelStatus(3) == "locked", "GetLevelStatus")
check(GetLevelPoints(1) == 0, "GetLevelPoints")
UpdateGameState()
check(GetCurrentLevel() == 1 and GetMaxLevel() == 1, "current and max level")
check(GetCurrentPuzzle() == "scripts/puzzle_1.lua", "GetCurrentPuzzle")
NextLevel()
check(GetLevelStatus(1) == "complete" and GetCurrentLevel() == 2, "NextLevel")
SaveCurrentLevel()
check(IsAnotherPlayingLevel(2) == false and GetAnotherPlayingLevel(2) == -1, "another playing level")
ResetOtherPlayingLevels(2)
check(IsLevelAchievementFound(1, "zude") == false, "IsLevelAchievementFound")
check(HasSpecialPieceBeenFound(1) == false and HasExpertLevelAchieved(1) == false, "finds")
check(IsGameFinished() == false and GetStarsFound(1) == 0, "IsGameFinished, GetStarsFound")

-- Collectibles and counters
check(MainCharactersToFind() == 40, "MainCharactersToFind")
SetMainCharactersToSpend(3)
check(GetMainCharactersToSpend() == 3, "main characters")
SetBobiesToSpend(1) SetCariesToSpend(2) SetFeedBottlesToSpend(3) SetCDsToSpend(4) SetStatuesToSpend(5)
check(GetBobiesToSpend() == 1 and GetCariesToSpend() == 2 and GetFeedBottlesToSpend() == 3 and
      GetCDsToSpend() == 4 and GetStatuesToSpend() == 5, "chapter counters")
SetSpecialElementsToSpend(5, 7)
check(GetSpecialElementsToSpend(5) == 7 and GetStatuesToSpend() == 7, "SetSpecialElementsToSpend")
check(ChapterElementsToFind(true, 0) == 40 and ChapterElementsToFind(false, 2) == 8, "ChapterElementsToFind")

-- Tutorials, comics and briefing
check(IsShowComics() == false and IsShowSceneBriefing() == true, "comics and briefing")
SetImageTutorialDone(true)
check(IsImageTutorialDone() == true, "image tutorial")
check(IsDescriptionTutorialDone() == false and IsSilhouetteTutorialDone() == false, "other tutorials")
check(IsTutorialDone("kHintTut") == false, "IsTutorialDone before")
SetTutorialDone("kHintTut", true)
check(IsTutorialDone("kHintTut") == true and IsTutorialDone("hint") == false, "SetTutorialDone")
SetCurrentTutorialPass(3)
check(GetCurrentTutorialPass() == 3, "tutorial pass")
SetTutorialOn(true)
check(IsTutorialOn() == true, "tutorial mode")
ShowHintTutorial()
check(lastModal == "scripts/tutorialoverlay.lua" and GetState("show_hint_tutorial") == "true", "ShowHintTutorial")
PlayInitTutorialSound()

-- Skins and arithmetic
SetSkinItem("hat", 3)
check(GetSkinItem("hat") == 3 and GetSkinItem("coat") == 1, "skin items")
BuySkinItem("hat", 2)
check(HasSkinItem("hat", 2) == true and HasSkinItem("hat", 3) == false and HasSkinItem("coat", 1) == true, "HasSkinItem")
check(Module(-7, 3) == -1 and Module(7, 3) == 1 and Module(7, -3) == 1, "Module")
check(Module(5, 0) == 0 and Module(-2147483648, -1) == 0, "Module without a remainder")
done = "yes"
)lua";

using SettingsScript = shelltest::GameTest;

// check() adds the label of a failed step to the global failures and goes on, so one run can name
// several failures. The script's own DoModal and SwapToModal only note the path in lastModal,
// which is how ShowHintTutorial is checked. The steps share one state and build on each other:
// DeleteUser(1) removes Bob and leaves Anna, whom the later steps work on.
TEST_F(SettingsScript, AScriptCallsEverySettingsFunction) {
  // The settings object has to exist before the script runs, since its functions are Lua globals
  // only while it lives. The script's first check also counts on starting with no players.
  TSettings::Create()->ApplyPreferences();
  // Fractional indexes are cut toward zero: 1.9 must select player 1, Bob, and -0.5 player 0, Ann.
  // Module takes the sign of its first argument, as C++ does: -7 and 3 give -1, where Lua's own %
  // gives 2. A zero divisor and the smallest int by -1 must give 0, since a plain C++ int
  // remainder is undefined for both.
  mScript->DoLuaString(kScript);
  EXPECT_STREQ(mScript->GetGlobalString("failures").CStr(), "");
  // Set on the script's last line. A Lua error on the way may leave failures empty, so the
  // expectation above could hold for a script that ran only half.
  EXPECT_STREQ(mScript->GetGlobalString("done").CStr(), "yes") << "the script stopped early";

  // The object's functions go with it; a global rebound since stays.
  mScript->DoLuaString("function Module(a, b) return 99 end");
  // The rebinding has to come before this: the removal must tell a global that still holds the
  // object's function from one that a script has replaced.
  TSettings::Destroy();
  // Module(1, 2) shows which function answers: the object's own would give the remainder 1, the
  // rebound one gives 99. Were the global removed, the call would raise an error and gone would
  // stay unset.
  mScript->DoLuaString("gone = tostring(type(GetNumUsers) == 'nil' and type(NextLevel) == 'nil' and Module(1, 2) == 99)");
  EXPECT_STREQ(mScript->GetGlobalString("gone").CStr(), "true");
}

}  // namespace
