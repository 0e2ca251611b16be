/*
 * Plays a spooler's data through a ring buffer of two halves, or lets a clock stand in for
 * playback when there is no buffer. CreateBuffer fills the first half, Start begins playing, and
 * repeated Service calls refill the half that is not being played until the data has run out. A
 * queued spooler takes over inside the same half, so two parts join without a gap. Service, Start,
 * Pause and Stop hold the recursive sound mutex, so they can call one another.
 */
#include "core/audio/soundstream.h"

#include <algorithm>
#include <cmath>

#include "core/audio/sound.h"
#include "core/audio/soundmanager.h"
#include "core/audio/soundmutex.h"

namespace {

constexpr const char* kFile = "soundstream";

void Check(TSndResult result, int line) {
  if (SndFailed(result)) ReportSoundError(result, kFile, line);
}

void ReleaseSpooler(TStreamSpooler*& spooler) {
  if (spooler) spooler->Release();
  spooler = nullptr;
}

void Restart(TClock& clock) {
  clock.Reset();
  clock.Resume();
}

}  // namespace

TSoundStream::TSoundStream(TSoundManager* manager, TStreamSpooler* spooler, bool loop, int group,
                           std::weak_ptr<TStreamNotify> target)
    : mManager(manager), mSpooler(spooler), mCurrentTarget(std::move(target)), mGroup(group), mLoop(loop ? 1 : 0) {
  // The manager makes the first shared_ptr to this stream here; Stop depends on that, as
  // shared_from_this needs an owner.
  mManager->AddStream(this);
}

TSoundStream::~TSoundStream() {
  ReleaseSpooler(mSpooler);
  for (std::weak_ptr<TStreamNotify>* target : {&mPendingTarget, &mCurrentTarget, &mQueuedTarget}) {
    if (std::shared_ptr<TStreamNotify> live = target->lock()) live->OnStreamFinished(this);
  }
  ReleaseSpooler(mQueuedSpooler);
  if (std::shared_ptr<TSoundInstance> instance = mInstance.lock()) instance->mStream = nullptr;
  if (mBuffer) {
    Check(mBuffer->Stop(), 83);
    mBuffer.reset();
  }
}

bool TSoundStream::CreateBuffer(int rate, int channels, int bits, float seconds) {
  TSoundMutexLock lock;
  if (!mManager->IsReady()) return false;
  TWaveFormat format;
  format.formatTag = WAVE_FORMAT_PCM;
  format.channels = static_cast<uint16_t>(channels);
  format.samplesPerSec = static_cast<uint32_t>(rate);
  format.blockAlign = static_cast<uint16_t>((bits / 8) * channels);
  format.avgBytesPerSec = uint32_t{format.blockAlign} * format.samplesPerSec;
  format.bitsPerSample = static_cast<uint16_t>(bits);
  format.extraSize = 0;

  const double wanted = static_cast<double>(format.avgBytesPerSec) * seconds + 0.5;
  uint64_t size = wanted > 0 ? static_cast<uint64_t>(std::min(wanted, double{DSBSIZE_MAX})) : 0;
  // Rounding up to 8 bytes keeps each half a multiple of 4, a whole number of 16-bit stereo
  // frames. At 22,050 Hz mono 16-bit and 0.1 seconds, 4,410 bytes become 4,416.
  size = (size + 7) / 8 * 8;
  size = std::clamp<uint64_t>(size, DSBSIZE_MIN, DSBSIZE_MAX);
  mBufferSize = static_cast<uint32_t>(size);
  mBufferSeconds = format.avgBytesPerSec > 0 ? static_cast<float>(mBufferSize) / format.avgBytesPerSec : 0.0f;

  TSoundBufferDesc desc;
  desc.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
  desc.bufferBytes = mBufferSize;
  desc.format = &format;
  TSndResult result = mManager->GetDevice()->CreateSoundBuffer(desc, mBuffer);
  if (SndFailed(result) || !mBuffer) {
    mBuffer.reset();
    Check(SndFailed(result) ? result : DSERR_GENERIC, 233);
    return false;
  }
  mNotify[0].offset = 0;
  mNotify[1].offset = mBufferSize / 2;
  mNotify[2].offset = DSBPN_OFFSETSTOP;
  result = mBuffer->SetNotificationPositions(2, mNotify);
  if (SndFailed(result)) {
    Check(result, 259);
    return false;
  }
  mCountdown = static_cast<int32_t>(mBufferSize);
  mSourceEnded = 0;
  mBufferReady = 1;
  Service(true);
  return true;
}

void TSoundStream::Start(bool singleShot) {
  TSoundMutexLock lock;
  if (singleShot) mSingleShot = 1;
  if (mBuffer) {
    SetVolume(mManager->GetVolume(mGroup));
    // While the manager is inactive nothing plays; both flags are set so that
    // SetSystemPause(false) later starts this stream.
    if (!mManager->IsActive()) {
      mPaused = 1;
      mSystemPaused = 1;
    } else if (singleShot) {
      Check(mBuffer->Play(0), 559);
    } else {
      Check(mBuffer->Play(DSBPLAY_LOOPING), 561);
    }
  }
  Restart(mClock);
}

bool TSoundStream::Service(bool initial) {
  TSoundMutexLock lock;
  if (!mBuffer) {
    // Without a buffer the stream ends when its clock, in milliseconds, has passed the spooler's
    // length in seconds.
    if (mSpooler && mSpooler->GetLength() < mClock.GetTime() / 1000.0f) {
      if (!mQueuedSpooler) return false;
      SwitchToNext();
      Restart(mClock);
    }
    return true;
  }
  const uint32_t half = mBufferSize / 2;
  uint32_t play = 0, write = 0;
  Check(mBuffer->GetCurrentPosition(&play, &write), 346);
  // With halves of 176,400 bytes, write at 12,000 picks the second half. Write at 180,000 with
  // play at 170,000 waits, because the first half is still being played. Write at 185,000 with
  // play at 180,000 picks the first half.
  int chosen;
  if (initial) chosen = 1;
  else if (write < half) chosen = 2;
  else if (play <= half) return true;
  else chosen = 1;

  if (chosen == mLastHalf) return !(mSingleShot && play >= write);
  mLastHalf = chosen;
  if (mSourceEnded) {
    // Once the data has ended, each half change takes one half off: 352,800 falls to 176,400 and
    // then 0, so what was already buffered is heard before the stop. A queued spooler keeps the
    // stream going.
    mCountdown -= static_cast<int32_t>(half);
    if (mCountdown <= 0 && !mQueuedSpooler) {
      Check(mBuffer->Stop(), 392);
      ReleaseSpooler(mSpooler);
      return false;
    }
  }
  const uint32_t offset = chosen == 1 ? 0 : half;
  void* part1 = nullptr;
  uint32_t bytes1 = 0;
  TSndResult result = mBuffer->Lock(offset, half, &part1, &bytes1, nullptr, nullptr, 0);
  if (SndFailed(result)) {
    Check(result, 409);
    return false;
  }
  uint32_t written = 0;
  mSourceEnded = !(mSpooler && mSpooler->Fill(bytes1, part1, &written, mLoop != 0));
  if (mSourceEnded && mQueuedSpooler) {
    SwitchToNext();
    // The new data starts right where the old ended: with 100,000 of 176,400 bytes written, the
    // next spooler fills the last 76,400.
    if (written < bytes1) {
      mSpooler->Rewind();
      uint32_t more = 0;
      mSourceEnded = !mSpooler->Fill(bytes1 - written, static_cast<uint8_t*>(part1) + written, &more, mLoop != 0);
    }
  }
  Check(mBuffer->Unlock(part1, bytes1, nullptr, 0), 439);
  return true;
}

void TSoundStream::SwitchToNext() {
  ReleaseSpooler(mSpooler);
  mSpooler = mQueuedSpooler;
  mQueuedSpooler = nullptr;
  mSourceEnded = 0;
  // The outgoing target is only parked here, since this can run on the service thread; the manager
  // tells pending targets from its Update on the main thread.
  mPendingTarget = mCurrentTarget;
  if (std::shared_ptr<TSoundInstance> instance = mInstance.lock()) {
    instance->mOwner = instance->mNext;
    instance->mNext.reset();
    instance->mStream = this;
  }
  mCurrentTarget = mQueuedTarget;
  mQueuedTarget.reset();
}

bool TSoundStream::QueueNext(std::weak_ptr<TStreamNotify> target, TStreamSpooler* spooler) {
  TSoundMutexLock lock;
  // On false the caller still owns the spooler; on true the stream takes it and releases one
  // queued earlier.
  if (mBufferReady && mSourceEnded && mCountdown <= 0) return false;
  mQueuedTarget = std::move(target);
  ReleaseSpooler(mQueuedSpooler);
  mQueuedSpooler = spooler;
  return true;
}

void TSoundStream::SetVolume(float volume) {
  TSoundMutexLock lock;
  const float v = std::clamp(volume, 0.0f, 1.0f);
  // The level is in hundredths of a decibel: 1.0 gives 0 and 0.5 gives -2,500. Only exactly 0 maps
  // to the minimum.
  const int32_t level = volume == 0.0f ? SOUND_VOLUME_MIN : static_cast<int32_t>(-(1.0f - v) * 5000.0f);
  if (!mBuffer) return;
  uint32_t status = 0;
  Check(mBuffer->GetStatus(&status), 639);
  if (status == DSBSTATUS_BUFFERLOST) Check(mBuffer->Restore(), 643);
  Check(mBuffer->SetVolume(level), 645);
}

void TSoundStream::Pause(bool pause) {
  TSoundMutexLock lock;
  if (mBuffer && !pause) {
    // Cleared before Start, which sets it again when the manager is inactive.
    mPaused = 0;
    Start(mSingleShot != 0);
    return;
  }
  if (mBuffer) {
    mPaused = 1;
    Check(mBuffer->Stop(), 477);
    mSystemPaused = 0;
  }
  if (pause) mClock.Pause();
  else mClock.Resume();
}

void TSoundStream::SetSystemPause(bool pause) {
  TSoundMutexLock lock;
  if (pause && !mPaused) {
    Pause(true);
    // Set after Pause, which clears it for a stream with a buffer.
    mSystemPaused = 1;
  } else if (!pause && mSystemPaused) {
    Pause(false);
    mSystemPaused = 0;
  }
}

void TSoundStream::Stop(bool toFinished) {
  TSoundMutexLock lock;
  if (mStopped) return;
  mStopped = 1;
  if (mBuffer) Check(mBuffer->Stop(), 591);
  ReleaseSpooler(mQueuedSpooler);
  mQueuedTarget.reset();
  // This reference keeps the stream alive while the manager drops its own.
  std::shared_ptr<TSoundStream> self = shared_from_this();
  if (toFinished) mManager->MoveToFinished(self);
  else mManager->RemoveStream(self);
}
