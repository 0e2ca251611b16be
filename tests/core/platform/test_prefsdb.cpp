// ctest-labels: unit prefs
#include "core/platform/prefsdb.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "tests/core/platform/filetest.h"

namespace fs = std::filesystem;

namespace {

// Shared with the tests, which build their own TDataCipher from it to work out expected install
// keys and to decrypt stored values.
const char kKey[] = "Zx9QkLm2Pq7A";

class PrefsDB : public ::testing::Test {
protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mFolder.c_str(), "", "");
    SetConfig("encryptionkey", kKey);
    SetConfig("installkey", "/games/vmp");
  }
  void TearDown() override {
    // A null pointer withdraws the in-memory "install.txt". Left registered, it would decide the
    // installation in the next test too.
    FileRegisterMemory("install.txt", nullptr, 0);
    ClearFileSystem();
  }

  std::string StoragePath() const { return mFolder + "/prefsdb.dat"; }

  // Runs body in a child process; body ends it with Die() while its database is still open.
  template <class Body>
  void RunKilled(Body body) {
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      body();
      _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    ASSERT_EQ(WTERMSIG(status), SIGKILL);
  }

  // Has to stay ahead of mFolder, whose initialiser reads it; members are initialised in order of
  // declaration.
  filetest::TempFolder mTemp{"prefs"};
  const std::string mFolder = mTemp.Path().string();
};

// SIGKILL cannot be caught, so no destructor runs and the open database gets no chance to commit.
void Die() {
  kill(getpid(), SIGKILL);
}

}  // namespace

// Table names are the view names on the path joined by underscores, as in install_users_user. The
// columns inside _B belong to the view around it, so globals has two. Names end up in SQL, so
// quotes, blanks, leading digits and trailing text make the whole structure fail, as do a repeated
// column and type I.
TEST(PrefsStructure, ParsesViewsAndRejectsForeignNames) {
  auto def = ParsePrefsStructure("install[key:S,globals[_B[key:S,value:B]],users[user[_B[key:S,value:B]]]]");
  ASSERT_TRUE(def);
  EXPECT_EQ(def->table, "install");
  EXPECT_EQ(def->ColumnType("key"), 'S');
  const TPrefsViewDef* users = def->Subview("users");
  ASSERT_TRUE(users);
  const TPrefsViewDef* user = users->Subview("user");
  ASSERT_TRUE(user);
  EXPECT_EQ(user->table, "install_users_user");
  EXPECT_EQ(user->ColumnType("value"), 'B');
  EXPECT_EQ(def->Subview("globals")->columns.size(), 2u);

  for (const char* bad : {"", "x", "x[]", "x[a:S", "x[a:S]]", "x[a:I]", "x[a:S,a:B]", "1x[a:S]", "x y[a:S]",
                          "x[a\":S]", "x[a:S];drop table x[a:S]", "_x[a:S]", "x[_a:S]", "x[s[_row:S]]"}) {
    EXPECT_FALSE(ParsePrefsStructure(bad)) << bad;
  }
}

TEST_F(PrefsDB, ValuesDefaultsAndReopening) {
  {
    TPrefsDB db(true);
    EXPECT_EQ(db.GetString("name", "nobody"), TString("nobody"));
    EXPECT_EQ(db.GetInt("level", 7), 7);
    db.SetString("name", "Vinzor");
    db.SetInt("level", -12);
    db.SetString("word", "yes");
    db.SetString("empty", "");
    EXPECT_EQ(db.GetString("name", ""), TString("Vinzor"));
    db.SetString("name", "Marquelle");  // replaces
    EXPECT_EQ(db.GetString("name", ""), TString("Marquelle"));
    // A stored value that is no number reads as 0, not as the default 5. The default is for
    // missing keys, which is also why the stored empty string comes back empty.
    EXPECT_EQ(db.GetInt("word", 5), 0);
    EXPECT_EQ(db.GetString("empty", "default"), TString(""));
  }
  TPrefsDB db(true);
  EXPECT_EQ(db.GetString("name", ""), TString("Marquelle"));
  EXPECT_EQ(db.GetInt("level", 0), -12);
  EXPECT_EQ(db.GetString("Name", "none"), TString("none"));  // keys are exact
}

TEST_F(PrefsDB, ValuesAreStoredEnciphered) {
  {
    TPrefsDB db(true);
    db.SetString("secret", "hello world");  // 11 bytes: two blocks
  }
  sqlite3* raw = nullptr;
  // Opened past TPrefsDB, after the block above has closed it, to see the bytes as they lie in the
  // file.
  ASSERT_EQ(sqlite3_open_v2(StoragePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(raw, "SELECT value FROM install_globals WHERE key = 'secret'", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // Copied with its length, since the blob may hold zero bytes and its memory is gone after
  // sqlite3_finalize.
  std::string stored(static_cast<const char*>(sqlite3_column_blob(stmt, 0)), size_t(sqlite3_column_bytes(stmt, 0)));
  sqlite3_finalize(stmt);
  sqlite3_close(raw);
  // Worked out with an independent Blowfish (ECB, PKCS #7) under the key bytes of "Zx9QkLm2PLf4".
  const unsigned char kStored[] = {0x17, 0xea, 0x2b, 0x57, 0x60, 0x93, 0x44, 0x80,
                                   0x14, 0x3a, 0xf1, 0xa5, 0x46, 0x79, 0x4b, 0xfc};
  EXPECT_EQ(stored, std::string(reinterpret_cast<const char*>(kStored), sizeof kStored));
  TDataCipher cipher(kKey);
  // Room for the two full blocks, 2 x 8 bytes. GetLastLength then gives the 11 bytes that remain
  // without the padding.
  char plain[16];
  ASSERT_EQ(cipher.Decrypt(stored.data(), int(stored.size()), plain, sizeof plain, false), 0);
  EXPECT_EQ(std::string(plain, size_t(cipher.GetLastLength())), "hello world");
}

TEST_F(PrefsDB, ProfilesArePositions) {
  TPrefsDB db(true);
  EXPECT_EQ(db.GetUserCount(), 0);
  db.SetString("name", "first", 0);
  EXPECT_EQ(db.GetUserCount(), 1);
  // Even a read creates profiles up to the one asked for: position 3 raises the count from 1 to 4.
  // Positions outside the range are ignored by DeleteUser, however.
  EXPECT_EQ(db.GetString("name", "none", 3), TString("none"));
  EXPECT_EQ(db.GetUserCount(), 4);
  db.SetString("name", "second", 1);
  db.SetString("name", "fourth", 3);
  db.SetString("name", "global");
  EXPECT_EQ(db.GetString("name", ""), TString("global"));
  EXPECT_EQ(db.GetString("name", "", 0), TString("first"));

  db.DeleteUser(5);
  db.DeleteUser(-1);
  EXPECT_EQ(db.GetUserCount(), 4);
  // Later profiles move down by one. The unwritten one from position 2 is now at 1 and gives the
  // default, and "fourth" moves from 3 to 2.
  db.DeleteUser(1);
  EXPECT_EQ(db.GetUserCount(), 3);
  EXPECT_EQ(db.GetString("name", "none", 0), TString("first"));
  EXPECT_EQ(db.GetString("name", "none", 1), TString("none"));
  EXPECT_EQ(db.GetString("name", "none", 2), TString("fourth"));
}

TEST_F(PrefsDB, ProfilesSurviveReopening) {
  {
    TPrefsDB db(true);
    // Stores 0, 10, 20 and 30. With position 1 deleted, 0, 20 and 30 must come back in that order;
    // the default of -1 tells a stored 0 from a missing value.
    for (int i = 0; i < 4; ++i) db.SetInt("number", i * 10, i);
    db.DeleteUser(1);
  }
  TPrefsDB db(true);
  ASSERT_EQ(db.GetUserCount(), 3);
  EXPECT_EQ(db.GetInt("number", -1, 0), 0);
  EXPECT_EQ(db.GetInt("number", -1, 1), 20);
  EXPECT_EQ(db.GetInt("number", -1, 2), 30);
}

TEST_F(PrefsDB, InstallationsKeptApartAndSharedThroughInstallFile) {
  // Both lambdas open and close a database of their own, so each call acts like a separate run of
  // the program with the given folder.
  auto write = [](const char* folder, const char* value) {
    SetConfig("installkey", folder);
    TPrefsDB db(true);
    db.SetString("where", value);
    db.SetString("who", value, 0);
  };
  auto read = [](const char* folder, int user = -1) {
    SetConfig("installkey", folder);
    TPrefsDB db(true);
    return std::string(db.GetString("where", "none", user).CStr());
  };
  write("/games/a", "a");
  write("/games/b", "b");
  EXPECT_EQ(read("/games/a"), "a");
  EXPECT_EQ(read("/GAMES/B"), "b");  // the folder is lower-cased
  EXPECT_EQ(read("/games/c"), "none");
  {
    SetConfig("installkey", "/games/a");
    TPrefsDB db(true);
    EXPECT_EQ(db.GetUserCount(), 1);
    TDataCipher cipher(kKey);
    EXPECT_EQ(db.GetInstallKey(), cipher.EncryptString("/games/a"));
  }

  static const char kShared[] = "Edition One\n";
  // The length leaves out the terminating zero. While this file is registered its text replaces
  // the folder as the installation's name, so /games/a and /games/b see the same values. The text
  // is lower-cased and keeps its newline.
  FileRegisterMemory("install.txt", kShared, sizeof kShared - 1);
  write("/games/a", "shared");
  EXPECT_EQ(read("/games/b"), "shared");
  {
    TPrefsDB db(true);
    TDataCipher cipher(kKey);
    EXPECT_EQ(db.GetInstallKey(), cipher.EncryptString("edition one\n"));
  }

  // An empty "install.txt" keeps the previous run's installation.
  static const char kEmpty[] = "";
  FileRegisterMemory("install.txt", kEmpty, 0);
  EXPECT_EQ(read("/games/b"), "shared");
  FileRegisterMemory("install.txt", nullptr, 0);
  EXPECT_EQ(read("/games/b"), "b");
}

// The temporary folder is new, so there is no previous installation to fall back on. The name
// "unknown" is used as it is, not enciphered like the others.
TEST_F(PrefsDB, EmptyInstallFileWithoutHistoryUsesUnknown) {
  static const char kEmpty[] = "";
  FileRegisterMemory("install.txt", kEmpty, 0);
  TPrefsDB db(true);
  EXPECT_EQ(db.GetInstallKey(), TString("unknown"));
}

TEST_F(PrefsDB, CommittedValueSurvivesKill) {
  {
    TPrefsDB db(true);
    db.SetString("v", "old");
  }
  // The database is opened inside the child, as an SQLite connection must not be carried across
  // fork. The last argument true commits at once, so the value is there after the kill.
  RunKilled([] {
    TPrefsDB db(true);
    db.SetString("v", "committed", -1, true);
    Die();
  });
  {
    TPrefsDB db(true);
    EXPECT_EQ(db.GetString("v", ""), TString("committed"));
  }
  RunKilled([] {
    TPrefsDB db(true);
    db.SetString("v", "uncommitted", -1, false);
    db.SetString("w", "uncommitted", 2, false);
    Die();
  });
  TPrefsDB db(true);
  EXPECT_EQ(db.GetString("v", ""), TString("committed"));
  EXPECT_EQ(db.GetString("w", "none"), TString("none"));
  // Writing to profile 2 also created profiles, and these are lost together with the uncommitted
  // values.
  EXPECT_EQ(db.GetUserCount(), 0);
}

TEST_F(PrefsDB, WithoutAutoCommitNothingIsKept) {
  {
    TPrefsDB db(true);
    db.SetString("v", "kept");
  }
  {
    // With false in the constructor even a write that asks for a commit is dropped at closing,
    // though the same object can read it until then.
    TPrefsDB db(false);
    db.SetString("v", "dropped", -1, true);
    db.SetString("x", "dropped", 1, true);
    EXPECT_EQ(db.GetString("v", ""), TString("dropped"));
  }
  TPrefsDB db(true);
  EXPECT_EQ(db.GetString("v", ""), TString("kept"));
  EXPECT_EQ(db.GetUserCount(), 0);
}

TEST_F(PrefsDB, ForeignFileIsMovedAside) {
  struct Case {
    const char* name;
    std::function<void(const std::string&)> make;
  } cases[] = {
      {"not a database", [](const std::string& path) { std::ofstream(path) << "some other storage format, not ours"; }},
      {"other layout",
       [](const std::string& path) {
         sqlite3* raw = nullptr;
         sqlite3_open(path.c_str(), &raw);
         sqlite3_exec(raw, "CREATE TABLE metaglobals (a, b)", nullptr, nullptr, nullptr);
         sqlite3_close(raw);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears what the previous case left; on the first pass there is nothing to remove, which is
    // not an error.
    fs::remove(StoragePath());
    c.make(StoragePath());
    std::string original = filetest::ReadDisk(StoragePath());
    TLogCapture log;
    {
      TPrefsDB db(true);
      db.SetString("v", "fresh");
    }
    EXPECT_TRUE(log.Contains("moved to"));
    // Opened a second time to show that the replacement was really written to disk and is accepted
    // as the program's own.
    TPrefsDB db(true);
    EXPECT_EQ(db.GetString("v", ""), TString("fresh"));

    int moved = 0;
    for (const auto& entry : fs::directory_iterator(mFolder)) {
      std::string name = entry.path().filename().string();
      // Skips names that do not begin with the prefix. The moved file must equal the original byte
      // for byte, and is removed so that the next case counts its own alone.
      if (name.rfind("prefsdb.dat.", 0) != 0) continue;
      if (filetest::ReadDisk(entry.path()) == original) ++moved;
      fs::remove(entry.path());
    }
    EXPECT_EQ(moved, 1);
  }
}

TEST_F(PrefsDB, EmptyKeyIsLoggedAndStillWorks) {
  SetConfig("encryptionkey", "");
  TLogCapture log;
  TPrefsDB db(true);
  EXPECT_TRUE(log.Contains("ERROR: No encryption key set before TPrefsDB construction!"));
  db.SetString("v", "x");
  EXPECT_EQ(db.GetString("v", ""), TString("x"));
}

// The folder is not created on the program's behalf. Values can still be set and read through the
// open object, so callers need not handle a missing folder.
TEST_F(PrefsDB, MissingUserFolderGivesEmptyStorage) {
  SetDataFolders((mFolder + "/missing/deeper").c_str(), "", "");
  TPrefsDB db(true);
  db.SetString("v", "x");
  EXPECT_EQ(db.GetString("v", ""), TString("x"));
  EXPECT_FALSE(fs::exists(mFolder + "/missing"));
}
