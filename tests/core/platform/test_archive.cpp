// ctest-labels: unit archive
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/archive.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "tests/core/platform/filetest.h"

namespace fs = std::filesystem;
using namespace filetest;

namespace {

void PutInt32(std::string& out, int32_t value) {
  uint32_t bits = uint32_t(value);
  for (int i = 0; i < 4; ++i) out += char((bits >> (8 * i)) & 0xff);
}

// A directory entry as stored, with any offset and size.
std::string Entry(const std::string& name, int32_t offset, int32_t size) {
  std::string out(1, char(name.size()));
  out += name;
  PutInt32(out, offset);
  PutInt32(out, size);
  return out;
}

std::string Header(int32_t count) {
  std::string out = "QVPK";
  PutInt32(out, count);
  return out;
}

// A well-formed archive of (name, bytes) pairs, data after the directory.
std::string Archive(const std::vector<std::pair<std::string, std::string>>& files) {
  int32_t offset = 8;
  for (const auto& file : files) offset += int32_t(9 + file.first.size());
  std::string out = Header(int32_t(files.size()));
  std::string data;
  for (const auto& file : files) {
    out += Entry(file.first, offset + int32_t(data.size()), int32_t(file.second.size()));
    data += file.second;
  }
  return out + data;
}

std::string AllBytes() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes += char(i);
  return bytes;
}

class Archives : public testing::Test {
 protected:
  void Put(const char* below, const std::string& bytes) { WriteFile(mRoot / below, bytes); }

  TempRoot mTemp;
  const fs::path& mRoot = mTemp.Path();
};

}  // namespace

TEST_F(Archives, PackedFolderReadsBackByteForByte) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"Readme.TXT", "hello\r\nworld\n"},
      {"empty.bin", ""},
      {"bytes.bin", AllBytes()},
      {"Sub/Deep/big.bin", std::string(200000, 'x') + AllBytes()},
      {"sub/other.lua", "return 1"},
  };
  for (const auto& file : files) Put(("src/" + file.first).c_str(), file.second);
  fs::create_directories(mRoot / "assets");
  TString error;
  ASSERT_TRUE(PackArchive((mRoot / "src").c_str(), (mRoot / "assets/data.qvp").c_str(), error)) << error.CStr();

  // The tool writes the same archive.
  std::string command = std::string(LF_QVPACK " '") + (mRoot / "src").string() + "' '" +
                        (mRoot / "tool.qvp").string() + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_EQ(ReadDisk(mRoot / "tool.qvp"), ReadDisk(mRoot / "assets/data.qvp"));

  InitFileSystem();
  ASSERT_EQ(ArchiveCount(), 1u);
  EXPECT_NE(ArchiveAt(0).GetBase(), nullptr);
  for (const auto& file : files) {
    TString key = TString(file.first.c_str()).ToLower();
    auto found = FileIndex().find(key);
    ASSERT_NE(found, FileIndex().end()) << file.first;
    EXPECT_EQ(found->second.kind, TFileLocation::kArchive);
    EXPECT_EQ(found->second.slot, 0);
    EXPECT_EQ(ReadAll(file.first.c_str()), file.second) << file.first;
  }
  EXPECT_EQ(ReadAll("assets/SUB/other.lua"), "return 1");
}

TEST_F(Archives, PackerWritesTheStoredLayout) {
  Put("src/b.txt", "hi");
  Put("src/A/c", "");
  Put("src/a", "xyz");
  // Written by hand: magic, count, then name length, name, offset and size (little-endian) per
  // file in byte order of the names, then the data in the same order.
  static const char kExpected[] =
      "QVPK" "\x03\0\0\0"
      "\x03" "A/c" "\x2c\0\0\0" "\0\0\0\0"
      "\x01" "a" "\x2c\0\0\0" "\x03\0\0\0"
      "\x05" "b.txt" "\x2f\0\0\0" "\x02\0\0\0"
      "xyz" "hi";
  TString error;
  ASSERT_TRUE(PackArchive((mRoot / "src").c_str(), (mRoot / "out.qvp").c_str(), error)) << error.CStr();
  EXPECT_EQ(ReadDisk(mRoot / "out.qvp"), std::string(kExpected, sizeof kExpected - 1));
}

TEST_F(Archives, LaterArchivesAndLooseFilesWin) {
  // "9.qvp" sorts after "10.qvp": byte order, not number order.
  Put("assets/10.qvp", Archive({{"X.PNG", "10 x"}, {"y.txt", "10 y"}, {"only10.txt", "10"}, {"Sub/Z.txt", "10 z"}}));
  Put("assets/9.qvp", Archive({{"x.png", "9 x"}, {"y.txt", "9 y"}}));
  Put("assets/x.png", "loose x");
  // An archive found in a subfolder is opened from the assets folder: mounting "9.qvp" again.
  Put("assets/sub/9.qvp", "never read");
  Put("assets/sub/z.txt", "loose z");
  InitFileSystem();

  EXPECT_EQ(ArchiveCount(), 2u);
  EXPECT_EQ(ReadAll("x.png"), "loose x");
  EXPECT_EQ(ReadAll("Y.txt"), "9 y");
  EXPECT_EQ(ReadAll("only10.txt"), "10");
  EXPECT_EQ(ReadAll("sub/z.txt"), "loose z");
  EXPECT_EQ(ReadAll("sub/9.qvp"), "never read");
  // Whichever order the folder lists in, the subfolder's scan leaves the loose files in front.
  ScanAssetFolder("assets/sub", "");
  EXPECT_EQ(ReadAll("x.png"), "loose x");
  EXPECT_EQ(ArchiveCount(), 2u);
}

TEST_F(Archives, MountingAgainReusesTheSlotAndOpenFilesKeepTheirBytes) {
  Put("assets/a.qvp", Archive({{"first.txt", "first"}}));
  Put("assets/b.qvp", Archive({{"second.txt", "second"}}));
  InitFileSystem();
  ASSERT_EQ(ArchiveCount(), 2u);
  int slot = FileIndex().at("second.txt").slot;

  TFile* open = FileOpen("second.txt", kFileReadBinary);
  ASSERT_NE(open, nullptr);
  // A new file takes the name; the old mapping must stay readable for the open file.
  Put("assets/new.tmp", Archive({{"third.txt", "third"}}));
  fs::rename(mRoot / "assets/new.tmp", mRoot / "assets/b.qvp");
  MountArchive("::assets/b.qvp");
  EXPECT_EQ(ArchiveCount(), 2u);
  EXPECT_EQ(FileIndex().at("third.txt").slot, slot);
  EXPECT_EQ(ReadAll("third.txt"), "third");

  char buffer[16];
  EXPECT_EQ(FileRead(open, buffer, sizeof buffer), 6);
  EXPECT_EQ(std::string(buffer, 6), "second");
  FileClose(open);
}

TEST_F(Archives, EndOfFileAndTextMode) {
  Put("assets/a.qvp", Archive({{"twenty.bin", "0123456789abcdefghij"}, {"crlf.txt", "a\r\nb"}}));
  InitFileSystem();

  TFile* file = FileOpen("twenty.bin", kFileReadBinary);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->Length(), 20);
  char buffer[16] = {};
  FileSeek(file, -4, kSeekEnd);
  EXPECT_FALSE(FileEof(file));
  EXPECT_EQ(FileRead(file, buffer, 10), 4);
  EXPECT_EQ(std::string(buffer, 4), "ghij");
  EXPECT_TRUE(FileEof(file));
  FileSeek(file, 0, kSeekStart);
  EXPECT_FALSE(FileEof(file));
  // Reading exactly what remains doesn't show the end yet.
  EXPECT_EQ(FileRead(file, buffer, 16), 16);
  EXPECT_FALSE(FileEof(file));
  EXPECT_EQ(FileRead(file, buffer, 4), 4);
  EXPECT_FALSE(FileEof(file));
  EXPECT_EQ(FileGetc(file), -1);
  EXPECT_TRUE(FileEof(file));
  // Past the end or before the start: at the end, the flag as it was.
  FileSeek(file, -30, kSeekCurrent);
  EXPECT_EQ(FileTell(file), 20);
  EXPECT_TRUE(FileEof(file));
  FileUngetc(file);
  EXPECT_FALSE(FileEof(file));
  EXPECT_EQ(FileGetc(file), 'j');
  EXPECT_EQ(FileWrite(file, "x", 1), 0);
  FileClose(file);

  EXPECT_EQ(ReadAll("crlf.txt", kFileReadText), "a\nb");
  EXPECT_EQ(ReadAll("crlf.txt", kFileReadBinary), "a\r\nb");
  file = FileOpen("crlf.txt", kFileReadText);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(FileRead(file, buffer, 10), 3);
  EXPECT_TRUE(FileEof(file));
  FileClose(file);
}

TEST_F(Archives, DamagedDirectoriesMountWhatIsSound) {
  // Each damaged archive sorts before "z.qvp", which must mount all the same.
  std::string truncated = Header(2) + Entry("t1.txt", 0, 4) + std::string(1, char(200)) + "only-ten-b";
  std::string outside = Header(6) + Entry("past.txt", 8, 1000) + Entry("negoffset.txt", -1, 2) +
                        Entry("negsize.txt", 8, -1) + Entry("huge.txt", INT32_MAX, INT32_MAX) +
                        Entry("Good.txt", 0, 4) + Entry("tail.txt", 200, 0);
  outside.resize(200, '\0');
  struct Case {
    const char* file;
    std::string bytes;
    const char* log;  // a text of the expected log line, or null for none
  } cases[] = {
      {"assets/a-truncated.qvp", truncated, "directory ends after 1 of 2 entries"},
      {"assets/b-hugecount.qvp", Header(INT32_MAX) + Entry("h.txt", 0, 4), "entry count 2147483647 doesn't fit"},
      {"assets/c-outside.qvp", outside, "entry past.txt (offset 8, size 1000) lies outside the file"},
      {"assets/d-negcount.qvp", Header(-5) + Entry("n.txt", 0, 4), nullptr},
      {"assets/e-magic.qvp", "QVPX" + Entry("m.txt", 0, 4), nullptr},
      {"assets/f-short.qvp", "QV", nullptr},
      {"assets/g-nocount.qvp", "QVPK\1", "no entry count"},
  };
  for (const Case& c : cases) Put(c.file, c.bytes);
  Put("assets/z.qvp", Archive({{"z.txt", "zzz"}}));
  TLogCapture log;
  InitFileSystem();

  for (const Case& c : cases) {
    if (c.log) {
      EXPECT_TRUE(log.Contains(c.log)) << c.file;
    }
  }
  for (const char* skipped : {"offset -1, size 2", "offset 8, size -1", "offset 2147483647, size 2147483647"})
    EXPECT_TRUE(log.Contains(skipped)) << skipped;
  EXPECT_EQ(ReadAll("t1.txt"), "QVPK");
  EXPECT_EQ(ReadAll("good.txt"), "QVPK");
  EXPECT_EQ(ReadAll("tail.txt"), "");
  for (const char* missing :
       {"h.txt", "past.txt", "negoffset.txt", "negsize.txt", "huge.txt", "n.txt", "m.txt"})
    EXPECT_EQ(FileIndex().count(missing), 0u) << missing;
  EXPECT_EQ(ReadAll("z.txt"), "zzz");
  // Archives with the right magic keep their slot; the others take none.
  EXPECT_EQ(ArchiveCount(), 6u);
}

TEST_F(Archives, UnmappedSlotsFailToOpen) {
  TFileMapHandler unmapped;
  EXPECT_FALSE(unmapped.Open("::assets/missing.qvp"));
  // Mounting a path again once its file is gone leaves the slot without a mapping.
  Put("assets/gone.qvp", Archive({{"a.txt", "a"}}));
  InitFileSystem();
  ASSERT_EQ(ArchiveCount(), 1u);
  fs::remove(mRoot / "assets/gone.qvp");
  MountArchive("::assets/gone.qvp");
  ASSERT_EQ(ArchiveCount(), 1u);
  EXPECT_EQ(ArchiveAt(0).GetBase(), nullptr);
  TFlatFileMap file;
  TLogCapture log;
  EXPECT_FALSE(file.Open(TFileLocation::Archive(0, 0, 0), kFileReadBinary));
  EXPECT_TRUE(log.Contains("error reading @0:0,0 from flat file"));
  log.Clear();
  EXPECT_FALSE(file.Open(TFileLocation::Archive(1, 0, 0), kFileReadBinary));
  EXPECT_TRUE(log.Lines().empty());
  EXPECT_TRUE(file.Eof());
  char byte;
  EXPECT_EQ(file.Read(&byte, 1), 0);
}

TEST_F(Archives, PackerRefusesWhatTheFormatCannotHold) {
  TString error;
  EXPECT_FALSE(PackArchive((mRoot / "missing").c_str(), (mRoot / "out.qvp").c_str(), error));
  EXPECT_NE(error.Find("cannot list"), -1) << error.CStr();
  EXPECT_FALSE(fs::exists(mRoot / "out.qvp"));

  // Names are stored with a length byte: 255 bytes at most.
  Put(("long/" + std::string(250, 'n')).c_str(), "fits");
  ASSERT_TRUE(PackArchive((mRoot / "long").c_str(), (mRoot / "long.qvp").c_str(), error)) << error.CStr();
  Put(("long/d/" + std::string(254, 'n')).c_str(), "too long");
  EXPECT_FALSE(PackArchive((mRoot / "long").c_str(), (mRoot / "out.qvp").c_str(), error));
  EXPECT_NE(error.Find("longer than 255"), -1) << error.CStr();
  EXPECT_FALSE(fs::exists(mRoot / "out.qvp"));

  // An archive written inside the folder it packs leaves itself out.
  Put("self/a.txt", "a");
  ASSERT_TRUE(PackArchive((mRoot / "self").c_str(), (mRoot / "self/self.qvp").c_str(), error));
  ASSERT_TRUE(PackArchive((mRoot / "self").c_str(), (mRoot / "self/self.qvp").c_str(), error));
  EXPECT_EQ(ReadDisk(mRoot / "self/self.qvp"), Archive({{"a.txt", "a"}}));
}
