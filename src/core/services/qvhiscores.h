// The high-score client as the game sees it: the current player and game mode, the local score
// tables, medals and remembered accounts, loaded from "user:hiscore.dat" once and saved on change.
#pragma once

#include <cstdint>
#include <memory>

#include "core/platform/tstring.h"
#include "core/services/hiscorestore.h"

class TQvHiscores {
 public:
  enum { kParamLanguage = 0, kParamPlayer = 1, kParamGameMode = 2 };

  // Keyed by config "encryptionkey"; reads "qvgamehandle" (else "gamename") and "version".
  explicit TQvHiscores(bool savingEnabled);
  ~TQvHiscores();
  TQvHiscores(const TQvHiscores&) = delete;
  TQvHiscores& operator=(const TQvHiscores&) = delete;

  // 0 language, 1 player, 2 game mode; other codes do nothing.
  void SetParameter(int code, const TString& value);
  const TString& GetPlayer() const { return mPlayer; }
  const TString& GetGameMode() const { return mGameMode; }
  const TString& GetGameId() const { return mGameId; }
  const TString& GetLanguage() const { return mLanguage; }

  // Inserts the current player's score into the current mode's table, then saves.
  void AddLocalScore(int score, bool onePerPlayer, const char* gameData);
  // Records a medal for the current player unless already recorded, then saves.
  void AddMedal(const TString& name, int perMode, const TString& gameData);

  int GetMedalCount() const;
  int GetNewMedalCount() const;
  bool GetMedal(int i, TString* name, int* perMode, TString* mode, TString* gameData) const;

  // local: rows of the current mode's table; otherwise rows of the last global list (none yet).
  int GetScoreCount(bool local) const;
  bool GetScore(bool local, int i, int* rank, char* name, int nameSize, uint8_t* anonymous, int* score,
                char* gameData, int gameDataSize) const;
  // kind 0 best unsubmitted local row, 2 best local row; 1 (the global row) is false until a list
  // has been received.
  bool GetPlayerScore(int kind, int* score, int* rank, char* gameData, int gameDataSize) const;
  // The current player's remembered server account; either output may be null.
  bool GetAccount(TString* user, TString* password) const;

  void SaveScores() { mStore->SaveScores(); }
  void LoadSavedScores() { mStore->LoadSavedScores(); }
  THiscoreStore& GetStore() { return *mStore; }

 private:
  std::unique_ptr<THiscoreStore> mStore;
  TString mGameId;
  TString mVersion;
  TString mLanguage = "en";
  TString mPlayer;
  TString mGameMode;
};
