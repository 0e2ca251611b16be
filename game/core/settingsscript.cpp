// The settings object's script functions: thin adaptors over its operations, bound as globals of
// the window script while the object lives.
#include "core/audio/sound.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/gameglobals.h"
#include "game/core/onlinescores.h"
#include "game/core/settings.h"

namespace {

// The online-score check takes a high-score object, not the settings, so this adaptor accepts the
// settings the binding hands it and passes on the result of GetHiscores().
bool OnlineScoresSetUpFor(TSettings* settings) { return OnlineScoresSetUp(settings->GetHiscores()); }

// The screen's layout for the screens' scripts (gameglobals.h).
int TrayTopFor(TSettings*) { return kTrayTop; }

}  // namespace

// Ties script names to this object. Member links a name to a method called on this; ObjectFunction
// links one to a free function that receives this as its argument. The names are plain strings the
// compiler cannot check against the scripts: renaming a method leaves its script name alone, but
// changing a string cuts off the scripts that call it. The entries are given the bare this
// pointer, so they must not be called once the object is gone.
void TSettings::RegisterScriptFunctions() {
  // The set is stored before it is filled: b refers to the set mBindings points at, so assigning
  // mBindings again further down could leave b on the old one.
  mBindings = NewWindowSystemBindings();
  TLuaBindingSet& b = *mBindings;
  // Display, sound, players.
  b.Member("ToggleFullScreen", this, &TSettings::ToggleFullScreen);
  b.Member("ToggleSoundMute", this, &TSettings::ToggleSoundMute);
  b.Member("SetCurrentGameMode", this, &TSettings::SetCurrentGameMode);
  b.Member("GetNumUsers", this, &TSettings::GetNumUsers);
  b.Member("CreateNewUser", this, &TSettings::CreateNewUser);
  b.Member("SetCurrentUser", this, &TSettings::SetCurrentUser);
  b.Member("ChangeCurrentUserName", this, &TSettings::ChangeCurrentUserName);
  b.Member("GetCurrentUserName", this, &TSettings::GetCurrentUserName);
  b.Member("DeleteUser", this, &TSettings::DeleteUser);
  b.Member("IsNameInUse", this, &TSettings::IsNameInUse);
  b.Member("QuitToMainMenu", this, &TSettings::QuitToMainMenu);
  b.Member("CheatsEnabled", this, &TSettings::CheatsEnabled);
  // Scores and medals.
  b.Member("LogHighScore", this, &TSettings::LogHighScore);
  // Goes through the adaptor above, so the high scores are fetched at the time of the call, not
  // when the name is bound.
  b.ObjectFunction("OnlineScoresSetUp", this, &OnlineScoresSetUpFor);
  b.Member("NumMedalsToSubmit", this, &TSettings::NumMedalsToSubmit);
  b.Member("NumEarnedMedals", this, &TSettings::NumEarnedMedals);
  b.Member("GetMedalName", this, &TSettings::GetMedalName);
  b.Member("GetMedalType", this, &TSettings::GetMedalType);
  b.Member("GetMedalGameMode", this, &TSettings::GetMedalGameMode);
  b.Member("GetMedalGameData", this, &TSettings::GetMedalGameData);
  b.Member("GetSawMedal", this, &TSettings::GetSawMedal);
  b.Member("SetSawMedal", this, &TSettings::SetSawMedal);
  b.Member("GetQVGameModeName", this, &TSettings::GetQVGameModeName);
  b.Member("GetQVMedalName", this, &TSettings::GetQVMedalName);
  // The spelling is part of the name scripts look up, here and in the next entry. Correcting it
  // means changing the calling scripts too.
  b.Member("SetMedalsSubmited", this, &TSettings::SetMedalsSubmited);
  b.Member("IsMedalsSubmited", this, &TSettings::IsMedalsSubmited);
  // Levels.
  b.Member("GetChapterStatus", this, &TSettings::GetChapterStatus);
  b.Member("GetLevelStatus", this, &TSettings::GetLevelStatus);
  b.Member("GetLevelPoints", this, &TSettings::GetLevelPoints);
  b.Member("UpdateGameState", this, &TSettings::UpdateGameState);
  b.Member("GetCurrentLevel", this, &TSettings::GetCurrentLevel);
  // The settings object plays no part in the answer: the adaptor ignores it and returns the
  // constant kTrayTop.
  b.ObjectFunction("GetTrayTop", this, &TrayTopFor);
  b.Member("GetMaxLevel", this, &TSettings::GetMaxLevel);
  b.Member("GetCurrentPuzzle", this, &TSettings::GetCurrentPuzzle);
  b.Member("NextLevel", this, &TSettings::NextLevel);
  b.Member("SaveCurrentLevel", this, &TSettings::SaveCurrentLevel);
  b.Member("IsAnotherPlayingLevel", this, &TSettings::IsAnotherPlayingLevel);
  b.Member("GetAnotherPlayingLevel", this, &TSettings::GetAnotherPlayingLevel);
  b.Member("ResetOtherPlayingLevels", this, &TSettings::ResetOtherPlayingLevels);
  b.Member("IsLevelAchievementFound", this, &TSettings::IsLevelAchievementFound);
  b.Member("HasSpecialPieceBeenFound", this, &TSettings::HasSpecialPieceBeenFound);
  b.Member("HasExpertLevelAchieved", this, &TSettings::HasExpertLevelAchieved);
  b.Member("IsGameFinished", this, &TSettings::IsGameFinished);
  b.Member("GetStarsFound", this, &TSettings::GetStarsFound);
  b.Member("GetStoredPowerups", this, &TSettings::GetStoredPowerups);
  // Collectibles and counters.
  b.Member("MainCharactersToFind", this, &TSettings::MainCharactersToFind);
  b.Member("SetMainCharactersToSpend", this, &TSettings::SetMainCharactersToSpend);
  b.Member("GetMainCharactersToSpend", this, &TSettings::GetMainCharactersToSpend);
  b.Member("SetBobiesToSpend", this, &TSettings::SetBobiesToSpend);
  b.Member("GetBobiesToSpend", this, &TSettings::GetBobiesToSpend);
  b.Member("SetCariesToSpend", this, &TSettings::SetCariesToSpend);
  b.Member("GetCariesToSpend", this, &TSettings::GetCariesToSpend);
  b.Member("SetFeedBottlesToSpend", this, &TSettings::SetFeedBottlesToSpend);
  b.Member("GetFeedBottlesToSpend", this, &TSettings::GetFeedBottlesToSpend);
  b.Member("SetCDsToSpend", this, &TSettings::SetCDsToSpend);
  b.Member("GetCDsToSpend", this, &TSettings::GetCDsToSpend);
  b.Member("SetStatuesToSpend", this, &TSettings::SetStatuesToSpend);
  b.Member("GetStatuesToSpend", this, &TSettings::GetStatuesToSpend);
  b.Member("SetSpecialElementsToSpend", this, &TSettings::SetSpecialElementsToSpend);
  b.Member("GetSpecialElementsToSpend", this, &TSettings::GetSpecialElementsToSpend);
  b.Member("ChapterElementsToFind", this, &TSettings::ChapterElementsToFind);
  // Tutorials, comics and briefing.
  b.Member("IsShowComics", this, &TSettings::IsShowComics);
  b.Member("IsShowSceneBriefing", this, &TSettings::IsShowSceneBriefing);
  b.Member("SetImageTutorialDone", this, &TSettings::SetImageTutorialDone);
  b.Member("IsImageTutorialDone", this, &TSettings::IsImageTutorialDone);
  b.Member("IsDescriptionTutorialDone", this, &TSettings::IsDescriptionTutorialDone);
  b.Member("IsSilhouetteTutorialDone", this, &TSettings::IsSilhouetteTutorialDone);
  // Script name and method differ here: IsTutorialDone reaches IsTutorialDoneByName, and the next
  // entry sends SetTutorialDone to SetTutorialDoneByName.
  b.Member("IsTutorialDone", this, &TSettings::IsTutorialDoneByName);
  b.Member("SetTutorialDone", this, &TSettings::SetTutorialDoneByName);
  b.Member("SetCurrentTutorialPass", this, &TSettings::SetCurrentTutorialPass);
  b.Member("GetCurrentTutorialPass", this, &TSettings::GetCurrentTutorialPass);
  b.Member("SetTutorialOn", this, &TSettings::SetTutorialOn);
  b.Member("IsTutorialOn", this, &TSettings::IsTutorialOn);
  b.Member("ShowHintTutorial", this, &TSettings::ShowHintTutorial);
  b.Member("PlayInitTutorialSound", this, &TSettings::PlayInitTutorialSound);
  // Skins and arithmetic.
  b.Member("SetSkinItem", this, &TSettings::SetSkinItem);
  b.Member("GetSkinItem", this, &TSettings::GetSkinItem);
  b.Member("BuySkinItem", this, &TSettings::BuySkinItem);
  b.Member("HasSkinItem", this, &TSettings::HasSkinItem);
  b.Member("Module", this, &TSettings::Module);
}

// Does nothing when there is no tutorial sound. Stop comes before Play so that a second call while
// the sound is still running starts it over.
void TSettings::PlayInitTutorialSound() {
  if (!mTutorialSound) return;
  mTutorialSound->Stop();
  mTutorialSound->Play(false);
}

// Closes modal windows from the top down until the top one has no parent, and leaves that one
// open. With a parentless window at the bottom and two child modals above it, the upper child goes
// first, then the lower, and the third pass stops at the bottom window.
void TSettings::QuitToMainMenu() {
  TWindowManager* manager = GetWindowManager();
  if (manager == nullptr) return;
  while (TModalWindow* top = manager->GetTopModal()) {
    // Tested before the pop, so the parentless window is never popped by this loop.
    if (top->GetParent() == nullptr) break;
    manager->DoPopModal(top->GetIdString());
    // A pop that leaves the same window on top would repeat for ever, so the loop gives up. Only
    // the pointer is compared: after the pop the window may no longer exist, and top must not be
    // dereferenced here.
    if (manager->GetTopModal() == top) break;
  }
}
