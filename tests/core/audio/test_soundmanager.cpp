// ctest-labels: unit audio
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "core/audio/sounddevices.h"
#include "core/audio/soundmanager.h"
#include "core/audio/soundmutex.h"
#include "core/audio/soundstream.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "mutexwatch.h"

namespace {

// Tests TSoundManager and TSoundStream together: device set-up, volumes, buffer sizes, ends of
// sounds, pausing, stopping, chaining and shutdown. Play builds a stream over a TToneSource, and
// Walk does under the lock what the service thread does. A walk moves an ended stream from the
// active to the finished list, and Update on the main thread then tells its TNotifyProbe. Time
// comes from gNow, which is atomic because the manager's thread may read it while a test changes
// it. Test order matters: the clock must move by more than 500 ms before a walk does anything.
std::atomic<uint32_t> gNow{1000};
uint32_t TestTime() { return gNow.load(); }

// 16-bit PCM of the given length whose bytes count up.
class TToneSource : public TSoundDataSource {
 public:
  TToneSource(int rate, int channels, double seconds) : mRate(rate), mChannels(channels), mSeconds(seconds) {
    mBytes = static_cast<uint32_t>(seconds * rate) * 2 * static_cast<uint32_t>(channels);
  }
  uint32_t Read(void* destination, uint32_t position, uint32_t count) override {
    if (position >= mBytes) return 0;
    count = std::min(count, mBytes - position);
    auto* out = static_cast<uint8_t*>(destination);
    // The value depends on the position alone, so the data is the same however the reads are
    // split; it wraps at 256, which makes byte 255 zero.
    for (uint32_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(position + i + 1);
    return count;
  }
  uint64_t GetTotalBytes() override { return mBytes; }
  int GetRate() override { return mRate; }
  int GetChannels() override { return mChannels; }
  double GetSeconds() override { return mSeconds; }

 private:
  int mRate, mChannels;
  double mSeconds;
  uint32_t mBytes;
};

// Counts notifications and whether the manager was shutting down at the time.
class TNotifyProbe : public TStreamNotify {
 public:
  // The manager may be null here if mManager is set before the first notification, which reads it.
  explicit TNotifyProbe(TSoundManager* manager) : mManager(manager) {}
  void OnStreamFinished(TSoundStream* stream) override {
    ++mCalls;
    // Lets a test tell the ends caused by the manager's destruction from ordinary ones.
    if (mManager->IsShuttingDown()) ++mShutdownCalls;
    stream->ClearPendingTarget();
  }
  TSoundManager* mManager;
  int mCalls = 0;
  int mShutdownCalls = 0;
};

// Which step of the device set-up fails.
enum class TFail { None, Create, Cooperative, Primary };
// Read by both the factory and the device it makes, so it must be set before Init is called.
TFail gFail = TFail::None;

// Wraps a null device and passes calls on to it, except for the one step that gFail names. It also
// keeps what the manager asked for, so the tests can look at it.
class TFailingDevice : public TSoundDevice {
 public:
  TSndResult GetCaps(TSoundCaps* caps) override { return mInner->GetCaps(caps); }
  TSndResult SetCooperativeLevel(TSoundWindow window, uint32_t level) override {
    // Stored before the failure check, so the requested level is known even when the call is
    // refused.
    mLevel = level;
    return gFail == TFail::Cooperative ? DSERR_INVALIDPARAM : mInner->SetCooperativeLevel(window, level);
  }
  TSndResult CreateSoundBuffer(const TSoundBufferDesc& desc, std::unique_ptr<TSoundBuffer>& buffer) override {
    if (gFail == TFail::Primary && (desc.flags & DSBCAPS_PRIMARYBUFFER)) return DSERR_OUTOFMEMORY;
    TSndResult result = mInner->CreateSoundBuffer(desc, buffer);
    if (desc.flags & DSBCAPS_PRIMARYBUFFER) buffer->GetFormat(&mPrimaryFormat);
    return result;
  }
  std::unique_ptr<TSoundDevice> mInner = CreateNullSoundDevice();
  uint32_t mLevel = 0;
  TWaveFormat mPrimaryFormat{};
};

TSndResult TestDevice(std::unique_ptr<TSoundDevice>& device) {
  // Returns before a device is made, so the pointer stays as the caller passed it.
  if (gFail == TFail::Create) return DSERR_NODRIVER;
  device = std::make_unique<TFailingDevice>();
  return DS_OK;
}

class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 1000;
    // A test may leave this set to a failure, so it starts each test afresh.
    gFail = TFail::None;
    mPreviousTime = SetPlatformTimeSource(&TestTime);
    mPreviousFactory = SetSoundDeviceFactory(&TestDevice);
  }
  void TearDown() override {
    SetSoundDeviceFactory(mPreviousFactory);
    SetPlatformTimeSource(mPreviousTime);
  }

  // A stream over a tone, with or without a buffer, started.
  TSoundStream* Play(TSoundManager& manager, double seconds, bool loop, int group,
                     const std::shared_ptr<TNotifyProbe>& probe, int rate = 44100, int channels = 2) {
    auto source = std::make_shared<TToneSource>(rate, channels, seconds);
    // No test deletes the stream. It ends through Stop, a walk or the manager's destruction, and
    // the pointer must not be used once it has ended.
    auto* stream = new TSoundStream(&manager, new TStreamSpooler(source), loop, group, probe);
    // Has to come before Start, because the buffer seconds are 0 until a buffer exists.
    stream->CreateBuffer(rate, channels, 16, 2.0f);
    // Single-shot means that a sound which does not loop is shorter than the buffer: 0.5 s is, in
    // a 2 s buffer, while exactly 2.0 s is not. Without a device the buffer seconds are 0, so no
    // sound is.
    stream->Start(!loop && seconds < stream->GetBufferSeconds());
    return stream;
  }

  // One walk of the service thread's work, as the thread does it.
  static void Walk(TSoundManager& manager) {
    manager.Lock();
    manager.ServiceStreams(true);
    manager.Unlock();
  }

  static int32_t VolumeOf(TSoundStream* stream) {
    // Starts outside the valid range of -10000 to 0, so a level that is not filled in cannot pass
    // for a real one.
    int32_t volume = 1;
    stream->GetBuffer()->GetVolume(&volume);
    return volume;
  }
  static uint32_t StatusOf(TSoundStream* stream) {
    uint32_t status = 0;
    stream->GetBuffer()->GetStatus(&status);
    return status;
  }

  TTimeSourceFn mPreviousTime = nullptr;
  TSoundDeviceFactory mPreviousFactory = nullptr;
};

}  // namespace

TEST_F(SoundManagerTest, InitOpensTheDeviceOrFailsWithTheLineOfTheFailingStep) {
  // No device at all was logged by the device layer in plain words: no "DX Error" line for it.
  struct TCase {
    TFail fail;
    bool fails;
    // Null where no "DX Error" line is expected. The text stops before the line number, so that
    // number is not compared; the codes are those of the results that TFailingDevice returns.
    const char* line;
  } cases[] = {
      {TFail::None, false, nullptr},
      {TFail::Create, true, nullptr},
      {TFail::Cooperative, true, "DX Error:  (0x80070057), File soundmanager, Line "},
      {TFail::Primary, true, "DX Error:  (0x8007000e), File soundmanager, Line "},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fail));
    gFail = c.fail;
    TLogCapture log;
    TSoundManager manager;
    const bool ok = manager.Init();
    EXPECT_EQ(ok, !c.fails);
    EXPECT_EQ(manager.IsReady(), ok);
    if (c.fails) {
      if (c.line) {
        EXPECT_TRUE(log.Contains(c.line)) << (log.Lines().empty() ? "" : log.Lines()[0]);
      } else {
        EXPECT_FALSE(log.Contains("DX Error"));
      }
      // The device is dropped even when it was created and a later step failed.
      EXPECT_EQ(manager.GetDevice(), nullptr);
    } else {
      EXPECT_TRUE(log.Lines().empty());
      // The cast holds because TestDevice makes no other kind of device.
      auto* device = static_cast<TFailingDevice*>(manager.GetDevice());
      ASSERT_NE(device, nullptr);
      EXPECT_EQ(device->mLevel, uint32_t{DSSCL_PRIORITY});
      EXPECT_EQ(device->mPrimaryFormat.samplesPerSec, 44100u);
      EXPECT_EQ(device->mPrimaryFormat.channels, 2);
      EXPECT_EQ(device->mPrimaryFormat.bitsPerSample, 16);
      EXPECT_EQ(device->mPrimaryFormat.avgBytesPerSec, 176400u);
      EXPECT_TRUE(manager.Init());  // already ready: no second device
      EXPECT_EQ(manager.GetDevice(), device);
    }
  }
}

TEST_F(SoundManagerTest, InstallsItsMutexWhileItLives) {
  {
    TSoundManager manager;
    TMutexWaitWatch watch;
    // Taken through the free function while the other thread goes through the manager: if the
    // thread waits, both use the same mutex.
    LockSoundMutex();
    std::atomic<bool> got{false};
    std::thread other([&] {
      watch.Track();
      manager.Lock();
      got = true;
      manager.Unlock();
      watch.Done();
    });
    // The other thread cannot have it while this one holds the sound mutex.
    EXPECT_TRUE(watch.BlockedFirst());
    EXPECT_FALSE(got.load());
    // Must come before the join, or this thread would wait for one that waits for it.
    UnlockSoundMutex();
    other.join();
    EXPECT_TRUE(got.load());
  }
  // Without a manager locking does nothing (and does not block).
  LockSoundMutex();
  UnlockSoundMutex();
}

TEST_F(SoundManagerTest, VolumesAreMasterTimesGroupFactor) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  auto probe = std::make_shared<TNotifyProbe>(&manager);
  // Both streams start before any volume is set, so the later calls have to reach streams that are
  // already playing.
  TSoundStream* music = Play(manager, 10.0, true, 1001, probe);
  TSoundStream* effect = Play(manager, 10.0, true, 1000, probe);
  // Group -1 asks for the master volume alone.
  EXPECT_FLOAT_EQ(manager.GetVolume(-1), 1.0f);
  EXPECT_FLOAT_EQ(manager.GetVolume(1000), 1.0f);  // never set: the master alone
  EXPECT_EQ(VolumeOf(music), 0);

  manager.SetCategoryVolume(1001, 0.0f);
  manager.SetCategoryVolume(1000, 0.5f);
  EXPECT_FLOAT_EQ(manager.GetVolume(1001), 0.0f);
  EXPECT_EQ(VolumeOf(music), SOUND_VOLUME_MIN);
  EXPECT_EQ(VolumeOf(effect), -2500);

  // 0.5 for the master times 0.5 for group 1000 is 0.25, and (0.25 - 1) x 5000 gives the level
  // -3750. Group 1001 stays at the minimum because its factor is 0.
  manager.SetVolume(0.5f);
  EXPECT_FLOAT_EQ(manager.GetVolume(-1), 0.5f);
  EXPECT_FLOAT_EQ(manager.GetVolume(1000), 0.25f);
  EXPECT_FLOAT_EQ(manager.GetVolume(7), 0.5f);
  EXPECT_EQ(VolumeOf(effect), -3750);
  EXPECT_EQ(VolumeOf(music), SOUND_VOLUME_MIN);
}

// Between 0 and 1 the level is (volume - 1) x 5000, so 0.5 gives -2500 and 0.001 gives -4995.
// Exactly 0 jumps to the minimum of -10000, and values above 1 count as full volume.
TEST_F(SoundManagerTest, StreamVolumeMapsToAttenuation) {
  struct TCase {
    float volume;
    int32_t level;
  } cases[] = {{0.0f, -10000}, {0.5f, -2500}, {1.0f, 0}, {1.5f, 0}, {-1.0f, -5000}, {0.001f, -4995}};
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  TSoundStream* stream = Play(manager, 10.0, true, 1000, nullptr);
  for (const TCase& c : cases) {
    stream->SetVolume(c.volume);
    EXPECT_EQ(VolumeOf(stream), c.level) << c.volume;
  }
  // A lost buffer is restored when the next volume is set.
  stream->GetBuffer()->SimulateLoss();
  stream->SetVolume(1.0f);
  EXPECT_EQ(StatusOf(stream) & DSBSTATUS_BUFFERLOST, 0u);
}

// Two seconds of 22,050 Hz mono are 22050 x 2 x 2 = 88,200 bytes. At 11,025 Hz they would be
// 44,100, but the size goes up to 44,104, the next multiple of 8; the other two sizes already
// divide by 8.
TEST_F(SoundManagerTest, BufferSizeFollowsTheSourceFormat) {
  struct TCase {
    int rate, channels;
    uint32_t bytes;
  } cases[] = {{44100, 2, 352800}, {22050, 1, 88200}, {11025, 1, 44104}};
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  for (const TCase& c : cases) {
    TSoundStream* stream = Play(manager, 10.0, true, 1000, nullptr, c.rate, c.channels);
    EXPECT_EQ(stream->GetBufferSize(), c.bytes) << c.rate;
    // The tolerance allows for the rounded size: 44,104 bytes last 2.0002 s.
    EXPECT_NEAR(stream->GetBufferSeconds(), 2.0f, 0.001f);
  }
  // Without a ready manager no buffer is made; the buffer seconds stay 0.
  TSoundManager silent;
  // This manager has not been initialised, yet starting a stream on it must work.
  TSoundStream* stream = Play(silent, 1.0, false, 1000, nullptr);
  EXPECT_EQ(stream->GetBuffer(), nullptr);
  EXPECT_EQ(stream->GetBufferSeconds(), 0.0f);
}

TEST_F(SoundManagerTest, WithoutDeviceStreamsEndAfterTheirLengthAndNotifyAtUpdate) {
  gFail = TFail::Create;
  TSoundManager manager;
  EXPECT_FALSE(manager.Init());  // the thread runs, the walk clock starts now
  auto probe = std::make_shared<TNotifyProbe>(&manager);
  Play(manager, 0.7, false, 1000, probe);
  // now is an absolute time. Walks take place at 1501 and 2002, each 501 ms after the one before
  // or after Init; 1900 is only 399 ms after a walk. At 2002 the 700 ms sound has had 1,002 ms, so
  // it moves to the finished list.
  struct TStep {
    uint32_t now;
    size_t active, finished;
  } steps[] = {
      {1500, 1, 0},  // 500 ms since Init: no walk
      {1501, 1, 0},  // walk; 501 ms of a 700 ms sound
      {1900, 1, 0},  // no walk
      {2002, 0, 1},  // walk: ended
  };
  for (const TStep& s : steps) {
    gNow = s.now;
    Walk(manager);
    EXPECT_EQ(manager.GetActiveCount(), s.active) << s.now;
    EXPECT_EQ(manager.GetFinishedCount(), s.finished) << s.now;
    // A walk only moves the stream between lists; telling the target is left to Update.
    EXPECT_EQ(probe->mCalls, 0);
  }
  manager.Update();
  EXPECT_EQ(manager.GetFinishedCount(), 0u);
  EXPECT_EQ(probe->mCalls, 1);
  EXPECT_EQ(probe->mShutdownCalls, 0);
}

TEST_F(SoundManagerTest, ShortSoundPlaysOnceAndEndsAfterThePlayCursorPassesTheMiddle) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  auto probe = std::make_shared<TNotifyProbe>(&manager);
  TSoundStream* stream = Play(manager, 0.5, false, 1000, probe);
  EXPECT_TRUE(stream->IsSingleShot());
  EXPECT_EQ(StatusOf(stream), uint32_t{DSBSTATUS_PLAYING});  // not looping
  gNow = 1501;  // cursor in the first half: the second half gets silence
  Walk(manager);
  EXPECT_EQ(manager.GetActiveCount(), 1u);
  // The buffer lasts 2 s, so its middle is at 1,000 ms and the cursor is now at 1,002. The 0.5 s
  // sound is therefore retired about half a second after its last sample.
  gNow = 2002;  // cursor past the middle
  Walk(manager);
  EXPECT_EQ(manager.GetActiveCount(), 0u);
  EXPECT_EQ(manager.GetFinishedCount(), 1u);
  manager.Update();
  EXPECT_EQ(probe->mCalls, 1);

  // Exactly 2.0 s is streamed, not single-shot; a looping sound never ends by itself.
  TSoundStream* exact = Play(manager, 2.0, false, 1000, nullptr);
  EXPECT_FALSE(exact->IsSingleShot());
  EXPECT_EQ(StatusOf(exact), uint32_t{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
  // Shorter than the buffer, but looping, so it is not single-shot and has no end to reach.
  Play(manager, 0.3, true, 1000, nullptr);
  // Steps of 501 ms let every call to Walk do its work.
  for (uint32_t now = 2600; now <= 12000; now += 501) {
    gNow = now;
    Walk(manager);
  }
  EXPECT_EQ(manager.GetActiveCount(), 1u);  // the 2.0 s sound has ended, the loop plays on
}

TEST_F(SoundManagerTest, SetActivePausesAndResumesStreams) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  TSoundStream* playing = Play(manager, 10.0, true, 1000, nullptr);
  gNow = 1250;
  manager.SetActive(false);
  uint32_t stoppedAt = 0, write = 0;
  playing->GetBuffer()->GetCurrentPosition(&stoppedAt, &write);
  EXPECT_EQ(stoppedAt, 44100u);  // 250 ms of 44,100 Hz stereo
  // The 650 ms spent inactive must not move the play cursor.
  gNow = 1900;
  EXPECT_FALSE(manager.IsActive());
  EXPECT_TRUE(playing->IsPaused());
  EXPECT_EQ(StatusOf(playing) & DSBSTATUS_PLAYING, 0u);

  // Started while inactive: silent and paused until activation, which applies the volume.
  manager.SetCategoryVolume(1001, 0.5f);
  TSoundStream* late = Play(manager, 10.0, true, 1001, nullptr);
  EXPECT_TRUE(late->IsPaused());
  EXPECT_EQ(StatusOf(late) & DSBSTATUS_PLAYING, 0u);
  // Differs from the 0.5 of group 1001, so the level of -2500 found later shows that activation
  // applied the group's volume.
  late->SetVolume(1.0f);

  manager.SetActive(true);
  for (TSoundStream* stream : {playing, late}) {
    EXPECT_FALSE(stream->IsPaused());
    EXPECT_EQ(StatusOf(stream), uint32_t{DSBSTATUS_PLAYING | DSBSTATUS_LOOPING});
  }
  EXPECT_EQ(VolumeOf(late), -2500);
  uint32_t resumedAt = 0;
  playing->GetBuffer()->GetCurrentPosition(&resumedAt, &write);
  // The clock has not moved since activation, so the position must match exactly.
  EXPECT_EQ(resumedAt, stoppedAt);  // from where it stopped

  // A stream paused by its owner stays paused across activation.
  playing->Pause(true);
  manager.SetActive(false);
  manager.SetActive(true);
  EXPECT_TRUE(playing->IsPaused());
}

TEST_F(SoundManagerTest, StopRemovesAtOnceOrMovesToFinished) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  auto probe = std::make_shared<TNotifyProbe>(&manager);
  TSoundStream* now = Play(manager, 10.0, true, 1000, probe);
  TSoundStream* later = Play(manager, 10.0, true, 1000, probe);
  // Stop changes the lists that the service thread walks, so the lock is held around it.
  manager.Lock();
  now->Stop(false);
  EXPECT_EQ(probe->mCalls, 1);  // destroyed within the call
  // Stopped but not yet told: the stream waits on the finished list until Update.
  later->Stop(true);
  later->Stop(true);  // only the first call acts
  manager.Unlock();
  EXPECT_EQ(manager.GetActiveCount(), 0u);
  EXPECT_EQ(manager.GetFinishedCount(), 1u);
  EXPECT_EQ(probe->mCalls, 1);
  manager.Update();
  EXPECT_EQ(probe->mCalls, 2);
}

TEST_F(SoundManagerTest, DestroyingTheManagerEndsStreamsWhileShuttingDown) {
  // Made before the manager so that it outlives it and its counts can still be read; the manager's
  // address is filled in below.
  auto probe = std::make_shared<TNotifyProbe>(nullptr);
  {
    TSoundManager manager;
    probe->mManager = &manager;
    ASSERT_TRUE(manager.Init());
    Play(manager, 10.0, true, 1000, probe);
    // Already on the finished list with no Update to follow, so the manager's destructor has to
    // report this one as well as the stream that still plays.
    Play(manager, 0.2, false, 1000, probe)->Stop(true);
  }
  EXPECT_EQ(probe->mCalls, 2);
  EXPECT_EQ(probe->mShutdownCalls, 2);
}

TEST_F(SoundManagerTest, ChainedSoundContinuesOnTheSameStream) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  auto first = std::make_shared<TNotifyProbe>(&manager);
  auto second = std::make_shared<TNotifyProbe>(&manager);
  TSoundStream* stream = Play(manager, 0.5, false, 1000, first);
  auto next = std::make_shared<TToneSource>(44100, 2, 3.0);
  // The stream gets the next sound's data together with the target that is to hear of that sound's
  // end.
  EXPECT_TRUE(stream->QueueNext(second, new TStreamSpooler(next)));
  gNow = 1501;
  Walk(manager);  // the switch happened in the first fill
  manager.Update();              // tells the first target at the switch
  EXPECT_EQ(first->mCalls, 1);
  EXPECT_EQ(second->mCalls, 0);
  // A second Update must not report the same switch again.
  manager.Update();
  EXPECT_EQ(first->mCalls, 1);
  manager.Lock();
  stream->Stop(false);
  manager.Unlock();
  // Stopping tells the target of the sound now playing; the first one was told at the switch and
  // is not told again.
  EXPECT_EQ(second->mCalls, 1);
}

TEST_F(SoundManagerTest, ServiceThreadRetiresEndedStreams) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  auto probe = std::make_shared<TNotifyProbe>(&manager);
  // No call to Walk follows, so the manager's own thread has to move the stream to the finished
  // list.
  Play(manager, 0.2, false, 1000, probe);
  // The injected clock moves on 20 ms per real millisecond; the thread must notice the end itself.
  for (int i = 0; i < 2000 && manager.GetFinishedCount() == 0; ++i) {
    gNow = 1000 + 20 * static_cast<uint32_t>(i);
    // Gives the service thread real time to run. The loop ends as soon as the stream is retired,
    // and 2,000 turns limit the wait if it is not.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(manager.GetFinishedCount(), 1u);
  EXPECT_EQ(manager.GetActiveCount(), 0u);
  EXPECT_EQ(probe->mCalls, 0);  // only the main thread tells
  manager.Update();
  EXPECT_EQ(probe->mCalls, 1);
}
