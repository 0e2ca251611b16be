// Packed "QVPK" archives: mounting their directories into the file index, read-only mappings of
// whole archive files, files read straight from a mapping, and the packer.
//
// Archive layout (little-endian): "QVPK", entry count (int32), then per entry the name length (1
// byte), the name ("/" separators, no terminator), the data offset from the archive's start (int32)
// and the data size (int32). The data is stored as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/platform/file.h"
#include "core/platform/tstring.h"

inline constexpr char kArchiveMagic[4] = {'Q', 'V', 'P', 'K'};

// A read-only mapping of one whole file.
class TFileMapData {
 public:
  TFileMapData() = default;
  ~TFileMapData();
  TFileMapData(const TFileMapData&) = delete;
  TFileMapData& operator=(const TFileMapData&) = delete;

  // A leading "::" is dropped; relative paths start at the root folder.
  bool Open(const TString& path);
  void Close();
  const unsigned char* View() const { return mView; }
  size_t Size() const { return mSize; }

 private:
  int mFile = -1;
  const unsigned char* mView = nullptr;
  size_t mSize = 0;
};

// One archive of the archive table. Copies share the mapping; the last owner unmaps it.
class TFileMapHandler {
 public:
  virtual ~TFileMapHandler() = default;

  // Remembers the path and maps the file.
  bool Open(const TString& path);
  // Lets go of this handler's share of the mapping.
  void Close();
  // Null when not mapped.
  const unsigned char* GetBase() const { return mData ? mData->View() : nullptr; }
  size_t GetSize() const { return mData ? mData->Size() : 0; }
  const TString& GetPath() const { return mPath; }
  const std::shared_ptr<TFileMapData>& GetData() const { return mData; }

 private:
  std::shared_ptr<TFileMapData> mData;
  TString mPath;
};

// The archive table (the platform's state holds it); a location's slot is an index into it.
size_t ArchiveCount();
// The handler in a slot below ArchiveCount().
const TFileMapHandler& ArchiveAt(size_t slot);

// Mounts the archives among the file names of one folder (names containing ".qvp", in TString
// order), each opened from the assets folder.
void MountArchives(const std::vector<TString>& files, TFileIndex& index);
// Reads one archive's directory into the index and maps the archive. Mounting a path again reuses
// its slot.
void MountArchive(TFileIndex& index, const TString& path);
// The same into the engine's index.
void MountArchive(const TString& path);
// Empties the archive table. Open files keep their mapping until they close.
void ClearArchives();

// The text of an archive location: "@slot:offset,size".
TString ArchiveLocationText(const TFileLocation& location);

// An archive entry read from its mapping. Any mode opens; writes deliver nothing; text mode (1)
// drops every "\r".
class TFlatFileMap : public TFileData {
 public:
  bool Open(const TFileLocation& location, int mode) override;
  void Close() override;
  void Unget() override;
  void Seek(int offset, int origin) override;
  int Length() override;
  int Tell() override;
  int Read(void* buffer, int n) override;
  int Write(const void* buffer, int n) override;
  // Set only once a read asked for more than remained.
  bool Eof() override;

 private:
  int mMode = kFileReadBinary;
  const unsigned char* mStart = nullptr;
  uint32_t mSize = 0;
  uint32_t mPosition = 0;
  bool mEof = true;
  std::shared_ptr<TFileMapData> mMapping;  // keeps the view alive while open
};

// Packs every file below folder (paths relative to it, "/" separators, in byte order) into a new
// archive file. False with a message in error on failure.
bool PackArchive(const TString& folder, const TString& archive, TString& error);
