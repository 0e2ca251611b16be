/*
 * Mounts packed archives and serves their entries as read-only files straight from memory.
 * Mounting reads an archive's directory through an ordinary TFile, puts each entry into the file
 * index as slot, offset and size, and maps the whole archive into that slot of the table. Opening
 * an entry looks up the slot and takes a share of its mapping, so the file stays readable after
 * the table lets go. Slots must therefore keep their numbers while the index refers to them.
 */
#include "core/platform/archive.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "core/platform/folders.h"
#include "core/platform/log.h"
#include "core/platform/platformstate.h"

namespace {

// Name length byte, offset and size: the least an entry takes.
constexpr int kMinEntrySize = 1 + 4 + 4;

// Builds the value from bytes, so the host's byte order doesn't matter: 10 27 00 00 in hex gives
// 10000. On a short read value is left alone.
bool ReadInt32(TFile& file, int32_t& value) {
  unsigned char bytes[4];
  if (file.Read(bytes, 4) != 4) return false;
  value = int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 |
                  uint32_t(bytes[3]) << 24);
  return true;
}

}  // namespace

// ---- mappings

TFileMapData::~TFileMapData() { Close(); }

bool TFileMapData::Open(const TString& path) {
  Close();
  TString rest = path;
  if (rest.Length() >= 2 && rest.CStr()[0] == ':' && rest.CStr()[1] == ':') rest = rest.Substr(2);
  TString full = GetFullPath(RealFilePath(rest));
  if (full.Length() == 0) return false;
  mFile = open(full.CStr(), O_RDONLY | O_CLOEXEC);
  struct stat st;
  // Empty files are refused here because mmap can't map zero bytes. Close copes with a
  // half-finished Open, as it checks the view and the descriptor separately.
  if (mFile < 0 || fstat(mFile, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0) {
    Close();
    return false;
  }
  void* view = mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, mFile, 0);
  if (view == MAP_FAILED) {
    Close();
    return false;
  }
  mView = static_cast<const unsigned char*>(view);
  mSize = size_t(st.st_size);
  return true;
}

void TFileMapData::Close() {
  if (mView) munmap(const_cast<unsigned char*>(mView), mSize);
  if (mFile >= 0) close(mFile);
  mView = nullptr;
  mSize = 0;
  mFile = -1;
}

bool TFileMapHandler::Open(const TString& path) {
  mPath = path;
  // A new mapping object rather than a reopened one: copies of this handler and open files may
  // still read from the old one.
  mData = std::make_shared<TFileMapData>();
  return mData->Open(path);
}

void TFileMapHandler::Close() { mData.reset(); }

// ---- mounting

void MountArchives(const std::vector<TString>& files, TFileIndex& index) {
  std::vector<TString> names;
  for (const TString& name : files)
    if (name.Find(".qvp") >= 0) names.push_back(name);
  // A later archive replaces index entries of the same name, so the sort decides which wins: b.qvp
  // over a.qvp, whatever order the folder listing had.
  std::sort(names.begin(), names.end());
  for (const TString& archive : names) {
    // Opened from the assets folder whichever folder names it. One already mounted isn't mounted
    // again: it would replace loose files indexed since.
    TString path = "::assets/" + archive;
    if (std::none_of(PlatformState().archives.begin(), PlatformState().archives.end(),
                     [&](const TFileMapHandler& handler) { return handler.GetPath() == path; }))
      MountArchive(index, path);
  }
}

void MountArchive(TFileIndex& index, const TString& path) {
  // Ends at the slot already holding this path, or one past the last for a new archive. A remount
  // closes the old mapping first; if the file then can't be read, the slot stays unmapped and
  // opening its entries fails.
  size_t slot = 0;
  while (slot < PlatformState().archives.size() && PlatformState().archives[slot].GetPath() != path) ++slot;
  if (slot < PlatformState().archives.size()) PlatformState().archives[slot].Close();

  TFile file;
  if (!file.Open(path, kFileReadBinary)) return;
  char magic[4] = {};
  file.Read(magic, 4);
  if (std::memcmp(magic, kArchiveMagic, 4) != 0) return;

  // The directory is outside input: every entry must lie inside the file.
  int64_t length = file.Length();
  int32_t count = 0;
  if (!ReadInt32(file, count)) {
    Log("Archive %s: no entry count", path.CStr());
  } else if (count > 0 && int64_t(count) * kMinEntrySize > length - 8) {
    Log("Archive %s: entry count %d doesn't fit the file", path.CStr(), count);
  } else {
    for (int32_t i = 0; i < count; ++i) {
      unsigned char nameLength;
      char name[256];
      int32_t offset, size;
      if (file.Read(&nameLength, 1) != 1 || file.Read(name, nameLength) != nameLength || !ReadInt32(file, offset) ||
          !ReadInt32(file, size)) {
        Log("Archive %s: directory ends after %d of %d entries", path.CStr(), i, count);
        break;
      }
      // The length byte is at most 255, so the terminator fits the 256-byte buffer.
      name[nameLength] = 0;
      if (offset < 0 || size < 0 || int64_t(offset) + size > length) {
        Log("Archive %s: entry %s (offset %d, size %d) lies outside the file, skipped", path.CStr(), name, offset,
            size);
        continue;
      }
      TString key(name);
      // Keys are stored in lower case, so FX/Rain.lua is found as fx/rain.lua. An entry already
      // under that key is replaced.
      index[key.ToLower()] = TFileLocation::Archive(int(slot), offset, uint32_t(size));
    }
  }

  // Stored even when mapping fails, because the index entries above already name this slot.
  TFileMapHandler handler;
  if (!handler.Open(path)) Log("Failed to open flat file %s", path.CStr());
  if (slot < PlatformState().archives.size())
    PlatformState().archives[slot] = handler;
  else
    PlatformState().archives.push_back(handler);
}

size_t ArchiveCount() { return PlatformState().archives.size(); }

const TFileMapHandler& ArchiveAt(size_t slot) { return PlatformState().archives.at(slot); }

void MountArchive(const TString& path) { MountArchive(PlatformState().fileIndex, path); }

void ClearArchives() { PlatformState().archives.clear(); }

TString ArchiveLocationText(const TFileLocation& location) {
  return TString::Format("@%d:%ld,%ld", location.slot, long(location.offset), long(location.size));
}

// ---- files in a mapping

bool TFlatFileMap::Open(const TFileLocation& location, int mode) {
  Close();
  if (location.kind != TFileLocation::kArchive || location.slot < 0 ||
      size_t(location.slot) >= PlatformState().archives.size())
    return false;
  const TFileMapHandler& handler = PlatformState().archives[size_t(location.slot)];
  // The directory was checked against the file when mounted; the mapping is checked too, in case the
  // file changed in between.
  if (!handler.GetBase() || location.offset < 0 ||
      uint64_t(location.offset) + location.size > uint64_t(handler.GetSize())) {
    Log("error reading %s from flat file", ArchiveLocationText(location).CStr());
    return false;
  }
  // This share keeps the bytes mapped if the archive is remounted or the table cleared while the
  // file is open.
  mMapping = handler.GetData();
  mStart = handler.GetBase() + location.offset;
  mSize = location.size;
  mPosition = 0;
  mEof = false;
  mMode = mode;
  return true;
}

void TFlatFileMap::Close() {
  mMapping.reset();
  mStart = nullptr;
  mSize = 0;
  mPosition = 0;
  mEof = true;
}

void TFlatFileMap::Unget() {
  Seek(-1, kSeekCurrent);
  mEof = false;
}

void TFlatFileMap::Seek(int offset, int origin) {
  int64_t base = origin == kSeekStart ? 0 : origin == kSeekEnd ? int64_t(mSize) : int64_t(mPosition);
  // Compared unsigned: a position before the start lands at the end too.
  uint32_t position = uint32_t(base + offset);
  // With size 100 and position 10, a step of -20 wraps to a huge value and lands at 100. Only a
  // position within the file, its end included, clears mEof.
  if (position > mSize) {
    mPosition = mSize;
  } else {
    mPosition = position;
    mEof = false;
  }
}

int TFlatFileMap::Length() { return int(mSize); }

int TFlatFileMap::Tell() { return int(mPosition); }

int TFlatFileMap::Read(void* buffer, int n) {
  if (!mStart || n <= 0) return 0;
  uint32_t count = uint32_t(n);
  // Reading exactly up to the end leaves mEof false; the next read sets it. The sum is taken in 64
  // bits so that it can't wrap.
  if (uint64_t(mPosition) + count > mSize) {
    mEof = true;
    count = mSize - mPosition;
  }
  auto* out = static_cast<unsigned char*>(buffer);
  if (mMode != kFileReadText) {
    if (count > 0) std::memcpy(out, mStart + mPosition, count);
    mPosition += count;
    return int(count);
  }
  uint32_t delivered = 0;
  // Dropped "\r" bytes don't count towards n, so the loop reads on to make up for them. Near the
  // end fewer may come back: a, "\r", "\n", b read with n 4 delivers 3.
  while (delivered < count && mPosition < mSize) {
    unsigned char byte = mStart[mPosition++];
    if (byte != '\r') out[delivered++] = byte;
  }
  return int(delivered);
}

int TFlatFileMap::Write(const void*, int) { return 0; }

bool TFlatFileMap::Eof() { return mEof; }
