// Sound data sources: decoded 16-bit little-endian signed PCM by byte position, and the registry
// of source builders by file extension (the current engine context's).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/platform/tstring.h"

class TSoundDataSource {
 public:
  virtual ~TSoundDataSource() = default;
  // Copies up to count bytes from the byte position; returns the bytes copied (short at the end).
  virtual uint32_t Read(void* destination, uint32_t position, uint32_t count) = 0;
  virtual uint64_t GetTotalBytes() = 0;
  virtual int GetRate() = 0;
  virtual int GetChannels() = 0;
  virtual double GetSeconds() = 0;
};

// A whole sound decoded into memory.
class TMemDataSource : public TSoundDataSource {
 public:
  // Decodes all of the source.
  explicit TMemDataSource(TSoundDataSource& source);

  uint32_t Read(void* destination, uint32_t position, uint32_t count) override;
  uint64_t GetTotalBytes() override { return mSize; }
  int GetRate() override { return mRate; }
  int GetChannels() override { return mChannels; }
  double GetSeconds() override { return mSeconds; }

 private:
  std::vector<uint8_t> mData;
  uint32_t mSize = 0;
  int mChannels = 0;
  int mRate = 0;
  double mSeconds = 0;
};

class TSoundDataSourceBuilder {
 public:
  virtual ~TSoundDataSourceBuilder() = default;
  // Empty on failure.
  virtual std::shared_ptr<TSoundDataSource> Build(const TString& name, bool streaming) = 0;

  // Stores or replaces the builder of an extension (without the dot).
  static void Register(const TString& extension, TSoundDataSourceBuilder* builder);
  // The source for a file name: by its own extension when that is registered, else by the first
  // registered extension (in TString order) under which name + "." + extension exists.
  static std::shared_ptr<TSoundDataSource> Find(const TString& name, bool streaming);
  // Empties the current context's registry (tests).
  static void ClearRegistry();
};
