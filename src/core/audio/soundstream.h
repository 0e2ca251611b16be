// A sound stream: one playback through a secondary buffer of 2.0 seconds that is played as a ring
// and refilled half by half from a spooler. Without a buffer it runs silently on its clock for the
// length of its data.
#pragma once

#include <cstdint>
#include <memory>

#include "core/audio/sounddevice.h"
#include "core/audio/spooler.h"
#include "core/platform/tasks.h"

class TSoundManager;
class TSoundStream;
class TSoundInstance;

// Told when the part of a stream that played its data has ended.
class TStreamNotify {
 public:
  virtual ~TStreamNotify() = default;
  virtual void OnStreamFinished(TSoundStream* stream) = 0;
};

class TSoundStream : public std::enable_shared_from_this<TSoundStream> {
 public:
  // Takes the spooler; the manager takes the first shared reference to the stream.
  TSoundStream(TSoundManager* manager, TStreamSpooler* spooler, bool loop, int group,
               std::weak_ptr<TStreamNotify> target);
  // Main thread, with the sound mutex held: tells the pending, current and queued targets.
  virtual ~TSoundStream();
  TSoundStream(const TSoundStream&) = delete;
  TSoundStream& operator=(const TSoundStream&) = delete;

  // False when the manager is not ready or the buffer could not be made.
  bool CreateBuffer(int rate, int channels, int bits, float seconds);
  void Start(bool singleShot);
  // False when the stream has ended.
  bool Service(bool initial);
  void SetVolume(float volume);
  void Pause(bool pause);
  void SetSystemPause(bool pause);
  // Only the first call acts; the stream leaves the manager (to its finished list, or at once).
  void Stop(bool toFinished);
  // False when the stream has already played out its data.
  bool QueueNext(std::weak_ptr<TStreamNotify> target, TStreamSpooler* spooler);
  void SwitchToNext();
  void SetInstance(std::weak_ptr<TSoundInstance> instance) { mInstance = std::move(instance); }
  std::shared_ptr<TSoundInstance> GetInstance() { return mInstance.lock(); }
  std::shared_ptr<TStreamNotify> GetCurrentTarget() { return mCurrentTarget.lock(); }

  int GetGroup() const { return mGroup; }
  float GetBufferSeconds() const { return mBufferSeconds; }
  uint32_t GetBufferSize() const { return mBufferSize; }
  TSoundBuffer* GetBuffer() { return mBuffer.get(); }
  bool IsPaused() const { return mPaused != 0; }
  bool IsSingleShot() const { return mSingleShot != 0; }
  std::shared_ptr<TStreamNotify> GetPendingTarget() { return mPendingTarget.lock(); }
  void ClearPendingTarget() { mPendingTarget.reset(); }

 private:
  TSoundManager* mManager;
  TStreamSpooler* mSpooler;
  TStreamSpooler* mQueuedSpooler = nullptr;
  std::weak_ptr<TStreamNotify> mCurrentTarget;
  std::weak_ptr<TStreamNotify> mQueuedTarget;
  std::weak_ptr<TStreamNotify> mPendingTarget;
  std::weak_ptr<TSoundInstance> mInstance;
  std::unique_ptr<TSoundBuffer> mBuffer;
  TPositionNotify mNotify[3];
  uint8_t mSourceEnded = 1;
  uint8_t mSingleShot = 0;
  uint32_t mBufferSize = 0;
  float mBufferSeconds = 0;
  int32_t mCountdown = 0;
  int mGroup;
  uint8_t mLoop;
  uint8_t mPaused = 0;
  uint8_t mSystemPaused = 0;
  uint8_t mStopped = 0;
  uint8_t mBufferReady = 0;
  TClock mClock;
  int mLastHalf = 0;
};
