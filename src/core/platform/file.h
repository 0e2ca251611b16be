// The file layer: engine path names, the asset index, and file handles over disk files,
// memory blocks and archive entries.
//
// Engine names are case-insensitive and use "/". A plain name ("scripts/mainloop.lua") is looked up
// in the index of the assets folder; "assets/..." is the same lookup; "user:", "common:" and
// "desktop:" name files below the data folders; "::" names a real path (relative to the root folder).
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "core/platform/tstring.h"

// Where an index entry's bytes live.
struct TFileLocation {
  enum Kind { kNone, kDisk, kArchive, kMemory };

  Kind kind = kNone;
  TString path;                   // kDisk: real path, absolute or relative to the root folder
  int slot = 0;                   // kArchive: archive table slot
  int32_t offset = 0;             // kArchive: offset of the entry in the archive
  const void* address = nullptr;  // kMemory: first byte
  uint32_t size = 0;              // kArchive, kMemory: byte count

  static TFileLocation Disk(const TString& path);
  static TFileLocation Memory(const void* address, uint32_t size);
  static TFileLocation Archive(int slot, int32_t offset, uint32_t size);

  bool Empty() const { return kind == kNone; }
};

// Open modes.
enum {
  kFileReadBinary = 0,
  kFileReadText = 1,
  kFileWriteBinary = 2,
  kFileWriteText = 3,
  kFileAppendBinary = 4,
  kFileAppendText = 5,
};

// Seek origins.
enum { kSeekCurrent = 0, kSeekStart = 1, kSeekEnd = 2 };

class TFileData {
 public:
  virtual ~TFileData() = default;
  virtual bool Open(const TFileLocation& location, int mode) = 0;
  virtual void Close() = 0;
  // Pushes back the last byte read.
  virtual void Unget() = 0;
  virtual void Seek(int offset, int origin) = 0;
  virtual int Length() = 0;
  virtual int Tell() = 0;
  virtual int Read(void* buffer, int n) = 0;
  virtual int Write(const void* buffer, int n) = 0;
  virtual bool Eof() = 0;
};

// A C stream on a disk file.
class TDiskFileData : public TFileData {
 public:
  ~TDiskFileData() override;
  bool Open(const TFileLocation& location, int mode) override;
  void Close() override;
  void Unget() override;
  void Seek(int offset, int origin) override;
  int Length() override;
  int Tell() override;
  int Read(void* buffer, int n) override;
  int Write(const void* buffer, int n) override;
  bool Eof() override;

 private:
  FILE* mFile = nullptr;
  int mLastByte = -1;
};

// A read-only registered memory block. Text mode drops every "\r".
class TMemoryFile : public TFileData {
 public:
  bool Open(const TFileLocation& location, int mode) override;
  void Close() override;
  void Unget() override;
  void Seek(int offset, int origin) override;
  int Length() override;
  int Tell() override;
  int Read(void* buffer, int n) override;
  int Write(const void* buffer, int n) override;
  bool Eof() override;

 private:
  const unsigned char* mStart = nullptr;
  uint32_t mSize = 0;
  uint32_t mPosition = 0;
  int mMode = kFileReadBinary;
};

class TFile {
 public:
  TFile() = default;
  ~TFile();
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  bool Open(const TString& name, int mode);
  // Deletes the data; the handle can be opened again.
  void Close();
  int Read(void* buffer, int n);
  int Write(const void* buffer, int n);
  void Seek(int offset, int origin);
  int Tell();
  int Length();
  bool Eof();
  void Unget();
  bool IsOpen() const { return mData != nullptr; }

 private:
  TFileData* mData = nullptr;
};

// The index: lower-case key -> location, in TString order.
using TFileIndex = std::map<TString, TFileLocation>;
// The engine's index (the platform's state holds it).
const TFileIndex& FileIndex();
// Lower-case keys that the scan skips and that reads refuse (LoadFileFilter fills it).
const std::set<TString>& FileFilter();
// Puts one entry in the index under a lower-case key.
void IndexFile(const TString& key, const TFileLocation& location);

// Null on failure.
TFile* FileOpen(const TString& name, int mode);
void FileClose(TFile* file);
int FileRead(TFile* file, void* buffer, int n);
int FileWrite(TFile* file, const void* buffer, int n);
void FileSeek(TFile* file, int offset, int origin);
int FileTell(TFile* file);
bool FileEof(TFile* file);
int FileGetc(TFile* file);
void FileUngetc(TFile* file);
// Reads up to size - 1 bytes, stopping after a "\n" or "\r" (kept); always NUL-terminates. Null when
// the file is at its end after the read, else a pointer to the terminating NUL.
char* FileGets(TFile* file, char* buffer, int size);
bool FileFailed(TFile* file);
bool FileExists(const TString& name);
// Deletes a "user:" or "common:" disk file; true when deleted.
bool DeleteUserFile(const TString& name);
// Writes a whole "user:" or "common:" file so that it holds its old bytes or its new ones, whatever
// stops the program: a temporary file in the same folder is written, flushed to disk and renamed
// over the old one, then the folder is flushed. False, with a log line, when any step fails; the
// old file is then untouched. mode: the new file's permission bits (before the umask).
bool SaveWholeFile(const TString& name, const void* data, size_t size, int mode = 0666);
// The same for a real path (its folder must exist).
bool SaveWholeDiskFile(const TString& path, const void* data, size_t size);
// Renames an unreadable "user:" or "common:" disk file to "<file>.YYYYMMDD-HHMMSS" (UTC, with "-2",
// "-3"... when taken) and logs it under what. The real new path, or empty when nothing was moved.
TString MoveFileAside(const TString& name, const char* what);
// The same for a real path; the files with the suffixes given move along with it.
std::string MovePathAside(const std::string& path, std::initializer_list<const char*> companions = {});
// Fault injection for tests: the seam saveStep (platform/testseams.h) is called with 1, 2, 3...
// after each step of a whole-file save (the temporary file opened, each piece written, flushed,
// closed, renamed, the folder flushed).

// The next index key after name (or the first at folder when name is empty) that begins with
// folder; without recursive, keys in subfolders are passed over.
bool FileFindNext(const TString& folder, TString& name, bool recursive);
// Makes a memory block readable under name; a null address removes the name.
void FileRegisterMemory(const TString& name, const void* address, uint32_t size);

// The location a name resolves to, or an empty one. mustExist is true for reads and existence tests.
// A leading "assets/" is dropped and the rest resolved with the same checks.
TFileLocation ResolvePath(const TString& name, bool mustExist);

// The folders behind "user:", "common:" and "desktop:"; an empty folder turns its prefix off.
void SetDataFolders(const TString& user, const TString& common, const TString& desktop);
// The folder that holds "assets" and "final.txt" and that relative paths start from; empty (the
// default) is the current folder.
void SetRootFolder(const TString& folder);
TString GetRootFolder();
// The path handed to the system for a disk location: relative paths start at the root folder.
TString RealFilePath(const TString& path);

// Fills the filter set from the words of a "final.txt" text.
void LoadFileFilter(const TString& text);
// Indexes a folder and everything below it, under keys that begin with prefix (no prefix: the
// folder's path below "assets"). Each folder's archives are mounted before its own files, so loose
// files replace archive entries of the same name.
void ScanAssetFolder(const TString& folder, const TString& prefix);
// Reads "final.txt" and scans the assets, user and common folders.
void InitFileSystem();
// Empties the index, the filter set and the archive table.
void ClearFileSystem();
