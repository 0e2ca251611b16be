/*
 * Maps file names to places on disk, in memory or in archives, and reads and writes them through
 * one handle type. InitFileSystem fills the index in the platform state, keyed by lower-case
 * names; ResolvePath looks there first and then tries the prefixed data folders. TFile::Open turns
 * the resulting location into a matching data object, to which the handle's methods and the
 * C-style functions forward. Whole-file saves go through a temporary file and a rename. The root
 * and data folders have to be set before InitFileSystem, which scans them.
 */
#include "core/platform/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <iterator>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/platform/archive.h"
#include "core/platform/config.h"
#include "core/platform/folders.h"
#include "core/platform/log.h"
#include "core/platform/platformstate.h"
#include "core/platform/testseams.h"

namespace {

// A whole-file save writes in pieces of this size.
constexpr size_t kSavePiece = 4096;

std::string Str(const TString& text) { return std::string(text.CStr(), size_t(text.Length())); }

TString Text(const std::string& text) { return TString(text.c_str(), int(text.size())); }

// Only ASCII letters change, so bytes of UTF-8 characters pass through. Index keys are built with
// this, so lookups have to use it too.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

bool StartsWith(const std::string& text, const char* start) {
  return text.compare(0, std::strlen(start), start) == 0;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// The path handed to the system: relative locations start at the root folder.
std::string RealPath(const std::string& path) {
  if (path.empty()) return PlatformState().rootFolder.empty() ? "." : PlatformState().rootFolder;
  if (path[0] == '/' || PlatformState().rootFolder.empty()) return path;
  return JoinPath(PlatformState().rootFolder, path);
}

bool Accessible(const std::string& path, int mode) { return access(RealPath(path).c_str(), mode) == 0; }

// The real name of the entry of folder whose name matches part ignoring ASCII case, or empty.
std::string FindEntry(const std::string& folder, const std::string& part) {
  TDirIterator entries(Text(RealPath(folder)));
  TString name;
  bool isFolder;
  std::string wanted = Lower(part);
  while (entries.Next(name, &isFolder))
    if (Lower(Str(name)) == wanted) return Str(name);
  return "";
}

// folder + relative, each component taking the case of an existing entry when the name as given
// doesn't exist. Components past the first missing one stay as given.
std::string FindCase(std::string current, const std::string& relative) {
  size_t pos = 0;
  // A leading slash makes the location absolute and discards the starting folder.
  if (!relative.empty() && relative[0] == '/') {
    current.assign(1, '/');
    pos = 1;
  }
  bool searching = true;
  while (pos <= relative.size()) {
    size_t end = relative.find('/', pos);
    if (end == std::string::npos) end = relative.size();
    std::string part = relative.substr(pos, end - pos);
    pos = end + 1;
    if (part.empty()) continue;
    std::string candidate = JoinPath(current, part);
    // The name as given is tried first, so an exact match wins over one that differs in case.
    // After a part with no match nothing deeper can exist, so no more folders are listed.
    if (searching && !Accessible(candidate, F_OK)) {
      std::string match = FindEntry(current, part);
      if (match.empty())
        searching = false;
      else
        candidate = JoinPath(current, match);
    }
    current = candidate;
  }
  return current;
}

// Looks for a whole component that is "..", with either slash as separator: "a/../b" has one,
// "a..b/c" doesn't.
bool HasParentStep(const std::string& path) {
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("/\\", start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return true;
    start = end + 1;
  }
  return false;
}

// The data folder of a prefixed key (the current context's) and the prefix length, or null.
const std::string* PrefixFolder(const std::string& key, size_t& prefixLength) {
  static constexpr const char* kPrefixes[] = {"user:", "common:", "desktop:"};
  TPlatformState& state = PlatformState();
  // Runs parallel to kPrefixes, so both lists need the same order. The key has to be lower case
  // already, and prefixLength is set only on a match.
  const std::string* folders[] = {&state.userFolder, &state.commonFolder, &state.desktopFolder};
  for (size_t i = 0; i < std::size(kPrefixes); ++i) {
    if (StartsWith(key, kPrefixes[i])) {
      prefixLength = std::strlen(kPrefixes[i]);
      return folders[i];
    }
  }
  return nullptr;
}

// The character after the folder has to be a slash, so "/data/users/a" isn't below "/data/user".
// The folder itself doesn't count as below.
bool IsBelow(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         (folder.back() == '/' || path[folder.size()] == '/');
}

// Creates the missing folders of a location below the user, common or desktop folder (the desktop
// folder itself too: it is only made when something is written there).
void MakeFolders(const std::string& path) {
  const std::string* base = IsBelow(path, PlatformState().userFolder)      ? &PlatformState().userFolder
                            : IsBelow(path, PlatformState().commonFolder)  ? &PlatformState().commonFolder
                            : IsBelow(path, PlatformState().desktopFolder) ? &PlatformState().desktopFolder
                                                                           : nullptr;
  if (!base) return;
  // For a base of "/d/u" and a path of "/d/u/a/b.txt" the search starts at 5, finds the slash at 6
  // and makes "/d/u/a"; the last part is the file and gets no folder. For the desktop it starts
  // just past the leading slash.
  size_t first = base == &PlatformState().desktopFolder ? 1 : base->size() + 1;
  for (size_t slash = path.find('/', first); slash != std::string::npos; slash = path.find('/', slash + 1)) {
    std::string folder = path.substr(0, slash);
    if (!Accessible(folder, R_OK | W_OK)) mkdir(RealPath(folder).c_str(), 0777);
  }
}

// One folder of a scan, read ahead on a worker: its file names (for its archives) and its entries
// in key order, each with its disk path, a subfolder also with the index of its own listing.
struct TFolderListing {
  // The stem is put before each entry name to form its key: "maps/" and "A.txt" give "maps/a.txt".
  std::string path, stem;
  std::vector<TString> files;
  struct TEntry {
    TString key, diskPath;
    int child = -1;
    bool folder = false;
  };
  std::vector<TEntry> entries;
};

// Reads a folder tree on a few threads; the index itself is only written by the caller.
class TFolderReader {
 public:
  explicit TFolderReader(const std::string& path, const std::string& stem) {
    // The top folder is read here; helpers start only for the subfolders it has, so a small
    // tree (a data folder, a test's) is read without threads.
    Add(path, stem);
    Read(*mListings.front());
    QueueSubfolders(*mListings.front());
    // hardware_concurrency may return 0 when the count isn't known; the clamp makes that 1.
    const size_t threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    std::vector<std::thread> helpers;
    for (size_t i = 1; i < std::min(threads, mQueue.size()); ++i) helpers.emplace_back([this] { Work(); });
    Work();
    // Once the helpers are joined the tree is complete, which is why Listing needs no lock.
    for (std::thread& helper : helpers) helper.join();
  }
  TFolderListing& Listing(int i) { return *mListings[size_t(i)]; }

 private:
  static constexpr unsigned kMaxThreads = 8;

  int Add(const std::string& path, const std::string& stem) {
    auto listing = std::make_unique<TFolderListing>();
    listing->path = path;
    listing->stem = stem;
    mListings.push_back(std::move(listing));
    return int(mListings.size()) - 1;
  }

  // Under the lock once helpers run.
  void QueueSubfolders(TFolderListing& listing) {
    for (TFolderListing::TEntry& entry : listing.entries) {
      if (!entry.folder) continue;
      entry.child = Add(Str(entry.diskPath), Str(entry.key) + "/");
      mQueue.push_back(entry.child);
    }
  }

  void Work() {
    std::unique_lock<std::mutex> lock(mMutex);
    for (;;) {
      // An empty queue isn't the end while a thread is busy, since the folder it reads may add
      // subfolders.
      mReady.wait(lock, [this] { return !mQueue.empty() || mBusy == 0; });
      if (mQueue.empty()) return;
      TFolderListing* listing = mListings[size_t(mQueue.front())].get();
      mQueue.pop_front();
      ++mBusy;
      lock.unlock();
      // The disk is read without the lock; the listing was taken from the queue, so no other
      // thread touches it.
      Read(*listing);
      lock.lock();
      // Done under the same lock as the count below, so no thread can see an empty queue and mBusy
      // at 0 while these subfolders are still to come.
      QueueSubfolders(*listing);
      --mBusy;
      mReady.notify_all();
    }
  }

  static void Read(TFolderListing& listing) {
    std::vector<std::pair<TString, bool>> names;
    {
      TDirIterator folder(Text(RealPath(listing.path)));
      TString entry;
      bool isFolder;
      while (folder.Next(entry, &isFolder)) {
        if (!isFolder) listing.files.push_back(entry);
        names.emplace_back(entry, isFolder);
      }
    }
    std::vector<std::pair<std::string, size_t>> keys;
    keys.reserve(names.size());
    for (size_t i = 0; i < names.size(); ++i) keys.emplace_back(listing.stem + Lower(Str(names[i].first)), i);
    // Names that differ only in case share a key. The stable sort keeps them in the order they
    // were read, and the later one replaces the earlier in the index.
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    listing.entries.reserve(keys.size());
    for (const auto& [key, i] : keys) {
      const auto& [name, isFolder] = names[i];
      if (isFolder && Lower(Str(name)) == ".svn") continue;
      TFolderListing::TEntry entry;
      entry.key = Text(key);
      entry.folder = isFolder;
      entry.diskPath = Text(JoinPath(listing.path, Str(name)));
      listing.entries.push_back(std::move(entry));
    }
  }

  std::mutex mMutex;
  std::condition_variable mReady;
  std::deque<std::unique_ptr<TFolderListing>> mListings;
  std::deque<int> mQueue;
  int mBusy = 0;
};

// Each folder's archives are mounted first, then its loose files indexed over them, in key order
// so that each key goes in right after the one before it.
void IndexListing(TFolderReader& reader, int i, TFileIndex& index) {
  TFolderListing& listing = reader.Listing(i);
  MountArchives(listing.files, index);
  const std::set<TString>& filter = PlatformState().fileFilter;
  auto next = index.end();
  for (TFolderListing::TEntry& entry : listing.entries) {
    // The filter holds keys to leave out; a folder's key leaves out its whole subtree, archives
    // included.
    if (!filter.empty() && filter.count(entry.key)) continue;
    if (entry.child >= 0) {
      IndexListing(reader, entry.child, index);
      continue;
    }
    TFileLocation location;
    location.kind = TFileLocation::kDisk;
    location.path = std::move(entry.diskPath);
    // next is only a hint to the map, so a key out of order still lands in the right place. Key
    // and path are moved out, so a listing can be indexed once.
    next = std::next(index.insert_or_assign(next, std::move(entry.key), std::move(location)));
  }
}

// The folder tree is read on worker threads, then indexed here.
void ScanFolder(const std::string& path, const std::string& stem) {
  TFolderReader reader(path, stem);
  IndexListing(reader, 0, PlatformState().fileIndex);
}

// Out-of-range modes become text reading. The comparisons on modes in the Open methods rely on the
// enum order: reads, then writes, then appends.
int NormalMode(int mode) { return mode >= kFileReadBinary && mode <= kFileAppendText ? mode : kFileReadText; }

}  // namespace

TFileLocation TFileLocation::Disk(const TString& path) {
  TFileLocation location;
  location.kind = kDisk;
  location.path = path;
  return location;
}

// Stores the address without copying the bytes, so they have to outlive the index entry and any
// file opened on it.
TFileLocation TFileLocation::Memory(const void* address, uint32_t size) {
  TFileLocation location;
  location.kind = kMemory;
  location.address = address;
  location.size = size;
  return location;
}

TFileLocation TFileLocation::Archive(int slot, int32_t offset, uint32_t size) {
  TFileLocation location;
  location.kind = kArchive;
  location.slot = slot;
  location.offset = offset;
  location.size = size;
  return location;
}

// ---- disk files

TDiskFileData::~TDiskFileData() { Close(); }

bool TDiskFileData::Open(const TFileLocation& location, int mode) {
  Close();
  if (location.kind != TFileLocation::kDisk) return false;
  mode = NormalMode(mode);
  // Text and binary modes open alike here: a '\r' in a disk file is delivered, while TMemoryFile
  // drops it in text mode.
  const char* how = mode <= kFileReadText ? "rb" : mode <= kFileWriteText ? "wb" : "ab";
  mFile = std::fopen(RealPath(Str(location.path)).c_str(), how);
  if (!mFile) return false;
  struct stat st;
  if (fstat(fileno(mFile), &st) != 0 || S_ISDIR(st.st_mode)) {
    Close();
    return false;
  }
  return true;
}

void TDiskFileData::Close() {
  if (mFile) std::fclose(mFile);
  mFile = nullptr;
  mLastByte = -1;
}

// Only one byte can go back: the mark is cleared, so a second call does nothing until a read
// delivers again.
void TDiskFileData::Unget() {
  if (mFile && mLastByte >= 0) std::ungetc(mLastByte, mFile);
  mLastByte = -1;
}

void TDiskFileData::Seek(int offset, int origin) {
  if (!mFile) return;
  int whence = origin == kSeekStart ? SEEK_SET : origin == kSeekEnd ? SEEK_END : SEEK_CUR;
  std::fseek(mFile, offset, whence);
}

// Finds the size by seeking to the end and back. fseek also clears the end-of-file mark, so Eof is
// false again after this.
int TDiskFileData::Length() {
  if (!mFile) return 0;
  long saved = std::ftell(mFile);
  std::fseek(mFile, 0, SEEK_END);
  long length = std::ftell(mFile);
  std::fseek(mFile, saved, SEEK_SET);
  return int(length);
}

int TDiskFileData::Tell() { return mFile ? int(std::ftell(mFile)) : -1; }

int TDiskFileData::Read(void* buffer, int n) {
  if (!mFile || n <= 0) return 0;
  size_t got = std::fread(buffer, 1, size_t(n), mFile);
  if (got > 0) mLastByte = static_cast<unsigned char*>(buffer)[got - 1];
  return int(got);
}

int TDiskFileData::Write(const void* buffer, int n) {
  if (!mFile || n <= 0) return 0;
  return int(std::fwrite(buffer, 1, size_t(n), mFile));
}

// feof turns true only after a read has run past the end: reading exactly 4 bytes of a 4-byte file
// leaves this false until the next read. TMemoryFile reports the end at once.
bool TDiskFileData::Eof() { return !mFile || std::feof(mFile); }

// ---- memory files

bool TMemoryFile::Open(const TFileLocation& location, int mode) {
  Close();
  mode = NormalMode(mode);
  if (location.kind != TFileLocation::kMemory || mode > kFileReadText) return false;
  mStart = static_cast<const unsigned char*>(location.address);
  mSize = location.size;
  mPosition = 0;
  mMode = mode;
  return true;
}

void TMemoryFile::Close() {
  mStart = nullptr;
  mSize = 0;
  mPosition = 0;
}

void TMemoryFile::Unget() { Seek(-1, kSeekCurrent); }

void TMemoryFile::Seek(int offset, int origin) {
  int64_t base = origin == kSeekStart ? 0 : origin == kSeekEnd ? int64_t(mSize) : int64_t(mPosition);
  // Compared unsigned: a position before the start lands at the end too.
  uint32_t position = uint32_t(base + offset);
  // With size 10 and position 3, an offset of -5 from the current position gives -2, which as
  // unsigned is 4294967294, so the position becomes 10.
  mPosition = position > mSize ? mSize : position;
}

int TMemoryFile::Length() { return int(mSize); }

int TMemoryFile::Tell() { return int(mPosition); }

int TMemoryFile::Read(void* buffer, int n) {
  if (!mStart || n <= 0) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  uint32_t left = mSize - mPosition;
  if (mMode != kFileReadText) {
    uint32_t count = uint32_t(n) < left ? uint32_t(n) : left;
    std::memcpy(out, mStart + mPosition, count);
    mPosition += count;
    return int(count);
  }
  int delivered = 0;
  // Every '\r' is skipped and doesn't count towards n: "a\r\nb" yields the 3 bytes "a\nb" with the
  // position moved by 4.
  while (delivered < n && mPosition < mSize) {
    unsigned char byte = mStart[mPosition++];
    if (byte != '\r') out[delivered++] = byte;
  }
  return delivered;
}

int TMemoryFile::Write(const void*, int) { return 0; }

bool TMemoryFile::Eof() { return mPosition == mSize; }

// ---- handles

TFile::~TFile() { Close(); }

bool TFile::Open(const TString& name, int mode) {
  Close();
  mode = NormalMode(mode);
  bool reading = mode <= kFileReadText;
  TFileLocation location = ResolvePath(name, reading);
  TFileData* data = nullptr;
  switch (location.kind) {
    case TFileLocation::kNone:
      return false;
    case TFileLocation::kArchive:
      data = new TFlatFileMap;
      break;
    case TFileLocation::kMemory:
      data = new TMemoryFile;
      break;
    case TFileLocation::kDisk:
      if (!reading) MakeFolders(Str(location.path));
      data = new TDiskFileData;
      break;
  }
  if (!data->Open(location, mode)) {
    delete data;
    return false;
  }
  mData = data;
  // A file written below a data folder is known from now on.
  size_t prefixLength;
  std::string key = Lower(Str(name));
  if (!reading && location.kind == TFileLocation::kDisk && PrefixFolder(key, prefixLength))
    PlatformState().fileIndex[Text(key)] = location;
  return true;
}

void TFile::Close() {
  delete mData;
  mData = nullptr;
}

int TFile::Read(void* buffer, int n) { return mData ? mData->Read(buffer, n) : 0; }

int TFile::Write(const void* buffer, int n) { return mData ? mData->Write(buffer, n) : 0; }

void TFile::Seek(int offset, int origin) {
  if (mData) mData->Seek(offset, origin);
}

int TFile::Tell() { return mData ? mData->Tell() : -1; }

int TFile::Length() { return mData ? mData->Length() : 0; }

bool TFile::Eof() { return mData ? mData->Eof() : true; }

void TFile::Unget() {
  if (mData) mData->Unget();
}

// ---- C-style functions

TFile* FileOpen(const TString& name, int mode) {
  TFile* file = new TFile;
  if (file->Open(name, mode)) return file;
  delete file;
  return nullptr;
}

void FileClose(TFile* file) { delete file; }

int FileRead(TFile* file, void* buffer, int n) { return file ? file->Read(buffer, n) : 0; }

int FileWrite(TFile* file, const void* buffer, int n) { return file ? file->Write(buffer, n) : 0; }

void FileSeek(TFile* file, int offset, int origin) {
  if (file) file->Seek(offset, origin);
}

int FileTell(TFile* file) { return file ? file->Tell() : -1; }

bool FileEof(TFile* file) { return file ? file->Eof() : true; }

int FileGetc(TFile* file) {
  if (FileEof(file)) return -1;
  unsigned char byte;
  // A disk file shows its end only after a failed read, so the count is checked as well. The
  // unsigned byte keeps 0xFF as 255, apart from the -1 of the end.
  return FileRead(file, &byte, 1) == 1 ? byte : -1;
}

void FileUngetc(TFile* file) {
  if (file) file->Unget();
}

char* FileGets(TFile* file, char* buffer, int size) {
  if (!buffer || size <= 0) return nullptr;
  int n = 0;
  while (n < size - 1) {
    char byte;
    if (FileRead(file, &byte, 1) != 1) break;
    buffer[n++] = byte;
    // Either character ends a line and is kept, so "a\r\n" read from disk comes as "a\r" and then
    // "\n".
    if (byte == '\n' || byte == '\r') break;
  }
  buffer[n] = 0;
  // Gives the place of the closing zero, not the start: "abc\n" returns buffer + 4. At the end of
  // the file the result is null, with the bytes read still in the buffer.
  return FileEof(file) ? nullptr : buffer + n;
}

bool FileFailed(TFile* file) { return !file || !file->IsOpen(); }

bool FileExists(const TString& name) { return !ResolvePath(name, true).Empty(); }

bool DeleteUserFile(const TString& name) {
  TFileLocation location = ResolvePath(name, true);
  if (location.kind != TFileLocation::kDisk) return false;
  std::string key = Lower(Str(name));
  if (!StartsWith(key, "user:") && !StartsWith(key, "common:")) return false;
  if (key.find("..") != std::string::npos) return false;
  // Removed from disk first, so a failed removal leaves the index entry in place.
  if (std::remove(RealPath(Str(location.path)).c_str()) != 0) return false;
  PlatformState().fileIndex.erase(Text(key));
  return true;
}

namespace {

// The disk location of a "user:" or "common:" name, or empty.
std::string DataFilePath(const TString& name, bool mustExist) {
  std::string key = Lower(Str(name));
  if (!StartsWith(key, "user:") && !StartsWith(key, "common:")) return std::string();
  TFileLocation location = ResolvePath(name, mustExist);
  return location.kind == TFileLocation::kDisk ? Str(location.path) : std::string();
}

// Tells a test hook, if one is set, how far a save has come. Saving 5000 bytes without short
// writes gives 7 steps: open, pieces of 4096 and 904, flush, close, rename and folder flush.
class TSaveSteps {
 public:
  void Next() {
    if (auto hook = TestSeams().saveStep.Get()) hook(++mStep);
  }

 private:
  int mStep = 0;
};

bool WriteAll(int fd, const unsigned char* data, size_t size, TSaveSteps& steps) {
  while (size > 0) {
    ssize_t n = write(fd, data, size < kSavePiece ? size : kSavePiece);
    // A signal may interrupt a write before it stores anything, so it is retried. A short write
    // just moves on by what was stored, and a result of 0 fails rather than looping without end.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
    steps.Next();
  }
  return true;
}

}  // namespace

namespace {

// The whole-file save of a real path; the failed step's name, or null. mode: the new file's
// permission bits (before the umask).
const char* SaveWholePath(const std::string& real, const void* data, size_t size, int mode) {
  // Placed next to the target so that the rename stays within one file system and replaces the old
  // file in one step; until then the old file is untouched.
  std::string temp = real + ".tmp";
  TSaveSteps steps;
  const char* failed = nullptr;
  // A temporary file left by an earlier run would keep its permission bits: start afresh.
  unlink(temp.c_str());
  // O_EXCL makes the open fail if the name still exists after the unlink, so the data goes into a
  // new file with the given mode.
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    failed = "open";
  } else {
    steps.Next();
    if (!WriteAll(fd, static_cast<const unsigned char*>(data), size, steps)) failed = "write";
    // The data has to reach the disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    if (!failed && fsync(fd) != 0) failed = "flush";
    if (!failed) steps.Next();
    // Runs after a failed write too, so the descriptor isn't leaked; an earlier failure keeps its
    // name.
    if (close(fd) != 0 && !failed) failed = "close";
    if (!failed) steps.Next();
    if (!failed && std::rename(temp.c_str(), real.c_str()) != 0) failed = "rename";
  }
  if (failed) {
    // The callers log errno, which unlink could change.
    int error = errno;
    if (fd >= 0) unlink(temp.c_str());
    errno = error;
    return failed;
  }
  steps.Next();
  // The rename itself is durable only once the folder is.
  size_t slash = real.rfind('/');
  std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : real.substr(0, slash);
  int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    fsync(dir);
    close(dir);
  }
  steps.Next();
  return nullptr;
}

}  // namespace

bool SaveWholeFile(const TString& name, const void* data, size_t size, int mode) {
  std::string path = DataFilePath(name, false);
  if (path.empty()) {
    Log("Error: %s can't be saved (not a user or common file)", name.CStr());
    return false;
  }
  MakeFolders(path);
  if (const char* failed = SaveWholePath(RealPath(path), data, size, mode)) {
    Log("Error: %s can't be saved (%s: %s); the old file is kept", name.CStr(), failed, std::strerror(errno));
    return false;
  }
  size_t prefixLength;
  std::string key = Lower(Str(name));
  if (PrefixFolder(key, prefixLength)) PlatformState().fileIndex[Text(key)] = TFileLocation::Disk(Text(path));
  return true;
}

bool SaveWholeDiskFile(const TString& path, const void* data, size_t size) {
  // Uses the path as given: no root folder, no made folders, no index entry.
  if (const char* failed = SaveWholePath(Str(path), data, size, 0666)) {
    Log("Error: %s can't be saved (%s: %s); the old file is kept", path.CStr(), failed, std::strerror(errno));
    return false;
  }
  return true;
}

std::string MovePathAside(const std::string& path, std::initializer_list<const char*> companions) {
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm utc;
  gmtime_r(&now, &utc);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  std::string target = path + "." + stamp;
  // rename would replace an existing file, so a free name is looked for: two moves in the same
  // second give the stamp alone and then the stamp with "-2".
  for (int n = 2; access(target.c_str(), F_OK) == 0; ++n) target = path + "." + stamp + "-" + std::to_string(n);
  if (std::rename(path.c_str(), target.c_str()) != 0) return std::string();
  // Companion files are named by a suffix on the path and keep it on the new name. Missing ones
  // are passed over, and a failed move of one doesn't change the result.
  for (const char* suffix : companions) {
    std::string from = path + suffix;
    if (access(from.c_str(), F_OK) == 0) std::rename(from.c_str(), (target + suffix).c_str());
  }
  return target;
}

TString MoveFileAside(const TString& name, const char* what) {
  std::string path = DataFilePath(name, true);
  if (path.empty()) return TString();
  std::string target = MovePathAside(RealPath(path));
  if (target.empty()) {
    Log("%s %s is not readable and can't be moved aside", what, name.CStr());
    return TString();
  }
  PlatformState().fileIndex.erase(Text(Lower(Str(name))));
  Log("%s %s is not readable; moved to %s", what, name.CStr(), target.c_str());
  return Text(target);
}

bool FileFindNext(const TString& folder, TString& name, bool recursive) {
  std::string prefix = Lower(Str(folder));
  // The name doubles as the cursor: empty starts at the folder's first key, otherwise the search
  // goes on after the key last returned, even if that has been erased meanwhile. The caller passes
  // it back unchanged.
  auto it = PlatformState().fileIndex.lower_bound(name.Length() == 0 ? Text(prefix) : name);
  if (it != PlatformState().fileIndex.end() && it->first == name) ++it;
  for (; it != PlatformState().fileIndex.end(); ++it) {
    std::string key = Str(it->first);
    if (key.compare(0, prefix.size(), prefix) != 0) return false;
    // The search starts one past the prefix to skip its own slash: with "maps", "maps/a.txt"
    // passes and "maps/sub/b.txt" is left out.
    if (!recursive && key.find('/', prefix.size() + 1) != std::string::npos) continue;
    name = it->first;
    return true;
  }
  return false;
}

void FileRegisterMemory(const TString& name, const void* address, uint32_t size) {
  TString key = Text(Lower(Str(name)));
  if (address)
    PlatformState().fileIndex[key] = TFileLocation::Memory(address, size);
  else
    PlatformState().fileIndex.erase(key);
}

TFileLocation ResolvePath(const TString& name, bool mustExist) {
  std::string original = Str(name);
  std::string key = Lower(original);
  auto found = PlatformState().fileIndex.find(Text(key));
  // An index hit is returned without touching the disk and whatever mustExist says.
  if (found != PlatformState().fileIndex.end()) return found->second;

  if (StartsWith(key, "::")) {
    std::string path = original.substr(2);
    if (path.empty()) return TFileLocation();
    // Such a path has to be readable even when mustExist is false, so it can't name a new file.
    if (!Accessible(path, R_OK)) path = FindCase("", path);
    return Accessible(path, R_OK) ? TFileLocation::Disk(Text(path)) : TFileLocation();
  }

  if (mustExist && PlatformState().fileFilter.count(Text(key))) return TFileLocation();

  size_t prefixLength;
  if (const std::string* folder = PrefixFolder(key, prefixLength)) {
    // Taken from the lower-case key, so a new "user:Save.DAT" becomes save.dat on disk, while
    // FindCase keeps the case of entries that exist.
    std::string rest = key.substr(prefixLength);
    if (folder->empty() || HasParentStep(rest)) return TFileLocation();
    TFileLocation location = TFileLocation::Disk(Text(FindCase(*folder, rest)));
    if (mustExist) {
      if (!Accessible(Str(location.path), R_OK | W_OK)) return TFileLocation();
      PlatformState().fileIndex[Text(key)] = location;
    }
    return location;
  }

  // Assets are indexed without this prefix, so the 7 characters are cut off and the rest is looked
  // up afresh: "assets/maps/a.txt" becomes "maps/a.txt".
  if (StartsWith(key, "assets/") || StartsWith(key, "assets\\"))
    return ResolvePath(Text(original.substr(7)), mustExist);
  return TFileLocation();
}

void SetDataFolders(const TString& user, const TString& common, const TString& desktop) {
  PlatformState().userFolder = Str(user);
  PlatformState().commonFolder = Str(common);
  PlatformState().desktopFolder = Str(desktop);
}

void SetRootFolder(const TString& folder) { PlatformState().rootFolder = Str(folder); }

const TFileIndex& FileIndex() { return PlatformState().fileIndex; }

const std::set<TString>& FileFilter() { return PlatformState().fileFilter; }

// Stores the key as given; it has to be lower case for ResolvePath to find it.
void IndexFile(const TString& key, const TFileLocation& location) { PlatformState().fileIndex[key] = location; }

TString GetRootFolder() { return Text(PlatformState().rootFolder); }

TString RealFilePath(const TString& path) { return Text(RealPath(Str(path))); }

void LoadFileFilter(const TString& text) {
  std::string words = Str(text);
  size_t start = words.find_first_not_of(" \t\n\r");
  while (start != std::string::npos) {
    size_t end = words.find_first_of(" \t\n\r", start);
    std::string word = Lower(words.substr(start, end == std::string::npos ? std::string::npos : end - start));
    // "-*" drops the words read so far: "a b -* c" leaves just c.
    if (word == "-*")
      PlatformState().fileFilter.clear();
    else
      PlatformState().fileFilter.insert(Text(word));
    start = end == std::string::npos ? end : words.find_first_not_of(" \t\n\r", end);
  }
}

void ScanAssetFolder(const TString& folder, const TString& prefix) {
  std::string path = Str(folder);
  std::string stem = Lower(Str(prefix));
  if (stem.empty()) {
    std::string lower = Lower(path);
    // Keys follow the folder: "assets" gives no stem, "assets/Maps" gives "maps/" and "mods" gives
    // "mods/".
    if (lower != "assets") stem = (StartsWith(lower, "assets/") ? lower.substr(7) : lower) + "/";
  }
  ScanFolder(path, stem);
}

void InitFileSystem() {
  // The filter is read before the scans because IndexListing tests each key against it.
  if (FILE* filter = std::fopen(RealPath("final.txt").c_str(), "rb")) {
    struct stat st;
    if (fstat(fileno(filter), &st) == 0 && S_ISREG(st.st_mode) && st.st_size < 100000) {
      std::string text(size_t(st.st_size), '\0');
      text.resize(std::fread(text.data(), 1, text.size(), filter));
      LoadFileFilter(Text(text));
    }
    std::fclose(filter);
  }
  ScanAssetFolder("assets", "");
  // With this setting the data folders aren't scanned, but ResolvePath still finds their files one
  // at a time.
  if (GetConfig("activex", "") == "1") return;
  if (!PlatformState().userFolder.empty()) ScanAssetFolder(Text(PlatformState().userFolder), "user:");
  if (!PlatformState().commonFolder.empty()) ScanAssetFolder(Text(PlatformState().commonFolder), "common:");
}

void ClearFileSystem() {
  // Folder settings stay, so InitFileSystem can run again after this.
  PlatformState().fileIndex.clear();
  PlatformState().fileFilter.clear();
  ClearArchives();
}
