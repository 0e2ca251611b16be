// Level states, the per-level lists of the current player, scores, stars, tutorials and cheats.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/log.h"
#include "core/platform/prefsdb.h"
#include "core/services/qvhiscores.h"
#include "game/core/levelscenes.h"
#include "game/core/settings.h"

namespace {

// Levels count from 1, and entry 0 of the per-level arrays is unused. Methods that are handed a
// level use this check to stay within the arrays.
bool IsLevel(int level) { return level >= 1 && level <= kLevelCount; }

// Well above the most a level can give (65,000: chapter 5, both finds, five stars, the expert
// time's bonus at its highest).
constexpr int kMaxLevelPoints = 100000;

// The items of a list text, each ended by ";" (the last one may lack it). An empty text has none.
std::vector<TString> SplitList(const TString& text) {
  std::vector<TString> items;
  int start = 0;
  const int length = text.Length();
  while (start < length) {
    // An empty item is kept, so positions still match levels: "a;;b" gives "a", an empty text and
    // "b", while "a;" gives one item.
    int end = text.FindChar(';', 0, start);
    if (end < 0) end = length;
    items.push_back(text.Substr(start, end - start));
    start = end + 1;
  }
  return items;
}

// The position is the tutorial's id, and the player's saved flags are keyed by that id. Reordering
// the names would attach old flags to other tutorials; new names belong at the end, with
// kTutorialCount raised.
const char* const kTutorialNames[kTutorialCount + 1] = {
    "",
    "kLevelTut",
    "kSearchByImageTut",
    "kHintTut",
    "kStarsTut",
    "kSearchByDescriptionTut",
    "kSearchBySilhouetteTut",
    "kDistracterBreakingTut",
    "kFirstZudeTutorial",
    "kSkinsTutorial",
    "kSecretInformerTutorial",
    "kSpecialElementsTut",
    "kTooltipsTutorial",
    "kExpertBarTut",
    "kClocksTut"};

int TutorialId(const TString& name) {
  for (int id = 1; id <= kTutorialCount; ++id)
    if (name == TString(kTutorialNames[id])) return id;
  return 0;
}

TString FreshLevelStatus(int level) { return level == 1 ? "available" : "locked"; }

}  // namespace

// ---- Lists ----

void TSettings::FillFreshTables() {
  for (int level = 1; level <= kLevelCount; ++level) {
    mLevelStatus[level] = FreshLevelStatus(level);
    mLevelPoints[level] = 0;
    mSpecialPieces[level] = false;
    mMainCharacters[level] = false;
    mChapterElements[level] = false;
    mExpertGoals[level] = false;
  }
}

void TSettings::LoadLevelStatus() {
  std::vector<TString> items = SplitList(GetPlayerString("level_status", ""));
  // A text shorter than the level count leaves the rest fresh: with three items, level 4 onwards
  // is locked. Item 0 belongs to level 1.
  for (int level = 1; level <= kLevelCount; ++level)
    mLevelStatus[level] = level <= int(items.size()) ? items[level - 1] : FreshLevelStatus(level);
}

void TSettings::StoreLevelStatus() {
  TString text;
  for (int level = 1; level <= kLevelCount; ++level) text += mLevelStatus[level] + TString(";");
  SetPlayerString("level_status", text);
}

void TSettings::LoadLevelPoints() {
  std::vector<TString> items = SplitList(GetPlayerString("level_points", ""));
  for (int level = 1; level <= kLevelCount; ++level) {
    int points = level <= int(items.size()) ? items[level - 1].ToInt() : 0;
    // The file may be edited or damaged: a level's points stay within what a level can give.
    int kept = std::clamp(points, 0, kMaxLevelPoints);
    if (kept != points) Log("Level %d: stored points %d out of range, %d kept", level, points, kept);
    mLevelPoints[level] = kept;
  }
}

void TSettings::StorePoints() {
  TString text;
  for (int level = 1; level <= kLevelCount; ++level) text += TString::Format("%d;", mLevelPoints[level]);
  SetPlayerString("level_points", text);
}

void TSettings::LoadFlags(const char* key, std::array<bool, kLevelCount + 1>& flags) {
  std::vector<TString> items = SplitList(GetPlayerString(key, ""));
  // Only the exact text "true" sets a flag; a missing or different item reads as false.
  for (int level = 1; level <= kLevelCount; ++level)
    flags[level] = level <= int(items.size()) && items[level - 1] == TString("true");
}

void TSettings::StoreFlags(const char* key, const std::array<bool, kLevelCount + 1>& flags) {
  TString text;
  for (int level = 1; level <= kLevelCount; ++level) text += flags[level] ? "true;" : "false;";
  SetPlayerString(key, text);
}

void TSettings::LoadSpecialPieceStatus() { LoadFlags("special_piece_found_status", mSpecialPieces); }
void TSettings::LoadMainCharacterStatus() { LoadFlags("main_character_found_status", mMainCharacters); }
void TSettings::LoadChapterElementStatus() { LoadFlags("chapter_element_found_status", mChapterElements); }
void TSettings::LoadExpertGoals() { LoadFlags("expert_goal", mExpertGoals); }

// ---- Levels ----

int TSettings::GetCurrentLevel() { return GetGameState("level").ToInt(); }

TString TSettings::GetCurrentPuzzle() { return TString::Format("scripts/puzzle_%d.lua", GetCurrentLevel()); }

TString TSettings::GetLevelStatus(int level) { return IsLevel(level) ? mLevelStatus[level] : TString(); }

// Dropping the saved play goes with leaving a play: "available" and "complete" mean none is under
// way, while "playing" and "replay" keep theirs. The whole list is stored at each change.
void TSettings::SetLevelStatus(int level, const TString& state) {
  if (!IsLevel(level)) return;
  if (state == TString("available") || state == TString("complete")) ForgetSavedPlay(level);
  mLevelStatus[level] = state;
  StoreLevelStatus();
}

// A chapter is as open as its first level: with eight levels a chapter, chapter 3 looks at level
// 17. Chapter 1 has no such condition.
TString TSettings::GetChapterStatus(int chapter) {
  if (chapter > kChapterCount) return "locked";
  if (chapter >= 2 && GetLevelStatus((chapter - 1) * kLevelsPerChapter + 1) == TString("locked")) return "locked";
  return "available";
}

int TSettings::GetMaxLevel() { return GetPlayerInt("maxLevel", 1); }

// The reached level only rises. A rise also makes that level the current one, since "level" in the
// game state is what GetCurrentLevel reads.
void TSettings::SetMaxLevel(int level) {
  if (GetMaxLevel() >= level) return;
  SetPlayerInt("maxLevel", level);
  SetGameState("maxlevel", level);
  SetGameState("level", level);
}

void TSettings::UpdateGameState() {
  PublishTutorialStates();
  int maxLevel = GetMaxLevel();
  SetGameState("maxlevel", maxLevel);
  SetGameState("level", maxLevel);
}

// Returns false only for the last level, which NextLevel takes as the end of the game. The level
// is read once at the start, because SetMaxLevel below may change the current one.
bool TSettings::CompleteCurrentLevel() {
  int level = GetCurrentLevel();
  TString state = GetLevelStatus(level);
  if (state == TString("available") || state == TString("playing") || state == TString("replay"))
    SetLevelStatus(level, "complete");
  if (TLevelScenes* scenes = GetLevelScenes()) scenes->ResetElements(level);
  if (level == kLevelCount) return false;
  // When the next level is already open, as after a replay, its state, the reached level and the
  // animation flag stay as they are.
  if (GetLevelStatus(level + 1) == TString("locked")) {
    SetLevelStatus(level + 1, "available");
    SetMaxLevel(level + 1);
    SetShowNewLevelAnim(true);
  }
  return true;
}

void TSettings::NextLevel() {
  if (CompleteCurrentLevel()) return;
  SetPlayerInt("game_finished", 1);
  SetLevelStatus(kLevelCount, "complete");
}

void TSettings::RestartLevel() {
  int level = GetCurrentLevel();
  TString state = GetLevelStatus(level);
  // Back to the state the level had before this play; SetLevelStatus also forgets the saved play,
  // so it is gone before the loading script runs.
  if (state == TString("playing")) SetLevelStatus(level, "available");
  else if (state == TString("replay")) SetLevelStatus(level, "complete");
  RunScriptText("SwapToModal('scripts/ingameload.lua')");
}

bool TSettings::IsAnotherPlayingLevel(int level) { return GetAnotherPlayingLevel(level) != -1; }

int TSettings::GetAnotherPlayingLevel(int level) {
  for (int other = 1; other <= kLevelCount; ++other) {
    if (other == level) continue;
    if (mLevelStatus[other] == TString("playing") || mLevelStatus[other] == TString("replay")) return other;
  }
  return -1;
}

void TSettings::ResetOtherPlayingLevels(int level) {
  for (int other = 1; other <= kLevelCount; ++other) {
    if (other == level) continue;
    // A first play falls back to "available" and a replay to "complete", so a level already won
    // keeps its win. Each change goes through SetLevelStatus and drops that level's saved play.
    if (mLevelStatus[other] == TString("playing")) SetLevelStatus(other, "available");
    else if (mLevelStatus[other] == TString("replay")) SetLevelStatus(other, "complete");
  }
}

// ---- Fixed tables ----

void TSettings::SetLevelComposition(int level, int column, int count) {
  // Out-of-range levels are pulled to the nearest end, so level 0 writes to level 1.
  level = level < 1 ? 1 : level > kLevelCount ? kLevelCount : level;
  mComposition[level][column] = count;
}

std::map<int, int> TSettings::GetLevelComposition(int level) {
  level = level < 1 ? 1 : level > kLevelCount ? kLevelCount : level;
  return mComposition[level];
}

int TSettings::GetExpertTime(int level) {
  auto it = mExpertTimes.find(level);
  // 0 stands for no expert time, and LevelPlayScore then gives no bonus for a time of 0 or more.
  return it == mExpertTimes.end() ? 0 : it->second;
}

// ---- Finds ----

bool TSettings::IsMainCharacterFound(int level) { return IsLevel(level) && mMainCharacters[level]; }
bool TSettings::IsChapterElementFound(int level) { return IsLevel(level) && mChapterElements[level]; }
bool TSettings::HasSpecialPieceBeenFound(int level) { return IsLevel(level) && mSpecialPieces[level]; }
bool TSettings::HasExpertLevelAchieved(int level) { return IsLevel(level) && mExpertGoals[level]; }

bool TSettings::IsLevelAchievementFound(int level, const TString& kind) {
  if (kind == TString("special_piece")) return HasSpecialPieceBeenFound(level);
  if (kind == TString("zude")) return IsMainCharacterFound(level);
  if (kind == TString("chapter_element")) return IsChapterElementFound(level);
  return false;
}

// The caller must pair the key with its own array, as the whole array is written under that key.
void TSettings::SetLevelFlag(const char* key, std::array<bool, kLevelCount + 1>& flags, int level, bool value) {
  if (!IsLevel(level)) return;
  flags[level] = value;
  StoreFlags(key, flags);
}

void TSettings::SetMainCharacterFound(int level, bool found) {
  SetLevelFlag("main_character_found_status", mMainCharacters, level, found);
}

void TSettings::SetChapterElementFound(int level, bool found) {
  SetLevelFlag("chapter_element_found_status", mChapterElements, level, found);
}

void TSettings::SetSpecialPieceFound(int level, bool found) {
  SetLevelFlag("special_piece_found_status", mSpecialPieces, level, found);
}

void TSettings::SetExpertGoal(int level, bool reached) {
  SetLevelFlag("expert_goal", mExpertGoals, level, reached);
}

namespace {
int CountFlags(const std::array<bool, kLevelCount + 1>& flags, int first, int last) {
  int count = 0;
  for (int level = first; level <= last; ++level) count += flags[level] ? 1 : 0;
  return count;
}
}  // namespace

int TSettings::MainCharactersToFind() { return kLevelCount - CountFlags(mMainCharacters, 1, kLevelCount); }

int TSettings::SpecialPiecesToFind() { return kLevelCount - CountFlags(mSpecialPieces, 1, kLevelCount); }

int TSettings::ChapterElementsToFind(bool all, int chapter) {
  if (all) return kLevelCount - CountFlags(mChapterElements, 1, kLevelCount);
  // An unknown chapter reports a full chapter still to find, so it cannot look finished.
  if (chapter < 1 || chapter > kChapterCount) return kLevelsPerChapter;
  int first = (chapter - 1) * kLevelsPerChapter + 1;
  return kLevelsPerChapter - CountFlags(mChapterElements, first, first + kLevelsPerChapter - 1);
}

void TSettings::OnMainCharacterFound() {
  SetGameState("last_achievement", "main_character");
  int level = GetCurrentLevel();
  // The find is paid once per level: the flag is checked before it is set, so finding it again
  // adds nothing to spend.
  if (IsLevel(level) && !mMainCharacters[level]) {
    SetMainCharacterFound(level, true);
    SetMainCharactersToSpend(GetMainCharactersToSpend() + 1);
  }
  // Asked at every find, also a repeated one; AwardMedal holds back a second announcement.
  if (MainCharactersToFind() == 0) AwardMedal(0, true);
}

void TSettings::OnChapterElementFound() {
  int level = GetCurrentLevel();
  if (!IsLevel(level)) return;
  int chapter = ChapterOfLevel(level);
  // Must come before SetChapterElementFound, which sets the flag tested here; the other way round
  // the counter would not rise.
  if (!mChapterElements[level]) SetCollectibleCounter(chapter, GetSpecialElementsToSpend(chapter) + 1);
  SetGameState("last_achievement", TString::Format("chapter_element_%d", chapter));
  SetChapterElementFound(level, true);
  // A chapter's medal has the chapter's number as its index, after medal 0 for the main
  // characters. A new award replaces the last_achievement text written above.
  if (ChapterElementsToFind(false, chapter) == 0) AwardMedal(chapter, true);
}

// ---- Stars ----

bool TSettings::IsStarFound(int level, int star) {
  return GetPlayerInt(TString::Format("star_found_%d_%d", level, star), 0) > 0;
}

void TSettings::SetStarFound(int level, int star, bool found) {
  SetPlayerInt(TString::Format("star_found_%d_%d", level, star), found ? 1 : 0);
  // Stops at the first level short of five stars, so the medal needs five on each level, not just
  // on this one.
  for (int other = 1; other <= kLevelCount; ++other)
    if (GetStarsFound(other) < 5) return;
  AwardMedal(9, true);
}

int TSettings::GetStarsFound(int level) {
  int count = 0;
  for (int star = 0; star < 5; ++star) count += IsStarFound(level, star) ? 1 : 0;
  return count;
}

// ---- Score ----

int TSettings::FinishLevelPlay(int level) {
  // Only a level being played gets a new score; any other returns its stored points. So this has
  // to run before CompleteCurrentLevel turns the state to "complete".
  TString state = GetLevelStatus(level);
  int score = state == TString("playing") || state == TString("replay") ? LevelPlayScore(level) : GetLevelPoints(level);
  // The best result is kept, while lastLevelScore gets this play's score even when it is lower.
  if (score > GetLevelPoints(level)) SetLevelPoints(level, score);
  SetGameState("lastLevelScore", score);
  return score;
}

// Needs a valid level, as the arrays are read unchecked; FinishLevelPlay ensures it because an
// invalid level has an empty status.
int TSettings::LevelPlayScore(int level) {
  int stars = GetStarsFound(level);
  // Multiplied in 64 bits so a large time does not overflow; the result is in the unit of the
  // expert times.
  int64_t time = int64_t(GetGameState("lastSceneTime").ToInt()) * 1000;
  int score = 5000 * ChapterOfLevel(level);
  if (mMainCharacters[level]) score += 5000;
  if (mChapterElements[level]) score += 5000;
  score += 1000 * stars;
  int expert = GetExpertTime(level);
  if (time < expert) {
    // k is negative, so subtracting it adds points. With an expert time of 60000, a time of 30000
    // gives k = -7500 and a bonus of 17500; a time just under 60000 gives about 10000, and 0 gives
    // 25000.
    double k = (1.0 - double(time) / double(expert)) * -15000.0;
    score += 10000 - static_cast<int>(k);
  }
  return score;
}

int TSettings::GetLevelPoints(int level) { return IsLevel(level) ? mLevelPoints[level] : 0; }

void TSettings::SetLevelPoints(int level, int points) {
  if (IsLevel(level)) mLevelPoints[level] = std::clamp(points, 0, kMaxLevelPoints);
  // The total is recounted from the table rather than adjusted, so a replaced score is not counted
  // twice. It is summed in 64 bits and capped before it becomes an int.
  int64_t total = 0;
  for (int other = 1; other <= kLevelCount; ++other) total += mLevelPoints[other];
  int sum = int(std::min<int64_t>(total, INT_MAX));
  StorePoints();
  mHiscores->AddLocalScore(sum, true, nullptr);
  SetGameState("LastGameHiScore", sum);
}

// ---- Tutorials, comics, briefing ----

bool TSettings::IsTutorialDone(int id) { return GetPlayerInt(TString::Format("tutorialdone_%d", id), 0) > 0; }

void TSettings::SetTutorialDone(int id, bool done) {
  SetPlayerInt(TString::Format("tutorialdone_%d", id), done ? 1 : 0);
  PublishTutorialStates();
}

bool TSettings::IsTutorialDoneByName(const TString& name) {
  int id = TutorialId(name);
  return id != 0 && IsTutorialDone(id);
}

void TSettings::SetTutorialDoneByName(const TString& name, bool done) {
  if (int id = TutorialId(name)) SetTutorialDone(id, done);
}

// The ids 2, 5 and 6 here and below are positions in kTutorialNames.
bool TSettings::IsImageTutorialDone() { return IsTutorialDone(2); }
bool TSettings::IsDescriptionTutorialDone() { return IsTutorialDone(5); }
bool TSettings::IsSilhouetteTutorialDone() { return IsTutorialDone(6); }
void TSettings::SetImageTutorialDone(bool done) { SetTutorialDone(2, done); }
void TSettings::SetDescriptionTutorialDone(bool done) { SetTutorialDone(5, done); }
void TSettings::SetSilhouetteTutorialDone(bool done) { SetTutorialDone(6, done); }

void TSettings::PublishTutorialStates() {
  for (int id = 1; id <= kTutorialCount; ++id)
    SetGameState(TString::Format("tutorial_%d_done", id).CStr(), IsTutorialDone(id) ? "true" : "false");
}

void TSettings::EnableLevelTutorial() {
  // At most one tutorial starts, chosen by level; the ids 11, 4 and 7 must stay in step with the
  // names beside them and in kTutorialNames.
  int level = GetCurrentLevel();
  if (level == 1 && !IsTutorialDone(11)) RunScriptText("EnableTutorial('kSpecialElementsTut', true)");
  else if (level == 2 && !IsTutorialDone(4)) RunScriptText("EnableTutorial('kStarsTut', true)");
  else if (level == 12 && !IsTutorialDone(7)) RunScriptText("EnableTutorial('kDistracterBreakingTut', true)");
}

bool TSettings::IsShowComics() {
  int level = GetCurrentLevel();
  // Comics are off until switched on for the level, and the last level's also wait for the
  // finished game.
  if (GetPlayerInt(TString::Format("showComics_%d", level), 0) <= 0) return false;
  return level != kLevelCount || IsGameFinished();
}

void TSettings::SetShowComics(int level, bool show) {
  SetPlayerInt(TString::Format("showComics_%d", level), show ? 1 : 0);
}

bool TSettings::IsShowSceneBriefing() {
  // Unlike the comics, the briefing shows by default until it is switched off for that level.
  return GetPlayerInt(TString::Format("showLevelObjectives_%d", GetCurrentLevel()), 1) > 0;
}

void TSettings::SetShowLevelObjectives(bool show) {
  SetPlayerInt(TString::Format("showLevelObjectives_%d", GetCurrentLevel()), show ? 1 : 0);
}

void TSettings::ShowHintTutorial() {
  // Set before the overlay opens, so its script can read it.
  SetGameState("show_hint_tutorial", "true");
  RunScriptText("DoModal('scripts/tutorialoverlay.lua')");
}

// ---- Cheats ----

bool TSettings::CheatsEnabled() { return GetGlobalBool("cheatmode"); }

void TSettings::ReloadLevelMap() {
  // Cached scenes could hold state from before the cheat, so they go before the map loads again.
  // The target is set before the script that loads it.
  ClearSceneCache();
  SetGameState("loadToModalTarget", "levelscreen.lua");
  RunScriptText("SwapToModal('scripts/loadtomodal.lua')");
}

void TSettings::RunCheat(int command) {
  if (!CheatsEnabled()) return;
  // The last level of each chapter at eight levels a chapter: command 2 completes levels 1 to 24.
  static const int kLastLevels[5] = {8, 16, 24, 32, 40};
  switch (command) {
    case 0: case 1: case 2: case 3: case 4:
      CompleteChaptersThrough(kLastLevels[command]);
      ReloadLevelMap();
      break;
    case 5:
      mMainCharacters.fill(true);
      StoreFlags("main_character_found_status", mMainCharacters);
      // Sets the amount to one per level rather than adding, so earlier spending is undone.
      SetMainCharactersToSpend(kLevelCount);
      AwardMedal(0, false);
      ReloadLevelMap();
      break;
    case 6:
      mSpecialPieces.fill(true);
      StoreFlags("special_piece_found_status", mSpecialPieces);
      ReloadLevelMap();
      break;
    case 7:
      for (int medal = 0; medal < kMedalCount; ++medal) AwardMedal(medal, false);
      RunScriptText("DoModal('scripts/medals.lua')");
      break;
    case 8:
      mChapterElements.fill(true);
      StoreFlags("chapter_element_found_status", mChapterElements);
      for (int chapter = 1; chapter <= kChapterCount; ++chapter) {
        AwardMedal(chapter, false);
        SetCollectibleCounter(chapter, kLevelsPerChapter);
      }
      ReloadLevelMap();
      break;
    case 9:
      mExpertGoals.fill(true);
      StoreFlags("expert_goal", mExpertGoals);
      AwardMedal(6, false);
      ReloadLevelMap();
      break;
    case 10:
      for (int variant = 1; variant <= 6; ++variant)
        for (const char* key : {"metamap_zude", "metamap_header", "metamap_back_fx"}) BuySkinItem(key, variant);
      RunScriptText("SwapToModal('scripts/skins.lua')");
      break;
    default:
      break;
  }
}

void TSettings::CompleteChaptersThrough(int last) {
  // What a player has who won levels 1 to `last` in turn: those levels done, their comics seen, the
  // next level open and reached; a level played further on keeps its state.
  for (int level = 1; level <= last; ++level) {
    // Read before the entry is overwritten, since this refers to the entry itself. The saved play
    // is forgotten here because the table is written directly, past SetLevelStatus.
    const TString& state = mLevelStatus[level];
    if (state == TString("playing") || state == TString("replay")) ForgetSavedPlay(level);
    mLevelStatus[level] = "complete";
  }
  if (last < kLevelCount && mLevelStatus[last + 1] == TString("locked")) mLevelStatus[last + 1] = "available";
  StoreLevelStatus();
  for (int level : kComicsLevels)
    if (level <= last) SetShowComics(level, false);
  if (last == kLevelCount) SetPlayerInt("game_finished", 1);
  // Completing through 8 makes 9 the highest reached level; the last level has no next, so the cap
  // keeps it at kLevelCount.
  SetMaxLevel(std::min(last + 1, kLevelCount));
}

void TSettings::CheatCompleteAllLevels() {
  if (CheatsEnabled()) {
    for (int level = 1; level <= kLevelCount; ++level) mLevelStatus[level] = "complete";
    // One store after the loop covers the whole list.
    StoreLevelStatus();
  }
  SetMaxLevel(kLevelCount);
}
