// The sound devices: the mixer (on the SDL audio callback, or called directly), the null device,
// and the creation call the sound manager uses.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/audio/sounddevice.h"

class TMixer;
class TSoundBufferImpl;

// Output format of every device: 44,100 Hz, 16-bit, stereo.
constexpr uint32_t kMixRate = 44100;

// A device whose buffers are played by a mixer. The mixer's Mix runs on the audio thread.
std::unique_ptr<TSoundDevice> CreateMixerDevice(std::shared_ptr<TMixer>& mixer);

// A device that plays nothing; a playing buffer's cursors advance with PlatformTime.
std::unique_ptr<TSoundDevice> CreateNullSoundDevice();

// The device on the default audio output (SDL). DSERR_NODRIVER when no output opens; the game then
// plays silent.
TSndResult CreateSdlSoundDevice(std::unique_ptr<TSoundDevice>& device);
// The open SDL output's device name and SDL's audio driver (either may be empty); false when no
// SDL output is open.
bool DescribeSdlSoundOutput(std::string& description, std::string& driver);

// Makes the device the sound manager plays through: by the installed factory, else the SDL device.
using TSoundDeviceFactory = TSndResult (*)(std::unique_ptr<TSoundDevice>& device);
TSndResult SoundDeviceCreate(std::unique_ptr<TSoundDevice>& device);
// Null restores the SDL device. Returns the previous factory.
TSoundDeviceFactory SetSoundDeviceFactory(TSoundDeviceFactory factory);

// Mixes every playing buffer of a mixer device.
class TMixer {
 public:
  // Frames the audio thread mixes per call; the write cursor leads the play cursor by this much.
  explicit TMixer(uint32_t periodFrames);

  // Writes frames of interleaved stereo 16-bit samples: the sum of the playing buffers, each at its
  // volume, clipped. Advances the buffers' play cursors. Never blocks on the sound mutex.
  void Mix(int16_t* out, uint32_t frames);

  uint32_t PeriodFrames() const { return mPeriodFrames; }

 private:
  friend class TSoundBufferImpl;
  // Guards only the list of buffers (creation and destruction of buffers, and Mix); never the
  // sound mutex. Buffer state is read through its atomics.
  std::mutex mListMutex;
  std::vector<TSoundBufferImpl*> mBuffers;
  std::vector<float> mAccumulator;
  uint32_t mPeriodFrames;
};
