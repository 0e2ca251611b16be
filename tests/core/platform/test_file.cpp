// ctest-labels: unit files
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "tests/core/platform/filetest.h"

namespace fs = std::filesystem;
using namespace filetest;

namespace {

// Gives false both when the open is refused and when fewer bytes go out than were asked, so a test
// that expects a refusal accepts either. The handle is closed before the count is judged, so a
// short write doesn't leave it open.
bool WriteAll(const char* name, const std::string& bytes, int mode = kFileWriteBinary) {
  TFile* file = FileOpen(name, mode);
  if (!file) return false;
  int n = FileWrite(file, bytes.data(), int(bytes.size()));
  FileClose(file);
  return n == int(bytes.size());
}

// A program folder with assets, final.txt and data folders, indexed.
class FileLayer : public testing::Test {
 protected:
  // The order matters: the tree is on disk and the data folders are set before InitFileSystem
  // builds the index. A file that a test writes straight to disk later is not in the index until
  // it is rebuilt.
  void SetUp() override {
    WriteFile(mRoot / "assets/Scripts/MainLoop.lua", "-- main loop\n");
    WriteFile(mRoot / "assets/a.txt", "A");
    WriteFile(mRoot / "assets/b.txt", "B");
    WriteFile(mRoot / "assets/debug/tool.lua", "debug");
    WriteFile(mRoot / "assets/.svn/entries", "svn");
    // The same name exists in assets and in the program folder with different contents, so what a
    // read returns shows which of the two was taken.
    WriteFile(mRoot / "assets/&123,456", "amp");
    WriteFile(mRoot / "&123,456", "literal file");
    // Tab, space, CRLF and LF all separate words here. The -* drops a.txt, which leaves b.txt and
    // debug as the words that hide files.
    WriteFile(mRoot / "final.txt", "a.txt\t-*\r\nb.txt DEBUG\n");
    WriteFile(mRoot / "user/Saves/Slot1.xml", "slot");
    WriteFile(mRoot / "common/shared.txt", "shared");
    fs::create_directories(mRoot / "desktop");
    SetDataFolders(Path("user"), Path("common"), Path("desktop"));
    InitFileSystem();
  }

  // The setting outlives the fixture object. If it stayed, the next SetUp would index the assets
  // without the data folders.
  void TearDown() override { EraseConfig("activex"); }

  TString Path(const char* below) const { return TString((mRoot / below).c_str()); }

  // Must stay declared before mRoot: members are initialised in declaration order, and mRoot binds
  // to what mTemp.Path() returns.
  TempRoot mTemp;
  const fs::path& mRoot = mTemp.Path();
};

}  // namespace

TEST_F(FileLayer, AssetNamesIgnoreCase) {
  // The name asked for differs from the file in case, but the path that comes back is spelled as
  // on disk, which a case-sensitive file system needs.
  TFileLocation location = ResolvePath("Scripts/MainLoop.LUA", true);
  ASSERT_EQ(location.kind, TFileLocation::kDisk);
  EXPECT_STREQ(location.path.CStr(), "assets/Scripts/MainLoop.lua");
  // With or without the assets prefix, in either case and with either separator, the four names
  // have to reach one file.
  for (const char* name : {"Scripts/MainLoop.LUA", "scripts/mainloop.lua", "assets/scripts/mainloop.lua",
                           "ASSETS\\Scripts/mainloop.lua"})
    EXPECT_EQ(ReadAll(name), "-- main loop\n") << name;
  EXPECT_EQ(ReadAll("scripts/other.lua"), "<null>");
  EXPECT_TRUE(FileExists("SCRIPTS/MAINLOOP.LUA"));
}

TEST_F(FileLayer, IndexHoldsLooseFilesAndTheFilterSkipsTheRest) {
  auto found = FileIndex().find("a.txt");
  ASSERT_NE(found, FileIndex().end());
  EXPECT_STREQ(found->second.path.CStr(), "assets/a.txt");
  EXPECT_EQ(ReadAll("a.txt"), "A");
  // "a.txt -* b.txt DEBUG": the words before -* are forgotten.
  EXPECT_EQ(FileIndex().count("b.txt"), 0u);
  // The file is on disk in assets, so only the filter can make the exists check and the read fail.
  EXPECT_FALSE(FileExists("b.txt"));
  EXPECT_EQ(ReadAll("b.txt"), "<null>");
  // The filter word DEBUG hides a whole folder here, since tool.lua itself matches no word.
  EXPECT_EQ(FileIndex().count("debug/tool.lua"), 0u);
  // No filter word names .svn; the folder is left out of the index by a rule of its own.
  EXPECT_EQ(FileIndex().count(".svn/entries"), 0u);
  // Data folders are indexed under their prefixes.
  EXPECT_EQ(ReadAll("user:saves/slot1.xml"), "slot");
  EXPECT_EQ(ReadAll("COMMON:Shared.txt"), "shared");
  // A real path is still readable past the filter.
  EXPECT_EQ(ReadAll("::assets/b.txt"), "B");
}

// A tree of many folders (read on several threads) is indexed whole: every file under its lowered
// key and its own path, version-control folders left out at any depth.
TEST_F(FileLayer, IndexHoldsEveryFileOfAWideTree) {
  // Makes 40 * 3 * 4 = 480 files. Comparing whole sets finds missing keys as well as extra ones.
  std::set<std::string> expected;
  for (int folder = 0; folder < 40; ++folder) {
    for (int sub = 0; sub < 3; ++sub) {
      for (int file = 0; file < 4; ++file) {
        std::string below = "Tree/F" + std::to_string(folder) + "/Sub" + std::to_string(sub) + "/File" +
                            std::to_string(file) + ".TXT";
        // Each file holds its own path, so a read proves not only that a key exists but that it
        // leads to the right file.
        WriteFile(mRoot / "assets" / below, below);
        std::string key = below;
        // The cast is needed because tolower is undefined for negative values other than EOF, and
        // plain char may be signed.
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        expected.insert(key);
      }
    }
    // If such a folder were indexed, a key like "tree/f0/.svn/entries" would turn up in the
    // indexed set and break the comparison.
    WriteFile(mRoot / "assets/Tree" / ("F" + std::to_string(folder)) / ".svn/entries", "svn");
  }
  // SetUp built the index before these files existed, so it has to be emptied and built again.
  ClearFileSystem();
  InitFileSystem();
  std::set<std::string> indexed;
  // The first five characters, "tree/", pick out this test's files and leave those of SetUp out of
  // the comparison.
  for (const auto& [key, location] : FileIndex())
    if (std::strncmp(key.CStr(), "tree/", 5) == 0) indexed.insert(key.CStr());
  EXPECT_EQ(indexed, expected);
  TFileLocation location = ResolvePath("tree/f17/sub2/file3.txt", true);
  ASSERT_EQ(location.kind, TFileLocation::kDisk);
  EXPECT_STREQ(location.path.CStr(), "assets/Tree/F17/Sub2/File3.TXT");
  EXPECT_EQ(ReadAll("TREE/F39/SUB0/FILE0.TXT"), "Tree/F39/Sub0/File0.TXT");
}

TEST_F(FileLayer, FilterWords) {
  ClearFileSystem();
  // -* forgets "One two" from the line before it. The two words after it are split at the tab and
  // the CRLF and stored in lower case.
  LoadFileFilter("One two\n-*  Three\tFOUR\r\n");
  EXPECT_EQ(FileFilter(), (std::set<TString>{"three", "four"}));
}

TEST_F(FileLayer, HostedRunIndexesOnlyTheAssets) {
  ClearFileSystem();
  // Has to be set before InitFileSystem, because the setting decides what goes into the index
  // while it is built.
  SetConfig("activex", "1");
  InitFileSystem();
  EXPECT_EQ(FileIndex().count("a.txt"), 1u);
  EXPECT_EQ(FileIndex().count("user:saves/slot1.xml"), 0u);
}

TEST_F(FileLayer, WritingBelowTheUserFolderCreatesFolders) {
  EXPECT_EQ(ReadAll("user:new/sub/file.txt"), "<null>");
  ASSERT_TRUE(WriteAll("user:new/sub/file.txt", "written"));
  // ReadDisk takes a real path and so checks the file itself, including the folders new and sub
  // that the write had to create.
  EXPECT_EQ(ReadDisk(mRoot / "user/new/sub/file.txt"), "written");
  // The same file is found under another case, because the finished write put it in the index
  // under its lowered key.
  EXPECT_EQ(ReadAll("User:New/Sub/File.txt"), "written");

  // Known without a disk check once written; gone after DeleteUserFile.
  ASSERT_TRUE(WriteAll("user:x.txt", "x"));
  ASSERT_EQ(FileIndex().count("user:x.txt"), 1u);
  // Removed directly on disk, so the index doesn't hear of it and the next check still answers
  // true from its entry.
  fs::remove(mRoot / "user/x.txt");
  EXPECT_TRUE(FileExists("user:x.txt"));
  // Puts the file back on disk, so that DeleteUserFile has something to delete.
  ASSERT_TRUE(WriteAll("user:x.txt", "x"));
  // Has to remove both the file and its index entry; with the entry left, FileExists would go on
  // saying true, as it did above.
  EXPECT_TRUE(DeleteUserFile("user:x.txt"));
  EXPECT_FALSE(fs::exists(mRoot / "user/x.txt"));
  EXPECT_FALSE(FileExists("user:x.txt"));

  // Existing folders are reused whatever their case.
  ASSERT_TRUE(WriteAll("user:SAVES/slot2.xml", "2"));
  // The write went to "SAVES", yet the file is in the existing Saves folder, so no second folder
  // differing only in case was made.
  EXPECT_EQ(ReadDisk(mRoot / "user/Saves/slot2.xml"), "2");

  // A failed write leaves no index entry.
  fs::create_directories(mRoot / "user/taken.txt");
  // A folder already has this name, so the open for writing fails.
  EXPECT_FALSE(WriteAll("user:taken.txt", "no"));
  EXPECT_EQ(FileIndex().count("user:taken.txt"), 0u);
}

TEST_F(FileLayer, WholeFileSavesReplaceOrKeepTheOldFile) {
  // Catches the log of the whole test: the successful saves must add no line, and each refusal
  // must add its own.
  TLogCapture log;
  ASSERT_TRUE(SaveWholeFile("user:Saves/Slot1.xml", "new slot", 8));
  EXPECT_EQ(ReadDisk(mRoot / "user/Saves/Slot1.xml"), "new slot");
  // The data starts with a zero byte, so the save has to go by the given length and not stop at a
  // string end. The folders deep and er don't exist yet.
  ASSERT_TRUE(SaveWholeFile("common:deep/er/c.bin", "\0\1", 2));
  EXPECT_EQ(ReadAll("common:deep/er/c.bin"), std::string("\0\1", 2));
  // The .tmp name beside the target must be gone after a save that succeeded.
  EXPECT_FALSE(fs::exists(mRoot / "common/deep/er/c.bin.tmp"));
  // A length of zero is a valid save and still makes a file.
  ASSERT_TRUE(SaveWholeFile("user:empty.txt", "", 0));
  EXPECT_TRUE(FileExists("user:empty.txt"));
  EXPECT_TRUE(log.Lines().empty());

  // Refused names and failed steps leave what was there, and say so.
  static const char kBlock[] = "memory";
  // This name belongs to a memory block, which a save must not replace with a disk file.
  FileRegisterMemory("user:mem.txt", kBlock, 6);
  fs::create_directories(mRoot / "user/folder.txt");
  // A folder in the place of the .tmp file makes the save fail before it touches blocked.txt, so
  // the old text has to survive.
  fs::create_directories(mRoot / "user/blocked.txt.tmp");
  WriteFile(mRoot / "user/blocked.txt", "old");
  // In order: an asset, the desktop prefix, a real path, a step out of the folder, a memory file,
  // a name taken by a folder, and a blocked .tmp name.
  for (const char* name : {"a.txt", "desktop:d.txt", "::x.txt", "user:../x.txt", "user:mem.txt", "user:folder.txt",
                           "user:blocked.txt"}) {
    // Without this, the message for one name would satisfy the check for the next.
    log.Clear();
    EXPECT_FALSE(SaveWholeFile(name, "no", 2)) << name;
    EXPECT_TRUE(log.Contains("can't be saved")) << name;
  }
  EXPECT_EQ(ReadDisk(mRoot / "user/blocked.txt"), "old");
  EXPECT_TRUE(fs::is_directory(mRoot / "user/folder.txt"));
  // "::x.txt" and "user:../x.txt" would both have ended up here.
  EXPECT_FALSE(fs::exists(mRoot / "x.txt"));
  EXPECT_FALSE(fs::exists(mRoot / "desktop/d.txt"));
}

TEST_F(FileLayer, UnreadableFilesMoveAside) {
  TLogCapture log;
  // Asked for in lower case; the name checked below has the capital S of the file on disk.
  TString moved = MoveFileAside("user:Saves/slot1.xml", "Slot");
  ASSERT_GT(moved.Length(), 0);
  EXPECT_FALSE(FileExists("user:Saves/slot1.xml"));
  EXPECT_EQ(ReadDisk(moved.CStr()), "slot");
  std::string name = fs::path(moved.CStr()).filename();
  // "Slot1.xml.YYYYMMDD-HHMMSS"
  ASSERT_EQ(name.size(), 25u) << name;
  // Ten characters of name and dot, then the first two digits of the year.
  EXPECT_EQ(name.substr(0, 12), "Slot1.xml.20") << name;
  EXPECT_EQ(name[18], '-') << name;
  // The date starts at index 10, so the first character that is not a digit must be the dash at 10
  // + 8 = 18.
  EXPECT_EQ(name.find_first_not_of("0123456789", 10), 18u) << name;
  // From 19 to the end there are only digits, so no number was added to this first name.
  EXPECT_EQ(name.find_first_not_of("0123456789", 19), std::string::npos) << name;
  EXPECT_TRUE(log.Contains("Slot user:Saves/slot1.xml is not readable; moved to "));

  // The same second again gets a numbered name; nothing moves for a missing or non-data file.
  WriteFile(mRoot / "user/Saves/Slot1.xml", "again");
  // Usually falls in the same second as the first move. The names must differ, or the first copy
  // would be overwritten.
  TString second = MoveFileAside("user:Saves/slot1.xml", "Slot");
  EXPECT_NE(std::string(second.CStr()), std::string(moved.CStr()));
  EXPECT_EQ(ReadDisk(second.CStr()), "again");
  // An empty result is how the caller learns that nothing was moved.
  EXPECT_EQ(MoveFileAside("user:missing.txt", "Slot").Length(), 0);
  EXPECT_EQ(MoveFileAside("a.txt", "Slot").Length(), 0);
  EXPECT_TRUE(fs::exists(mRoot / "assets/a.txt"));
}

TEST_F(FileLayer, DesktopFolderIsMadeByTheFirstWrite) {
  SetDataFolders(Path("user"), Path("common"), Path("home/Desk top"));
  // Asking must not create the folder: home is still absent on the next line, and only the write
  // makes it.
  EXPECT_FALSE(FileExists("desktop:note.txt"));
  EXPECT_FALSE(fs::exists(mRoot / "home"));
  ASSERT_TRUE(WriteAll("desktop:note.txt", "note"));
  EXPECT_EQ(ReadDisk(mRoot / "home/Desk top/note.txt"), "note");
}

TEST_F(FileLayer, ParentStepsAreRefusedBelowDataFolders) {
  // Lies beside the data folders, exactly where the names below would lead if their parent steps
  // were followed.
  WriteFile(mRoot / "x", "outside");
  // The second name goes into a folder first and then climbs two levels, the third uses a
  // backslash, the fourth is nothing but the step, and the last has the prefix in upper case.
  for (const char* name : {"user:../x", "common:a/../../x", "desktop:..\\x", "user:..", "USER:../x"}) {
    EXPECT_EQ(ReadAll(name), "<null>") << name;
    EXPECT_FALSE(WriteAll(name, "overwritten")) << name;
    EXPECT_FALSE(FileExists(name)) << name;
    EXPECT_FALSE(DeleteUserFile(name)) << name;
  }
  EXPECT_EQ(ReadDisk(mRoot / "x"), "outside");
  // A refused write must not leave behind the folders it would have needed.
  EXPECT_FALSE(fs::exists(mRoot / "common/a"));
}

TEST_F(FileLayer, AnAssetsPrefixKeepsTheChecksOfTheNameBehindIt) {
  // Written behind the index's back: only the disk checks know of them.
  WriteFile(mRoot / "user/late.txt", "late");
  WriteFile(mRoot / "user/hidden.txt", "hidden");
  // The word is a full key with its prefix, so it hides one file of the user folder.
  LoadFileFilter("user:hidden.txt");
  // Names are paired with and without the assets prefix, and both must get the same answer. The
  // prefix must not make a missing or filtered data file look present.
  const struct {
    const char* name;
    bool exists;
  } cases[] = {
      {"user:missing.txt", false}, {"assets/user:missing.txt", false}, {"assets\\common:missing", false},
      {"user:hidden.txt", false},  {"assets/user:hidden.txt", false},  {"assets/user:late.txt", true},
      {"assets/a.txt", true},
  };
  for (const auto& c : cases) EXPECT_EQ(FileExists(c.name), c.exists) << c.name;
  EXPECT_EQ(ReadAll("assets/user:hidden.txt"), "<null>");
  EXPECT_EQ(ReadAll("assets/user:late.txt"), "late");
  // Writes need no existing file, as without the prefix.
  ASSERT_TRUE(WriteAll("assets/user:fresh.txt", "fresh"));
  EXPECT_EQ(ReadDisk(mRoot / "user/fresh.txt"), "fresh");
}

TEST_F(FileLayer, DeleteUserFileRefusals) {
  static const char kBlock[] = "memory";
  // Gives the name a data folder prefix without a file behind it, so the delete below has to tell
  // memory entries from disk files.
  FileRegisterMemory("user:mem.txt", kBlock, 6);
  WriteFile(mRoot / "desktop/d.txt", "d");
  // Deleting is refused for assets, real paths and the desktop, even when the file exists. Only
  // the last delete, below common, goes through.
  EXPECT_FALSE(DeleteUserFile("a.txt"));
  EXPECT_FALSE(DeleteUserFile("assets/a.txt"));
  EXPECT_FALSE(DeleteUserFile("::assets/a.txt"));
  EXPECT_FALSE(DeleteUserFile("desktop:d.txt"));
  EXPECT_FALSE(DeleteUserFile("user:mem.txt"));
  EXPECT_FALSE(DeleteUserFile("user:missing.txt"));
  EXPECT_TRUE(fs::exists(mRoot / "assets/a.txt"));
  EXPECT_TRUE(fs::exists(mRoot / "desktop/d.txt"));
  EXPECT_TRUE(DeleteUserFile("common:shared.txt"));
  EXPECT_FALSE(fs::exists(mRoot / "common/shared.txt"));
}

TEST_F(FileLayer, RealPathNamesAreNeverLocationTexts) {
  // After "::" the rest is taken as a path from the program folder, so this reads the file beside
  // assets and not the one in it.
  EXPECT_EQ(ReadAll("::&123,456"), "literal file");
  EXPECT_EQ(ReadAll("::assets/&123,456"), "amp");
  // Without "::" the name is looked up among the assets, which hold a file of the same name.
  EXPECT_EQ(ReadAll("&123,456"), "amp");
  EXPECT_EQ(ReadAll("::@0:0,4"), "<null>");
  // A real path takes the case of what is on disk; it must exist, even for writing.
  EXPECT_EQ(ReadAll("::ASSETS/Scripts/mainloop.LUA"), "-- main loop\n");
  EXPECT_FALSE(WriteAll("::new.txt", "no"));
  EXPECT_FALSE(fs::exists(mRoot / "new.txt"));
}

TEST_F(FileLayer, DataFolderPrefixesNeedAFolder) {
  // Takes the user folder away after indexing. Entries that already hold their path stay readable,
  // but a new name has no folder to go to.
  SetDataFolders("", Path("common"), Path("desktop"));
  EXPECT_EQ(ReadAll("user:saves/slot1.xml"), "slot");  // already indexed
  EXPECT_FALSE(WriteAll("user:other.txt", "no"));
  ASSERT_TRUE(WriteAll("desktop:shot.txt", "desk"));
  EXPECT_EQ(ReadDisk(mRoot / "desktop/shot.txt"), "desk");
}

TEST(FileGets, LinesOfDiskAndMemoryFiles) {
  // Disk files show their end only after a read fails; memory files as soon as the last byte is read.
  const std::string text = "ab\ncd\r\nlonger line\n";
  TempRoot temp;
  WriteFile(temp.Path() / "lines.txt", text);
  // The same text is registered in memory under a name of its own, so both kinds of file can be
  // compared step by step.
  FileRegisterMemory("lines", text.data(), uint32_t(text.size()));

  struct Step {
    const char* line;
    bool null;
  };
  // The buffer below has 8 bytes, so a step gives at most 7 characters and the terminator: "longer
  // line" comes as "longer " and "line". A carriage return ends a line by itself, and its line
  // feed then comes as a line of its own, except in a memory file read as text, where the pair
  // becomes one line feed.
  struct Case {
    const char* name;
    int mode;
    std::vector<Step> steps;
  } cases[] = {
      {"::lines.txt",
       kFileReadText,
       {{"ab\n", false}, {"cd\r", false}, {"\n", false}, {"longer ", false}, {"line\n", false}, {"", true}}},
      {"lines",
       kFileReadBinary,
       {{"ab\n", false}, {"cd\r", false}, {"\n", false}, {"longer ", false}, {"line\n", true}, {"", true}}},
      {"lines", kFileReadText, {{"ab\n", false}, {"cd\n", false}, {"longer ", false}, {"line\n", true}}},
  };
  for (const Case& c : cases) {
    TFile* file = FileOpen(c.name, c.mode);
    ASSERT_NE(file, nullptr) << c.name;
    for (const Step& step : c.steps) {
      // Not initialised and new for each step, so the last step proves that FileGets writes an
      // empty string even when nothing is left to read.
      char buffer[8];
      char* end = FileGets(file, buffer, sizeof buffer);
      EXPECT_STREQ(buffer, step.line) << c.name << " mode " << c.mode;
      // A null result doesn't mean an empty buffer: the last line of a memory file arrives in full
      // together with null. A caller that stops at null without looking at the buffer loses that
      // line.
      EXPECT_EQ(end == nullptr, step.null) << c.name << " " << step.line;
      if (end) {
        // A result that isn't null points at the terminator, so the line's length is end - buffer.
        EXPECT_EQ(end, buffer + std::strlen(buffer));
      }
    }
    EXPECT_TRUE(FileEof(file));
    EXPECT_EQ(FileGetc(file), -1);
    FileClose(file);
  }
  // Registering null data with size 0 takes the name out of the index again.
  FileRegisterMemory("lines", nullptr, 0);
  EXPECT_EQ(FileIndex().count("lines"), 0u);
}

TEST(MemoryFile, ReadsSeeksAndRefusesWrites) {
  static const char kBytes[] = {'a', '\r', '\n', 'b'};
  // Registered in mixed case and opened in lower case below, so memory names ignore case too.
  FileRegisterMemory("Mem/Block.bin", kBytes, 4);

  TFile* text = FileOpen("mem/block.bin", kFileReadText);
  ASSERT_NE(text, nullptr);
  char buffer[8] = {};
  // Eight bytes are asked for and three come back: the four stored bytes lose one because CR LF is
  // read as a single line feed.
  EXPECT_EQ(FileRead(text, buffer, 8), 3);
  EXPECT_EQ(std::string(buffer, 3), "a\nb");
  FileClose(text);

  TFile* file = FileOpen("mem/block.bin", 7);  // unknown modes read as text
  ASSERT_NE(file, nullptr);
  FileClose(file);
  EXPECT_EQ(FileOpen("mem/block.bin", kFileWriteBinary), nullptr);

  file = FileOpen("mem/block.bin", kFileReadBinary);
  ASSERT_NE(file, nullptr);
  // The length counts stored bytes, with the carriage return included, whatever a text read would
  // give.
  EXPECT_EQ(file->Length(), 4);
  EXPECT_EQ(FileGetc(file), 'a');
  // Steps the position back by one, from 1 to 0.
  FileUngetc(file);
  EXPECT_EQ(FileTell(file), 0);
  FileSeek(file, 2, kSeekStart);
  EXPECT_EQ(FileGetc(file), '\n');
  // Offsets from the end are negative: 4 - 1 = 3 is the last byte.
  FileSeek(file, -1, kSeekEnd);
  EXPECT_EQ(FileGetc(file), 'b');
  // True right after the last byte, with no failed read needed first.
  EXPECT_TRUE(FileEof(file));
  EXPECT_EQ(FileGetc(file), -1);
  FileSeek(file, -10, kSeekCurrent);  // before the start lands at the end
  EXPECT_EQ(FileTell(file), 4);
  // A position past the end is cut to the length, 4.
  FileSeek(file, 100, kSeekStart);
  EXPECT_EQ(FileTell(file), 4);
  EXPECT_EQ(FileWrite(file, "x", 1), 0);
  FileClose(file);
  FileRegisterMemory("mem/block.bin", nullptr, 0);
  EXPECT_FALSE(FileExists("mem/block.bin"));
}

TEST(DiskFile, StreamOperations) {
  TempRoot temp;
  const fs::path& root = temp.Path();
  WriteFile(root / "data.bin", "0123456789");

  TFile* file = FileOpen("::data.bin", kFileReadBinary);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Length(), 10);
  FileSeek(file, 4, kSeekStart);
  // Asking for the length after a seek must leave the position alone, as the next line checks.
  EXPECT_EQ(file->Length(), 10);
  EXPECT_EQ(FileTell(file), 4);
  EXPECT_EQ(FileGetc(file), '4');
  FileUngetc(file);
  EXPECT_EQ(FileGetc(file), '4');
  // The second read of '4' left the position at 5, and 5 + 2 = 7.
  FileSeek(file, 2, kSeekCurrent);
  EXPECT_EQ(FileGetc(file), '7');
  FileSeek(file, -1, kSeekEnd);
  char buffer[4];
  // Only one byte is left, so the read comes up short, and that sets the end of file for the next
  // check.
  EXPECT_EQ(FileRead(file, buffer, 4), 1);
  EXPECT_TRUE(FileEof(file));
  // The file was opened for reading, so the write reports zero bytes.
  EXPECT_EQ(FileWrite(file, "x", 1), 0);
  FileClose(file);

  // Append mode adds to the end; a folder never opens as a file.
  SetDataFolders(TString(root.c_str()), "", "");
  ASSERT_TRUE(WriteAll("user:data.bin", "AB", kFileAppendText));
  // The ten old bytes are still in front, so the append mode didn't empty the file.
  EXPECT_EQ(ReadDisk(root / "data.bin"), "0123456789AB");
  fs::create_directories(root / "folder");
  EXPECT_EQ(FileOpen("::folder", kFileReadBinary), nullptr);

  // An empty handle answers like a closed file.
  TFile empty;
  // The handle was never opened. Reading gives nothing, the position is -1 and the end is reported
  // at once, so a read loop over it stops.
  EXPECT_EQ(empty.Read(buffer, 4), 0);
  EXPECT_EQ(empty.Tell(), -1);
  EXPECT_EQ(empty.Length(), 0);
  EXPECT_TRUE(empty.Eof());
  EXPECT_TRUE(FileFailed(&empty));
  // The free functions accept null and answer as for the empty handle, so the result of a failed
  // FileOpen can be passed to them.
  EXPECT_TRUE(FileFailed(nullptr));
  EXPECT_EQ(FileTell(nullptr), -1);
  EXPECT_TRUE(FileEof(nullptr));
}

TEST(FileFindNext, WalksKeysBelowAFolder) {
  // The walks look only at names, so one shared byte is enough as content.
  static const char kByte = 0;
  for (const char* name :
       {"a.qvmod", "b/c.txt", "b/d/e.txt", "b/f.txt", "bz.txt", "user:s.xml", "user:x/y.xml"})
    FileRegisterMemory(name, &kByte, 1);

  auto walk = [](const char* folder, bool recursive) {
    std::vector<std::string> keys;
    // The walk's only state on the caller's side: it starts empty, receives each key and goes back
    // into the next call.
    TString name;
    while (FileFindNext(folder, name, recursive)) keys.push_back(name.CStr());
    return keys;
  };
  // Only a slash makes a level, so "user:s.xml" is listed at the top while "user:x/y.xml" and
  // everything below b/ are not.
  EXPECT_EQ(walk("", false), (std::vector<std::string>{"a.qvmod", "bz.txt", "user:s.xml"}));
  // The folder is matched without regard to case, and its slash keeps "bz.txt" out.
  EXPECT_EQ(walk("B/", false), (std::vector<std::string>{"b/c.txt", "b/f.txt"}));
  EXPECT_EQ(walk("b/", true), (std::vector<std::string>{"b/c.txt", "b/d/e.txt", "b/f.txt"}));
  EXPECT_EQ(walk("user:", false), (std::vector<std::string>{"user:s.xml"}));
  // Drops the names registered here, so tests that run later don't find them.
  ClearFileSystem();
}
