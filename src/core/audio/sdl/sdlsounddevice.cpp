#include <SDL.h>
#include <dlfcn.h>

#include "core/audio/sounddevices.h"
#include "core/platform/enginecontext.h"
#include "core/platform/log.h"

namespace {

constexpr uint32_t kPeriodFrames = 1024;
// Outputs open now (the sound manager keeps at most one).
int gOpenOutputs = 0;

void SDLCALL MixCallback(void* user, Uint8* stream, int length) {
  static_cast<TMixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream), static_cast<uint32_t>(length) / 4);
}

void SilentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// The sound library SDL loads prints every failed probe (no sound card, no server) on the standard
// error stream; the failure reaches our log once instead. Nothing is done when it isn't there.
void SilenceAlsa() {
  using TErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  static bool done = false;
  if (done) return;
  done = true;
  void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!alsa) return;
  auto setHandler = reinterpret_cast<int (*)(TErrorHandler)>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(&SilentAlsaError);
  // Kept loaded: the handler must stay in place while SDL uses the library.
}

// After a failed open the audio subsystem stays up until the engine context ends: quitting it at
// once joins the sound library's device-watching thread, which sleeps in 100 ms steps, and the
// start waited for it on every machine without a sound card. One reference is kept, however
// many opens fail.
class TSdlAudioHold {
 public:
  ~TSdlAudioHold() {
    if (mHeld) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }
  // Takes over the caller's reference to the subsystem, or gives it back when one is kept already.
  void Keep() {
    if (mHeld) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mHeld = true;
  }

 private:
  bool mHeld = false;
};

// The mixer device on an open SDL output; closing the output ends the callbacks before the mixer goes.
class TSdlSoundDevice final : public TSoundDevice {
 public:
  TSdlSoundDevice(std::shared_ptr<TMixer> mixer, std::unique_ptr<TSoundDevice> inner, SDL_AudioDeviceID id)
      : mMixer(std::move(mixer)), mInner(std::move(inner)), mId(id) {
    ++gOpenOutputs;
  }

  ~TSdlSoundDevice() override {
    --gOpenOutputs;
    SDL_CloseAudioDevice(mId);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  TSndResult GetCaps(TSoundCaps* caps) override { return mInner->GetCaps(caps); }
  TSndResult SetCooperativeLevel(TSoundWindow window, uint32_t level) override {
    return mInner->SetCooperativeLevel(window, level);
  }
  TSndResult CreateSoundBuffer(const TSoundBufferDesc& desc, std::unique_ptr<TSoundBuffer>& buffer) override {
    return mInner->CreateSoundBuffer(desc, buffer);
  }

 private:
  std::shared_ptr<TMixer> mMixer;
  std::unique_ptr<TSoundDevice> mInner;
  SDL_AudioDeviceID mId;
};

}  // namespace

TSndResult CreateSdlSoundDevice(std::unique_ptr<TSoundDevice>& device) {
  device.reset();
  SilenceAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log("No sound output: %s", SDL_GetError());
    return DSERR_NODRIVER;
  }
  auto mixer = std::make_shared<TMixer>(kPeriodFrames);
  SDL_AudioSpec want{};
  want.freq = static_cast<int>(kMixRate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kPeriodFrames;
  want.callback = MixCallback;
  want.userdata = mixer.get();
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) {
    Log("No sound output: %s", SDL_GetError());
    Context().Part<TSdlAudioHold>().Keep();
    return DSERR_NODRIVER;
  }
  std::unique_ptr<TSoundDevice> inner = CreateMixerDevice(mixer);
  device = std::make_unique<TSdlSoundDevice>(mixer, std::move(inner), id);
  SDL_PauseAudioDevice(id, 0);
  return DS_OK;
}

bool DescribeSdlSoundOutput(std::string& description, std::string& driver) {
  if (gOpenOutputs == 0) return false;
  const char* name = SDL_GetNumAudioDevices(0) > 0 ? SDL_GetAudioDeviceName(0, 0) : nullptr;
  const char* current = SDL_GetCurrentAudioDriver();
  description = name != nullptr ? name : "";
  driver = current != nullptr ? current : "";
  return true;
}
