#include "core/services/qvhiscores.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/platform/config.h"
#include "core/platform/datacipher.h"
#include "core/platform/log.h"
#include "core/platform/programfolder.h"
#include "core/platform/xml.h"
#include "core/services/hiscoremodule.h"
#include "core/services/simplehttp.h"

namespace {

constexpr const char kXmlHeader[] = "<?xml version=\"1.0\"?>\n";
constexpr int kScoresAsked = 500;

TString KeyText() {
  TString key = GetConfig("encryptionkey");
  if (key.Length() == 0) Log("ERROR: No encryption key set before TQvHiscores construction!");
  return key;
}

// Cuts the text at the first closing tag and appends the extra text and the tag again.
void Splice(TString& text, const char* closing, const TString& extra) {
  int at = text.Find(closing);
  if (at < 0) return;
  text = text.Substr(0, at);
  text += extra;
  text += closing;
}

// The elements a row's saved "serverData" holds, written again by the XML writer: what goes back
// to the server is well-formed and escaped whatever the file held. Text outside elements is
// dropped; data that doesn't parse is dropped with a log line.
TString ServerDataFragment(const TString& data) {
  if (data.Length() == 0) return TString();
  TXmlNode root;
  if (!root.Parse(data.CStr(), data.Length())) {
    Log("HiScores: a row's saved server data is not well-formed and is left out");
    return TString();
  }
  TString fragment;
  TString name;
  TXmlNode* child = nullptr;
  root.BeginChildren();
  while (root.NextChild(name, child)) fragment += child->WriteCompact();
  return fragment;
}

}  // namespace

bool IsValidHiscoreName(const TString& name) {
  const char* bytes = name.CStr();
  for (int i = 0; i < name.Length(); ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0xC0) return false;
  return true;
}

TQvHiscores::TQvHiscores(bool savingEnabled) {
  TString key = KeyText();
  mKeyText = key;
  mStore = std::make_unique<THiscoreStore>(key, savingEnabled);
  mHttp = std::make_unique<TSimpleHttp>();
  mHttp->SetMaxReplyBytes(kHiscoreMaxReplyBytes);
  mCipher = std::make_unique<TDataCipher>(key);
  mGameId = GetConfig("qvgamehandle");
  if (mGameId.Length() == 0) mGameId = GetConfig("gamename");
  mVersion = GetConfig("version");
  TString caFile = GetConfig("hiscorecafile");
  if (caFile.Length() > 0) mHttp->SetCaFile(caFile);
  mStore->LoadSavedScores();
  OpenLocalServer();
  ReadSettingsFile();
  ReadServerFile();
}

TQvHiscores::~TQvHiscores() {
  // The HTTP client goes first (releasing a running request), then the local server.
  mHttp.reset();
  mModule.reset();
}

void TQvHiscores::OpenLocalServer() {
  mModule = THiscoreModule::Load(GetProgramFolder());
  if (!mModule) return;
  TString handle = GetConfig("qvgamehandle");
  if (handle.Length() == 0) {
    mModule->LoadServerDefFile();
    return;
  }
  auto names = [](const char* prefix) {
    std::vector<TString> list;
    for (int i = 1;; ++i) {
      TString name = GetConfig(TString::Format("%s%d", prefix, i));
      if (name.Length() == 0) return list;
      list.push_back(name);
    }
  };
  std::vector<TString> modes = names("qvgamemodename");
  std::vector<TString> medals = names("qvgamemedalname");
  if (!modes.empty()) mModule->SetServerInfo(mGameId, mKeyText, modes, medals);
}

void TQvHiscores::ReadSettingsFile() {
  mDefaultError = TString();
  mLanguageLocked = false;
  TXmlNode root;
  if (!root.Load("::hiscore.xml")) return;
  TXmlNode* settings = root.FindChild("hiscore");
  if (!settings) return;
  if (TXmlNode* language = settings->FindChild("language")) {
    mLanguage = language->GetText();
    mLanguageLocked = true;
  }
  if (TXmlNode* error = settings->FindChild("defaulterror")) mDefaultError = error->GetText();
}

void TQvHiscores::ReadServerFile() {
  FILE* file = std::fopen("hiscoreserver.txt", "r");
  if (!file) return;
  char line[512];
  if (std::fgets(line, sizeof line, file)) {
    line[std::strcspn(line, "\r\n")] = '\0';
    mServerUrl = line;
  }
  std::fclose(file);
}

void TQvHiscores::SetParameter(int code, const TString& value) {
  switch (code) {
    case kParamLanguage:
      if (!mLanguageLocked) mLanguage = value;
      break;
    case kParamPlayer:
      mPlayer = value;
      mServerUser = TString();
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

int TQvHiscores::GetScoreCount(bool local) const {
  return local ? mStore->GetScoreCount(mGameMode) : int(mGlobalRows.size());
}

bool TQvHiscores::GetScore(bool local, int i, int* rank, char* name, int nameSize, uint8_t* anonymous, int* score,
                           char* gameData, int gameDataSize) const {
  if (local) return mStore->GetScore(mGameMode, i, rank, name, nameSize, anonymous, score, gameData, gameDataSize);
  if (i < 0 || i >= int(mGlobalRows.size())) return false;
  ReadHiscoreRow(mGlobalRows[size_t(i)], rank, name, nameSize, anonymous, score, gameData, gameDataSize);
  return true;
}

bool TQvHiscores::GetPlayerScore(int kind, int* score, int* rank, char* gameData, int gameDataSize) const {
  if (kind == 0 || kind == 2) return mStore->GetPlayerScore(mPlayer, mGameMode, kind, score, rank, gameData, gameDataSize);
  if (kind != 1) return false;
  int found = mPlayerGlobalRow;
  if (found < 0) {
    TString user;
    if (!GetAccount(&user, nullptr) || user.Length() == 0) user = mServerUser.Length() > 0 ? mServerUser : mPlayer;
    const THiscoreTable* local = mStore->FindTable(mGameMode);
    for (size_t g = 0; found < 0 && local && g < mGlobalRows.size(); ++g) {
      const THiscoreRow& global = mGlobalRows[g];
      if (global.name != user) continue;
      for (const THiscoreRow& row : local->rows) {
        if (row.score < global.score) break;
        if (row.guid == global.guid) {
          found = int(g);
          break;
        }
      }
    }
  }
  if (found < 0 || found >= int(mGlobalRows.size())) return false;
  ReadHiscoreRow(mGlobalRows[size_t(found)], rank, nullptr, 0, nullptr, score, gameData, gameDataSize);
  return true;
}

bool TQvHiscores::GetAccount(TString* user, TString* password) const {
  auto& accounts = mStore->Accounts();
  auto it = accounts.find(mPlayer);
  if (it == accounts.end()) return false;
  if (user) *user = it->second.user;
  if (password) *password = TString();
  return true;
}

bool TQvHiscores::GetCategoryName(int i, char* buffer, int size) const {
  if (!buffer || i < 0 || i >= int(mTables.size())) return false;
  CopyHiscoreText(mTables[size_t(i)].name, buffer, size);
  return true;
}

void TQvHiscores::Compose(const char* action) {
  mHttp->SetUrl(mServerUrl, true);
  mHttp->AddParam("lang", mLanguage);
  mHttp->AddParam("ver", "1.0");
  // "tables" and "get" name the action before the game, submissions after it.
  bool actionFirst = std::strcmp(action, "tables") == 0 || std::strcmp(action, "get") == 0;
  if (actionFirst) mHttp->AddParam("action", action);
  mHttp->AddParam("game", mGameId);
  if (!actionFirst) mHttp->AddParam("action", action);
}

void TQvHiscores::Send(int kind) {
  if (!mModule) mHttp->Send(kHttpNoCacheWrite);
  mRequestKind = kind;
  mHasRequest = true;
  mHandled = false;
}

void TQvHiscores::DropRequest() {
  mHttp->SetUrl(mServerUrl, true);
  mHasRequest = false;
  mHandled = false;
  mSubmitsMedals = false;
}

void TQvHiscores::RequestCategories() {
  Compose("tables");
  if (mModule) mModule->RequestCategories(mGameId);
  Send(kRequestTables);
}

void TQvHiscores::RequestScores(int tableIndex) {
  Compose("get");
  mHttp->AddParam("type", mGameMode);
  bool known = tableIndex >= 0 && tableIndex < int(mTables.size());
  if (known) mHttp->AddParam("table", mTables[size_t(tableIndex)].id);
  mHttp->AddParam("numScores", kScoresAsked);
  if (mServerUser.Length() > 0) mHttp->AddParam("username", mServerUser);
  if (mModule)
    mModule->RequestScores(mGameId, mGameMode, known ? mTables[size_t(tableIndex)].id.CStr() : nullptr,
                           mServerUser.Length() > 0 ? mServerUser.CStr() : nullptr);
  Send(kRequestScores);
}

TString TQvHiscores::MedalFragment(const std::vector<THiscoreMedal>& medals, bool withType) const {
  TString fragment;
  for (const THiscoreMedal& medal : medals) {
    TXmlNode node("medal");
    node.SetAttribute("name", medal.name);
    node.SetAttribute("per", medal.scope);
    if (withType && medal.scope == "type") node.SetAttribute("type", medal.mode);
    fragment += node.WriteCompact();
  }
  return fragment;
}

TString TQvHiscores::Encipher(const TString& document) {
  int needed = mCipher->Encrypt(document.CStr(), document.Length(), nullptr, 0, true);
  if (needed <= 0) return TString();
  std::vector<char> out(size_t(needed) + 1, '\0');
  if (mCipher->Encrypt(document.CStr(), document.Length(), out.data(), int(out.size()), true) != 0) return TString();
  return TString(out.data());
}

void TQvHiscores::RememberAccount(const TString& user, bool remember) {
  auto& accounts = mStore->Accounts();
  if (remember) {
    // Only the user name is kept: the password has to be typed again.
    accounts[mPlayer] = THiscoreAccount{mPlayer, user, TString()};
  } else {
    accounts.erase(mPlayer);
  }
  mStore->SaveScores();
}

bool TQvHiscores::Submit(const TString& user, const TString& password, bool rememberAccount, int flags) {
  bool sent = false;
  if (!IsValidHiscoreName(user)) {
    Log("ERROR -------- ERROR -------- Invalid User name %s", user.CStr());
  } else if (flags & kSubmitScore) {
    sent = SubmitScore(user, password, rememberAccount, (flags & kSubmitMedals) != 0);
  } else if (flags & kSubmitMedals) {
    const std::vector<THiscoreMedal>* medals = mStore->FindMedals(mPlayer);
    if (medals && !medals->empty()) {
      mSubmitsMedals = true;
      sent = SubmitMedals(MedalFragment(*medals, true), user, password, rememberAccount);
    }
  }
  // Nothing sent: an earlier request's reply must not answer for this one.
  if (!sent) DropRequest();
  return sent;
}

bool TQvHiscores::SubmitScore(const TString& user, const TString& password, bool remember, bool includeMedals) {
  mSubmitsMedals = false;
  const THiscoreTable* table = mStore->FindTable(mGameMode);
  const THiscoreRow* row = nullptr;
  for (size_t i = 0; table && !row && i < table->rows.size(); ++i)
    if (table->rows[i].name == mPlayer) row = &table->rows[i];
  const std::vector<THiscoreMedal>* medals = mStore->FindMedals(mPlayer);
  if (!row) {
    if (!includeMedals || !medals || medals->empty()) return false;
    mSubmitsMedals = true;
    return SubmitMedals(MedalFragment(*medals, true), user, password, remember);
  }

  Compose("submit");
  TXmlNode score("score");
  score.SetAttribute("guid", row->guid);
  bool anonymous = password.Length() == 0;
  score.SetAttribute("name", user);
  if (!anonymous) score.SetAttribute("password", password);
  mServerUser = anonymous ? TString() : user;
  score.SetAttribute("type", mGameMode);
  if (mGameId.Length() > 0) score.SetAttribute("game", mGameId);
  score.SetAttribute("score", row->score);
  if (row->gameData.Length() > 0) score.SetAttribute("data", row->gameData);
  if (row->version.Length() > 0) score.SetAttribute("ver", row->version);
  TString text = score.Write();
  TString extra = ServerDataFragment(row->serverData);
  if (extra.Length() > 0) Splice(text, "</score>", extra);
  if (includeMedals && !anonymous && medals) {
    TString fragment = MedalFragment(*medals, false);
    if (fragment.Length() > 0) {
      mSubmitsMedals = true;
      Splice(text, "</score>", fragment);
      extra += fragment;
    }
  }
  mHttp->AddParam("score", Encipher(TString(kXmlHeader) + text));
  mSubmittedPlayer = mPlayer;
  mSubmittedMode = mGameMode;
  if (mModule)
    mModule->SubmitScore(mGameId, mGameMode, user, password, row->guid, row->version, row->gameData, row->score,
                         mKeyText, extra);
  Send(kRequestSubmit);
  RememberAccount(user, remember);
  return true;
}

bool TQvHiscores::SubmitMedals(const TString& fragment, const TString& user, const TString& password, bool remember) {
  if (!IsValidHiscoreName(user)) {
    Log("ERROR -------- ERROR -------- Invalid User name %s", user.CStr());
    return false;
  }
  Compose("medals");
  TXmlNode medals("medals");
  medals.SetAttribute("name", user);
  medals.SetAttribute("password", password);
  if (mGameId.Length() > 0) medals.SetAttribute("game", mGameId);
  mServerUser = user;
  TString text = medals.Write();
  Splice(text, "</medals>", fragment);
  mHttp->AddParam("medals", Encipher(TString(kXmlHeader) + text));
  mSubmittedPlayer = mPlayer;
  mSubmittedMode = TString();
  if (mModule) mModule->SubmitMedals(mGameId, mGameMode, user, password, fragment, mKeyText);
  Send(kRequestSubmit);
  RememberAccount(user, remember);
  return true;
}

TString TQvHiscores::FailureMessage() const {
  if (mLastMessage.Length() > 0) return mLastMessage;
  if (mDefaultError.Length() > 0) return mDefaultError;
  return kHiscoreConnectError;
}

int TQvHiscores::GetStatus(char* message, int bufferSize, bool* qualified) {
  if (!mHasRequest) {
    CopyHiscoreText(TString(), message, bufferSize);
    return kStatusFailed;
  }
  if (!mHandled) {
    int status = mHttp->GetStatus();
    if (mModule) {
      int local = mModule->GetStatus();
      status = local == 0 ? THttpClient::kRunning : local == 1 ? THttpClient::kDone : THttpClient::kFailed;
    }
    if (status == THttpClient::kRunning) return kStatusRunning;
    mHandled = true;
    mResult = kStatusFailed;
    mLastMessage = TString();
    if (status != THttpClient::kDone) {
      mLastMessage = mDefaultError.Length() > 0 ? mDefaultError : TString(kHiscoreConnectError);
    } else {
      if (mModule) {
        mReply = mModule->GetContents();
      } else {
        const char* data = mHttp->GetData();
        mReply = data ? data : "";
      }
      bool verbose = GetConfig("hiscoreverbose") == "1";
      bool ok = false;
      if (mRequestKind == kRequestScores || mRequestKind == kRequestTables) {
        ok = mRequestKind == kRequestScores
                 ? ParseHiscoreScores(mReply, verbose, mGlobalRows, mPlayerGlobalRow, mLastMessage, kScoresAsked)
                 : ParseHiscoreTables(mReply, verbose, mTables, mLastMessage);
        if (!ok) {
          if (mReply.Find("Missing required parameter: type") >= 0)
            mLastMessage = "Score request failed because game mode is not valid";
          else if (mTables.empty())
            mLastMessage = "Score request failed because no category information has been received yet";
        }
      } else {
        bool hasScore = false, hasMedals = false;
        ok = ParseHiscoreSubmission(mReply, verbose, hasScore, hasMedals, mLastMessage);
        if (ok) {
          mQualified = false;
          if (!hasMedals && mSubmittedMode.Length() > 0) {
            if (THiscoreTable* table = mStore->FindTable(mSubmittedMode))
              for (THiscoreRow& row : table->rows)
                if (row.name == mSubmittedPlayer) row.submitted = 1;
            mStore->SaveScores();
            mQualified = hasScore;
          }
          if (mSubmitsMedals) {
            if (std::vector<THiscoreMedal>* medals = mStore->FindMedals(mSubmittedPlayer))
              for (THiscoreMedal& medal : *medals) medal.submitted = 1;
            mSubmitsMedals = false;
            mStore->SaveScores();
          }
        } else if (mReply.Find("hiscore.error.invalidUsernameOrPassword") >= 0) {
          mStore->Accounts().erase(mSubmittedPlayer);
          mStore->SaveScores();
        }
      }
      mResult = ok ? kStatusDone : kStatusFailed;
    }
  }
  if (mResult == kStatusDone) {
    if (mRequestKind == kRequestSubmit && qualified) *qualified = mQualified;
    return kStatusDone;
  }
  CopyHiscoreText(FailureMessage(), message, bufferSize);
  return kStatusFailed;
}
