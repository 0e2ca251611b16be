// Helpers of the platform tests: files on disk, whole reads through the file layer, temporary
// folders and roots.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "core/platform/file.h"

namespace filetest {

namespace fs = std::filesystem;

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadDisk(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Everything a file can deliver, or "<null>" when it doesn't open.
inline std::string ReadAll(const char* name, int mode = kFileReadBinary) {
  TFile* file = FileOpen(name, mode);
  if (!file) return "<null>";
  std::string text;
  char buffer[64];
  int n;
  while ((n = FileRead(file, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  FileClose(file);
  return text;
}

// A fresh folder below $HOME, removed with everything in it at the end.
class TempFolder {
 public:
  explicit TempFolder(const char* prefix = "tmp") {
    std::string pattern = std::string(std::getenv("HOME")) + "/" + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
    mPath = pattern;
  }
  ~TempFolder() { fs::remove_all(mPath); }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& Path() const { return mPath; }

 private:
  fs::path mPath;
};

// A fresh folder as the root folder; both are undone at the end, and the file system is cleared.
class TempRoot {
 public:
  TempRoot() { SetRootFolder(TString(Path().c_str())); }
  ~TempRoot() {
    ClearFileSystem();
    SetDataFolders("", "", "");
    SetRootFolder("");
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const fs::path& Path() const { return mFolder.Path(); }

 private:
  TempFolder mFolder{"files"};
};

// A temporary program folder with assets and data folders, indexed by the file layer on request.
class TempFileTree : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(mRoot / "assets");
    for (const char* folder : {"user", "common", "desktop"}) fs::create_directories(mRoot / folder);
  }

  void TearDown() override {
    ClearFileSystem();
    SetRootFolder("");
    SetDataFolders("", "", "");
  }

  void Write(const char* below, const std::string& bytes) { WriteFile(mRoot / below, bytes); }

  // Indexes the tree; call after writing the files.
  void Index() {
    SetRootFolder(TString(mRoot.c_str()));
    SetDataFolders(Path("user"), Path("common"), Path("desktop"));
    InitFileSystem();
  }

  TString Path(const char* below) const { return TString((mRoot / below).c_str()); }

  TempFolder mFolder{"tree"};
  const fs::path& mRoot = mFolder.Path();
};

}  // namespace filetest
