// Helpers of the file layer tests: files on disk, whole reads through the layer, a temporary root.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// A fresh folder below $HOME as the root folder; both are undone at the end, and the file system
// is cleared.
class TempRoot {
 public:
  TempRoot() {
    std::string pattern = std::string(std::getenv("HOME")) + "/files-XXXXXX";
    mPath = mkdtemp(pattern.data());
    SetRootFolder(TString(mPath.c_str()));
  }
  ~TempRoot() {
    ClearFileSystem();
    SetDataFolders("", "", "");
    SetRootFolder("");
    fs::remove_all(mPath);
  }
  TempRoot(const TempRoot&) = delete;
  TempRoot& operator=(const TempRoot&) = delete;
  const fs::path& Path() const { return mPath; }

 private:
  fs::path mPath;
};

}  // namespace filetest
