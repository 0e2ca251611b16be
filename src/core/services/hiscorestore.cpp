/*
 * Keeps score tables, medals and accounts in maps keyed by game mode or player, and mirrors them
 * in one enciphered file. The calls that add a score or a medal change a map and then have the
 * whole file written again, while loading empties the maps and rebuilds them from the file. The
 * file is XML text enciphered together with its terminating zero, followed by eight enciphered
 * bytes that hold the checksum of the enciphered text. Loading can therefore check the body before
 * it deciphers it. Adding a score keeps the rows in descending order, and the search for a
 * player's best row relies on that order.
 */
#include "core/services/hiscorestore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/platform/datacipher.h"
#include "core/platform/file.h"
#include "core/services/simplehttp.h"
#include "core/platform/log.h"
#include "core/platform/xml.h"

namespace {

// Larger saved files are refused before anything is allocated for them.
constexpr int kMaxSavedFileBytes = 16 * 1024 * 1024;

// Raw (not Base64) cipher output of the bytes; empty on failure.
std::vector<uint8_t> Encipher(TDataCipher& cipher, const void* bytes, int n) {
  // The output can be longer than the input: the four checksum bytes come back as eight. The
  // buffer therefore has eight bytes to spare and is cut to the reported length afterwards.
  std::vector<uint8_t> out(size_t(n) + 8);
  if (cipher.Encrypt(bytes, n, out.data(), int(out.size()), false) != 0) return {};
  out.resize(size_t(cipher.GetLastLength()));
  return out;
}

// The counterpart of Encipher. A failure also gives an empty vector, so callers must look at the
// size before they read bytes from it.
std::vector<uint8_t> Decipher(TDataCipher& cipher, const uint8_t* bytes, int n) {
  std::vector<uint8_t> out(size_t(n) + 8);
  if (cipher.Decrypt(bytes, n, out.data(), int(out.size()), false) != 0) return {};
  out.resize(size_t(cipher.GetLastLength()));
  return out;
}

// Leaves the attribute out entirely for an empty value, so a row without server data has no such
// attribute in the file.
void SetIfNotEmpty(TXmlNode* node, const char* name, const TString& value) {
  if (value.Length() > 0) node->SetAttribute(name, value);
}

}  // namespace

void CopyHiscoreText(const TString& text, char* buffer, int size) {
  if (!buffer || size <= 0) return;
  // One byte stays reserved for the terminator: with size 4, "ABCDE" becomes "ABC".
  int n = std::min(text.Length(), size - 1);
  std::memcpy(buffer, text.CStr(), size_t(n));
  buffer[n] = '\0';
}

void ReadHiscoreRow(const THiscoreRow& row, int* rank, char* name, int nameSize, uint8_t* anonymous, int* score,
                    char* gameData, int gameDataSize) {
  if (rank) *rank = row.rank;
  CopyHiscoreText(row.name, name, nameSize);
  if (anonymous) *anonymous = row.anonymous;
  if (score) *score = row.score;
  CopyHiscoreText(row.gameData, gameData, gameDataSize);
}

uint32_t HiscoreChecksum(const uint8_t* bytes, int n) {
  // Bytes 1, 2, 3, 4, 5 give the lanes 4, 2, 3, 4, because the fifth byte falls on lane 0 again (1
  // xor 5), and so the value 0x04030204. No bytes at all give 0.
  uint8_t lanes[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; i++) lanes[i % 4] ^= bytes[i];
  return uint32_t(lanes[0]) | uint32_t(lanes[1]) << 8 | uint32_t(lanes[2]) << 16 |
         uint32_t(lanes[3]) << 24;
}

// The store starts out empty; the saved file is not read until LoadSavedScores is called.
THiscoreStore::THiscoreStore(const TString& keyText, bool savingEnabled)
    : mCipher(std::make_unique<TDataCipher>(keyText)), mSavingEnabled(savingEnabled) {}

// Defined here because the header only declares TDataCipher, and the unique_ptr needs the complete
// type to delete it.
THiscoreStore::~THiscoreStore() = default;

void THiscoreStore::AddLocalScore(const TString& player, const TString& mode, const TString& version,
                                  int score, bool onePerPlayer, const char* gameData) {
  THiscoreRow row;
  // Right for the first row of a new table; in an existing table the ranks are worked out again
  // below.
  row.rank = 1;
  row.score = score;
  row.name = player;
  row.gameData = gameData ? gameData : "";
  row.version = version;
  row.anonymous = 1;
  row.guid = CreateGuidString();

  THiscoreTable* table = FindTable(mode);
  if (!table) {
    THiscoreTable& created = mTables[mode];
    created.name = mode;
    created.rows.push_back(row);
    SaveScores();
    return;
  }

  // Works on a copy, so the early return below leaves the table as it was.
  std::vector<THiscoreRow> old = table->rows;
  // Only the player's first row is compared, which is the best one because rows descend by score.
  // With 300 stored, a new 300 changes nothing, while 301 takes the old row out and goes in at its
  // own place. Further rows of the same player, added without onePerPlayer, stay.
  if (onePerPlayer) {
    for (size_t i = 0; i < old.size(); i++) {
      if (old[i].name != player) continue;
      if (score <= old[i].score) {
        SaveScores();
        return;
      }
      // The better score takes over the guid of the row it replaces, but its submitted flag starts
      // at 0 again.
      row.guid = old[i].guid;
      old.erase(old.begin() + long(i));
      break;
    }
  }

  // A full table of 500 rows stays at 500: the new row pushes out the last one, or is itself left
  // out when all 500 are at least as good.
  size_t count = std::min(old.size() + 1, size_t(kHiscoreMaxRows));
  std::vector<THiscoreRow> rows;
  rows.reserve(count);
  // The merge takes old rows with an equal or higher score first, then the new row, then the rest.
  // A new 200 put into 300, 200, 100 therefore lands behind the older 200.
  size_t next = 0;
  while (next < old.size() && old[next].score >= score && rows.size() < count) rows.push_back(old[next++]);
  if (rows.size() < count) rows.push_back(row);
  while (next < old.size() && rows.size() < count) rows.push_back(old[next++]);

  // Equal scores share a rank and the next lower score skips ahead: 300, 200, 200, 100 get 1, 2,
  // 2, 4. The starting value of previous does not matter, as row 0 is never compared.
  int previous = -1;
  for (size_t i = 0; i < rows.size(); i++) {
    rows[i].rank = (i > 0 && rows[i].score == previous) ? rows[i - 1].rank : int(i) + 1;
    previous = rows[i].score;
  }
  table->rows = std::move(rows);
  SaveScores();
}

void THiscoreStore::AddMedal(const TString& player, const TString& mode, const TString& medal,
                             int perMode, const TString& gameData) {
  // Creates the player's list on the first medal.
  std::vector<THiscoreMedal>& list = mMedals[player];
  TString scope = perMode != 0 ? "type" : "game";
  // The scope is part of the comparison, so one medal name can be held both as "type" and as
  // "game". With perMode 1, a medal earned in mode "A" can be earned again in mode "B"; with
  // perMode 0 the second attempt returns without saving.
  for (const THiscoreMedal& m : list) {
    if (m.name != medal || m.scope != scope) continue;
    if (perMode != 1 || m.mode == mode) return;
  }
  list.push_back(THiscoreMedal{medal, scope, mode, gameData, 0});
  SaveScores();
}

// The pointer leads into the map. Adding other players does not move the list, but LoadSavedScores
// destroys it.
std::vector<THiscoreMedal>* THiscoreStore::FindMedals(const TString& player) {
  auto it = mMedals.find(player);
  return it == mMedals.end() ? nullptr : &it->second;
}

int THiscoreStore::GetMedalCount(const TString& player) const {
  auto it = mMedals.find(player);
  return it == mMedals.end() ? 0 : int(it->second.size());
}

int THiscoreStore::GetNewMedalCount(const TString& player) const {
  auto it = mMedals.find(player);
  if (it == mMedals.end()) return 0;
  int count = 0;
  // New means not yet marked as submitted.
  for (const THiscoreMedal& m : it->second) count += m.submitted ? 0 : 1;
  return count;
}

bool THiscoreStore::GetMedal(const TString& player, int i, TString* name, int* perMode,
                             TString* mode, TString* gameData) const {
  auto it = mMedals.find(player);
  // The outputs stay untouched when there is no such medal.
  if (it == mMedals.end() || i < 0 || i >= int(it->second.size())) return false;
  const THiscoreMedal& m = it->second[size_t(i)];
  if (name) *name = m.name;
  // Any scope other than "game" is reported as 1, so a perMode of 2 given to AddMedal comes back
  // as 1.
  if (perMode) *perMode = m.scope == "game" ? 0 : 1;
  if (mode) *mode = m.mode;
  if (gameData) *gameData = m.gameData;
  return true;
}

const THiscoreTable* THiscoreStore::FindTable(const TString& mode) const {
  auto it = mTables.find(mode);
  return it == mTables.end() ? nullptr : &it->second;
}

// The table stays where it is while other modes are added, since map nodes do not move.
// LoadSavedScores clears the map and ends the pointer's life.
THiscoreTable* THiscoreStore::FindTable(const TString& mode) {
  auto it = mTables.find(mode);
  return it == mTables.end() ? nullptr : &it->second;
}

int THiscoreStore::GetScoreCount(const TString& mode) const {
  const THiscoreTable* table = FindTable(mode);
  return table ? int(table->rows.size()) : 0;
}

bool THiscoreStore::GetScore(const TString& mode, int i, int* rank, char* name, int nameSize,
                             uint8_t* anonymous, int* score, char* gameData, int gameDataSize) const {
  const THiscoreTable* table = FindTable(mode);
  if (!table || i < 0 || i >= int(table->rows.size())) return false;
  ReadHiscoreRow(table->rows[size_t(i)], rank, name, nameSize, anonymous, score, gameData, gameDataSize);
  return true;
}

bool THiscoreStore::GetPlayerScore(const TString& player, const TString& mode, int kind, int* score,
                                   int* rank, char* gameData, int gameDataSize) const {
  const THiscoreTable* table = FindTable(mode);
  if (!table || (kind != 0 && kind != 2)) return false;
  // The first match is the player's best row, because the rows descend by score. Kind 0 passes
  // over submitted rows and so may find a lower one.
  for (const THiscoreRow& row : table->rows) {
    if (row.name != player || (kind == 0 && row.submitted)) continue;
    ReadHiscoreRow(row, rank, nullptr, 0, nullptr, score, gameData, gameDataSize);
    return true;
  }
  return false;
}

void THiscoreStore::SaveScores() {
  if (!mSavingEnabled) return;
  // The elements are written one after another with no element around them; loading meets them as
  // the children of the node it parses into.
  TString document = "<?xml version=\"1.0\"?>\n";
  for (const auto& [player, account] : mAccounts) {
    TXmlNode user("user");
    user.SetAttribute("player", account.player);
    user.SetAttribute("name", account.user);
    user.SetAttribute("pass", account.password);
    document += user.Write();
  }
  for (const auto& [mode, table] : mTables) {
    TXmlNode element("score");
    element.SetAttribute("name", mode);
    // The anonymous flag is not written; loading sets it to 1 for each row.
    for (const THiscoreRow& r : table.rows) {
      TXmlNode* row = element.AddChild("row");
      row->SetAttribute("rank", r.rank);
      row->SetAttribute("score", r.score);
      row->SetAttribute("submit", r.submitted ? 1 : 0);
      SetIfNotEmpty(row, "guid", r.guid);
      SetIfNotEmpty(row, "name", r.name);
      SetIfNotEmpty(row, "gameData", r.gameData);
      SetIfNotEmpty(row, "serverData", r.serverData);
      SetIfNotEmpty(row, "version", r.version);
    }
    document += element.Write();
  }
  for (const auto& [player, list] : mMedals) {
    TXmlNode element("medals");
    element.SetAttribute("user", player);
    for (const THiscoreMedal& m : list) {
      TXmlNode* medal = element.AddChild("medal");
      medal->SetAttribute("medalname", m.name);
      medal->SetAttribute("type", m.scope);
      medal->SetAttribute("mode", m.mode);
      medal->SetAttribute("gameData", m.gameData);
      medal->SetAttribute("submit", m.submitted ? 1 : 0);
    }
    document += element.Write();
  }

  // The extra byte is the text's terminating zero. It is enciphered too, so that loading can find
  // where the text ends.
  std::vector<uint8_t> body = Encipher(*mCipher, document.CStr(), document.Length() + 1);
  // Taken over the enciphered bytes, not the text, and stored low byte first. LoadSavedScores must
  // do both the same way or it rejects the file.
  uint32_t sum = HiscoreChecksum(body.data(), int(body.size()));
  uint8_t sumBytes[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
  std::vector<uint8_t> tail = Encipher(*mCipher, sumBytes, 4);
  // If either step fails, nothing is written and the file on disk stays as it was. The checksum
  // must be exactly eight bytes, since loading looks for it in the last eight.
  if (body.empty() || tail.size() != 8) return;

  body.insert(body.end(), tail.begin(), tail.end());
  // Only the player may read the scores and the account names.
  SaveWholeFile(kHiscoreFile, body.data(), body.size(), 0600);
}

void THiscoreStore::LoadSavedScores() {
  mTables.clear();
  mMedals.clear();
  mAccounts.clear();

  TFile* file = FileOpen(kHiscoreFile, kFileReadBinary);
  if (!file) return;
  // A file that holds no scores is moved aside, never overwritten by the next save.
  auto reject = [](TFile* open) {
    // Closed before the move, so that the file is not moved while it is still open here.
    FileClose(open);
    MoveFileAside(kHiscoreFile, "HiScores: Saved score file");
  };
  int length = file->Length();
  // Eight bytes or fewer leave no room for a body in front of the checksum; past this test
  // bodyLength is at least 1.
  if (length <= 8 || length > kMaxSavedFileBytes) {
    if (length > kMaxSavedFileBytes) Log("HiScores: Saved score file is too large (%d bytes). Ignoring it.", length);
    reject(file);
    return;
  }
  std::vector<uint8_t> bytes(size_t(length), 0);
  int read = FileRead(file, bytes.data(), length);
  if (read != length) {
    reject(file);
    return;
  }

  // In a file of 48 bytes the body is the first 40 and the checksum starts at offset 40.
  int bodyLength = length - 8;
  uint32_t sum = HiscoreChecksum(bytes.data(), bodyLength);
  std::vector<uint8_t> stored = Decipher(*mCipher, bytes.data() + bodyLength, 8);
  uint32_t storedSum = 0;
  if (stored.size() >= 4) {
    storedSum = uint32_t(stored[0]) | uint32_t(stored[1]) << 8 | uint32_t(stored[2]) << 16 |
                uint32_t(stored[3]) << 24;
  }
  // The size is tested as well as the value: after a failed decipher storedSum is 0, which could
  // equal the sum of a real body.
  if (stored.size() < 4 || storedSum != sum) {
    Log("HiScores: Checksum did not match! Ignoring saved score data.");
    reject(file);
    return;
  }
  FileClose(file);

  std::vector<uint8_t> document = Decipher(*mCipher, bytes.data(), bodyLength);
  const char* text = reinterpret_cast<const char*>(document.data());
  // Whatever follows the terminating zero is kept from the parser. Without a zero, all deciphered
  // bytes count as text.
  const void* nul = std::memchr(text, 0, document.size());
  int textLength = nul ? int(static_cast<const char*>(nul) - text) : int(document.size());
  TXmlNode root;
  if (textLength > 0) root.Parse(text, textLength);

  TString name;
  TXmlNode* node = nullptr;
  // NextChild moves a cursor through the children, so each of the three passes has to set it back
  // first.
  root.BeginChildren();
  while (root.NextChild(name, node)) {
    if (name != "user") continue;
    TString player = node->GetAttribute("player");
    // Passwords are never kept: one written by an older version is dropped.
    mAccounts[player] = THiscoreAccount{player, node->GetAttribute("name"), TString()};
  }
  root.BeginChildren();
  while (root.NextChild(name, node)) {
    if (name != "score") continue;
    THiscoreTable table;
    table.name = node->GetAttribute("name");
    TString childName;
    TXmlNode* child = nullptr;
    node->BeginChildren();
    // Rows keep the order and the ranks they have in the file; nothing is sorted again here.
    while (node->NextChild(childName, child)) {
      if (childName != "row") continue;
      THiscoreRow row;
      row.rank = child->GetAttribute("rank").ToInt();
      row.score = child->GetAttribute("score").ToInt();
      row.submitted = child->GetAttribute("submit").ToInt() >= 1 ? 1 : 0;
      row.guid = child->GetAttribute("guid");
      row.name = child->GetAttribute("name");
      row.gameData = child->GetAttribute("gameData");
      row.serverData = child->GetAttribute("serverData");
      row.version = child->GetAttribute("version");
      row.anonymous = 1;
      table.rows.push_back(row);
    }
    // A table without rows is dropped, so FindTable gives null for its mode. If a mode occurs
    // twice, the later element replaces the earlier one.
    if (!table.rows.empty()) mTables[table.name] = std::move(table);
  }
  root.BeginChildren();
  while (root.NextChild(name, node)) {
    if (name != "medals") continue;
    TString player = node->GetAttribute("user");
    if (player.Length() == 0) continue;
    std::vector<THiscoreMedal> list;
    TString childName;
    TXmlNode* child = nullptr;
    node->BeginChildren();
    while (node->NextChild(childName, child)) {
      if (childName != "medal") continue;
      list.push_back(THiscoreMedal{child->GetAttribute("medalname"), child->GetAttribute("type"),
                                   child->GetAttribute("mode"), child->GetAttribute("gameData"),
                                   uint8_t(child->GetAttribute("submit").ToInt() > 0 ? 1 : 0)});
    }
    // Replaces any list already read for the same player; an element without medals leaves an
    // empty list.
    mMedals[player] = std::move(list);
  }
}
