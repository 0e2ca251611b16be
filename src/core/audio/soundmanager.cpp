/*
 * Keeps the active sound streams and services them from a polling thread, while Update delivers
 * pending notifications to their targets. A stream whose Service returns false moves from the
 * active to the finished list, and the next Update drops the finished references. One recursive
 * mutex guards both lists, so methods that lock can call one another. Init starts the thread
 * before it tries to open a device, so servicing runs even when no output opens. The constructor
 * publishes the manager and its mutex globally, and the destructor withdraws them after the thread
 * has been joined.
 */
#include "core/audio/soundmanager.h"

#include <algorithm>

#include "core/audio/audiostate.h"
#include "core/audio/sounddevices.h"
#include "core/audio/soundmutex.h"
#include "core/audio/soundstream.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/platformsystem.h"
#include "core/platform/platformtime.h"

namespace {

constexpr TSndResult kOutOfVideoMemory = SndCode(0x8876017Cu);
constexpr const char* kFile = "soundmanager";

}  // namespace

void ReportSoundError(TSndResult result, const char* file, int line) {
  if (result == kOutOfVideoMemory) {
    if (TPlatform* platform = GetPlatform()) platform->OutOfVideoMemory();
  }
  Log("DX Error: %s (0x%x), File %s, Line %d", "", static_cast<unsigned>(result), file, line);
}

TSoundManager::TSoundManager() {
  SetSoundMutex(&mMutex);
  AudioState().current.store(this);
}

TSoundManager* TSoundManager::Current() { return AudioState().current.load(); }

TSoundManager::~TSoundManager() {
  Lock();
  mStop.store(1);
  Unlock();
  // Joined with the mutex released: ThreadProc takes it on each pass, so joining while holding it
  // could deadlock.
  if (mThread.joinable()) mThread.join();
  Lock();
  mShuttingDown = 1;
  // Streams are destroyed outside the lists, so their notifications see consistent lists.
  std::vector<std::shared_ptr<TSoundStream>> finished;
  finished.swap(mFinished);
  finished.clear();
  std::vector<std::shared_ptr<TSoundStream>> streams;
  streams.swap(mStreams);
  streams.clear();
  mPrimary.reset();
  mDevice.reset();
  Unlock();
  TSoundManager* self = this;
  // Clears the current manager only if it is still this one.
  AudioState().current.compare_exchange_strong(self, nullptr);
  SetSoundMutex(nullptr);
}

void TSoundManager::RestartClock() {
  mClock.Reset();
  mClock.Resume();
}

bool TSoundManager::Init() {
  if (mReady) return true;
  Lock();
  RestartClock();
  Unlock();
  // An earlier Init that failed has left the thread running, and assigning over a joinable
  // std::thread would terminate the program.
  if (!mThread.joinable()) mThread = std::thread(&TSoundManager::ThreadProc, this);

  std::unique_ptr<TSoundDevice> device;
  TSndResult result = SoundDeviceCreate(device);
  if (SndFailed(result) || !device) {
    // No output device has been logged in plain words already ("No sound output: ...").
    if (result != DSERR_NODRIVER) ReportSoundError(SndFailed(result) ? result : DSERR_GENERIC, kFile, __LINE__);
    return false;
  }
  TSoundCaps caps;
  device->GetCaps(&caps);

  TSoundWindow window = 0;
  if (TPlatform* platform = GetPlatform()) {
    if (platform->GetImpl()) window = platform->GetImpl()->GetWindowHandle();
  }
  result = device->SetCooperativeLevel(window, DSSCL_PRIORITY);
  if (SndFailed(result)) {
    ReportSoundError(result, kFile, __LINE__);
    return false;
  }
  TSoundBufferDesc desc;
  desc.flags = DSBCAPS_PRIMARYBUFFER;
  std::unique_ptr<TSoundBuffer> primary;
  result = device->CreateSoundBuffer(desc, primary);
  if (SndFailed(result) || !primary) {
    ReportSoundError(SndFailed(result) ? result : DSERR_GENERIC, kFile, __LINE__);
    return false;
  }
  TWaveFormat format;
  format.channels = 2;
  format.samplesPerSec = 44100;
  format.avgBytesPerSec = 176400;
  format.blockAlign = 4;
  format.bitsPerSample = 16;
  primary->SetFormat(format);

  // Device and primary buffer are built in locals and stored only here, so a failed Init leaves
  // the members untouched and can be tried again.
  Lock();
  mDevice = std::move(device);
  mPrimary = std::move(primary);
  mReady = 1;
  Unlock();
  return true;
}

void TSoundManager::ThreadProc() {
  while (mStop.load() == 0) {
    Lock();
    // Checked again because the destructor may have set the flag while this thread waited for the
    // mutex.
    if (mStop.load() == 0) ServiceStreams(true);
    Unlock();
    PlatformSleep(kThreadSleepMs);
  }
}

void TSoundManager::ServiceStreams(bool toFinished) { PollStreams(toFinished); }

void TSoundManager::PollStreams(bool toFinished) {
  // Callers may poll more often than this; streams are serviced only once the period has passed
  // since the last pass began.
  if (mClock.GetTime() <= kServicePeriodMs) return;
  bool restart = true;
  while (restart) {
    restart = false;
    RestartClock();
    for (size_t i = 0; i < mStreams.size(); ++i) {
      // A reference of its own keeps the stream alive while it is taken out of the list.
      std::shared_ptr<TSoundStream> stream = mStreams[i];
      if (stream->Service(false)) continue;
      if (toFinished) MoveToFinished(stream);
      else RemoveStream(stream);
      // The removal has shifted the list, so the scan starts over: if the second of three streams
      // ends, the first is serviced again. Polling ends with a pass that removes nothing.
      restart = true;
      break;
    }
  }
}

void TSoundManager::Update() {
  Lock();
  std::vector<std::shared_ptr<TSoundStream>> finished;
  finished.swap(mFinished);
  finished.clear();
  // A copy: a notification may change the list.
  std::vector<std::shared_ptr<TSoundStream>> streams = mStreams;
  for (const std::shared_ptr<TSoundStream>& stream : streams) {
    // The returned reference holds the target until its notification is over.
    if (std::shared_ptr<TStreamNotify> target = stream->GetPendingTarget()) target->OnStreamFinished(stream.get());
  }
  streams.clear();
  Unlock();
}

void TSoundManager::AddStream(TSoundStream* stream) {
  // Takes ownership of the raw pointer, which must not already belong to another shared_ptr.
  std::shared_ptr<TSoundStream> reference(stream);
  Lock();
  mStreams.push_back(std::move(reference));
  Unlock();
}

void TSoundManager::RemoveStream(const std::shared_ptr<TSoundStream>& stream) {
  Lock();
  mStreams.erase(std::remove(mStreams.begin(), mStreams.end(), stream), mStreams.end());
  mFinished.erase(std::remove(mFinished.begin(), mFinished.end(), stream), mFinished.end());
  Unlock();
}

// Takes no lock itself, so the caller must hold the mutex. A stream that is no longer active is
// ignored and not added to the finished list.
void TSoundManager::MoveToFinished(const std::shared_ptr<TSoundStream>& stream) {
  auto it = std::find(mStreams.begin(), mStreams.end(), stream);
  if (it == mStreams.end()) return;
  mStreams.erase(it);
  mFinished.push_back(stream);
}

// A group without a factor plays at the master volume; a master of 0.8 and a factor of 0.5 give
// 0.4.
float TSoundManager::GetVolume(int group) {
  Lock();
  float volume = mMasterVolume;
  auto it = mGroupFactors.find(group);
  if (it != mGroupFactors.end()) volume *= it->second;
  Unlock();
  return volume;
}

void TSoundManager::SetVolume(float volume) {
  mMasterVolume = volume;
  ApplyVolumes();
}

void TSoundManager::SetCategoryVolume(int group, float volume) {
  mGroupFactors[group] = volume;
  ApplyVolumes();
}

void TSoundManager::ApplyVolumes() {
  Lock();
  for (const std::shared_ptr<TSoundStream>& stream : mStreams) ApplyVolume(*stream);
  Unlock();
}

void TSoundManager::ApplyVolume(TSoundStream& stream) {
  const float volume = GetVolume(stream.GetGroup());
  // The stream is first given a value 0.05 away, then the real one, so it sees a change even when
  // the volume is the same as before. The direction keeps the detour within 0 to 1: 0.8 goes
  // through 0.75, and 0.3 through 0.35.
  stream.SetVolume(volume < 0.5f ? volume + 0.05f : volume - 0.05f);
  stream.SetVolume(volume);
}

void TSoundManager::SetActive(bool active) {
  Lock();
  mActive = active ? 1 : 0;
  for (size_t i = 0; i < mStreams.size(); ++i) {
    mStreams[i]->SetSystemPause(!active);
    if (active) ApplyVolumes();
  }
  Unlock();
}

void TSoundManager::Lock() { LockSoundMutex(mMutex); }

void TSoundManager::Unlock() { mMutex.unlock(); }

size_t TSoundManager::GetActiveCount() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return mStreams.size();
}

size_t TSoundManager::GetFinishedCount() {
  std::lock_guard<std::recursive_mutex> lock(mMutex);
  return mFinished.size();
}

// The caller owns the result, which the constructor has already made current, before any Init.
TSoundService* CreateSoundManager() { return new TSoundManager(); }
