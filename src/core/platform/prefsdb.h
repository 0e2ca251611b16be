// Preferences database: enciphered key/value sets per installation and per player profile,
// kept in "user:prefsdb.dat" on SQLite.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/datacipher.h"
#include "core/platform/tstring.h"

struct sqlite3;

// A view's layout, parsed from a structure string such as "name[key:S,value:B,sub[...]]".
// "_B[...]" wraps a property list without adding a level. Names are identifiers.
struct TPrefsViewDef {
  std::string name;
  std::string table;  // one table per view: the names of the enclosing views joined by "_"
  std::vector<std::pair<std::string, char>> columns;  // property name, 'S' (text) or 'B' (bytes)
  std::vector<std::unique_ptr<TPrefsViewDef>> subviews;

  const TPrefsViewDef* Subview(const char* property) const;
  char ColumnType(const char* property) const;  // 0 when there is no such property
};

// Parses a top-level structure string; null when it is malformed or a name is not an identifier.
std::unique_ptr<TPrefsViewDef> ParsePrefsStructure(const char* structure);

// The rows of one view: a top-level view (owner 0) or the subview held by one parent row.
struct TPrefsView {
  const TPrefsViewDef* def = nullptr;
  int64_t owner = 0;
};

// The storage under the database: the metaglobals and install views on SQLite, rows in row-id
// order. The first change opens a transaction; Commit ends it; closing without a commit loses it.
class TPrefsStore {
public:
  // Opens (creating when missing) the storage at path. A file that isn't our storage is renamed
  // aside and a new one made; one that can't be opened at all gives an empty in-memory storage.
  TPrefsStore(const TString& path, bool autoCommit, TDataCipher* cipher);
  ~TPrefsStore();
  TPrefsStore(const TPrefsStore&) = delete;
  TPrefsStore& operator=(const TPrefsStore&) = delete;

  // Picks the install row of key, adding it (and committing with auto-commit) when missing.
  void SelectInstall(const TString& installKey);
  // Plain metaglobals bytes; false when there is no such row.
  bool GetMetaValue(const TString& key, std::vector<uint8_t>& value);
  void SetMetaValue(const TString& key, const std::vector<uint8_t>& value);
  // Deciphered value of user (-1: the installation's globals); false when there is no such key.
  bool GetValue(const TString& key, int user, TString& value);
  void SetValue(const TString& key, const TString& value, int user);
  int GetUserCount() const { return int(mUserViews.size()); }
  void DeleteUser(int user);
  // Ends the open transaction, if any; true when nothing failed.
  bool Commit();

private:
  enum TOpenResult { kOpenDone, kOpenForeign, kOpenFailed };
  TOpenResult OpenFile(const std::string& path);
  bool Exec(const char* sql);
  bool Change();  // opens the transaction of the first change
  int CheckTables(const TPrefsViewDef& def);
  bool CreateTables(const TPrefsViewDef& def);
  void OpenFallback(const std::string& path);
  bool MoveAside(const std::string& path);
  void Close();

  // Row ids of a view, in row order.
  std::vector<int64_t> Rows(const TPrefsView& view);
  // First row whose text property equals text; 0 when none.
  int64_t Find(const TPrefsView& view, const char* property, const TString& text);
  // Appends a row with empty properties; 0 on failure.
  int64_t Add(const TPrefsView& view);
  // Removes a row and everything in its subviews.
  void Remove(const TPrefsView& view, int64_t row);
  TPrefsView Subview(const TPrefsView& view, int64_t row, const char* property);
  std::vector<uint8_t> GetBytes(const TPrefsView& view, int64_t row, const char* property);
  void SetText(const TPrefsView& view, int64_t row, const char* property, const TString& text);
  void SetBytes(const TPrefsView& view, int64_t row, const char* property, const std::vector<uint8_t>& bytes);
  // The value bytes of the row of key in a key/value view.
  bool Lookup(const TPrefsView& view, const TString& key, std::vector<uint8_t>& value);
  void Put(const TPrefsView& view, const TString& key, const std::vector<uint8_t>& value);
  // The key/value view of user, profiles appended up to user.
  TPrefsView KeyValueView(int user);

  bool mAutoCommit;
  TDataCipher* mCipher;
  sqlite3* mDb = nullptr;
  std::unique_ptr<TPrefsViewDef> mMetaGlobalsDef, mInstallDef;
  TPrefsView mMetaGlobals, mInstall, mGlobals, mUsers;
  std::vector<TPrefsView> mUserViews;  // each profile's "user" view, in row order
};

class TPrefsDB {
public:
  explicit TPrefsDB(bool autoCommit);
  // Commits when auto-commit is on, then closes.
  ~TPrefsDB();
  TPrefsDB(const TPrefsDB&) = delete;
  TPrefsDB& operator=(const TPrefsDB&) = delete;

  // user -1 is the installation's globals; other users are profile positions.
  TString GetString(const TString& key, const TString& defaultValue, int user = -1);
  void SetString(const TString& key, const TString& value, int user = -1, bool commit = true);
  int GetInt(const TString& key, int defaultValue, int user = -1);
  void SetInt(const TString& key, int value, int user = -1, bool commit = true);
  int GetUserCount();
  void DeleteUser(int user);
  TString GetInstallKey();

private:
  TDataCipher mCipher;
  TString mKeyText;
  bool mAutoCommit;
  int mOpenTime;  // engine time when opened
  std::unique_ptr<TPrefsStore> mStore;
};
