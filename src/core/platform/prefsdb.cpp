/*
 * Stores enciphered settings in SQLite tables whose layout is parsed from structure strings.
 * TStructureParser turns a string into a tree of view definitions, TPrefsStore makes one table per
 * view and links a child row to its parent through "_owner", and TPrefsDB picks the file, the
 * cipher and the installation. A setting goes from TPrefsDB through the cipher into the key/value
 * view of the globals or of a profile. Writes share one transaction that lasts until Commit, and
 * SelectInstall has to run before values are read or written.
 */
#include "core/platform/prefsdb.h"

#include <sqlite3.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"

namespace {

const char kMetaGlobalsStructure[] = "metaglobals[key:S,value:B]";
// Gives the tables install, install_globals, install_users and install_users_user. CheckTables
// compares existing tables with this layout, so changing the columns of a view makes older files
// count as foreign, and they are moved aside.
const char kInstallStructure[] = "install[key:S,globals[_B[key:S,value:B]],users[user[_B[key:S,value:B]]]]";
const char kStorageName[] = "user:prefsdb.dat";
const char kInstallFile[] = "install.txt";
// Metaglobals key of the last installation key used, which GetInstallKey falls back on when the
// install file is empty.
const char kLastKey[] = "lastkey";
// "install.txt" names an installation; more than this is never read.
constexpr int kInstallFileLimit = 65536;
constexpr int kBusyTimeoutMs = 2000;
constexpr size_t kMaxNameLength = 64;

// Recursive descent over the text at mPos, which must outlive the parser. A step may move mPos
// past the closing NUL, but it then fails at once and each caller returns without reading on.
class TStructureParser {
public:
  explicit TStructureParser(const char* text) : mPos(text) {}

  std::unique_ptr<TPrefsViewDef> Parse() {
    auto def = std::make_unique<TPrefsViewDef>();
    if (!Name(def->name) || def->name[0] == '_' || *mPos++ != '[') return nullptr;
    def->table = def->name;
    if (!Properties(*def) || *mPos++ != ']' || *mPos != '\0') return nullptr;
    return def;
  }

private:
  bool Name(std::string& name) {
    const char* start = mPos;
    // The cast matters: std::isalpha on a negative char is undefined. A digit can't start a name.
    if (!std::isalpha(uint8_t(*mPos)) && *mPos != '_') return false;
    while (std::isalnum(uint8_t(*mPos)) || *mPos == '_') ++mPos;
    name.assign(start, size_t(mPos - start));
    return name.size() <= kMaxNameLength;
  }

  static bool Taken(const TPrefsViewDef& def, const std::string& name) {
    return def.ColumnType(name.c_str()) != 0 || def.Subview(name.c_str()) != nullptr;
  }

  // Reads properties up to the first one not followed by a comma and leaves the closing bracket to
  // the caller. An empty list or a trailing comma fails, because Name then finds no identifier.
  bool Properties(TPrefsViewDef& def) {
    for (;;) {
      std::string name;
      if (!Name(name)) return false;
      if (*mPos == ':') {
        char type = mPos[1];
        mPos += 2;
        // A leading underscore is refused so that no property can clash with the "_row" and
        // "_owner" columns or with the "_B" wrapper.
        if ((type != 'S' && type != 'B') || name[0] == '_' || Taken(def, name)) return false;
        def.columns.emplace_back(name, type);
      } else if (*mPos == '[') {
        ++mPos;
        if (name == "_B") {
          // The wrapper's properties go into the same def: "globals[_B[key:S,value:B]]" gives the
          // globals view itself the columns key and value.
          if (!Properties(def)) return false;
        } else {
          if (name[0] == '_' || Taken(def, name)) return false;
          auto sub = std::make_unique<TPrefsViewDef>();
          sub->name = name;
          // Set before the nested properties are parsed, since deeper tables build on it:
          // "install_users" is needed to form "install_users_user".
          sub->table = def.table + "_" + name;
          if (!Properties(*sub)) return false;
          def.subviews.push_back(std::move(sub));
        }
        if (*mPos++ != ']') return false;
      } else {
        return false;
      }
      if (*mPos != ',') return true;
      ++mPos;
    }
  }

  const char* mPos;
};

// Does no escaping, so it's only for names the parser accepted. Methods that quote a property
// argument look it up with ColumnType first.
std::string Quote(const std::string& name) {
  return "\"" + name + "\"";
}

// A prepared statement, finalized on scope exit.
class TStatement {
public:
  // A statement that can't be prepared is logged and stays null. Binds then do nothing and Step
  // gives SQLITE_ERROR, so callers need to check only the result of Step or Run. The column
  // readers need a preceding SQLITE_ROW.
  TStatement(sqlite3* db, const std::string& sql) {
    if (db && sqlite3_prepare_v2(db, sql.c_str(), -1, &mStmt, nullptr) != SQLITE_OK) {
      Log("Preferences storage: %s", sqlite3_errmsg(db));
      sqlite3_finalize(mStmt);
      mStmt = nullptr;
    }
  }
  ~TStatement() { sqlite3_finalize(mStmt); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  TStatement& Bind(int index, int64_t value) {
    if (mStmt) sqlite3_bind_int64(mStmt, index, value);
    return *this;
  }
  TStatement& Bind(int index, const TString& text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's string may go before the
    // statement runs.
    if (mStmt) sqlite3_bind_text(mStmt, index, text.CStr(), text.Length(), SQLITE_TRANSIENT);
    return *this;
  }
  TStatement& Bind(int index, const std::vector<uint8_t>& bytes) {
    // A zero-length blob, not NULL, for empty values.
    if (mStmt) sqlite3_bind_blob(mStmt, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()), int(bytes.size()), SQLITE_TRANSIENT);
    return *this;
  }
  // SQLITE_ROW, SQLITE_DONE or an error.
  int Step() { return mStmt ? sqlite3_step(mStmt) : SQLITE_ERROR; }
  // Runs a statement that gives no rows; true on success.
  bool Run() { return Step() == SQLITE_DONE; }
  int64_t Int(int column) { return sqlite3_column_int64(mStmt, column); }
  std::string Text(int column) {
    const unsigned char* text = sqlite3_column_text(mStmt, column);
    return text ? std::string(reinterpret_cast<const char*>(text), size_t(sqlite3_column_bytes(mStmt, column))) : std::string();
  }
  std::vector<uint8_t> Bytes(int column) {
    const uint8_t* data = static_cast<const uint8_t*>(sqlite3_column_blob(mStmt, column));
    int n = sqlite3_column_bytes(mStmt, column);
    return data && n > 0 ? std::vector<uint8_t>(data, data + n) : std::vector<uint8_t>();
  }

private:
  sqlite3_stmt* mStmt = nullptr;
};

// Cuts at the first NUL, so the bytes "ab", NUL, "cd" give "ab". Empty input returns early because
// data may then be null.
TString TextUpToNul(const char* data, size_t n) {
  if (n == 0) return TString();
  const void* nul = std::memchr(data, 0, n);
  return TString(data, int(nul ? static_cast<const char*>(nul) - data : ptrdiff_t(n)));
}

}  // namespace

const TPrefsViewDef* TPrefsViewDef::Subview(const char* property) const {
  for (const auto& sub : subviews)
    if (sub->name == property) return sub.get();
  return nullptr;
}

char TPrefsViewDef::ColumnType(const char* property) const {
  for (const auto& [name, type] : columns)
    if (name == property) return type;
  return 0;
}

std::unique_ptr<TPrefsViewDef> ParsePrefsStructure(const char* structure) {
  return TStructureParser(structure ? structure : "").Parse();
}

// ---------------------------------------------------------------------------------------------
// TPrefsStore

TPrefsStore::TPrefsStore(const TString& path, bool autoCommit, TDataCipher* cipher)
    : mAutoCommit(autoCommit),
      mCipher(cipher),
      mMetaGlobalsDef(ParsePrefsStructure(kMetaGlobalsStructure)),
      mInstallDef(ParsePrefsStructure(kInstallStructure)) {
  std::string file = path.CStr();
  // An empty path skips OpenFile, as SQLite would take an empty name for a temporary database of
  // its own.
  TOpenResult result = file.empty() ? kOpenFailed : OpenFile(file);
  // Not our storage: keep it, under another name, and start afresh.
  if (result == kOpenForeign && MoveAside(file)) result = OpenFile(file);
  if (result != kOpenDone) OpenFallback(file);
  // Views hold raw pointers into the definitions the store owns, so a view must not outlive the
  // store. Owner 0 marks top-level rows.
  mMetaGlobals = {mMetaGlobalsDef.get(), 0};
  mInstall = {mInstallDef.get(), 0};
}

TPrefsStore::~TPrefsStore() {
  Close();
}

// Opening alone doesn't prove the file is a database: SQLite reads it only when CheckTables runs
// its first query. Both layouts are checked before any table is created, so a foreign file isn't
// altered before it is moved aside.
TPrefsStore::TOpenResult TPrefsStore::OpenFile(const std::string& path) {
  if (sqlite3_open_v2(path.c_str(), &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    Log("Preferences storage %s can't be opened: %s", path.c_str(), mDb ? sqlite3_errmsg(mDb) : "out of memory");
    // A failed open can still leave a handle behind, which has to be closed.
    Close();
    return kOpenFailed;
  }
  sqlite3_busy_timeout(mDb, kBusyTimeoutMs);
  int rc = CheckTables(*mMetaGlobalsDef);
  if (rc == SQLITE_OK) rc = CheckTables(*mInstallDef);
  if (rc == SQLITE_OK && CreateTables(*mMetaGlobalsDef) && CreateTables(*mInstallDef)) return kOpenDone;
  Close();
  if (rc == SQLITE_OK) return kOpenFailed;
  // The handle is closed by now, so the text comes from the saved code and not from
  // sqlite3_errmsg.
  Log("Preferences storage %s can't be read: %s", path.c_str(), sqlite3_errstr(rc));
  // The low byte is the primary code: the extended code 267 & 0xFF gives 11, SQLITE_CORRUPT. Other
  // errors, such as a locked file, count as failed and leave the file where it is.
  return (rc & 0xFF) == SQLITE_NOTADB || (rc & 0xFF) == SQLITE_CORRUPT ? kOpenForeign : kOpenFailed;
}

// The in-memory storage is lost on closing. If even that can't be set up, mDb stays null; reads
// then find nothing and changes are dropped.
void TPrefsStore::OpenFallback(const std::string& path) {
  Close();
  Log("Preferences storage %s not available; using an empty storage", path.empty() ? "(no user folder)" : path.c_str());
  if (sqlite3_open_v2(":memory:", &mDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY, nullptr) != SQLITE_OK ||
      !CreateTables(*mMetaGlobalsDef) || !CreateTables(*mInstallDef))
    Close();
}

bool TPrefsStore::MoveAside(const std::string& path) {
  // A journal belongs to its file: it moves along, so nothing replays it into the new storage.
  std::string target = MovePathAside(path, {"-journal", "-wal", "-shm"});
  if (target.empty()) {
    Log("Preferences storage %s is not readable and can't be moved aside", path.c_str());
    return false;
  }
  Log("Preferences storage %s is not readable; moved to %s", path.c_str(), target.c_str());
  return true;
}

void TPrefsStore::Close() {
  if (!mDb) return;
  // SQLite turns autocommit off inside a transaction, so this drops changes that were not
  // committed.
  if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
  sqlite3_close(mDb);
  mDb = nullptr;
}

bool TPrefsStore::Exec(const char* sql) {
  if (!mDb) return false;
  char* error = nullptr;
  if (sqlite3_exec(mDb, sql, nullptr, nullptr, &error) == SQLITE_OK) return true;
  Log("Preferences storage: %s", error ? error : sqlite3_errmsg(mDb));
  sqlite3_free(error);
  return false;
}

// SQLITE_OK when the view's tables are missing or laid out as def says (recursively).
int TPrefsStore::CheckTables(const TPrefsViewDef& def) {
  // Uses the raw statement because OpenFile needs the exact error code to tell a foreign file from
  // one that can't be read now.
  sqlite3_stmt* raw = nullptr;
  int rc = sqlite3_prepare_v2(mDb, "SELECT name, type, pk FROM pragma_table_info(?)", -1, &raw, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(raw);
    return rc;
  }
  sqlite3_bind_text(raw, 1, def.table.c_str(), -1, SQLITE_TRANSIENT);
  // Each entry is "name type pk" in column order, so "key:S" is expected as "key TEXT 0". An
  // extra, missing or reordered column makes the comparison fail.
  std::vector<std::string> expected = {"_row INTEGER 1", "_owner INTEGER 0"};
  for (const auto& [name, type] : def.columns) expected.push_back(name + (type == 'S' ? " TEXT 0" : " BLOB 0"));
  std::vector<std::string> found;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
    const char* name = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
    const char* type = reinterpret_cast<const char*>(sqlite3_column_text(raw, 1));
    found.push_back(std::string(name ? name : "") + " " + (type ? type : "") + " " + std::to_string(sqlite3_column_int(raw, 2)));
  }
  sqlite3_finalize(raw);
  if (rc != SQLITE_DONE) return rc;
  // No columns at all means the table doesn't exist yet, which is fine: CreateTables adds it.
  if (!found.empty() && found != expected) {
    Log("Preferences storage: table %s has another layout", def.table.c_str());
    return SQLITE_CORRUPT;
  }
  for (const auto& sub : def.subviews)
    if ((rc = CheckTables(*sub)) != SQLITE_OK) return rc;
  return SQLITE_OK;
}

// Runs outside a transaction, so new tables are kept even if no change is ever committed. The
// column defaults let Add insert a row with just its owner.
bool TPrefsStore::CreateTables(const TPrefsViewDef& def) {
  std::string sql = "CREATE TABLE IF NOT EXISTS " + Quote(def.table) + " (\"_row\" INTEGER PRIMARY KEY, \"_owner\" INTEGER NOT NULL DEFAULT 0";
  for (const auto& [name, type] : def.columns) sql += ", " + Quote(name) + (type == 'S' ? " TEXT NOT NULL DEFAULT ''" : " BLOB NOT NULL DEFAULT x''");
  sql += ")";
  if (!Exec(sql.c_str())) return false;
  for (const auto& sub : def.subviews)
    if (!CreateTables(*sub)) return false;
  return true;
}

// Must succeed before any write; with a transaction already open it does nothing. BEGIN IMMEDIATE
// takes the write lock at once, so a locked file shows up here, after the busy timeout, and not
// halfway through a change.
bool TPrefsStore::Change() {
  if (!mDb) return false;
  return !sqlite3_get_autocommit(mDb) || Exec("BEGIN IMMEDIATE");
}

bool TPrefsStore::Commit() {
  if (!mDb) return false;
  return sqlite3_get_autocommit(mDb) || Exec("COMMIT");
}

// Collects the ids before returning, so a caller can delete rows while it walks through them.
std::vector<int64_t> TPrefsStore::Rows(const TPrefsView& view) {
  std::vector<int64_t> rows;
  if (!view.def) return rows;
  TStatement query(mDb, "SELECT \"_row\" FROM " + Quote(view.def->table) + " WHERE \"_owner\" = ? ORDER BY \"_row\"");
  query.Bind(1, view.owner);
  while (query.Step() == SQLITE_ROW) rows.push_back(query.Int(0));
  return rows;
}

// The type check also keeps unknown property names out of the SQL. 0 can stand for "none" because
// SQLite numbers the rows from 1.
int64_t TPrefsStore::Find(const TPrefsView& view, const char* property, const TString& text) {
  if (!view.def || view.def->ColumnType(property) != 'S') return 0;
  TStatement query(mDb, "SELECT \"_row\" FROM " + Quote(view.def->table) + " WHERE \"_owner\" = ? AND " + Quote(property) +
                            " = ? ORDER BY \"_row\" LIMIT 1");
  query.Bind(1, view.owner).Bind(2, text);
  return query.Step() == SQLITE_ROW ? query.Int(0) : 0;
}

// SQLite gives the new row one more than the largest id in the table, so it sorts last and profile
// positions follow the order of adding.
int64_t TPrefsStore::Add(const TPrefsView& view) {
  if (!view.def || !Change()) return 0;
  TStatement insert(mDb, "INSERT INTO " + Quote(view.def->table) + " (\"_owner\") VALUES (?)");
  insert.Bind(1, view.owner);
  return insert.Run() ? sqlite3_last_insert_rowid(mDb) : 0;
}

// Goes depth first through the subviews. Leftover child rows would be adopted by a later row,
// since SQLite can hand out the id of a deleted last row again.
void TPrefsStore::Remove(const TPrefsView& view, int64_t row) {
  if (!view.def || !Change()) return;
  for (const auto& sub : view.def->subviews) {
    TPrefsView inner{sub.get(), row};
    for (int64_t r : Rows(inner)) Remove(inner, r);
  }
  TStatement remove(mDb, "DELETE FROM " + Quote(view.def->table) + " WHERE \"_row\" = ? AND \"_owner\" = ?");
  remove.Bind(1, row).Bind(2, view.owner).Run();
}

TPrefsView TPrefsStore::Subview(const TPrefsView& view, int64_t row, const char* property) {
  // Row 0, from a failed Find or Add, must give an empty view, because owner 0 belongs to the
  // top-level rows.
  if (!view.def || row == 0) return {};
  return {view.def->Subview(property), row};
}

std::vector<uint8_t> TPrefsStore::GetBytes(const TPrefsView& view, int64_t row, const char* property) {
  if (!view.def || view.def->ColumnType(property) != 'B') return {};
  TStatement query(mDb, "SELECT " + Quote(property) + " FROM " + Quote(view.def->table) + " WHERE \"_row\" = ?");
  query.Bind(1, row);
  return query.Step() == SQLITE_ROW ? query.Bytes(0) : std::vector<uint8_t>();
}

// A row of 0 matches nothing, so calling this after a failed Add changes nothing.
void TPrefsStore::SetText(const TPrefsView& view, int64_t row, const char* property, const TString& text) {
  if (!view.def || view.def->ColumnType(property) != 'S' || !Change()) return;
  TStatement update(mDb, "UPDATE " + Quote(view.def->table) + " SET " + Quote(property) + " = ? WHERE \"_row\" = ?");
  update.Bind(1, text).Bind(2, row).Run();
}

void TPrefsStore::SetBytes(const TPrefsView& view, int64_t row, const char* property, const std::vector<uint8_t>& bytes) {
  if (!view.def || view.def->ColumnType(property) != 'B' || !Change()) return;
  TStatement update(mDb, "UPDATE " + Quote(view.def->table) + " SET " + Quote(property) + " = ? WHERE \"_row\" = ?");
  update.Bind(1, bytes).Bind(2, row).Run();
}

// Sets the globals and profile views that the value methods work on. If the row can't be added
// these views stay empty, so reads find nothing and writes are dropped.
void TPrefsStore::SelectInstall(const TString& installKey) {
  int64_t row = Find(mInstall, "key", installKey);
  if (row == 0) {
    row = Add(mInstall);
    SetText(mInstall, row, "key", installKey);
    if (mAutoCommit) Commit();
  }
  mGlobals = Subview(mInstall, row, "globals");
  mUsers = Subview(mInstall, row, "users");
  // The profile list is a cache of the users rows, so it has to be rebuilt for each installation.
  mUserViews.clear();
  for (int64_t user : Rows(mUsers)) mUserViews.push_back(Subview(mUsers, user, "user"));
}

// True with empty bytes means the key exists with an empty value; false means there is no row.
bool TPrefsStore::Lookup(const TPrefsView& view, const TString& key, std::vector<uint8_t>& value) {
  int64_t row = Find(view, "key", key);
  if (row == 0) return false;
  value = GetBytes(view, row, "value");
  return true;
}

void TPrefsStore::Put(const TPrefsView& view, const TString& key, const std::vector<uint8_t>& value) {
  int64_t row = Find(view, "key", key);
  if (row == 0) {
    row = Add(view);
    SetText(view, row, "key", key);
  }
  SetBytes(view, row, "value", value);
}

bool TPrefsStore::GetMetaValue(const TString& key, std::vector<uint8_t>& value) {
  return Lookup(mMetaGlobals, key, value);
}

void TPrefsStore::SetMetaValue(const TString& key, const std::vector<uint8_t>& value) {
  Put(mMetaGlobals, key, value);
}

// Also adds profiles on a read: with one profile, asking for user 3 appends positions 1, 2 and 3
// and opens a transaction. Any negative user means the globals.
TPrefsView TPrefsStore::KeyValueView(int user) {
  if (user < 0) return mGlobals;
  while (int(mUserViews.size()) <= user) {
    int64_t row = Add(mUsers);
    if (row == 0) return {};
    mUserViews.push_back(Subview(mUsers, row, "user"));
  }
  return mUserViews[size_t(user)];
}

bool TPrefsStore::GetValue(const TString& key, int user, TString& value) {
  std::vector<uint8_t> bytes;
  if (!Lookup(KeyValueView(user), key, bytes)) return false;
  // The cipher is called twice: with no buffer it returns the size needed, then it fills the
  // buffer and returns 0 on success. If either call fails the value is empty but still counts as
  // found.
  int needed = mCipher->Decrypt(bytes.data(), int(bytes.size()), nullptr, 0, false);
  std::vector<char> plain(static_cast<size_t>(needed > 0 ? needed : 0));
  if (needed > 0 && mCipher->Decrypt(bytes.data(), int(bytes.size()), plain.data(), needed, false) != 0) plain.clear();
  value = TextUpToNul(plain.data(), plain.size());
  return true;
}

void TPrefsStore::SetValue(const TString& key, const TString& value, int user) {
  TPrefsView view = KeyValueView(user);
  if (!view.def) return;
  int needed = mCipher->Encrypt(value.CStr(), value.Length(), nullptr, 0, false);
  // A failed encipherment leaves the stored value as it was.
  if (needed <= 0) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(needed));
  if (mCipher->Encrypt(value.CStr(), value.Length(), bytes.data(), needed, false) == 0) Put(view, key, bytes);
}

// Later profiles move down one place: after deleting 1 of 0, 1 and 2, the old 2 is 1. Negative
// users are ignored, so the globals can't be deleted this way.
void TPrefsStore::DeleteUser(int user) {
  if (user < 0 || user >= GetUserCount()) return;
  // The owner of a "user" view is the profile's row in the users view; read it before the erase
  // below.
  Remove(mUsers, mUserViews[size_t(user)].owner);
  mUserViews.erase(mUserViews.begin() + user);
  if (mAutoCommit) Commit();
}

// ---------------------------------------------------------------------------------------------
// TPrefsDB

TPrefsDB::TPrefsDB(bool autoCommit)
    : mCipher(GetConfig("encryptionkey")), mKeyText(GetConfig("encryptionkey")), mAutoCommit(autoCommit), mOpenTime(PlatformTimer()) {
  if (mKeyText.Length() == 0) Log("ERROR: No encryption key set before TPrefsDB construction!");
  TFileLocation location = ResolvePath(kStorageName, false);
  TString path;
  // A location that isn't on disk leaves the path empty, which leads to the in-memory storage.
  if (location.kind == TFileLocation::kDisk) {
    path = location.path;
    if (path.CharAt(0) != '/' && GetRootFolder().Length() > 0) path = GetRootFolder() + TString("/") + path;
  }
  // The store keeps the cipher's address, so mCipher must stay declared before mStore to be
  // destroyed after it.
  mStore = std::make_unique<TPrefsStore>(path, autoCommit, &mCipher);
  // Needs the open store and must come before the write below, as it may read the last key. That
  // write opens a transaction, which SelectInstall commits only if it adds a row with auto-commit
  // on.
  TString key = GetInstallKey();
  mStore->SetMetaValue(kLastKey, std::vector<uint8_t>(key.CStr(), key.CStr() + key.Length() + 1));
  mStore->SelectInstall(key);
}

TPrefsDB::~TPrefsDB() {
  if (mAutoCommit) mStore->Commit();
}

// The key comes from the install file's text, or without that file from the "installkey" setting,
// lower-cased so that case makes no difference, then enciphered. An empty file gives the stored
// last key.
TString TPrefsDB::GetInstallKey() {
  if (TFile* file = FileOpen(kInstallFile, kFileReadText)) {
    std::vector<char> content(static_cast<size_t>(kInstallFileLimit));
    int length = 0, n;
    // A read may return less than asked, so it repeats until the limit, the end or an error.
    while (length < kInstallFileLimit && (n = FileRead(file, content.data() + length, kInstallFileLimit - length)) > 0)
      length += n;
    FileClose(file);
    TString text(content.data(), length);
    if (text.Length() > 0) {
      text.ToLower();
      return mCipher.EncryptString(text);
    }
    std::vector<uint8_t> last;
    if (mStore && mStore->GetMetaValue(kLastKey, last)) return TextUpToNul(reinterpret_cast<const char*>(last.data()), last.size());
    return "unknown";
  }
  TString folder = GetConfig("installkey");
  folder.ToLower();
  return mCipher.EncryptString(folder.Length() > 0 ? folder : TString("unknown"));
}

TString TPrefsDB::GetString(const TString& key, const TString& defaultValue, int user) {
  TString value;
  return mStore->GetValue(key, user, value) ? value : defaultValue;
}

// Passing commit as false gathers several writes into one transaction. With auto-commit off the
// argument has no effect, and closing rolls the writes back.
void TPrefsDB::SetString(const TString& key, const TString& value, int user, bool commit) {
  mStore->SetValue(key, value, user);
  if (commit && mAutoCommit) mStore->Commit();
}

int TPrefsDB::GetInt(const TString& key, int defaultValue, int user) {
  // The default passes through text too: for a missing key, 5 becomes "5" and then 5 again.
  return GetString(key, TString::Format("%d", defaultValue), user).ToInt();
}

void TPrefsDB::SetInt(const TString& key, int value, int user, bool commit) {
  SetString(key, TString::Format("%d", value), user, commit);
}

int TPrefsDB::GetUserCount() {
  return mStore->GetUserCount();
}

void TPrefsDB::DeleteUser(int user) {
  mStore->DeleteUser(user);
}
