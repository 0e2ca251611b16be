// The game's single owner of what outlives a run: player profiles and their progress in the
// preferences database, the high-score client, and the fixed tables that shape the 40 levels.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "core/platform/tstring.h"
#include "game/core/timedtask.h"

class TAssetMap;
class TPrefsDB;
class TQvHiscores;
class TSound;
class TLuaBindingSet;

inline constexpr int kLevelCount = 40;
// The levels with comics: the five chapters and the final comics.
inline constexpr int kComicsLevels[] = {1, 9, 17, 25, 33, kLevelCount};
inline constexpr int kChapterCount = 5;
inline constexpr int kLevelsPerChapter = 8;
inline constexpr int kMedalCount = 10;
inline constexpr int kTutorialCount = 14;

int GetLevelCount();
// Chapter 1 = levels 1-8 ... chapter 5 = levels 33-40.
inline int ChapterOfLevel(int level) { return (level - 1) / kLevelsPerChapter + 1; }

class TSettings : public TGameDelayedTaskListener {
 public:
  static TSettings* Create();
  static TSettings* Get();
  static void Destroy();

  ~TSettings() override;

  TPrefsDB* GetPrefsDB() { return mPrefs.get(); }
  TQvHiscores* GetHiscores() { return mHiscores.get(); }
  // Interface textures by name, loaded on first request.
  TAssetMap* GetAssetMap() { return mAssetMap.get(); }
  // Sets up the display and loads the current player's data; called once after Create.
  void ApplyPreferences();
  void OnDelayedTask(TString name) override;

  // Players.
  int GetNumUsers();
  int GetCurrentUser();
  void SetCurrentUser(int index);
  void CreateNewUser(const TString& name);
  void DeleteUser(int index);
  TString GetUserName(int index);
  TString GetCurrentUserName();
  void ChangeCurrentUserName(const TString& name);
  bool IsNameInUse(const TString& name);

  // Display and sound.
  bool IsFullScreen();
  bool ToggleFullScreen();
  void SaveFullScreen();
  void ApplyVolumes();
  void ToggleSoundMute();
  void SetCurrentGameMode(int mode);
  int GetCurrentGameMode() const { return mGameMode; }

  // Per-player counters.
  void SetStoredPowerups(int n);
  int GetStoredPowerups();
  void SetMainCharactersToSpend(int n);
  int GetMainCharactersToSpend();
  void SetBobiesToSpend(int n);
  int GetBobiesToSpend();
  void SetCariesToSpend(int n);
  int GetCariesToSpend();
  void SetFeedBottlesToSpend(int n);
  int GetFeedBottlesToSpend();
  void SetCDsToSpend(int n);
  int GetCDsToSpend();
  void SetStatuesToSpend(int n);
  int GetStatuesToSpend();
  // Chapters 1 to 5 in the order above; another chapter sets nothing and reads 0.
  void SetSpecialElementsToSpend(int chapter, int n);
  int GetSpecialElementsToSpend(int chapter);
  void SetShowNewLevelAnim(bool show);
  bool IsShowNewLevelAnim();
  bool IsGameFinished();
  void SetMedalsSubmited(bool submitted);
  bool IsMedalsSubmited();

  // Skins: the selected variant of an item (1 when never set) and the variants bought.
  void SetSkinItem(const TString& key, int value);
  int GetSkinItem(const TString& key);
  void BuySkinItem(const TString& key, int variant);
  bool HasSkinItem(const TString& key, int variant);

  // The level in progress.
  void SaveCurrentLevel();
  // The level's play is over or abandoned: its saved play (or one that names no level) goes.
  void ForgetSavedPlay(int level);
  TString GetCurrentLevelSerialization();

  // Level numbers and states.
  int GetCurrentLevel();
  TString GetCurrentPuzzle();
  TString GetLevelStatus(int level);
  void SetLevelStatus(int level, const TString& state);
  TString GetChapterStatus(int chapter);
  int GetMaxLevel();
  void SetMaxLevel(int level);
  void UpdateGameState();
  bool CompleteCurrentLevel();
  void NextLevel();
  void RestartLevel();
  bool IsAnotherPlayingLevel(int level);
  int GetAnotherPlayingLevel(int level);
  void ResetOtherPlayingLevels(int level);
  void LoadLevelStatus();
  void LoadLevelPoints();
  void LoadSpecialPieceStatus();
  void LoadMainCharacterStatus();
  void LoadChapterElementStatus();
  void LoadExpertGoals();

  // Fixed tables.
  void SetLevelComposition(int level, int column, int count);
  std::map<int, int> GetLevelComposition(int level);
  int GetExpertTime(int level);

  // Finds.
  bool IsMainCharacterFound(int level);
  bool IsChapterElementFound(int level);
  bool HasSpecialPieceBeenFound(int level);
  bool HasExpertLevelAchieved(int level);
  bool IsLevelAchievementFound(int level, const TString& kind);
  void SetMainCharacterFound(int level, bool found);
  void SetChapterElementFound(int level, bool found);
  void SetSpecialPieceFound(int level, bool found);
  void SetExpertGoal(int level, bool reached);
  int MainCharactersToFind();
  int SpecialPiecesToFind();
  int ChapterElementsToFind(bool all, int chapter);
  void OnMainCharacterFound();
  void OnChapterElementFound();

  // Stars 0 to 4 of a level.
  bool IsStarFound(int level, int star);
  void SetStarFound(int level, int star, bool found);
  int GetStarsFound(int level);

  // Score. The one call that ends a won play (its puzzle's): while the level is played or
  // replayed, the play's score (from "lastSceneTime", the stars and the finds) is stored when it
  // beats the level's points; in another state the stored points stand. Either is returned and
  // published as game state "lastLevelScore" for the end-of-puzzle pop-up. No other way stores a
  // level's points, so a play left before its end (a pause to the map or menu, a restart, a
  // crash) earns nothing and a replay keeps the best.
  int FinishLevelPlay(int level);
  int GetLevelPoints(int level);
  void SetLevelPoints(int level, int points);

  // Tutorials, comics, briefing.
  bool IsTutorialDone(int id);
  void SetTutorialDone(int id, bool done);
  bool IsTutorialDoneByName(const TString& name);
  void SetTutorialDoneByName(const TString& name, bool done);
  bool IsImageTutorialDone();
  bool IsDescriptionTutorialDone();
  bool IsSilhouetteTutorialDone();
  void SetImageTutorialDone(bool done);
  void SetDescriptionTutorialDone(bool done);
  void SetSilhouetteTutorialDone(bool done);
  void PublishTutorialStates();
  void EnableLevelTutorial();
  void SetTutorialOn(bool on) { mTutorialOn = on; }
  bool IsTutorialOn() { return mTutorialOn; }
  void SetCurrentTutorialPass(int pass) { mTutorialPass = pass; }
  int GetCurrentTutorialPass() { return mTutorialPass; }
  bool IsShowComics();
  void SetShowComics(int level, bool show);
  bool IsShowSceneBriefing();
  void SetShowLevelObjectives(bool show);
  void ShowHintTutorial();
  void PlayInitTutorialSound();

  // Developer cheats, only while config "cheatmode" is on.
  bool CheatsEnabled();
  void RunCheat(int command);
  void CheatCompleteAllLevels();

  // Medals 0 to 9.
  void AwardMedal(int index, bool show);
  void ReportMedal(int index);
  TString GetQVMedalName(int index);
  TString GetQVGameModeName(int index);
  bool GetSawMedal(const TString& name);
  void SetSawMedal(const TString& name, bool saw);
  bool IsMedalShownInGame(const TString& name);
  void SetMedalShownInGame(const TString& name, bool shown);
  int NumEarnedMedals();
  int NumMedalsToSubmit();
  TString GetMedalName(int i);
  int GetMedalType(int i);
  TString GetMedalGameMode(int i);
  TString GetMedalGameData(int i);
  void LogHighScore(int score, bool medalA, bool medalB);

  // Pops every modal window above the base screen.
  void QuitToMainMenu();
  // a modulo b with the sign of a; 0 (and a log line) where the division is undefined.
  int Module(int a, int b);

 private:
  TSettings();
  void RegisterScriptFunctions();

  // The player whose per-player keys are used: "curuser", or -1 (the global rows) when it names
  // no existing profile.
  int PlayerIndex();
  int GetPlayerInt(const TString& key, int defaultValue);
  void SetPlayerInt(const TString& key, int value);
  TString GetPlayerString(const TString& key, const TString& defaultValue);
  void SetPlayerString(const TString& key, const TString& value);
  void LoadPlayerTables();
  void StoreLevelStatus();
  // Levels 1 to `last` won in turn, as the chapter keys leave them.
  void CompleteChaptersThrough(int last);
  void StoreFlags(const char* key, const std::array<bool, kLevelCount + 1>& flags);
  // Sets one level's flag of FLAGS (nothing for a level out of range) and stores them under KEY.
  void SetLevelFlag(const char* key, std::array<bool, kLevelCount + 1>& flags, int level, bool value);
  void LoadFlags(const char* key, std::array<bool, kLevelCount + 1>& flags);
  void StorePoints();
  // The score a finished play of the level earns.
  int LevelPlayScore(int level);
  void FillFreshTables();
  void ReloadLevelMap();
  void RunScriptText(const char* text);
  void SetGameState(const char* key, const TString& value);
  void SetGameState(const char* key, int value);
  TString GetGameState(const char* key);
  void SetCollectibleCounter(int chapter, int n);

  std::unique_ptr<TPrefsDB> mPrefs;
  std::unique_ptr<TQvHiscores> mHiscores;
  std::unique_ptr<TAssetMap> mAssetMap;
  std::map<int, std::map<int, int>> mComposition;
  std::map<int, int> mExpertTimes;
  // Per-level tables of the current player, indexed 1 to 40 (entry 0 unused).
  std::array<TString, kLevelCount + 1> mLevelStatus;
  std::array<int, kLevelCount + 1> mLevelPoints{};
  std::array<bool, kLevelCount + 1> mSpecialPieces{};
  std::array<bool, kLevelCount + 1> mMainCharacters{};
  std::array<bool, kLevelCount + 1> mChapterElements{};
  std::array<bool, kLevelCount + 1> mExpertGoals{};
  int mGameMode = 0;
  int mTutorialPass = 1;
  bool mTutorialOn = false;
  std::shared_ptr<TSound> mTutorialSound;
  std::unique_ptr<TLuaBindingSet> mBindings;
};
