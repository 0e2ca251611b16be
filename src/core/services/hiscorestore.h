// Local score tables, medals and remembered accounts, kept in "user:hiscore.dat".
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"

class TDataCipher;

struct THiscoreRow {
  int32_t rank = 0;
  int32_t score = 0;
  TString name;
  TString gameData;
  TString serverData;
  TString version;
  uint8_t anonymous = 0;
  uint8_t submitted = 0;
  TString guid;
};

struct THiscoreTable {
  TString name;  // game mode
  std::vector<THiscoreRow> rows;
};

struct THiscoreMedal {
  TString name;
  TString scope;  // "type" (per game mode) or "game"
  TString mode;
  TString gameData;
  uint8_t submitted = 0;
};

struct THiscoreAccount {
  TString player;
  TString user;
  TString password;
};

inline constexpr int kHiscoreMaxRows = 500;
inline constexpr const char* kHiscoreFile = "user:hiscore.dat";

// Copies the text into the buffer, cut to size - 1 bytes and terminated; nothing for a null buffer
// or a size below 1.
void CopyHiscoreText(const TString& text, char* buffer, int size);
// Copies a row's fields into the outputs that are given (null pointers and zero sizes skip).
void ReadHiscoreRow(const THiscoreRow& row, int* rank, char* name, int nameSize, uint8_t* anonymous, int* score,
                    char* gameData, int gameDataSize);

// XOR of the bytes into four lanes (byte i into lane i mod 4), read as a little-endian value.
uint32_t HiscoreChecksum(const uint8_t* bytes, int n);

// The local half of the high-score client: every call works for the given player and game mode.
class THiscoreStore {
 public:
  // The cipher is keyed by keyText; without savingEnabled nothing is written to disk.
  THiscoreStore(const TString& keyText, bool savingEnabled);
  ~THiscoreStore();
  THiscoreStore(const THiscoreStore&) = delete;
  THiscoreStore& operator=(const THiscoreStore&) = delete;

  // Inserts a score for the player into the mode's table, then saves. gameData may be null.
  void AddLocalScore(const TString& player, const TString& mode, const TString& version, int score,
                     bool onePerPlayer, const char* gameData);
  // Records a medal unless the player already has it, then saves. perMode: 1 per game mode, 0 for
  // the whole game.
  void AddMedal(const TString& player, const TString& mode, const TString& medal, int perMode,
                const TString& gameData);

  int GetMedalCount(const TString& player) const;
  int GetNewMedalCount(const TString& player) const;
  // Medal i of the player in the order earned; each output may be null.
  bool GetMedal(const TString& player, int i, TString* name, int* perMode, TString* mode,
                TString* gameData) const;

  // Null when the mode has no table yet.
  const THiscoreTable* FindTable(const TString& mode) const;
  THiscoreTable* FindTable(const TString& mode);
  int GetScoreCount(const TString& mode) const;
  std::vector<THiscoreMedal>* FindMedals(const TString& player);
  // Row i of the mode's table. Every output is optional (null, or a zero size for a buffer); texts
  // are cut to size - 1 bytes and terminated. False when there is no such row.
  bool GetScore(const TString& mode, int i, int* rank, char* name, int nameSize, uint8_t* anonymous,
                int* score, char* gameData, int gameDataSize) const;
  // kind 0: the player's best row not yet submitted; kind 2: the player's best row; else false.
  bool GetPlayerScore(const TString& player, const TString& mode, int kind, int* score, int* rank,
                      char* gameData, int gameDataSize) const;

  const std::map<TString, THiscoreTable>& Tables() const { return mTables; }
  const std::map<TString, std::vector<THiscoreMedal>>& Medals() const { return mMedals; }
  std::map<TString, THiscoreAccount>& Accounts() { return mAccounts; }

  void SaveScores();
  // Replaces everything in memory with the saved file's contents (empty when missing or damaged).
  void LoadSavedScores();

 private:
  std::unique_ptr<TDataCipher> mCipher;
  bool mSavingEnabled;
  std::map<TString, THiscoreTable> mTables;
  std::map<TString, std::vector<THiscoreMedal>> mMedals;
  std::map<TString, THiscoreAccount> mAccounts;
};
