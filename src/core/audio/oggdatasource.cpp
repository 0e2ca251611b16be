/*
 * Plays Ogg Vorbis data through vorbisfile, reading either from an open engine file or from a
 * memory copy of the compressed bytes. Two sets of callbacks hide that difference, so the decoder
 * is used in the same way after opening. Build opens a source and then decides whether to return
 * it as it is or to decode it whole into a TMemDataSource. Reads hold the sound mutex and remember
 * where the decoder stands, so that consecutive reads need no seek.
 */
#include "core/audio/oggdatasource.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/audio/soundmutex.h"
#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"

namespace {

// In-memory decoding stops being worth it (and a lying header could ask for anything) past this.
constexpr uint64_t kMaxDecodedBytes = 64u << 20;
// The most ov_read is asked for at once.
constexpr uint32_t kReadChunk = 1u << 16;

// Follows the fread contract of returning whole items, not bytes. A partly read item is given back
// by seeking: with size 4 and 10 bytes read, the remainder is 2, the file moves back 2 bytes and
// the result is 2 items.
size_t FileReadCallback(void* pointer, size_t size, size_t count, void* source) {
  if (size == 0 || count == 0) return 0;
  auto* file = static_cast<TFile*>(source);
  const size_t wanted = size * count;
  const int n = FileRead(file, pointer, wanted > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(wanted));
  if (n <= 0) return 0;
  const size_t remainder = static_cast<size_t>(n) % size;
  if (remainder != 0) FileSeek(file, -static_cast<int>(remainder), kSeekCurrent);
  return static_cast<size_t>(n) / size;
}

int FileSeekCallback(void* source, ogg_int64_t offset, int whence) {
  int origin = kSeekStart;
  if (whence == SEEK_CUR) origin = kSeekCurrent;
  else if (whence == SEEK_END) origin = kSeekEnd;
  // FileSeek takes an int, so an offset that would not fit is refused with -1 instead of being cut
  // short.
  if (offset > 0x7FFFFFFF || offset < -0x7FFFFFFF) return -1;
  FileSeek(static_cast<TFile*>(source), static_cast<int>(offset), origin);
  return 0;
}

// Once an open succeeds the decoder owns its source, and ov_clear releases it through this
// callback.
int FileCloseCallback(void* source) {
  FileClose(static_cast<TFile*>(source));
  return 0;
}

long FileTellCallback(void* source) { return FileTell(static_cast<TFile*>(source)); }

struct TMemoryCopy {
  std::vector<uint8_t> bytes;
  size_t position = 0;
};

size_t MemoryReadCallback(void* pointer, size_t size, size_t count, void* source) {
  auto* copy = static_cast<TMemoryCopy*>(source);
  size_t n = size * count;
  n = std::min(n, copy->bytes.size() - copy->position);
  if (n > 0) std::memcpy(pointer, copy->bytes.data() + copy->position, n);
  copy->position += n;
  return n;
}

int MemorySeekCallback(void* source, ogg_int64_t offset, int whence) {
  auto* copy = static_cast<TMemoryCopy*>(source);
  const auto size = static_cast<ogg_int64_t>(copy->bytes.size());
  ogg_int64_t position;
  if (whence == SEEK_SET) position = offset;
  else if (whence == SEEK_CUR) position = static_cast<ogg_int64_t>(copy->position) + offset;
  else if (whence == SEEK_END) position = size + offset;
  else return -1;
  // Clamping keeps the position between 0 and the size, which the subtraction in
  // MemoryReadCallback relies on: a larger position would wrap the unsigned result.
  copy->position = static_cast<size_t>(std::clamp<ogg_int64_t>(position, 0, size));
  return 0;
}

int MemoryCloseCallback(void* source) {
  delete static_cast<TMemoryCopy*>(source);
  return 0;
}

long MemoryTellCallback(void* source) { return static_cast<long>(static_cast<TMemoryCopy*>(source)->position); }

const ov_callbacks kFileCallbacks = {FileReadCallback, FileSeekCallback, FileCloseCallback, FileTellCallback};
const ov_callbacks kMemoryCallbacks = {MemoryReadCallback, MemorySeekCallback, MemoryCloseCallback,
                                       MemoryTellCallback};

// The registry keeps only a pointer to this builder, so it has static lifetime.
TOggDataSourceBuilder gOggBuilder;

}  // namespace

TOggDataSource::~TOggDataSource() {
  if (mDecoder != nullptr) {
    ov_clear(mDecoder);
    delete mDecoder;
  }
}

// The new decoder stays in a local until it has opened and its header has been checked. A failed
// call therefore leaves mDecoder null, even if the object had a decoder before, and Read then
// returns 0.
bool TOggDataSource::Open(const TString& name, bool streaming) {
  if (mDecoder != nullptr) {
    ov_clear(mDecoder);
    delete mDecoder;
    mDecoder = nullptr;
  }
  auto* decoder = new OggVorbis_File();
  std::memset(decoder, 0, sizeof(*decoder));
  auto* file = new TFile();
  if (!file->Open(name, kFileReadBinary) && !file->Open(name + ".ogg", kFileReadBinary)) {
    delete file;
    delete decoder;
    return false;
  }

  int opened;
  if (streaming) {
    opened = ov_open_callbacks(file, decoder, nullptr, 0, kFileCallbacks);
    // On failure vorbisfile leaves the source to its caller.
    if (opened < 0) FileClose(file);
  } else {
    auto* copy = new TMemoryCopy();
    FileSeek(file, 0, kSeekEnd);
    const int size = FileTell(file);
    FileSeek(file, 0, kSeekStart);
    if (size > 0) {
      copy->bytes.resize(static_cast<size_t>(size));
      const int n = FileRead(file, copy->bytes.data(), size);
      // A short read leaves only the bytes that really arrived, and a failed one leaves an empty
      // copy for the decoder to reject.
      copy->bytes.resize(n > 0 ? static_cast<size_t>(n) : 0);
    }
    FileClose(file);
    opened = ov_open_callbacks(copy, decoder, nullptr, 0, kMemoryCallbacks);
    if (opened < 0) delete copy;
  }

  if (opened >= 0) {
    const vorbis_info* info = ov_info(decoder, -1);
    const ogg_int64_t frames = ov_pcm_total(decoder, -1);
    // Read divides by the channel count, so zero channels must not get through. The ov_clear here
    // also closes the source, since the open itself succeeded.
    if (info == nullptr || info->channels <= 0 || info->rate <= 0 || frames < 0) {
      ov_clear(decoder);
      opened = -1;
    } else {
      mRate = static_cast<int>(info->rate);
      mChannels = info->channels;
      mSeconds = ov_time_total(decoder, -1);
      // Two bytes per sample in each channel: 44100 stereo frames give 44100 * 2 * 2 = 176400
      // bytes.
      mTotalBytes = static_cast<uint64_t>(frames) * static_cast<uint64_t>(mChannels) * 2;
    }
  }
  if (opened < 0) {
    Log("OGG file could not be opened");
    delete decoder;
    return false;
  }

  mDecoder = decoder;
  ov_pcm_seek(mDecoder, 0);
  mPosition = 0;
  mPositionKnown = true;
  return true;
}

uint32_t TOggDataSource::Read(void* destination, uint32_t position, uint32_t count) {
  TSoundMutexLock lock;
  if (mDecoder == nullptr) return 0;
  // A read that starts where the last one ended goes straight on decoding. Otherwise the byte
  // position becomes a frame number for the seek: in stereo, byte 4096 is frame 4096 / 4 = 1024.
  if (!mPositionKnown || position != mPosition) {
    mPosition = position;
    mPositionKnown = ov_pcm_seek(mDecoder, position / (2 * static_cast<uint32_t>(mChannels))) == 0;
    if (!mPositionKnown) return 0;
  }
  auto* out = static_cast<char*>(destination);
  uint32_t done = 0;
  while (done < count) {
    const uint32_t want = std::min(count - done, kReadChunk);
    int section = 0;
    // The arguments after the length ask for little-endian, 2-byte, signed samples, the format
    // promised by TSoundDataSource. One call may deliver less than was asked for, hence the loop.
    const long n = ov_read(mDecoder, out + done, static_cast<int>(want), 0, 2, 1, &section);
    if (n == 0) break;
    if (n == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    if (n < 0) {
      // Damaged past repair: the data ends here, and the next read seeks again.
      mPositionKnown = false;
      break;
    }
    done += static_cast<uint32_t>(n);
  }
  mPosition += done;
  return done;
}

std::shared_ptr<TSoundDataSource> TOggDataSourceBuilder::Build(const TString& name, bool streaming) {
  auto source = std::make_shared<TOggDataSource>();
  if (!source->Open(name, streaming)) return nullptr;
  if (streaming) return source;
  // A 1.5 second sound is decoded whole; a 3 second one is only when "keepogguncompressed" is set.
  // The size limit applies in both cases: 64 MB is about 380 seconds of 44100 Hz stereo. Sounds
  // that are not decoded whole keep decoding on demand from their compressed copy.
  if ((source->GetSeconds() < kDecodeWholeSeconds || GetGlobalBool("keepogguncompressed")) &&
      source->GetTotalBytes() <= kMaxDecodedBytes)
    return std::make_shared<TMemDataSource>(*source);
  return source;
}

void RegisterOggDataSourceBuilder() { TSoundDataSourceBuilder::Register("ogg", &gOggBuilder); }
