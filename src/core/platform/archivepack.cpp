/*
 * Packs the regular files below a folder into one archive: a directory of names, offsets and
 * sizes, followed by the files' bytes. PackArchive lists the tree, drops the archive itself, sorts
 * by name and builds the whole directory in memory, so a name or size that doesn't fit is refused
 * before the output is opened. CopyFile then appends the data in the same order, which the offsets
 * already written rely on. A failure after the output is opened removes the partial archive.
 */
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/platform/archive.h"
#include "core/platform/folders.h"

namespace {

struct TPackEntry {
  std::string name;  // relative to the packed folder
  std::string path;  // real path
  int64_t size = 0;
  int64_t offset = 0;
};

// Every file below folder; names below prefix.
bool ListFiles(const std::string& folder, const std::string& prefix, std::vector<TPackEntry>& out,
               std::string& error) {
  struct stat st;
  if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    error = "cannot list " + folder;
    return false;
  }
  TDirIterator entries(TString(folder.c_str(), int(folder.size())));
  TString entry;
  bool isFolder;
  while (entries.Next(entry, &isFolder)) {
    std::string name = prefix + entry.CStr();
    std::string path = folder + "/" + entry.CStr();
    if (isFolder) {
      if (!ListFiles(path, name + "/", out, error)) return false;
      continue;
    }
    // An entry that stat can't read or that isn't a regular file is left out without an error,
    // while a subfolder that can't be listed fails the whole pack. stat follows links, so a link
    // to a file is packed as that file.
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    out.push_back({name, path, int64_t(st.st_size), 0});
  }
  return true;
}

void PutInt32(std::string& out, int32_t value) {
  uint32_t bits = uint32_t(value);
  // Least significant byte first, whatever the machine's own order: 258 becomes 02 01 00 00.
  for (int i = 0; i < 4; ++i) out += char((bits >> (8 * i)) & 0xff);
}

// Appends the whole file at path, which must hold exactly size bytes.
bool CopyFile(const std::string& path, int64_t size, FILE* out, std::string& error) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) {
    error = "cannot read " + path;
    return false;
  }
  char buffer[65536];
  int64_t copied = 0;
  size_t n;
  bool written = true;
  while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    copied += int64_t(n);
    // The directory already holds this file's size, so copying stops before the block that would
    // exceed it; the size check after the loop reports the change.
    if (copied > size) break;
    if (std::fwrite(buffer, 1, n, out) != n) {
      written = false;
      break;
    }
  }
  std::fclose(in);
  if (!written) {
    error = "cannot write " + path + " into the archive";
    return false;
  }
  // A file that shrank ends up here, and so does a read error, which fread shows only as a short
  // count.
  if (copied != size) {
    error = path + " changed while packing";
    return false;
  }
  return true;
}

}  // namespace

bool PackArchive(const TString& folder, const TString& archive, TString& error) {
  std::string message;
  std::vector<TPackEntry> entries;
  std::string root = folder.CStr();
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!ListFiles(root, "", entries, message)) {
    error = message.c_str();
    return false;
  }
  // An archive written into the folder it packs doesn't pack itself.
  TString target = GetFullPath(archive);
  std::erase_if(entries, [&](const TPackEntry& entry) {
    return GetFullPath(TString(entry.path.c_str(), int(entry.path.size()))) == target;
  });
  std::sort(entries.begin(), entries.end(),
            [](const TPackEntry& a, const TPackEntry& b) { return a.name < b.name; });

  std::string directory(kArchiveMagic, 4);
  PutInt32(directory, int32_t(entries.size()));
  // The 4 magic bytes and the 4-byte file count.
  int64_t offset = 8;
  for (const TPackEntry& entry : entries) {
    if (entry.name.size() > 255) {
      error = ("name longer than 255 bytes: " + entry.name).c_str();
      return false;
    }
    // A length byte, the name, then offset and size of 4 bytes each. A single file "a.txt" makes
    // the directory 8 + 1 + 5 + 8 = 22 bytes long, so its data starts at 22.
    offset += 1 + int64_t(entry.name.size()) + 8;
  }
  for (TPackEntry& entry : entries) {
    entry.offset = offset;
    offset += entry.size;
    // The offset is now the end of this file, so one test covers both its start and its size as
    // 32-bit numbers.
    if (offset > INT32_MAX) {
      error = "the files don't fit an archive (2 GB at most)";
      return false;
    }
    directory += char(entry.name.size());
    directory += entry.name;
    PutInt32(directory, int32_t(entry.offset));
    PutInt32(directory, int32_t(entry.size));
  }

  FILE* out = std::fopen(archive.CStr(), "wb");
  if (!out) {
    error = TString("cannot write ") + archive;
    return false;
  }
  bool ok = std::fwrite(directory.data(), 1, directory.size(), out) == directory.size();
  if (!ok) message = "cannot write " + std::string(archive.CStr());
  for (size_t i = 0; ok && i < entries.size(); ++i) ok = CopyFile(entries[i].path, entries[i].size, out, message);
  // fclose writes out what is still buffered, so a full disk may show only here. The file is
  // closed after an earlier failure too, which keeps that failure's message.
  if (std::fclose(out) != 0 && ok) {
    ok = false;
    message = "cannot write " + std::string(archive.CStr());
  }
  if (!ok) {
    std::remove(archive.CStr());
    error = message.c_str();
  }
  return ok;
}
