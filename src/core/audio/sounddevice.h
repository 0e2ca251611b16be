// The sound device the sound manager and its streams play through: a primary buffer set to
// 44,100 Hz 16-bit stereo and secondary buffers of 16-bit PCM, each a ring of bytes with a play
// and a write cursor. Volume is an attenuation in hundredths of a decibel. Implementations are in
// sounddevices.h. Buffers keep their device's mixer alive; buffers and device may be destroyed in
// any order. One thread at a time uses a buffer; the mixer reads buffers concurrently.
#pragma once

#include <cstdint>
#include <memory>

using TSndResult = int32_t;

constexpr TSndResult SndCode(uint32_t code) { return static_cast<TSndResult>(code); }

constexpr TSndResult DS_OK = 0;
constexpr TSndResult DSERR_GENERIC = SndCode(0x80004005u);
constexpr TSndResult DSERR_INVALIDPARAM = SndCode(0x80070057u);
constexpr TSndResult DSERR_OUTOFMEMORY = SndCode(0x8007000Eu);
// A call the buffer cannot take in its state (for example locking the primary buffer).
constexpr TSndResult DSERR_INVALIDCALL = SndCode(0x88780032u);
// The buffer was not created with the control (volume, frequency, position notification).
constexpr TSndResult DSERR_CONTROLUNAVAIL = SndCode(0x8878001Eu);
// A format other than 16-bit PCM with 1 or 2 channels.
constexpr TSndResult DSERR_BADFORMAT = SndCode(0x88780064u);
// No audio device could be opened.
constexpr TSndResult DSERR_NODRIVER = SndCode(0x88780078u);
// The buffer's memory was lost; Restore it before Lock or Play.
constexpr TSndResult DSERR_BUFFERLOST = SndCode(0x88780096u);

inline bool SndFailed(TSndResult result) { return result < 0; }

// Cooperative levels.
enum : uint32_t { DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2, DSSCL_EXCLUSIVE = 3, DSSCL_WRITEPRIMARY = 4 };

// Buffer capability flags.
enum : uint32_t {
  DSBCAPS_PRIMARYBUFFER = 0x00000001,
  DSBCAPS_CTRLFREQUENCY = 0x00000020,
  DSBCAPS_CTRLVOLUME = 0x00000080,
  DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100,
  DSBCAPS_GETCURRENTPOSITION2 = 0x00010000,
  DSBCAPS_GLOBALFOCUS = 0x00008000,
};

// Play, lock and status flags.
enum : uint32_t { DSBPLAY_LOOPING = 0x00000001 };
enum : uint32_t { DSBLOCK_FROMWRITECURSOR = 0x00000001, DSBLOCK_ENTIREBUFFER = 0x00000002 };
enum : uint32_t { DSBSTATUS_PLAYING = 0x00000001, DSBSTATUS_BUFFERLOST = 0x00000002, DSBSTATUS_LOOPING = 0x00000004 };

constexpr int32_t SOUND_VOLUME_MIN = -10000;  // DSBVOLUME_MIN
constexpr int32_t SOUND_VOLUME_MAX = 0;       // DSBVOLUME_MAX
constexpr uint32_t DSBSIZE_MIN = 4;
constexpr uint32_t DSBSIZE_MAX = 0x0FFFFFFF;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;
constexpr uint32_t DSBPN_OFFSETSTOP = 0xFFFFFFFF;

constexpr uint16_t WAVE_FORMAT_PCM = 1;

struct TWaveFormat {
  uint16_t formatTag = WAVE_FORMAT_PCM;
  uint16_t channels = 2;
  uint32_t samplesPerSec = 44100;
  uint32_t avgBytesPerSec = 176400;
  uint16_t blockAlign = 4;
  uint16_t bitsPerSample = 16;
  uint16_t extraSize = 0;
};

struct TSoundBufferDesc {
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;                // 0 for the primary buffer
  const TWaveFormat* format = nullptr;     // null for the primary buffer
};

struct TSoundCaps {
  uint32_t minSecondaryRate = DSBFREQUENCY_MIN;
  uint32_t maxSecondaryRate = DSBFREQUENCY_MAX;
  uint32_t outputRate = 44100;
};

// An offset (or DSBPN_OFFSETSTOP) at which the buffer would signal. Nothing waits on these:
// the positions are checked and kept, no event is signalled.
struct TPositionNotify {
  uint32_t offset = 0;
};

// Where the mixer writes: the window the device cooperates with (opaque here).
using TSoundWindow = uintptr_t;

class TSoundBuffer {
 public:
  virtual ~TSoundBuffer() = default;

  // Primary buffer only.
  virtual TSndResult SetFormat(const TWaveFormat& format) = 0;
  virtual TSndResult GetFormat(TWaveFormat* format) = 0;

  // Secondary buffers.
  // The region of bytes at offset (or at the write cursor with DSBLOCK_FROMWRITECURSOR; the whole
  // buffer with DSBLOCK_ENTIREBUFFER): part 1 runs to the end of the buffer at most, part 2 (null,
  // 0 when the region does not wrap) continues from the buffer's start.
  virtual TSndResult Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                          uint32_t* bytes2, uint32_t flags) = 0;
  // Hands back the parts Lock gave (part2 may be null).
  virtual TSndResult Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;
  // Plays from the current position, once (flags 0) or as a loop (DSBPLAY_LOOPING).
  virtual TSndResult Play(uint32_t flags) = 0;
  // Stops; the position stays.
  virtual TSndResult Stop() = 0;
  virtual TSndResult GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
  // The position is rounded down to a whole frame.
  virtual TSndResult SetCurrentPosition(uint32_t position) = 0;
  virtual TSndResult SetVolume(int32_t volume) = 0;
  virtual TSndResult GetVolume(int32_t* volume) = 0;
  // Samples per second of the buffer's data; DSBFREQUENCY_ORIGINAL goes back to the format's rate.
  virtual TSndResult SetFrequency(uint32_t frequency) = 0;
  virtual TSndResult GetFrequency(uint32_t* frequency) = 0;
  virtual TSndResult GetStatus(uint32_t* status) = 0;
  // Gives a lost buffer its memory back (silence); the data must be written again.
  virtual TSndResult Restore() = 0;
  // Not while playing; needs DSBCAPS_CTRLPOSITIONNOTIFY.
  virtual TSndResult SetNotificationPositions(uint32_t count, const TPositionNotify* positions) = 0;

  // Simulates the loss of the buffer's memory to another program (tests).
  virtual void SimulateLoss() = 0;
};

class TSoundDevice {
 public:
  virtual ~TSoundDevice() = default;

  virtual TSndResult GetCaps(TSoundCaps* caps) = 0;
  virtual TSndResult SetCooperativeLevel(TSoundWindow window, uint32_t level) = 0;
  // The primary buffer (DSBCAPS_PRIMARYBUFFER, no size, no format) or a secondary buffer.
  virtual TSndResult CreateSoundBuffer(const TSoundBufferDesc& desc, std::unique_ptr<TSoundBuffer>& buffer) = 0;
};
