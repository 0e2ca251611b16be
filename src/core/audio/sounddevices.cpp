/*
 * Implements ring buffers of 16-bit PCM whose play position is moved either by a mixer that sums
 * them into stereo output or, when there is no mixer, by the platform clock. A device hands its
 * mixer to the buffers it creates, secondary buffers enter themselves in the mixer's list, and Mix
 * walks that list under the list mutex while each buffer adds its frames. The buffer's user and
 * the audio thread share position, state, gain and rate through atomics, not through a lock.
 * Without a mixer the position is worked out on demand, so calls that read or change it catch up
 * with the clock first.
 */
#include "core/audio/sounddevices.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "core/platform/platformtime.h"
#include "core/platform/testseams.h"

namespace {

// The null device's write cursor leads its play cursor by this much.
constexpr uint32_t kNullLeadMs = 10;

bool ValidRate(uint32_t rate) { return rate >= DSBFREQUENCY_MIN && rate <= DSBFREQUENCY_MAX; }

// Hundredths of a decibel divided by 2000 give the exponent of an amplitude ratio: -2000 (-20 dB)
// yields 0.1 and -600 about 0.5. The minimum is made exactly silent instead of 0.00001.
float GainOf(int32_t volume) {
  if (volume <= SOUND_VOLUME_MIN) return 0.0f;
  return static_cast<float>(std::pow(10.0, volume / 2000.0));
}

}  // namespace

// A buffer of either device. Positions are frames in the high 32 bits and a fraction in the low
// 32 bits. With a mixer the mixer advances the position; without one (null device) the position
// follows PlatformTime from the moment of the last change.
class TSoundBufferImpl final : public TSoundBuffer {
 public:
  // An odd byte count rounds the sample storage up, so all mBytes can be locked, while mFrames
  // rounds down: 7 bytes of mono give 4 samples but 3 playable frames.
  TSoundBufferImpl(std::shared_ptr<TMixer> mixer, bool primary, uint32_t flags, const TWaveFormat& format,
                   uint32_t bytes)
      : mMixer(std::move(mixer)), mPrimary(primary), mFlags(flags), mFormat(format), mBytes(bytes),
        mFrames(primary ? 0 : bytes / format.blockAlign), mData(primary ? 0 : (bytes + 1) / 2),
        mFrequency(format.samplesPerSec) {
    // Registration comes last, when all members are initialised, because Mix may use the buffer as
    // soon as the mutex is released.
    if (mMixer && !mPrimary) {
      std::lock_guard<std::mutex> lock(mMixer->mListMutex);
      mMixer->mBuffers.push_back(this);
    }
  }

  ~TSoundBufferImpl() override {
    // Taking the list mutex waits for a running Mix to end, so the audio thread cannot touch the
    // members once they are being destroyed.
    if (mMixer && !mPrimary) {
      std::lock_guard<std::mutex> lock(mMixer->mListMutex);
      auto& list = mMixer->mBuffers;
      list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
  }

  TSndResult SetFormat(const TWaveFormat& format) override {
    if (!mPrimary) return DSERR_INVALIDCALL;
    if (format.formatTag != WAVE_FORMAT_PCM || format.channels < 1 || format.channels > 2 ||
        (format.bitsPerSample != 8 && format.bitsPerSample != 16) || !ValidRate(format.samplesPerSec))
      return DSERR_BADFORMAT;
    mFormat = format;
    return DS_OK;
  }

  TSndResult GetFormat(TWaveFormat* format) override {
    if (format == nullptr) return DSERR_INVALIDPARAM;
    *format = mFormat;
    return DS_OK;
  }

  TSndResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2, uint32_t* bytes2,
                  uint32_t flags) override {
    if (mPrimary) return DSERR_INVALIDCALL;
    if (part1 == nullptr || bytes1 == nullptr) return DSERR_INVALIDPARAM;
    if (mLost.load()) return DSERR_BUFFERLOST;
    // Only the length is replaced; the region still starts at offset, or at the write cursor when
    // that flag is set too.
    if (flags & DSBLOCK_ENTIREBUFFER) bytes = mBytes;
    if (flags & DSBLOCK_FROMWRITECURSOR) GetCurrentPosition(nullptr, &offset);
    if (offset >= mBytes || bytes == 0 || bytes > mBytes) return DSERR_INVALIDPARAM;
    // In a 1000-byte buffer, 300 bytes at offset 900 split into 100 bytes there and 200 from the
    // start. A caller that passes no part2 gets just the first 100.
    const uint32_t first = std::min(bytes, mBytes - offset);
    const uint32_t second = part2 != nullptr ? bytes - first : 0;
    *part1 = Base() + offset;
    *bytes1 = first;
    if (part2 != nullptr) *part2 = second > 0 ? Base() : nullptr;
    if (bytes2 != nullptr) *bytes2 = second;
    return DS_OK;
  }

  // Lock gave pointers straight into the buffer's storage, so there is nothing to copy back; the
  // call only checks that the parts lie inside it.
  TSndResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) override {
    if (mPrimary) return DSERR_INVALIDCALL;
    uint8_t* base = Base();
    auto* p1 = static_cast<uint8_t*>(part1);
    if (p1 < base || p1 >= base + mBytes || bytes1 > static_cast<uint32_t>(base + mBytes - p1))
      return DSERR_INVALIDPARAM;
    if (part2 != nullptr ? (part2 != base || bytes2 > mBytes) : bytes2 != 0) return DSERR_INVALIDPARAM;
    return DS_OK;
  }

  TSndResult Play(uint32_t flags) override {
    if (mPrimary) return DS_OK;
    if (mLost.load()) return DSERR_BUFFERLOST;
    // Restarts the count from now, so that on the null device the time spent stopped is not added
    // to the position.
    Sync();
    mState.store(DSBSTATUS_PLAYING | ((flags & DSBPLAY_LOOPING) ? uint32_t{DSBSTATUS_LOOPING} : 0u));
    return DS_OK;
  }

  TSndResult Stop() override {
    if (mPrimary) return DS_OK;
    // Must come before the state is cleared: Refresh moves the position only while the buffer is
    // playing.
    Sync();
    mState.store(0);
    return DS_OK;
  }

  TSndResult GetCurrentPosition(uint32_t* play, uint32_t* write) override {
    if (mPrimary) return DSERR_INVALIDCALL;
    Refresh();
    const uint32_t frame = static_cast<uint32_t>(mPosition.load() >> 32) % mFrames;
    uint32_t lead = 0;
    if (mState.load() & DSBSTATUS_PLAYING) {
      // The lead is one mixer period converted to the buffer's own rate and rounded up: 1024
      // output frames are 512 frames at 22,050 Hz. The null device gives 220 there. The cap at
      // mFrames - 1 keeps the write cursor from lapping the play cursor.
      const uint64_t freq = mFrequency.load();
      lead = mMixer ? static_cast<uint32_t>((uint64_t{mMixer->PeriodFrames()} * freq + kMixRate - 1) / kMixRate)
                    : static_cast<uint32_t>(freq * kNullLeadMs / 1000);
      lead = std::min(lead, mFrames - 1);
    }
    if (play != nullptr) *play = frame * mFormat.blockAlign;
    if (write != nullptr) *write = (frame + lead) % mFrames * mFormat.blockAlign;
    return DS_OK;
  }

  TSndResult SetCurrentPosition(uint32_t position) override {
    if (mPrimary) return DSERR_INVALIDCALL;
    if (position >= mBytes) return DSERR_INVALIDPARAM;
    Sync();
    // Integer division drops a partial frame: byte 10 with 4-byte frames becomes frame 2, reported
    // later as byte 8.
    mPosition.store(uint64_t{position / mFormat.blockAlign} << 32);
    // Refresh computes from the base and not from mPosition, so without this the null device would
    // jump back to the old place.
    mBasePosition = mPosition.load();
    return DS_OK;
  }

  TSndResult SetVolume(int32_t volume) override {
    if (!(mFlags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume < SOUND_VOLUME_MIN || volume > SOUND_VOLUME_MAX) return DSERR_INVALIDPARAM;
    mVolume.store(volume);
    // The gain is worked out here, once per change, so that the audio thread only has to load it.
    mGain.store(GainOf(volume));
    return DS_OK;
  }

  TSndResult GetVolume(int32_t* volume) override {
    if (!(mFlags & DSBCAPS_CTRLVOLUME)) return DSERR_CONTROLUNAVAIL;
    if (volume == nullptr) return DSERR_INVALIDPARAM;
    *volume = mVolume.load();
    return DS_OK;
  }

  TSndResult SetFrequency(uint32_t frequency) override {
    if (mPrimary || !(mFlags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency == DSBFREQUENCY_ORIGINAL) frequency = mFormat.samplesPerSec;
    if (!ValidRate(frequency)) return DSERR_INVALIDPARAM;
    // Time played so far is counted at the old rate before the new one takes effect.
    Sync();
    mFrequency.store(frequency);
    return DS_OK;
  }

  TSndResult GetFrequency(uint32_t* frequency) override {
    if (mPrimary || !(mFlags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
    if (frequency == nullptr) return DSERR_INVALIDPARAM;
    *frequency = mFrequency.load();
    return DS_OK;
  }

  TSndResult GetStatus(uint32_t* status) override {
    if (status == nullptr) return DSERR_INVALIDPARAM;
    // On the null device a buffer played once loses its playing bit only when Refresh notices that
    // the end has passed.
    Refresh();
    *status = mState.load() | (mLost.load() ? uint32_t{DSBSTATUS_BUFFERLOST} : 0u);
    return DS_OK;
  }

  TSndResult Restore() override {
    if (mLost.load()) {
      // The silence is written before the lost flag is cleared, since MixInto skips the buffer
      // while the flag is set. Playback does not resume by itself; it needs a new Play.
      std::fill(mData.begin(), mData.end(), 0);
      mLost.store(false);
    }
    return DS_OK;
  }

  TSndResult SetNotificationPositions(uint32_t count, const TPositionNotify* positions) override {
    if (mPrimary || !(mFlags & DSBCAPS_CTRLPOSITIONNOTIFY)) return DSERR_CONTROLUNAVAIL;
    if (count > 0 && positions == nullptr) return DSERR_INVALIDPARAM;
    Sync();
    if (mState.load() & DSBSTATUS_PLAYING) return DSERR_INVALIDCALL;
    // Gathered apart, so that an invalid offset leaves the previous positions in place.
    std::vector<uint32_t> offsets;
    for (uint32_t i = 0; i < count; ++i) {
      if (positions[i].offset != DSBPN_OFFSETSTOP && positions[i].offset >= mBytes) return DSERR_INVALIDPARAM;
      offsets.push_back(positions[i].offset);
    }
    mNotify = std::move(offsets);
    return DS_OK;
  }

  void SimulateLoss() override {
    if (mPrimary) return;
    Sync();
    mState.store(0);
    mLost.store(true);
  }

  // Audio thread: adds frames of this buffer, at its volume and rate, to the stereo accumulator.
  void MixInto(float* accumulator, uint32_t frames) {
    const uint32_t state = mState.load(std::memory_order_acquire);
    if (!(state & DSBSTATUS_PLAYING) || mLost.load()) return;
    const float gain = mGain.load();
    // Buffer frames to advance per output frame, in 32.32 fixed point: 22,050 Hz gives 0.5
    // (0x80000000), 88,200 Hz gives 2.
    const uint64_t step = (uint64_t{mFrequency.load()} << 32) / kMixRate;
    const uint64_t end = uint64_t{mFrames} << 32;
    const bool looping = (state & DSBSTATUS_LOOPING) != 0;
    const int16_t* samples = mData.data();
    uint64_t start = mPosition.load();
    uint64_t position = start;
    bool ended = false;
    for (uint32_t i = 0; i < frames; ++i) {
      if (position >= end) {
        if (!looping) {
          ended = true;
          break;
        }
        // A remainder and not one subtraction, because a step can be longer than a very short
        // buffer.
        position %= end;
      }
      // Linear interpolation between this frame and the next: the first frame when looping, the
      // last one held at the end of a one-shot buffer.
      const uint32_t frame = static_cast<uint32_t>(position >> 32);
      const uint32_t next = frame + 1 < mFrames ? frame + 1 : (looping ? 0 : frame);
      // The low 32 bits scaled to a fraction of a frame: 0x40000000 becomes 0.25.
      const float t = static_cast<float>(static_cast<uint32_t>(position)) * 0x1p-32f;
      float left, right;
      if (mFormat.channels == 2) {
        left = samples[2 * frame] + (samples[2 * next] - samples[2 * frame]) * t;
        right = samples[2 * frame + 1] + (samples[2 * next + 1] - samples[2 * frame + 1]) * t;
      } else {
        left = right = samples[frame] + (samples[next] - samples[frame]) * t;
      }
      accumulator[2 * i] += left * gain;
      accumulator[2 * i + 1] += right * gain;
      position += step;
    }
    // Catches an end reached exactly with the last frame of the block, so a one-shot buffer stops
    // now and a looping position is stored below the end.
    if (position >= end) {
      if (looping) position %= end;
      else ended = true;
    }
    // A change of position or state by the buffer's user since the load wins over the mixer's.
    if (ended) {
      // If the user moved the position during this block the exchange fails, and the state is then
      // left alone too, so the buffer plays on from the new place.
      if (mPosition.compare_exchange_strong(start, 0)) {
        uint32_t expected = state;
        mState.compare_exchange_strong(expected, 0);
      }
    } else {
      mPosition.compare_exchange_strong(start, position);
    }
  }

 private:
  uint8_t* Base() { return reinterpret_cast<uint8_t*>(mData.data()); }

  // Null device: brings the position up to the clock, counting from the last change of position,
  // state or rate; a buffer played once stops at its end.
  void Refresh() {
    if (mMixer || mPrimary || !(mState.load() & DSBSTATUS_PLAYING)) return;
    // Milliseconds times frames per second, so the unit is a thousandth of a frame.
    const uint64_t ticks = uint64_t{PlatformTime() - mClockBase} * mFrequency.load();
    const uint64_t end = uint64_t{mFrames} << 32;
    // Whole frames and remainder are shifted apart: 15 ms at 44,100 Hz is 661,500 ticks, or 661
    // frames and a half. Shifting the undivided count would overflow after about 97 seconds at
    // that rate.
    uint64_t position = mBasePosition + ((ticks / 1000) << 32) + ((ticks % 1000) << 32) / 1000;
    if (position >= end) {
      if (mState.load() & DSBSTATUS_LOOPING) {
        position %= end;
      } else {
        // Rewinds as MixInto does at the end, so the next Play starts from the beginning.
        position = 0;
        mState.store(0);
      }
    }
    mPosition.store(position);
  }

  // Refresh, then count from now (before a change).
  void Sync() {
    Refresh();
    mClockBase = PlatformTime();
    mBasePosition = mPosition.load();
  }

  std::shared_ptr<TMixer> mMixer;
  const bool mPrimary;
  const uint32_t mFlags;
  // Fixed after construction for a secondary buffer, as SetFormat refuses those; the audio thread
  // can therefore read it without an atomic.
  TWaveFormat mFormat;
  const uint32_t mBytes;
  const uint32_t mFrames;
  std::vector<int16_t> mData;
  std::atomic<uint32_t> mState{0};
  std::atomic<uint64_t> mPosition{0};
  std::atomic<float> mGain{1.0f};
  std::atomic<int32_t> mVolume{0};
  std::atomic<uint32_t> mFrequency;
  std::atomic<bool> mLost{false};
  uint32_t mClockBase = PlatformTime();
  uint64_t mBasePosition = 0;
  std::vector<uint32_t> mNotify;
};

// At least one frame, because with a period of 0 the loop in Mix would make no progress.
TMixer::TMixer(uint32_t periodFrames) : mPeriodFrames(std::max<uint32_t>(periodFrames, 1)) {
  mAccumulator.resize(2 * size_t{mPeriodFrames});
}

void TMixer::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard<std::mutex> lock(mListMutex);
  while (frames > 0) {
    // The accumulator holds one period, so longer requests go in slices: 2500 frames with a period
    // of 1024 are mixed as 1024, 1024 and 452.
    const uint32_t n = std::min(frames, mPeriodFrames);
    float* accumulator = mAccumulator.data();
    std::fill(accumulator, accumulator + 2 * n, 0.0f);
    for (TSoundBufferImpl* buffer : mBuffers) buffer->MixInto(accumulator, n);
    for (uint32_t i = 0; i < 2 * n; ++i) {
      // Clipping waits until all buffers are summed: 40,000 - 10,000 still comes out as 30,000,
      // while 40,000 alone becomes 32,767.
      const long value = std::lrint(accumulator[i]);
      out[i] = static_cast<int16_t>(std::clamp<long>(value, -32768, 32767));
    }
    out += 2 * n;
    frames -= n;
  }
}

namespace {

// Serves both kinds of device: a null mixer is passed on to the buffers, which then follow the
// clock.
class TSoundDeviceImpl final : public TSoundDevice {
 public:
  explicit TSoundDeviceImpl(std::shared_ptr<TMixer> mixer) : mMixer(std::move(mixer)) {}

  TSndResult GetCaps(TSoundCaps* caps) override {
    if (caps == nullptr) return DSERR_INVALIDPARAM;
    *caps = TSoundCaps();
    return DS_OK;
  }

  TSndResult SetCooperativeLevel(TSoundWindow, uint32_t level) override {
    if (level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY) return DSERR_INVALIDPARAM;
    return DS_OK;
  }

  TSndResult CreateSoundBuffer(const TSoundBufferDesc& desc, std::unique_ptr<TSoundBuffer>& buffer) override {
    // Cleared first, so a refused request leaves the caller with an empty buffer and not an
    // earlier one.
    buffer.reset();
    const bool primary = (desc.flags & DSBCAPS_PRIMARYBUFFER) != 0;
    if (primary) {
      if (desc.bufferBytes != 0 || desc.format != nullptr) return DSERR_INVALIDPARAM;
      TWaveFormat output;
      buffer = std::make_unique<TSoundBufferImpl>(mMixer, true, desc.flags, output, 0);
      return DS_OK;
    }
    if (desc.format == nullptr) return DSERR_INVALIDPARAM;
    const TWaveFormat& f = *desc.format;
    // The derived fields must agree, as for mono at 22,050 Hz: 2 bytes per frame, 44,100 per
    // second. MixInto relies on 16-bit samples and one or two channels when it indexes the data.
    if (f.formatTag != WAVE_FORMAT_PCM || f.channels < 1 || f.channels > 2 || f.bitsPerSample != 16 ||
        f.blockAlign != f.channels * 2 || !ValidRate(f.samplesPerSec) || f.avgBytesPerSec != f.samplesPerSec * f.blockAlign)
      return DSERR_BADFORMAT;
    // Guarantees at least one whole frame, which the divisions by mFrames depend on.
    if (desc.bufferBytes < DSBSIZE_MIN || desc.bufferBytes > DSBSIZE_MAX || desc.bufferBytes < f.blockAlign)
      return DSERR_INVALIDPARAM;
    try {
      buffer = std::make_unique<TSoundBufferImpl>(mMixer, false, desc.flags, f, desc.bufferBytes);
    } catch (const std::bad_alloc&) {
      return DSERR_OUTOFMEMORY;
    }
    return DS_OK;
  }

 private:
  std::shared_ptr<TMixer> mMixer;
};

}  // namespace

// An empty reference is filled with a new mixer of 1024 frames, which the caller needs in order to
// call Mix; an existing mixer is shared.
std::unique_ptr<TSoundDevice> CreateMixerDevice(std::shared_ptr<TMixer>& mixer) {
  if (!mixer) mixer = std::make_shared<TMixer>(1024);
  return std::make_unique<TSoundDeviceImpl>(mixer);
}

std::unique_ptr<TSoundDevice> CreateNullSoundDevice() { return std::make_unique<TSoundDeviceImpl>(nullptr); }

TSndResult SoundDeviceCreate(std::unique_ptr<TSoundDevice>& device) {
  device.reset();
  // Looked up at each creation, so a changed factory affects later devices and not one already
  // made.
  TSoundDeviceFactory factory = TestSeams().soundDevice.Get();
  return factory != nullptr ? factory(device) : CreateSdlSoundDevice(device);
}

TSoundDeviceFactory SetSoundDeviceFactory(TSoundDeviceFactory factory) {
  TSoundDeviceFactory previous = TestSeams().soundDevice.Get();
  EditTestSeams().soundDevice = factory;
  return previous;
}
