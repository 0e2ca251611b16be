// ctest-labels: unit scores
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "../platform/filetest.h"
#include "core/platform/datacipher.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/testseams.h"
#include "core/services/hiscorestore.h"

namespace {

// The stores and WriteDocument share this key, so a file written by one can be read by the other.
const char* kKey = "Zq7Mx";

// Gives each test its own temporary data folder, so a store's hiscore.dat lands where the test can
// read, damage or replace it. The helpers work on the raw bytes on disk, past the store and its
// file layer.
class HiscoreStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearFileSystem();
    SetDataFolders(mTemp.Path().c_str(), "", "");
  }
  void TearDown() override {
    ClearFileSystem();
    // Drops the temporary folder from the global settings while mTemp still exists, so the next
    // test doesn't inherit its path.
    SetDataFolders("", "", "");
  }

  filetest::fs::path SavedPath() const { return mTemp.Path() / "hiscore.dat"; }
  std::string Saved() const { return filetest::ReadDisk(SavedPath()); }
  void Resave(const std::string& bytes) const { filetest::WriteFile(SavedPath(), bytes); }

  // Writes a saved file holding the document, enciphered and checksummed as the store does.
  void WriteDocument(const std::string& document) const {
    TDataCipher cipher(kKey);
    // Room for the document, its closing NUL and up to 8 bytes of padding. The NUL is enciphered
    // too, hence the + 1 in the call below.
    std::vector<uint8_t> body(document.size() + 9);
    EXPECT_EQ(cipher.Encrypt(document.c_str(), int(document.size()) + 1, body.data(), int(body.size()), false), 0);
    // The real length must be taken before the cipher is used again for the checksum. The sum
    // covers exactly these enciphered bytes, not the plain document.
    body.resize(size_t(cipher.GetLastLength()));
    uint32_t sum = HiscoreChecksum(body.data(), int(body.size()));
    // Low byte first, whatever the byte order of the machine. The 4 bytes fill one 8-byte block
    // once enciphered, which is why the tail is 8 bytes long.
    uint8_t sumBytes[4] = {uint8_t(sum), uint8_t(sum >> 8), uint8_t(sum >> 16), uint8_t(sum >> 24)};
    uint8_t tail[8];
    EXPECT_EQ(cipher.Encrypt(sumBytes, 4, tail, 8, false), 0);
    Resave(std::string(body.begin(), body.end()) + std::string(reinterpret_cast<char*>(tail), 8));
  }

  // The contents of the files moved aside.
  std::vector<std::string> AsideFiles() const {
    std::vector<std::string> contents;
    // Matches names that begin with "hiscore.dat.2", which leaves out both hiscore.dat itself and
    // hiscore.dat.tmp.
    for (const auto& entry : filetest::fs::directory_iterator(mTemp.Path()))
      if (entry.path().filename().string().rfind("hiscore.dat.2", 0) == 0) contents.push_back(filetest::ReadDisk(entry.path()));
    return contents;
  }
  // Compares contents because the test doesn't know the new name beforehand. Files from earlier
  // cases of the same test stay in the folder and are searched too.
  bool KeptAside(const std::string& bytes) const {
    std::vector<std::string> aside = AsideFiles();
    return std::find(aside.begin(), aside.end(), bytes) != aside.end();
  }

  filetest::TempFolder mTemp{"hiscore"};
};

struct TAdd {
  const char* player;
  int score;
  bool onePerPlayer;
};
struct TExpectRow {
  const char* player;
  int score;
  int rank;
};
// The adds are made in the given order on an empty store; rows is the whole table expected
// afterwards, top row first.
struct TOrderCase {
  const char* title;
  std::vector<TAdd> adds;
  std::vector<TExpectRow> rows;
};

// A rank is one more than the number of rows with a higher score. So 100, 90, 90, 80 rank 1, 2, 2,
// 4, and another 90 goes in after its equals and moves the 80 to rank 5. With onePerPlayer set, a
// player's row changes only for a strictly better score: C's 95 replaces the 50 and climbs over
// B's 90.
TEST_F(HiscoreStoreTest, InsertionOrderAndRanks) {
  const std::vector<TOrderCase> cases = {
      {"ties share a rank",
       {{"A", 100, false}, {"B", 90, false}, {"C", 90, false}, {"D", 80, false}},
       {{"A", 100, 1}, {"B", 90, 2}, {"C", 90, 2}, {"D", 80, 4}}},
      {"an equal score goes after its equals",
       {{"A", 100, false}, {"B", 90, false}, {"C", 90, false}, {"D", 80, false}, {"E", 90, false}},
       {{"A", 100, 1}, {"B", 90, 2}, {"C", 90, 2}, {"E", 90, 2}, {"D", 80, 5}}},
      {"several rows per player",
       {{"A", 10, false}, {"A", 30, false}, {"A", 20, false}},
       {{"A", 30, 1}, {"A", 20, 2}, {"A", 10, 3}}},
      {"one per player: lower and equal scores change nothing",
       {{"A", 100, true}, {"B", 90, true}, {"A", 80, true}, {"B", 90, true}},
       {{"A", 100, 1}, {"B", 90, 2}}},
      {"one per player: a better score replaces and moves up",
       {{"A", 100, true}, {"B", 90, true}, {"C", 50, true}, {"C", 95, true}},
       {{"A", 100, 1}, {"C", 95, 2}, {"B", 90, 3}}},
      {"negative and zero scores",
       {{"A", 0, false}, {"B", -1, false}, {"C", -1, false}},
       {{"A", 0, 1}, {"B", -1, 2}, {"C", -1, 2}}},
      {"a top score of -1 ranks first",
       {{"A", -1, false}, {"B", -1, false}},
       {{"A", -1, 1}, {"B", -1, 1}}},
  };
  for (const TOrderCase& c : cases) {
    SCOPED_TRACE(c.title);
    // A new store per case, with saving off, so no case sees the rows of another in memory or on
    // disk.
    THiscoreStore store(kKey, false);
    for (const TAdd& add : c.adds) store.AddLocalScore(add.player, "story", "1.0", add.score, add.onePerPlayer, nullptr);
    const THiscoreTable* table = store.FindTable("story");
    ASSERT_NE(table, nullptr);
    // Must stop the test on a mismatch, since the loop below indexes the table by the expected
    // rows.
    ASSERT_EQ(table->rows.size(), c.rows.size());
    for (size_t i = 0; i < c.rows.size(); i++) {
      EXPECT_STREQ(table->rows[i].name.CStr(), c.rows[i].player) << i;
      EXPECT_EQ(table->rows[i].score, c.rows[i].score) << i;
      EXPECT_EQ(table->rows[i].rank, c.rows[i].rank) << i;
      EXPECT_EQ(table->rows[i].anonymous, 1);
      EXPECT_EQ(table->rows[i].guid.Length(), 32);
    }
  }
}

TEST_F(HiscoreStoreTest, ReplacedRowKeepsItsGuidAndTablesAreMadeByTheirFirstScore) {
  THiscoreStore store(kKey, false);
  EXPECT_EQ(store.FindTable("story"), nullptr);
  EXPECT_EQ(store.GetScoreCount("story"), 0);
  store.AddLocalScore("A", "story", "1.0", 10, true, "lvl=3");
  store.AddLocalScore("B", "story", "1.0", 20, true, nullptr);
  // A copy, not a reference: the next add moves the rows, and the old guid is needed for the
  // comparison after it. A with 10 stands below B with 20, hence row 1.
  TString guid = store.FindTable("story")->rows[1].guid;
  EXPECT_NE(guid, store.FindTable("story")->rows[0].guid);
  // 30 beats A's own 10, so the row is replaced and moves above B; it keeps its guid, and the
  // count stays at 2.
  store.AddLocalScore("A", "story", "1.0", 30, true, nullptr);
  const THiscoreRow& top = store.FindTable("story")->rows[0];
  EXPECT_STREQ(top.name.CStr(), "A");
  EXPECT_EQ(top.guid, guid);
  EXPECT_EQ(store.GetScoreCount("story"), 2);
  EXPECT_EQ(store.GetScoreCount("timed"), 0);
}

// The three adds are sorted to Bo 90, Alexandra 80, Alexandra 70, so index 2 is the row with 70
// and "abcdef". Buffers are cut to their size with the closing NUL included: 5 bytes hold "Alex",
// 4 bytes hold "abc". A null pointer means that the caller doesn't want that value.
TEST_F(HiscoreStoreTest, ReadingRowsIntoBuffers) {
  THiscoreStore store(kKey, false);
  int score = 0, rank = 0;
  EXPECT_FALSE(store.GetScore("story", 0, &rank, nullptr, 0, nullptr, &score, nullptr, 0));
  store.AddLocalScore("Alexandra", "story", "", 70, false, "abcdef");
  store.AddLocalScore("Bo", "story", "", 90, false, nullptr);
  store.AddLocalScore("Alexandra", "story", "", 80, false, "best");
  // Marks the row with 80, so that the third argument of GetPlayerScore makes a difference below:
  // 2 returns this row as the player's best, while 0 passes over it and returns the 70 at rank 3.
  store.FindTable("story")->rows[1].submitted = 1;

  char name[5] = "????";
  char data[4] = "???";
  uint8_t anonymous = 0;
  ASSERT_TRUE(store.GetScore("story", 2, &rank, name, sizeof name, &anonymous, &score, data, sizeof data));
  EXPECT_STREQ(name, "Alex");
  EXPECT_STREQ(data, "abc");
  EXPECT_EQ(rank, 3);
  EXPECT_EQ(score, 70);
  EXPECT_EQ(anonymous, 1);
  EXPECT_TRUE(store.GetScore("story", 0, nullptr, nullptr, 0, nullptr, nullptr, nullptr, 0));
  // Three rows have the indexes 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(store.GetScore("story", 3, &rank, name, sizeof name, nullptr, nullptr, nullptr, 0));

  ASSERT_TRUE(store.GetPlayerScore("Alexandra", "story", 2, &score, &rank, data, sizeof data));
  EXPECT_EQ(score, 80);
  EXPECT_STREQ(data, "bes");
  ASSERT_TRUE(store.GetPlayerScore("Alexandra", "story", 0, &score, &rank, nullptr, 0));
  EXPECT_EQ(score, 70);
  EXPECT_EQ(rank, 3);
  EXPECT_FALSE(store.GetPlayerScore("Alexandra", "story", 1, &score, &rank, nullptr, 0));
  EXPECT_FALSE(store.GetPlayerScore("Nobody", "story", 2, &score, &rank, nullptr, 0));
}

TEST_F(HiscoreStoreTest, FullTableKeepsFiveHundredRows) {
  THiscoreStore store(kKey, false);
  // Scores run from 1000 down to 501, which fills the table exactly.
  for (int i = 0; i < kHiscoreMaxRows; i++) store.AddLocalScore("P", "story", "", 1000 - i, false, nullptr);
  const THiscoreTable& table = *store.FindTable("story");
  ASSERT_EQ(table.rows.size(), size_t(kHiscoreMaxRows));
  EXPECT_EQ(table.rows.back().score, 501);

  // Neither score gets in: 500 is below the last row, and a second 501 would go after its equal,
  // one place past the limit. The last row is therefore still P's.
  store.AddLocalScore("low", "story", "", 500, false, nullptr);
  store.AddLocalScore("equal", "story", "", 501, false, nullptr);
  ASSERT_EQ(table.rows.size(), size_t(kHiscoreMaxRows));
  EXPECT_EQ(table.rows.back().score, 501);
  EXPECT_STREQ(table.rows.back().name.CStr(), "P");

  // 2000 goes in at the top and pushes out the 501, so the last row is now the 502, at rank 500.
  store.AddLocalScore("best", "story", "", 2000, false, nullptr);
  ASSERT_EQ(table.rows.size(), size_t(kHiscoreMaxRows));
  EXPECT_STREQ(table.rows[0].name.CStr(), "best");
  EXPECT_EQ(table.rows.back().score, 502);
  EXPECT_EQ(table.rows.back().rank, kHiscoreMaxRows);
}

TEST_F(HiscoreStoreTest, Medals) {
  THiscoreStore store(kKey, false);
  EXPECT_EQ(store.GetMedalCount("A"), 0);
  EXPECT_FALSE(store.GetMedal("A", 0, nullptr, nullptr, nullptr, nullptr));
  // The fourth argument decides what counts as a duplicate. With 0 the medal is kept once per
  // player, so the "timed" gold is dropped; with 1 it is kept once per mode, so game_fast stays
  // for both story and timed. That leaves A with 3 medals from five adds.
  store.AddMedal("A", "story", "game_gold", 0, "");
  store.AddMedal("A", "timed", "game_gold", 0, "");
  store.AddMedal("A", "story", "game_fast", 1, "x");
  store.AddMedal("A", "story", "game_fast", 1, "x");
  store.AddMedal("A", "timed", "game_fast", 1, "y");
  store.AddMedal("B", "story", "game_gold", 0, "");
  EXPECT_EQ(store.GetMedalCount("A"), 3);
  EXPECT_EQ(store.GetMedalCount("B"), 1);

  TString name, mode, data;
  int perMode = -1;
  ASSERT_TRUE(store.GetMedal("A", 0, &name, &perMode, &mode, &data));
  EXPECT_STREQ(name.CStr(), "game_gold");
  EXPECT_EQ(perMode, 0);
  EXPECT_STREQ(mode.CStr(), "story");
  ASSERT_TRUE(store.GetMedal("A", 2, &name, &perMode, &mode, &data));
  EXPECT_STREQ(name.CStr(), "game_fast");
  EXPECT_EQ(perMode, 1);
  EXPECT_STREQ(mode.CStr(), "timed");
  EXPECT_STREQ(data.CStr(), "y");
  EXPECT_FALSE(store.GetMedal("A", 3, &name, nullptr, nullptr, nullptr));
  EXPECT_FALSE(store.GetMedal("A", -1, &name, nullptr, nullptr, nullptr));

  (*store.FindMedals("A"))[1].submitted = 1;
  // One of A's three medals was marked as submitted above, which leaves two new ones.
  EXPECT_EQ(store.GetNewMedalCount("A"), 2);
  EXPECT_FALSE(filetest::fs::exists(SavedPath()));  // saving disabled
}

// The sum is the XOR of 4-byte words, low byte first, and a short last word is filled with zeros.
// For six bytes that is 0x04030201 ^ 0x0000F005 = 0x0403F204; no bytes give 0.
TEST_F(HiscoreStoreTest, Checksum) {
  const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0xF0};
  EXPECT_EQ(HiscoreChecksum(bytes, 0), 0u);
  EXPECT_EQ(HiscoreChecksum(bytes, 4), 0x04030201u);
  EXPECT_EQ(HiscoreChecksum(bytes, 6), 0x0403F204u);
}

TEST_F(HiscoreStoreTest, RoundTripThroughTheSavedFile) {
  {
    THiscoreStore store(kKey, true);
    // The names, the user and the game data hold &, <, > and quotes, which have special meaning in
    // XML and must come back unchanged.
    store.Accounts()["Ann & <Co>"] = THiscoreAccount{"Ann & <Co>", "ann\"x", "secret"};
    store.AddLocalScore("Ann & <Co>", "story", "1.2", 300, true, "level=\"4\"");
    store.AddLocalScore("Bob", "story", "1.2", 300, true, nullptr);
    store.AddLocalScore("Bob", "timed", "", 50, true, nullptr);
    store.FindTable("story")->rows[1].serverData = "<x a='1'/>";
    store.FindTable("story")->rows[1].submitted = 1;
    store.AddMedal("Bob", "timed", "m1", 1, "");
    store.AddMedal("Bob", "timed", "m2", 0, "d");
    (*store.FindMedals("Bob"))[0].submitted = 1;
    // The fields set directly above went past the store's methods, so an explicit save is needed
    // to get them into the file.
    store.SaveScores();

    std::string saved = Saved();
    ASSERT_GT(saved.size(), 8u);
    // The document and the checksum are both enciphered in blocks of 8 bytes, so the whole file is
    // a multiple of 8.
    EXPECT_EQ(saved.size() % 8, 0u);
    // The last 8 bytes hold the enciphered checksum of the others.
    TDataCipher cipher(kKey);
    uint8_t sum[8] = {};
    ASSERT_EQ(cipher.Decrypt(saved.data() + saved.size() - 8, 8, sum, 8, false), 0);
    EXPECT_EQ(cipher.GetLastLength(), 4);
    uint32_t expect = HiscoreChecksum(reinterpret_cast<const uint8_t*>(saved.data()), int(saved.size() - 8));
    EXPECT_EQ(uint32_t(sum[0]) | uint32_t(sum[1]) << 8 | uint32_t(sum[2]) << 16 | uint32_t(sum[3]) << 24, expect);

    // Opened with saving off, so that reading back can't rewrite the file under test.
    THiscoreStore loaded(kKey, false);
    loaded.LoadSavedScores();
    // Checked first because the loop walks only the tables of the saving store and wouldn't notice
    // an extra one in the loaded store.
    ASSERT_EQ(loaded.Tables().size(), 2u);
    for (const auto& [mode, table] : store.Tables()) {
      const THiscoreTable* other = loaded.FindTable(mode);
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->name, table.name);
      ASSERT_EQ(other->rows.size(), table.rows.size());
      for (size_t i = 0; i < table.rows.size(); i++) {
        const THiscoreRow& a = table.rows[i];
        const THiscoreRow& b = other->rows[i];
        EXPECT_EQ(a.rank, b.rank);
        EXPECT_EQ(a.score, b.score);
        EXPECT_STREQ(a.name.CStr(), b.name.CStr());
        EXPECT_STREQ(a.gameData.CStr(), b.gameData.CStr());
        EXPECT_STREQ(a.serverData.CStr(), b.serverData.CStr());
        EXPECT_STREQ(a.version.CStr(), b.version.CStr());
        EXPECT_STREQ(a.guid.CStr(), b.guid.CStr());
        EXPECT_EQ(a.submitted, b.submitted);
        EXPECT_EQ(b.anonymous, 1);
      }
    }
    ASSERT_EQ(loaded.Accounts().size(), 1u);
    const THiscoreAccount& account = loaded.Accounts().begin()->second;
    EXPECT_STREQ(account.player.CStr(), "Ann & <Co>");
    EXPECT_STREQ(account.user.CStr(), "ann\"x");
    EXPECT_STREQ(account.password.CStr(), "");  // passwords are not kept
    ASSERT_EQ(loaded.GetMedalCount("Bob"), 2);
    // m1 was saved as submitted, so only m2 counts as new; this shows that the mark survives the
    // file.
    EXPECT_EQ(loaded.GetNewMedalCount("Bob"), 1);
    TString name, mode, data;
    int perMode = -1;
    ASSERT_TRUE(loaded.GetMedal("Bob", 1, &name, &perMode, &mode, &data));
    EXPECT_STREQ(name.CStr(), "m2");
    EXPECT_EQ(perMode, 0);
    EXPECT_STREQ(mode.CStr(), "timed");
    EXPECT_STREQ(data.CStr(), "d");
  }
}

// Compares whole lines, unlike the Contains checks, which serve for messages whose end varies,
// such as the name of a moved file.
bool HasLine(const TLogCapture& log, const std::string& line) {
  return std::find(log.Lines().begin(), log.Lines().end(), line) != log.Lines().end();
}

TEST_F(HiscoreStoreTest, DamagedFilesGiveEmptyScores) {
  {
    THiscoreStore store(kKey, true);
    store.AddLocalScore("A", "story", "1", 10, true, nullptr);
    store.AddMedal("A", "story", "m", 0, "");
  }
  const std::string good = Saved();
  // Makes sure that the cuts below still leave more than 8 bytes, so that they reach the checksum
  // comparison.
  ASSERT_GT(good.size(), 24u);

  struct TCase {
    const char* title;
    std::string bytes;
    // Whether the checksum message is expected. A file of 8 bytes or less has no room for a
    // document before the checksum and is rejected without that message, but it is moved aside
    // like the others.
    bool logged;
  };
  std::string flippedBody = good, flippedSum = good;
  // Each change flips a single bit: byte 3 lies in the enciphered document, the second byte from
  // the end in the enciphered checksum block.
  flippedBody[3] = char(flippedBody[3] ^ 0x40);
  flippedSum[good.size() - 2] = char(flippedSum[good.size() - 2] ^ 0x01);
  const std::vector<TCase> cases = {
      {"one byte of the document changed", flippedBody, true},
      {"one byte of the checksum changed", flippedSum, true},
      {"cut by a block", good.substr(0, good.size() - 8), true},
      {"cut inside a block", good.substr(0, good.size() - 3), true},
      {"only 8 bytes", good.substr(0, 8), false},
      {"empty", "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.title);
    Resave(c.bytes);
    TLogCapture log;
    THiscoreStore store(kKey, false);
    // Gives the store something to lose: the tables must be empty after the load, so a failed load
    // also discards what was in memory.
    store.AddLocalScore("X", "story", "", 1, false, nullptr);
    store.LoadSavedScores();
    EXPECT_TRUE(store.Tables().empty());
    EXPECT_TRUE(store.Medals().empty());
    // Whole lines: Log ends each one itself.
    EXPECT_EQ(HasLine(log, "HiScores: Checksum did not match! Ignoring saved score data."), c.logged);
    // The file is kept aside; the next save can't overwrite it.
    EXPECT_TRUE(log.Contains("HiScores: Saved score file user:hiscore.dat is not readable; moved to "));
    EXPECT_FALSE(filetest::fs::exists(SavedPath()));
    EXPECT_TRUE(KeptAside(c.bytes));
  }

  // An oversized file is refused before it is read.
  {
    Resave("");
    // 17 << 20 is 17 * 1048576 = 17825792 bytes, the number the log line has to show. Resizing
    // makes the file long without writing its contents.
    filetest::fs::resize_file(SavedPath(), 17u << 20);
    TLogCapture log;
    THiscoreStore store(kKey, false);
    store.LoadSavedScores();
    EXPECT_TRUE(store.Tables().empty());
    EXPECT_TRUE(HasLine(log, "HiScores: Saved score file is too large (17825792 bytes). Ignoring it."));
  }

  // The checksum hides the data, it doesn't authenticate: another key fails it.
  Resave(good);
  TLogCapture log;
  THiscoreStore other("OtherKey", false);
  other.LoadSavedScores();
  EXPECT_TRUE(other.Tables().empty());
  EXPECT_TRUE(log.Contains("HiScores: Checksum did not match!"));

  // The file has to be written again, because a load that fails on the checksum moves it aside.
  // With the right key the same bytes load, so the failure above came from the key alone.
  Resave(good);
  THiscoreStore same(kKey, false);
  same.LoadSavedScores();
  EXPECT_EQ(same.GetScoreCount("story"), 1);
  EXPECT_EQ(same.GetMedalCount("A"), 1);
}

// A saved file made without this code: the document below, enciphered with an independent Blowfish
// under "abcQQQQQQLf4", then the XOR checksum of those bytes, enciphered.
TEST_F(HiscoreStoreTest, ReadsAFileMadeByHand) {
  // <?xml version="1.0"?>\n<score name="story"><row rank="1" score="300" submit="0" name="Ann"/></score>\n and a NUL
  const unsigned char kFile[] = {
      0x0c, 0x6b, 0x86, 0xf0, 0xd3, 0x61, 0xcb, 0x92, 0xaf, 0xa3, 0xa3, 0xb7, 0x58, 0xdb, 0x33, 0x92, 0x4d, 0x96, 0x10,
      0x43, 0xd9, 0x58, 0x4e, 0x90, 0x2e, 0xa1, 0x0e, 0x76, 0x8e, 0xd4, 0x6d, 0x50, 0x6c, 0x77, 0x89, 0x5d, 0x2a, 0xac,
      0x7f, 0x92, 0xd3, 0x76, 0x42, 0x52, 0x9c, 0x71, 0xaa, 0x21, 0x4f, 0x10, 0x92, 0x8e, 0x28, 0x20, 0x4e, 0x57, 0xeb,
      0x68, 0x5c, 0x67, 0x1c, 0xea, 0xde, 0x7f, 0x45, 0x0f, 0xb8, 0xdc, 0xa8, 0xd2, 0xd9, 0x66, 0xa4, 0xcc, 0xd6, 0x13,
      0x90, 0x48, 0xd3, 0x86, 0xf8, 0x93, 0x91, 0x58, 0xed, 0x80, 0xb6, 0x89, 0x83, 0xc8, 0xea, 0x0f, 0x3a, 0x8b, 0x80,
      0x40, 0x79, 0x7f, 0x9f, 0xe2, 0x2a, 0xd8, 0x1e, 0x56, 0xe5, 0x85, 0x9d, 0xce, 0x71, 0xac, 0x82, 0x4a};
  // The round trip test uses the same code to write and to read, so it would miss a change made to
  // both sides. These fixed bytes pin the format itself, and with it the way the short key "abc"
  // is extended to the longer one named above.
  Resave(std::string(reinterpret_cast<const char*>(kFile), sizeof kFile));
  TLogCapture log;
  THiscoreStore store("abc", false);
  store.LoadSavedScores();
  // An intact file must load without a single log line.
  EXPECT_TRUE(log.Lines().empty());
  const THiscoreTable* table = store.FindTable("story");
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->rows.size(), 1u);
  EXPECT_EQ(table->rows[0].score, 300);
  EXPECT_STREQ(table->rows[0].name.CStr(), "Ann");
}

TEST_F(HiscoreStoreTest, LoadingTakesWhatTheDocumentHolds) {
  // Holds the odd cases in one file: a table without rows, the same table twice, an unknown
  // element between rows, a row with only a score, medals without a user, and an account with a
  // password.
  WriteDocument(
      "<?xml version=\"1.0\"?>\n"
      "<score name=\"empty\"></score>\n"
      "<score name=\"story\"><row rank=\"7\" score=\"5\" submit=\"2\" name=\"old\"/></score>\n"
      "<score name=\"story\"><row rank=\"3\" score=\"9\" submit=\"0\" name=\"new\"/>"
      "<other/><row score=\"4\"/></score>\n"
      "<medals user=\"\"><medal medalname=\"lost\"/></medals>\n"
      "<medals user=\"A\"><medal medalname=\"m\" type=\"game\" submit=\"1\"/></medals>\n"
      "<user player=\"A\" name=\"a1\" pass=\"p\"/>\n");
  THiscoreStore store(kKey, false);
  store.LoadSavedScores();
  EXPECT_EQ(store.FindTable("empty"), nullptr);
  const THiscoreTable* table = store.FindTable("story");
  ASSERT_NE(table, nullptr);
  // Two rows, both from the second "story" element: it replaces the first one instead of adding to
  // it, so "old" is gone. The unknown element is skipped, and the row without rank or name is
  // still taken.
  ASSERT_EQ(table->rows.size(), 2u);
  EXPECT_STREQ(table->rows[0].name.CStr(), "new");
  EXPECT_EQ(table->rows[0].rank, 3);  // ranks as stored
  EXPECT_EQ(table->rows[0].submitted, 0);
  EXPECT_EQ(table->rows[1].score, 4);
  // Only A's medals remain, as the element with an empty user is dropped. A's single medal is
  // stored as submitted, so none of them is new.
  EXPECT_EQ(store.Medals().size(), 1u);
  EXPECT_EQ(store.GetNewMedalCount("A"), 0);
  EXPECT_STREQ(store.Accounts()["A"].user.CStr(), "a1");
  EXPECT_STREQ(store.Accounts()["A"].password.CStr(), "");  // an older file's password is dropped
}

TEST_F(HiscoreStoreTest, UnwritableFileLeavesTheOldOne) {
  {
    THiscoreStore store(kKey, true);
    store.AddLocalScore("A", "story", "", 10, true, nullptr);
  }
  const std::string before = Saved();
  ClearFileSystem();
  // The parent folder doesn't exist either, so the save fails. The score must still be in memory,
  // the folders must not be created, and the earlier file must stay byte for byte the same.
  SetDataFolders((mTemp.Path() / "missing" / "deeper").c_str(), "", "");
  THiscoreStore store(kKey, true);
  store.AddLocalScore("B", "story", "", 20, true, nullptr);
  EXPECT_EQ(store.GetScoreCount("story"), 1);
  EXPECT_FALSE(filetest::fs::exists(mTemp.Path() / "missing"));
  EXPECT_EQ(Saved(), before);
}

// Stops the process at the given step of a whole-file save, as a power cut or a kill would.
int gKillAtStep = 0;
// SIGKILL can't be caught, so no destructor, exit handler or buffer flush runs after it. With
// gKillAtStep at 0 no step from 1 up matches; only the child process sets it.
void KillAtStep(int step) {
  if (step == gKillAtStep) raise(SIGKILL);
}

// Repeats one save in a child process and kills it one step later each time, until a save runs
// through to its end. After each round the file must load as either the complete old scores or the
// complete new ones, never as a mixture or a damaged file.
TEST_F(HiscoreStoreTest, KilledSavesLeaveTheOldOrTheNewScores) {
  {
    THiscoreStore store(kKey, true);
    for (int score : {30, 20, 10}) store.AddLocalScore("Old", "story", "", score, false, nullptr);
  }
  const std::string old = Saved();
  constexpr int kNewRows = 300;  // spreads the new file over many writes

  bool finished = false;
  // The limit of 100 only keeps the loop from running on if no save ever completes; the check of
  // finished after the loop then fails.
  for (int step = 1; step < 100 && !finished; ++step) {
    SCOPED_TRACE("killed at step " + std::to_string(step));
    // Puts the old file back, so that each round starts from the same state whatever the last one
    // left.
    Resave(old);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      THiscoreStore store(kKey, true);
      store.LoadSavedScores();
      THiscoreTable* table = store.FindTable("story");
      // _exit leaves the child without running the test framework's exit code or destructors a
      // second time. The 2 reaches the parent as a failed status check.
      if (!table) _exit(2);
      for (int i = 0; i < kNewRows; i++) {
        THiscoreRow row;
        // The old file holds ranks 1 to 3, so the new rows go on from 4. They are added straight
        // to the table, not through AddLocalScore, so no save can happen before the hook is in
        // place.
        row.rank = 4 + i;
        row.score = 5;
        row.name = TString::Format("New player %d", i);
        row.gameData = "level=\"12\" time=\"3456\" hints=\"0\"";
        table->rows.push_back(row);
      }
      gKillAtStep = step;
      EditTestSeams().saveStep = KillAtStep;  // the child exits; nothing to put back
      store.SaveScores();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A normal exit means that the save had fewer steps than the one asked for, so nothing was
    // killed and the loop can end.
    if (WIFEXITED(status)) {
      ASSERT_EQ(WEXITSTATUS(status), 0);
      finished = true;
    } else {
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    TLogCapture log;
    THiscoreStore reopened(kKey, false);
    reopened.LoadSavedScores();
    EXPECT_TRUE(log.Lines().empty());
    int rows = reopened.GetScoreCount("story");
    // Three rows are the old file, 303 the new one; any other count would mean a partly written
    // file was accepted.
    EXPECT_TRUE(rows == 3 || rows == 3 + kNewRows) << rows;
    if (finished) {
      EXPECT_EQ(rows, 3 + kNewRows);
    }
    const THiscoreTable* table = reopened.FindTable("story");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->rows[0].score, 30);
    EXPECT_EQ(table->rows[2].score, 10);
  }
  // Every step was reached: the file is written in several pieces, flushed, renamed.
  EXPECT_TRUE(finished);
  // Checked after the one save that ran to its end: it must leave no temporary file, not even one
  // from a killed round.
  EXPECT_FALSE(filetest::fs::exists(SavedPath().string() + ".tmp"));
}

}  // namespace
