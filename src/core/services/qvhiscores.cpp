#include "core/services/qvhiscores.h"

#include "core/platform/config.h"
#include "core/platform/log.h"

namespace {

TString KeyText() {
  TString key = GetConfig("encryptionkey");
  if (key.Length() == 0) Log("ERROR: No encryption key set before TQvHiscores construction!");
  return key;
}

}  // namespace

TQvHiscores::TQvHiscores(bool savingEnabled)
    : mStore(std::make_unique<THiscoreStore>(KeyText(), savingEnabled)) {
  mGameId = GetConfig("qvgamehandle");
  if (mGameId.Length() == 0) mGameId = GetConfig("gamename");
  mVersion = GetConfig("version");
  mStore->LoadSavedScores();
}

TQvHiscores::~TQvHiscores() = default;

void TQvHiscores::SetParameter(int code, const TString& value) {
  switch (code) {
    case kParamLanguage:
      mLanguage = value;
      break;
    case kParamPlayer:
      mPlayer = value;
      break;
    case kParamGameMode:
      mGameMode = value;
      break;
    default:
      break;
  }
}

void TQvHiscores::AddLocalScore(int score, bool onePerPlayer, const char* gameData) {
  mStore->AddLocalScore(mPlayer, mGameMode, mVersion, score, onePerPlayer, gameData);
}

void TQvHiscores::AddMedal(const TString& name, int perMode, const TString& gameData) {
  mStore->AddMedal(mPlayer, mGameMode, name, perMode, gameData);
}

int TQvHiscores::GetMedalCount() const { return mStore->GetMedalCount(mPlayer); }

int TQvHiscores::GetNewMedalCount() const { return mStore->GetNewMedalCount(mPlayer); }

bool TQvHiscores::GetMedal(int i, TString* name, int* perMode, TString* mode, TString* gameData) const {
  return mStore->GetMedal(mPlayer, i, name, perMode, mode, gameData);
}

int TQvHiscores::GetScoreCount(bool local) const { return local ? mStore->GetScoreCount(mGameMode) : 0; }

bool TQvHiscores::GetScore(bool local, int i, int* rank, char* name, int nameSize, uint8_t* anonymous, int* score,
                           char* gameData, int gameDataSize) const {
  if (!local) return false;
  return mStore->GetScore(mGameMode, i, rank, name, nameSize, anonymous, score, gameData, gameDataSize);
}

bool TQvHiscores::GetPlayerScore(int kind, int* score, int* rank, char* gameData, int gameDataSize) const {
  if (kind != 0 && kind != 2) return false;
  return mStore->GetPlayerScore(mPlayer, mGameMode, kind, score, rank, gameData, gameDataSize);
}

bool TQvHiscores::GetAccount(TString* user, TString* password) const {
  const auto& accounts = mStore->Accounts();
  auto it = accounts.find(mPlayer);
  if (it == accounts.end()) return false;
  if (user) *user = it->second.user;
  if (password) *password = it->second.password;
  return true;
}
