// The high-score client: the current player and game mode, the local score tables, medals and
// remembered accounts (loaded from "user:hiscore.dat" once and saved on change), and the score
// server's requests ("tables", "get", "submit", "medals"), one at a time, polled by GetStatus.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"
#include "core/services/hiscorereply.h"
#include "core/services/hiscorestore.h"

class TDataCipher;
class THiscoreModule;
class TSimpleHttp;

// Where requests go unless "hiscoreserver.txt" names another server.
inline constexpr const char kDefaultHiscoreServer[] = "https://scores.quorvanta.example/go/hiscore";
// The message of a failed request when "hiscore.xml" gives none.
inline constexpr const char kHiscoreConnectError[] = "Unable to connect to server. Please try again later.";
// A score reply is read whole on the main thread: 500 rows take well under this.
inline constexpr int kHiscoreMaxReplyBytes = 4 * 1024 * 1024;

// True when every byte of the name is below 0xC0 (so an empty name passes).
bool IsValidHiscoreName(const TString& name);

class TQvHiscores {
 public:
  enum { kParamLanguage = 0, kParamPlayer = 1, kParamGameMode = 2 };
  enum { kRequestSubmit = 0, kRequestScores = 1, kRequestTables = 2 };
  // GetStatus answers.
  enum { kStatusDone = 0, kStatusRunning = 1, kStatusFailed = 2 };
  // Submit flags.
  enum { kSubmitScore = 1, kSubmitMedals = 2 };

  // Keyed by config "encryptionkey"; reads "qvgamehandle" (else "gamename"), "version",
  // "hiscorecafile" (a PEM file of trusted authorities instead of the system's), "::hiscore.xml"
  // and the first line of "hiscoreserver.txt" in the current folder. A local score server module
  // in the program's folder answers the requests in place of the network.
  explicit TQvHiscores(bool savingEnabled);
  ~TQvHiscores();
  TQvHiscores(const TQvHiscores&) = delete;
  TQvHiscores& operator=(const TQvHiscores&) = delete;

  // 0 language (ignored while "hiscore.xml" fixes it), 1 player (forgets the server user of the
  // last submission), 2 game mode; other codes do nothing.
  void SetParameter(int code, const TString& value);
  const TString& GetPlayer() const { return mPlayer; }
  const TString& GetGameMode() const { return mGameMode; }
  const TString& GetGameId() const { return mGameId; }
  const TString& GetLanguage() const { return mLanguage; }
  const TString& GetServerUrl() const { return mServerUrl; }
  const TString& GetDefaultError() const { return mDefaultError; }
  // The user name of the last submission with a password (empty after an anonymous one).
  const TString& GetServerUser() const { return mServerUser; }

  // Inserts the current player's score into the current mode's table, then saves.
  void AddLocalScore(int score, bool onePerPlayer, const char* gameData);
  // Records a medal for the current player unless already recorded, then saves.
  void AddMedal(const TString& name, int perMode, const TString& gameData);

  int GetMedalCount() const;
  int GetNewMedalCount() const;
  bool GetMedal(int i, TString* name, int* perMode, TString* mode, TString* gameData) const;

  // local: rows of the current mode's table; otherwise rows of the last global list.
  int GetScoreCount(bool local) const;
  bool GetScore(bool local, int i, int* rank, char* name, int nameSize, uint8_t* anonymous, int* score,
                char* gameData, int gameDataSize) const;
  // kind 0 best unsubmitted local row, 1 the player's row in the last global list, 2 best local row.
  bool GetPlayerScore(int kind, int* score, int* rank, char* gameData, int gameDataSize) const;
  // The current player's remembered server account; either output may be null. Passwords are
  // never remembered: the password is always empty.
  bool GetAccount(TString* user, TString* password) const;

  int GetCategoryCount() const { return int(mTables.size()); }
  bool GetCategoryName(int i, char* buffer, int size) const;

  // Each request replaces the one in flight and returns at once.
  void RequestCategories();
  void RequestScores(int tableIndex);
  // flags: bit 0 the best local score (with the medals when bit 1 is set too), bit 1 alone the
  // medals. An empty password submits anonymously. False when nothing was sent.
  bool Submit(const TString& user, const TString& password, bool rememberAccount, int flags);
  // 1 running, 0 done (the reply handled), 2 failed with a message for the player in the buffer
  // (empty when no request was made). qualified is set for a handled submission only.
  int GetStatus(char* message, int bufferSize, bool* qualified);

  void SaveScores() { mStore->SaveScores(); }
  void LoadSavedScores() { mStore->LoadSavedScores(); }
  THiscoreStore& GetStore() { return *mStore; }
  TSimpleHttp& GetHttp() { return *mHttp; }
  bool HasLocalServer() const { return mModule != nullptr; }

 private:
  bool SubmitScore(const TString& user, const TString& password, bool remember, bool includeMedals);
  bool SubmitMedals(const TString& fragment, const TString& user, const TString& password, bool remember);
  // The medal fragment of a player's medals; with the game mode as "type" when withType.
  TString MedalFragment(const std::vector<THiscoreMedal>& medals, bool withType) const;
  void Compose(const char* action);
  void Send(int kind);
  void OpenLocalServer();
  void DropRequest();
  void RememberAccount(const TString& user, bool remember);
  TString Encipher(const TString& document);
  TString FailureMessage() const;
  void ReadSettingsFile();
  void ReadServerFile();

  std::unique_ptr<THiscoreStore> mStore;
  std::unique_ptr<TSimpleHttp> mHttp;
  std::unique_ptr<TDataCipher> mCipher;
  std::unique_ptr<THiscoreModule> mModule;
  TString mKeyText;
  TString mGameId;
  TString mVersion;
  TString mLanguage = "en";
  bool mLanguageLocked = false;
  TString mDefaultError;
  TString mPlayer;
  TString mGameMode;
  TString mServerUrl = kDefaultHiscoreServer;

  // The request in flight and its handled result.
  bool mHasRequest = false;
  int mRequestKind = kRequestSubmit;
  bool mHandled = false;
  int mResult = kStatusFailed;
  bool mQualified = false;
  TString mSubmittedPlayer;   // the rows of this player in mSubmittedMode are marked
  TString mSubmittedMode;
  bool mSubmitsMedals = false;  // the medals of mSubmittedPlayer are marked on success

  TString mLastMessage;
  TString mReply;
  TString mServerUser;
  std::vector<THiscoreCategory> mTables;
  std::vector<THiscoreRow> mGlobalRows;
  int mPlayerGlobalRow = -1;
};
