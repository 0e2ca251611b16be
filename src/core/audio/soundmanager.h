// The sound manager: the one sound device of the program, the owner of every playing stream, the
// master and per-group volumes, and the service thread that keeps the stream buffers filled.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "core/audio/sounddevice.h"
#include "core/platform/platformservices.h"
#include "core/platform/tasks.h"

class TSoundStream;

// Logs a failed device call of a sound source file; an out-of-video-memory result first tells
// the platform.
void ReportSoundError(TSndResult result, const char* file, int line);

class TSoundManager : public TSoundService {
 public:
  static constexpr const char* kMutexName = "TSoundManagerMutex";
  // The service thread walks the streams once more than this has passed since its last walk.
  static constexpr int kServicePeriodMs = 500;
  static constexpr uint32_t kThreadSleepMs = 50;

  // Installs the sound mutex; no device, no thread.
  TSoundManager();
  // Stops and awaits the service thread, then destroys every stream without calling callbacks.
  ~TSoundManager() override;
  TSoundManager(const TSoundManager&) = delete;
  TSoundManager& operator=(const TSoundManager&) = delete;

  // Starts the service thread and opens the device with a 44,100 Hz 16-bit stereo primary
  // buffer. True at once when ready; false on a device failure (the game then runs silent).
  bool Init() override;
  // Main thread, once per idle pass: destroys the finished streams and tells pending targets.
  void Update() override;
  // False pauses every active stream, true resumes them and applies the volumes again.
  void SetActive(bool active) override;
  // Master x the group's factor; the master alone for a group without a factor (and for -1).
  float GetVolume(int group) override;
  void SetVolume(float volume) override;
  void SetCategoryVolume(int group, float volume);
  void ApplyVolumes();
  void ApplyVolume(TSoundStream& stream);

  // The service thread's work; the caller holds the mutex.
  void ServiceStreams(bool toFinished);
  // Takes the first shared reference to a new stream.
  void AddStream(TSoundStream* stream);
  void RemoveStream(const std::shared_ptr<TSoundStream>& stream);
  // The caller holds the mutex. A stream not in the active list is left alone.
  void MoveToFinished(const std::shared_ptr<TSoundStream>& stream);

  void Lock();
  void Unlock();

  // The sound manager while one exists (the platform's; the one a test made), else null.
  static TSoundManager* Current();

  bool IsReady() const { return mReady != 0; }
  bool IsShuttingDown() const { return mShuttingDown != 0; }
  bool IsActive() const { return mActive != 0; }
  // Null until Init has opened it.
  TSoundDevice* GetDevice() { return mDevice.get(); }
  size_t GetActiveCount();
  size_t GetFinishedCount();

 private:
  void PollStreams(bool toFinished);
  void RestartClock();
  void ThreadProc();

  TClock mClock;
  uint8_t mReady = 0;
  uint8_t mShuttingDown = 0;
  uint8_t mActive = 1;

  std::recursive_mutex mMutex;
  std::unique_ptr<TSoundDevice> mDevice;
  std::unique_ptr<TSoundBuffer> mPrimary;
  std::vector<std::shared_ptr<TSoundStream>> mStreams;
  std::vector<std::shared_ptr<TSoundStream>> mFinished;
  float mMasterVolume = 1.0f;
  std::map<int, float> mGroupFactors;
  std::thread mThread;
  std::atomic<uint8_t> mStop{0};
};

// The factory the platform makes its sound manager with (TPlatformFactories::soundManager).
TSoundService* CreateSoundManager();
