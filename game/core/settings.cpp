/*
 * Keeps player profiles, options, counters, skins and the saved play in the preferences database,
 * and builds the fixed level tables when the single TSettings object is made. Per-player values go
 * through GetPlayerInt, SetPlayerInt and their string twins, which ask PlayerIndex for the row at
 * each call, so a new "curuser" redirects them at once. SetCurrentUser is where a choice of player
 * takes effect: it stores the index, then refreshes volumes and tables and drops the cached
 * scenes. Get answers null before Create and after Destroy. Display and sound calls do nothing to
 * the platform when there is none.
 */
#include "game/core/settings.h"

#include "core/audio/sound.h"
#include "core/audio/soundmanager.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/prefsdb.h"
#include "core/render/sprites/assetmap.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/services/qvhiscores.h"
#include "game/core/gameglobals.h"
#include "game/core/levelscenes.h"

#include <cstdint>

namespace {

TSettings* gSettings = nullptr;

// Stored volumes are in thousandths, so 750 reaches the sound manager as 0.75.
constexpr int kDefaultVolume = 750;
constexpr int kSoundGroupEffects = 1000;
constexpr int kSoundGroupMusic = 1001;
constexpr int kSoundGroupWidgets = 0;

TString GameModeName() { return TString(kGameId) + TString(kGameModeSuffix); }

}  // namespace

int GetLevelCount() { return kLevelCount; }

// An earlier object is destroyed first, so two never share the preferences. The pointer is set
// after the constructor returns: code that runs during construction still gets null from Get.
TSettings* TSettings::Create() {
  Destroy();
  gSettings = new TSettings();
  return gSettings;
}

TSettings* TSettings::Get() { return gSettings; }

void TSettings::Destroy() {
  // The scenes go while the player's data they were played for is still here.
  ClearSceneCache();
  TSettings* settings = gSettings;
  // Cleared before the delete, so anything the destructor sets off sees null from Get, not a
  // half-destroyed object. With no object the delete does nothing.
  gSettings = nullptr;
  delete settings;
}

// The order matters: SetCurrentUser reads mPrefs and writes to mHiscores, so both must exist
// before it is called.
TSettings::TSettings() : mAssetMap(std::make_unique<TAssetMap>()) {
  RegisterScriptFunctions();
  mPrefs = std::make_unique<TPrefsDB>(true);
  mHiscores = std::make_unique<TQvHiscores>(true);
  mHiscores->SetParameter(TQvHiscores::kParamGameMode, GameModeName());
  // Filled before a player is chosen, because SetCurrentUser(-1) loads no tables and these values
  // then stay.
  FillFreshTables();
  SetCurrentUser(mPrefs->GetInt("curuser", -1));

  // One row per level, four counts each, with level 1 in row 0. Level 9, for example, takes row 8:
  // 6, 2, 2, 2. A change to kLevelCount needs a matching change of rows.
  static const int kComposition[kLevelCount][4] = {
      {8, 0, 0, 0}, {7, 2, 0, 0}, {7, 2, 0, 0}, {6, 2, 2, 0}, {7, 3, 1, 0}, {7, 3, 2, 0}, {8, 3, 2, 0},
      {8, 3, 3, 0}, {6, 2, 2, 2}, {6, 3, 2, 2}, {6, 3, 2, 3}, {6, 3, 3, 3}, {5, 3, 3, 4}, {6, 3, 3, 4},
      {7, 3, 3, 4}, {7, 4, 3, 4}, {6, 3, 2, 4}, {7, 3, 2, 4}, {9, 4, 2, 2}, {8, 4, 2, 4}, {7, 4, 3, 4},
      {8, 4, 3, 4}, {8, 4, 3, 5}, {8, 4, 3, 6}, {8, 3, 3, 4}, {8, 4, 3, 4}, {8, 4, 3, 5}, {9, 4, 3, 5},
      {8, 4, 3, 6}, {8, 5, 4, 5}, {9, 5, 4, 5}, {9, 5, 4, 6}, {8, 2, 2, 3}, {8, 4, 4, 6}, {8, 4, 4, 7},
      {8, 4, 4, 8}, {9, 4, 4, 8}, {9, 4, 4, 8}, {10, 4, 4, 8}, {10, 4, 4, 8}};
  for (int level = 1; level <= kLevelCount; ++level) {
    for (int column = 0; column < 4; ++column) SetLevelComposition(level, column, kComposition[level - 1][column]);
    // Columns 4 and 5 have no place in the table above and start at 0 for each level.
    SetLevelComposition(level, 4, 0);
    SetLevelComposition(level, 5, 0);
  }
  mExpertTimes[0] = 500000;
  for (int level = 1; level <= kLevelCount; ++level) {
    // The value that stands when no branch below matches, which is levels 10 to 40. The branches
    // are tested in rising order, so level 4 gets 350000 and level 7 gets 325000.
    int time = 400000;
    if (level == 1) time = 500000;
    else if (level == 2) time = 400000;
    else if (level <= 5) time = 350000;
    else if (level <= 9) time = 325000;
    mExpertTimes[level] = time;
  }
  mTutorialPass = 1;
  mTutorialOn = false;
  mAssetMap->SetAutoLoad(true);
  mTutorialSound = TSound::Get("audio/sfx/efx_scene_tutorial", false, kSoundGroupEffects);
}

TSettings::~TSettings() {
  // The bindings go first, while the preferences and high scores are still alive. The asset map is
  // only emptied here; the object itself goes with the members after this body.
  mBindings.reset();
  mAssetMap->Clear();
  mTutorialSound.reset();
  mHiscores.reset();
  mPrefs.reset();
}

void TSettings::OnDelayedTask(TString name) {
  // Both finds open the same achievements window, and other task names are ignored.
  if (name == TString("foundmaincharacter") || name == TString("foundchapterelement"))
    RunScriptText("DoModal('scripts/ingameachievements.lua')");
}

void TSettings::ApplyPreferences() {
  // A missing key counts as full screen, so a first run starts that way.
  bool full = mPrefs->GetInt("fullscreen", 1) == 1;
  if (TPlatform* platform = GetPlatform()) platform->SetDisplayMode(kScreenWidth, kScreenHeight, full);
  ApplyVolumes();
  LoadPlayerTables();
}

void TSettings::LoadPlayerTables() {
  LoadLevelStatus();
  LoadLevelPoints();
  LoadSpecialPieceStatus();
  LoadMainCharacterStatus();
  LoadChapterElementStatus();
  UpdateGameState();
  LoadExpertGoals();
}

// ---- Players ----

int TSettings::PlayerIndex() {
  // Checked at each access, so an index left past the end does no harm: with two profiles, a
  // stored 2 answers -1.
  int index = mPrefs->GetInt("curuser", -1);
  if (index < 0 || index >= mPrefs->GetUserCount()) return -1;
  return index;
}

int TSettings::GetPlayerInt(const TString& key, int defaultValue) {
  return mPrefs->GetInt(key, defaultValue, PlayerIndex());
}

void TSettings::SetPlayerInt(const TString& key, int value) { mPrefs->SetInt(key, value, PlayerIndex(), true); }

TString TSettings::GetPlayerString(const TString& key, const TString& defaultValue) {
  return mPrefs->GetString(key, defaultValue, PlayerIndex());
}

void TSettings::SetPlayerString(const TString& key, const TString& value) {
  mPrefs->SetString(key, value, PlayerIndex(), true);
}

int TSettings::GetNumUsers() { return mPrefs->GetUserCount(); }

int TSettings::GetCurrentUser() {
  int index = mPrefs->GetInt("curuser", -1);
  return index >= mPrefs->GetUserCount() ? -1 : index;
}

// An index past the last profile changes nothing. A negative one is accepted and means no player.
// "curuser" is written first because ApplyVolumes and LoadPlayerTables find their rows through
// PlayerIndex.
void TSettings::SetCurrentUser(int index) {
  if (index >= GetNumUsers()) return;
  mPrefs->SetInt("curuser", index, -1, true);
  if (index >= 0) {
    mHiscores->SetParameter(TQvHiscores::kParamPlayer, GetUserName(index));
    ApplyVolumes();
    LoadPlayerTables();
  }
  ClearSceneCache();
}

void TSettings::CreateNewUser(const TString& name) {
  // The count is the index the new profile will have: with two players, 0 and 1, the new one is 2.
  int n = GetNumUsers();
  int current = PlayerIndex();
  // Read before the switch, so the new player starts with the volumes and mute of the current one.
  int sound = mPrefs->GetInt("soundlevel", kDefaultVolume, current);
  int music = mPrefs->GetInt("musiclevel", kDefaultVolume, current);
  int off = mPrefs->GetInt("soundoff", 0, current);
  // These writes at row n must come before SetCurrentUser(n), which ignores an index not below the
  // profile count and applies the volumes it finds in that row.
  mPrefs->SetString("name", name, n, true);
  mPrefs->SetInt("soundlevel", sound, n, true);
  mPrefs->SetInt("musiclevel", music, n, true);
  mPrefs->SetInt("soundoff", off, n, true);
  SetCurrentUser(n);

  // Replaces what SetCurrentUser has just loaded from the new profile. The Store calls below take
  // no player index, so they depend on the switch already made.
  FillFreshTables();
  for (int level : kComicsLevels) mPrefs->SetInt(TString::Format("showComics_%d", level), 1, n, true);
  StoreLevelStatus();
  StoreFlags("special_piece_found_status", mSpecialPieces);
  StoreFlags("main_character_found_status", mMainCharacters);
  StoreFlags("chapter_element_found_status", mChapterElements);
  StorePoints();
  StoreFlags("expert_goal", mExpertGoals);
  mPrefs->SetString("current_level_serialization", "", n, true);
  UpdateGameState();
}

void TSettings::DeleteUser(int index) {
  if (index >= 0 && index < GetNumUsers()) mPrefs->DeleteUser(index);
  // The player before the deleted one becomes current, and the last one when there is none before.
  // Of three players, deleting 2 selects 1, and deleting 0 selects 1 of the two left. Deleting the
  // sole player gives -1, no player.
  int next = index - 1;
  if (next < 0) next = GetNumUsers() - 1;
  SetCurrentUser(next);
}

TString TSettings::GetUserName(int index) {
  if (index < 0 || index >= GetNumUsers()) return "";
  return mPrefs->GetString("name", "", index);
}

TString TSettings::GetCurrentUserName() { return GetPlayerString("name", ""); }

void TSettings::ChangeCurrentUserName(const TString& name) { SetPlayerString("name", name); }

// The current player's profile is compared too, so a player's own unchanged name counts as in use.
bool TSettings::IsNameInUse(const TString& name) {
  int count = GetNumUsers();
  for (int i = 0; i < count; ++i)
    if (mPrefs->GetString("name", "", i) == name) return true;
  return false;
}

// ---- Display and sound ----

bool TSettings::IsFullScreen() {
  TPlatform* platform = GetPlatform();
  return platform != nullptr && platform->IsFullscreen();
}

bool TSettings::ToggleFullScreen() {
  TPlatform* platform = GetPlatform();
  if (platform == nullptr) return false;
  bool wanted = !platform->IsFullscreen();
  // The preference is written only after the platform accepts the switch, so a refused one leaves
  // the stored choice as it was.
  if (!platform->SetFullscreen(wanted)) return false;
  mPrefs->SetInt("fullscreen", wanted ? 1 : 0, -1, true);
  return true;
}

void TSettings::SaveFullScreen() { mPrefs->SetInt("fullscreen", IsFullScreen() ? 1 : 0, -1, true); }

void TSettings::ApplyVolumes() {
  TPlatform* platform = GetPlatform();
  // Category volumes need the concrete TSoundManager. With another sound service, or none, nothing
  // is applied.
  auto* manager = platform ? dynamic_cast<TSoundManager*>(platform->GetSoundManager()) : nullptr;
  if (manager == nullptr) return;
  float sound = static_cast<float>(GetPlayerInt("soundlevel", kDefaultVolume)) / 1000.0f;
  float music = static_cast<float>(GetPlayerInt("musiclevel", kDefaultVolume)) / 1000.0f;
  manager->SetCategoryVolume(kSoundGroupEffects, sound);
  manager->SetCategoryVolume(kSoundGroupWidgets, sound);
  manager->SetCategoryVolume(kSoundGroupMusic, music);
  // Mute acts on the overall volume alone. The category levels stay set, so they are still in
  // place when the sound returns.
  manager->SetVolume(GetPlayerInt("soundoff", 0) == 0 ? 1.0f : 0.0f);
}

void TSettings::ToggleSoundMute() {
  // Flips the stored flag: 0 becomes 1 and 1 becomes 0.
  int muted = (GetPlayerInt("soundoff", 0) + 1) % 2;
  SetGameState("mute", muted);
  SetPlayerInt("soundoff", muted);
  TPlatform* platform = GetPlatform();
  TSoundService* manager = platform ? platform->GetSoundManager() : nullptr;
  TGameState* bus = TGameState::Get();
  if (manager != nullptr) manager->SetVolume(bus != nullptr && bus->QueryMuteGame() ? 0.0f : 1.0f);
}

void TSettings::SetCurrentGameMode(int mode) {
  // Mode 0 is the one value that passes; any other, negative ones included, leaves the mode and
  // the high-score parameter alone.
  if (static_cast<unsigned>(mode) != 0) return;
  mGameMode = mode;
  mHiscores->SetParameter(TQvHiscores::kParamGameMode, GameModeName());
}

// ---- Counters ----

void TSettings::SetStoredPowerups(int n) { SetPlayerInt("stored_powerups", n); }
int TSettings::GetStoredPowerups() { return GetPlayerInt("stored_powerups", 0); }
void TSettings::SetMainCharactersToSpend(int n) { SetPlayerInt("main_characters_left", n); }
int TSettings::GetMainCharactersToSpend() { return GetPlayerInt("main_characters_left", 0); }
void TSettings::SetBobiesToSpend(int n) { SetPlayerInt("bobies_left", n); }
int TSettings::GetBobiesToSpend() { return GetPlayerInt("bobies_left", 0); }
void TSettings::SetCariesToSpend(int n) { SetPlayerInt("caries_left", n); }
int TSettings::GetCariesToSpend() { return GetPlayerInt("caries_left", 0); }
void TSettings::SetFeedBottlesToSpend(int n) { SetPlayerInt("feeding_bottles_left", n); }
int TSettings::GetFeedBottlesToSpend() { return GetPlayerInt("feeding_bottles_left", 0); }
void TSettings::SetCDsToSpend(int n) { SetPlayerInt("CDS_left", n); }
int TSettings::GetCDsToSpend() { return GetPlayerInt("CDS_left", 0); }
void TSettings::SetStatuesToSpend(int n) { SetPlayerInt("statues_left", n); }
int TSettings::GetStatuesToSpend() { return GetPlayerInt("statues_left", 0); }

namespace {
// The order is by chapter, and the keys are those of the named counters above:
// SetSpecialElementsToSpend(3, n) and SetFeedBottlesToSpend(n) write the same value. A key renamed
// in one place would split the counter.
const char* const kCollectibleKeys[kChapterCount] = {"bobies_left", "caries_left", "feeding_bottles_left", "CDS_left",
                                                     "statues_left"};
}  // namespace

void TSettings::SetSpecialElementsToSpend(int chapter, int n) {
  if (chapter >= 1 && chapter <= kChapterCount) SetPlayerInt(kCollectibleKeys[chapter - 1], n);
}

int TSettings::GetSpecialElementsToSpend(int chapter) {
  // The range check keeps chapter - 1 inside the key table.
  if (chapter < 1 || chapter > kChapterCount) return 0;
  return GetPlayerInt(kCollectibleKeys[chapter - 1], 0);
}

void TSettings::SetCollectibleCounter(int chapter, int n) { SetSpecialElementsToSpend(chapter, n); }

void TSettings::SetShowNewLevelAnim(bool show) { SetPlayerInt("show_new_level_anim", show ? 1 : 0); }
bool TSettings::IsShowNewLevelAnim() { return GetPlayerInt("show_new_level_anim", 0) > 0; }
bool TSettings::IsGameFinished() { return GetPlayerInt("game_finished", 0) > 0; }
void TSettings::SetMedalsSubmited(bool submitted) { SetPlayerInt("medal_submited_sometime", submitted ? 1 : 0); }
bool TSettings::IsMedalsSubmited() { return GetPlayerInt("medal_submited_sometime", 0) > 0; }

// ---- Skins ----

void TSettings::SetSkinItem(const TString& key, int value) { SetPlayerInt(key, value); }
int TSettings::GetSkinItem(const TString& key) { return GetPlayerInt(key, 1); }

// Bought variants have keys of their own, such as "hat_2" for key "hat", while the bare key holds
// the selected variant. Buying therefore does not select.
void TSettings::BuySkinItem(const TString& key, int variant) {
  SetPlayerInt(TString::Format("%s_%d", key.CStr(), variant), 1);
}

bool TSettings::HasSkinItem(const TString& key, int variant) {
  // Variant 1 is owned without a purchase, which matches the default of 1 in GetSkinItem.
  return variant == 1 || GetPlayerInt(TString::Format("%s_%d", key.CStr(), variant), 0) > 0;
}

// ---- The level in progress ----

void TSettings::SaveCurrentLevel() {
  // Written in a lesson too: the play saved last must be the play on screen.
  TLevelScenes* scenes = GetLevelScenes();
  TString play = scenes ? scenes->SavedPlay(GetCurrentLevel()) : TString();
  // With no scenes or nothing to save, the earlier saved play is kept, not overwritten with an
  // empty one.
  if (play.Length() == 0) return;
  SetPlayerString("current_level_serialization", play);
}

void TSettings::ForgetSavedPlay(int level) {
  TString saved = GetCurrentLevelSerialization();
  TLevelScenes* scenes = GetLevelScenes();
  int of = scenes ? scenes->LevelOfSavedPlay(saved) : 0;
  // A save of another level stays: with level 7 saved, a call for 8 does nothing and a call for 7
  // clears it. When no level can be told, of is 0 and the save is cleared whatever the level asked
  // for.
  if (saved.Length() == 0 || (of > 0 && of != level)) return;
  SetPlayerString("current_level_serialization", "");
}

TString TSettings::GetCurrentLevelSerialization() { return GetPlayerString("current_level_serialization", ""); }

// ---- Helpers ----

void TSettings::RunScriptText(const char* text) {
  RunWindowSystemText(text);
}

void TSettings::SetGameState(const char* key, const TString& value) {
  SetGameStateOf(key, value);
}

void TSettings::SetGameState(const char* key, int value) {
  SetGameStateOf(key, value);
}

TString TSettings::GetGameState(const char* key) {
  return GameStateOf(key);
}

int TSettings::Module(int a, int b) {
  // Besides zero, INT32_MIN with -1 is undefined in C++, because the quotient does not fit in an
  // int. Other pairs keep the sign of a: -7 and 3 give -1.
  if (b == 0 || (b == -1 && a == INT32_MIN)) {
    Log("Module(%d, %d): no remainder, answering 0", a, b);
    return 0;
  }
  return a % b;
}
