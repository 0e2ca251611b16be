// The Ogg Vorbis source: decodes on demand through vorbisfile, from the engine file (streaming) or
// from a memory copy of the compressed file.
#pragma once

#include "core/audio/datasource.h"

struct OggVorbis_File;

class TOggDataSource : public TSoundDataSource {
 public:
  TOggDataSource() = default;
  ~TOggDataSource() override;
  TOggDataSource(const TOggDataSource&) = delete;
  TOggDataSource& operator=(const TOggDataSource&) = delete;

  uint32_t Read(void* destination, uint32_t position, uint32_t count) override;
  uint64_t GetTotalBytes() override { return mTotalBytes; }
  int GetRate() override { return mRate; }
  int GetChannels() override { return mChannels; }
  double GetSeconds() override { return mSeconds; }

  // Opens the name, or the name with ".ogg" added. Streaming keeps the file open; otherwise the
  // compressed bytes are copied into memory and the file is closed.
  virtual bool Open(const TString& name, bool streaming);

 private:
  int mRate = 0;
  int mChannels = 0;
  double mSeconds = 0;
  uint64_t mTotalBytes = 0;
  OggVorbis_File* mDecoder = nullptr;
  uint32_t mPosition = 0;
  bool mPositionKnown = false;
};

class TOggDataSourceBuilder : public TSoundDataSourceBuilder {
 public:
  // Sounds shorter than this, asked for in memory, are decoded whole.
  static constexpr double kDecodeWholeSeconds = 2.0;
  std::shared_ptr<TSoundDataSource> Build(const TString& name, bool streaming) override;
};

// Registers the Ogg builder for "ogg".
void RegisterOggDataSourceBuilder();
