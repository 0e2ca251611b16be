// ctest-labels: unit content
// The release packer: its archives, put where the game's assets folder is, are mounted by the file
// layer and their files read by their asset names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/platform/archive.h"
#include "core/platform/file.h"

namespace {

namespace fs = std::filesystem;

// The stream is a temporary, closed at the end of its statement, so the bytes are on disk before
// the packer starts. A failed write raises nothing here.
void Write(const fs::path& path, const std::string& bytes) {
  // An ofstream makes no folders, so the parents must exist first.
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// A name that doesn't open gives "<missing>", which an empty file can't be mistaken for.
std::string ReadAsset(const char* name) {
  TFile file;
  if (!file.Open(name, kFileReadBinary)) return "<missing>";
  std::string bytes(size_t(file.Length()), '\0');
  // Cut to the count Read returns, so a short read fails the comparison instead of passing with
  // zero padding.
  bytes.resize(size_t(file.Read(bytes.data(), int(bytes.size()))));
  return bytes;
}

TEST(ReleasePack, ArchivesMountFromTheAssetsFolderUnderTheirAssetNames) {
  // The process id keeps test processes running at once out of each other's folder.
  fs::path root = fs::temp_directory_path() / ("lf_pack_" + std::to_string(getpid()));
  fs::remove_all(root);
  Write(root / "built/gfx/menu/back.png", "png bytes");
  Write(root / "built/gfx/logo.png", "logo");
  Write(root / "built/sfx/Click.ogg", "ogg bytes");
  Write(root / "built/settings.xml", "<settings/>");

  std::string command = std::string(LF_CONTENT_PYTHON) + " " + LF_PACK_SCRIPT + " " + LF_QVPACK + " " +
                        (root / "built").string() + " " + (root / "assets").string();
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  EXPECT_TRUE(fs::exists(root / "assets/gfx.qvp"));
  EXPECT_TRUE(fs::exists(root / "assets/sfx.qvp"));

  ClearFileSystem();
  SetRootFolder(TString(root.c_str()));
  ScanAssetFolder("assets", "");
  // One archive each for gfx and sfx; the top-level settings.xml adds none.
  EXPECT_EQ(ArchiveCount(), 2u);
  EXPECT_EQ(ReadAsset("gfx/menu/back.png"), "png bytes");
  EXPECT_EQ(ReadAsset("gfx/logo.png"), "logo");
  // Written as Click.ogg, found in lower case.
  EXPECT_EQ(ReadAsset("sfx/click.ogg"), "ogg bytes");
  EXPECT_EQ(ReadAsset("settings.xml"), "<settings/>");
  // The archive's own folder stays part of the name.
  EXPECT_EQ(ReadAsset("menu/back.png"), "<missing>");
  ClearFileSystem();
  fs::remove_all(root);
}

}  // namespace
