/*
 * Holds sounds decoded into memory and picks the builder that can open a given sound name.
 * Builders are kept by extension in the engine context's audio state, and Find asks one of them
 * for a source.
 */
#include "core/audio/datasource.h"

#include <cstring>

#include "core/audio/audiostate.h"
#include "core/audio/soundmutex.h"
#include "core/platform/file.h"

namespace {

// The map holds plain pointers: clearing or replacing an entry does not delete its builder.
std::map<TString, TSoundDataSourceBuilder*>& Registry() { return AudioState().builders; }

}  // namespace

TMemDataSource::TMemDataSource(TSoundDataSource& source)
    : mChannels(source.GetChannels()), mRate(source.GetRate()), mSeconds(source.GetSeconds()) {
  mSize = static_cast<uint32_t>(source.GetTotalBytes());
  mData.resize(mSize);
  // A source that delivers less than its stated length keeps only what it delivered.
  mSize = mSize > 0 ? source.Read(mData.data(), 0, mSize) : 0;
  mData.resize(mSize);
}

uint32_t TMemDataSource::Read(void* destination, uint32_t position, uint32_t count) {
  TSoundMutexLock lock;
  // This test must come first, because mSize - position is unsigned and would wrap for a position
  // past the end.
  if (position >= mSize) return 0;
  count = std::min(count, mSize - position);
  std::memcpy(destination, mData.data() + position, count);
  return count;
}

void TSoundDataSourceBuilder::Register(const TString& extension, TSoundDataSourceBuilder* builder) {
  Registry()[extension] = builder;
}

void TSoundDataSourceBuilder::ClearRegistry() { Registry().clear(); }

std::shared_ptr<TSoundDataSource> TSoundDataSourceBuilder::Find(const TString& name, bool streaming) {
  auto& registry = Registry();
  // For "door.ogg" the last dot is at 4, so "ogg" is looked up. A name with no dot, or with an
  // unregistered ending, goes on to the file search below.
  const int dot = name.FindChar('.', TString::kBackwards);
  if (dot >= 0) {
    auto it = registry.find(name.Substr(dot + 1));
    if (it != registry.end()) return it->second->Build(name, streaming);
  }
  for (auto& [extension, builder] : registry) {
    if (FileExists(name + "." + extension)) return builder->Build(name, streaming);
  }
  return nullptr;
}
