// ctest-labels: unit audio
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/audio/sound.h"
#include "core/audio/sounddevices.h"
#include "core/audio/soundmanager.h"
#include "core/platform/enginecontext.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "mutexwatch.h"

namespace {

// Plays sounds through TSound, TSoundInstance and TSoundManager on the null device and checks who
// is told of their end, and when. The fixture puts in a clock, a device factory and a builder for
// "tone" names, then restores what was there before. Time stands still until a test changes gNow,
// which is atomic because the manager's service thread runs beside the test. Run moves the clock,
// walks the streams under the manager's lock and then calls Update, which delivers the reports.
// Stop reports from within its own call instead.
std::atomic<uint32_t> gNow{1000};
uint32_t TestTime() { return gNow.load(); }

// Silence of a given length, 44,100 Hz stereo.
class TQuietSource : public TSoundDataSource {
 public:
  // The cast cuts to whole frames before multiplying by 4 bytes a frame (two 16-bit channels): 0.5
  // s gives 22,050 frames, so 88,200 bytes.
  explicit TQuietSource(double seconds) : mSeconds(seconds) { mBytes = static_cast<uint32_t>(seconds * 44100) * 4; }
  uint32_t Read(void* destination, uint32_t position, uint32_t count) override {
    // Past the end nothing is read; this also keeps the unsigned subtraction below from wrapping
    // round.
    if (position >= mBytes) return 0;
    count = std::min(count, mBytes - position);
    std::fill_n(static_cast<uint8_t*>(destination), count, uint8_t{0});
    return count;
  }
  uint64_t GetTotalBytes() override { return mBytes; }
  int GetRate() override { return 44100; }
  int GetChannels() override { return 2; }
  double GetSeconds() override { return mSeconds; }

 private:
  double mSeconds;
  uint32_t mBytes;
};

// "<seconds>.tone" names a sound of that length; "missing.tone" fails. Records each request.
class TToneBuilder : public TSoundDataSourceBuilder {
 public:
  std::shared_ptr<TSoundDataSource> Build(const TString& name, bool streaming) override {
    // Recorded before the name is looked at, so requests that fail are counted too.
    mRequests.push_back(std::string(name.CStr()) + (streaming ? " stream" : " memory"));
    const std::string text = name.CStr();
    if (text.find("missing") != std::string::npos) return nullptr;
    const size_t slash = text.rfind('/');
    // Parsing starts after the last slash and atof stops at the first character that does not fit:
    // "sfx/0.5.tone" gives 0.5, "music/2.tone" gives 2.
    return std::make_shared<TQuietSource>(std::atof(text.c_str() + (slash == std::string::npos ? 0 : slash + 1)));
  }
  std::vector<std::string> mRequests;
};

// Holds strong references, so a recorded instance lives at least as long as the record and can be
// compared later.
struct TCall {
  std::shared_ptr<TSoundInstance> instance;
  std::shared_ptr<TSound> next;
};

class TRecorder : public TSoundCallBack {
 public:
  void OnSoundFinished(const std::shared_ptr<TSoundInstance>& instance, const std::shared_ptr<TSound>& next) override {
    mCalls.push_back({instance, next});
  }
  std::vector<TCall> mCalls;
};

TSndResult NullDevice(std::unique_ptr<TSoundDevice>& device) {
  device = CreateNullSoundDevice();
  return DS_OK;
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 1000;
    mPreviousTime = SetPlatformTimeSource(&TestTime);
    mPreviousFactory = SetSoundDeviceFactory(&NullDevice);
    // Registers the address of a fixture member, so the entry has to be gone before the fixture
    // is.
    TSoundDataSourceBuilder::Register("tone", &mBuilder);
  }
  void TearDown() override {
    TSoundDataSourceBuilder::ClearRegistry();
    SetSoundDeviceFactory(mPreviousFactory);
    SetPlatformTimeSource(mPreviousTime);
  }

  // Moves the clock on by steps of 501 ms, each followed by a walk and an idle pass.
  void Run(TSoundManager& manager, int steps) {
    for (int i = 0; i < steps; ++i) {
      // A walk does its work only when more than 500 ms have passed since the last one, so 501
      // makes each step count.
      gNow = gNow + 501;
      manager.Lock();
      manager.ServiceStreams(true);
      manager.Unlock();
      // Called after the lock is released; callbacks for the streams that the walk retired are
      // told from here.
      manager.Update();
    }
  }

  // Not passed to TSound::Get, yet the sounds that Get makes are found in it by key.
  TAssetManager mAssets;
  TToneBuilder mBuilder;
  TTimeSourceFn mPreviousTime = nullptr;
  TSoundDeviceFactory mPreviousFactory = nullptr;
};

}  // namespace

// The key is the name without its options, then the in-memory flag, then the group. A group option
// beats the argument, as -1 does over 5 in the last case; other options such as loop leave the
// argument's group in place.
TEST_F(SoundTest, GetParsesTheGroupOptionAndCachesByKey) {
  struct TCase {
    const char* name;
    bool inMemory;
    int group;
    const char* key;
    int playedGroup;
    const char* request;
  } cases[] = {
      {"sfx/1.tone?group=7", true, 1000, "sfx/1.tone;1;7", 7, "sfx/1.tone memory"},
      {"sfx/1.tone?loop=1", true, 1000, "sfx/1.tone;1;1000", 1000, "sfx/1.tone memory"},
      {"music/2.tone", false, 1001, "music/2.tone;0;1001", 1001, "music/2.tone stream"},
      {"x/3.tone?a=b&group=-1", false, 5, "x/3.tone;0;-1", -1, "x/3.tone stream"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    mBuilder.mRequests.clear();
    // Keeping this reference through the loop body is what makes the second Get find a live sound
    // instead of building one.
    std::shared_ptr<TSound> sound = TSound::Get(c.name, c.inMemory, c.group);
    ASSERT_TRUE(sound);
    EXPECT_EQ(mAssets.Find(c.key), sound);
    EXPECT_EQ(sound->GetData()->mGroup, c.playedGroup);
    ASSERT_EQ(mBuilder.mRequests.size(), 1u);
    EXPECT_EQ(mBuilder.mRequests[0], c.request);
    EXPECT_EQ(TSound::Get(c.name, c.inMemory, c.group), sound);  // live: the same object, no new source
    EXPECT_EQ(mBuilder.mRequests.size(), 1u);
    // The flag is part of the key, so the same name with the other flag is a separate sound.
    EXPECT_NE(TSound::Get(c.name, !c.inMemory, c.group), sound);
  }
  std::shared_ptr<TAsset> asset = TSound::Get("1.tone", true, 0);
  EXPECT_EQ(TSound::Cast(asset), asset);
  EXPECT_TRUE(asset->IsKindOf(TAsset::ClassId()));
  EXPECT_EQ(std::string(asset->GetClassName().CStr()), "TSound");
}

// The builders are the engine context's: a fresh context has none of its outer one's, and its own
// go with it, the outer one's serving again.
TEST_F(SoundTest, DataSourceBuildersBelongToTheirEngineContext) {
  // Declared outside the scope so that it outlives the registration pointing to it and can be read
  // afterwards.
  TToneBuilder inner;
  {
    TEngineContextScope engine;
    EXPECT_EQ(TSoundDataSourceBuilder::Find("sfx/1.tone", false), nullptr);
    TSoundDataSourceBuilder::Register("tone", &inner);
    EXPECT_NE(TSoundDataSourceBuilder::Find("sfx/2.tone", false), nullptr);
  }
  EXPECT_NE(TSoundDataSourceBuilder::Find("sfx/3.tone", true), nullptr);
  // The two lists also show that the failed lookup of sfx/1.tone reached neither builder.
  EXPECT_EQ(inner.mRequests, std::vector<std::string>{"sfx/2.tone memory"});
  EXPECT_EQ(mBuilder.mRequests, std::vector<std::string>{"sfx/3.tone stream"});
}

// An empty name fails without a log line or a request. A failed load is not remembered, so two
// tries give two requests and two lines, with the options cut from the logged name.
TEST_F(SoundTest, MissingFileLogsOnEveryGet) {
  TLogCapture log;
  EXPECT_FALSE(TSound::Get("", true, 0));
  EXPECT_TRUE(log.Lines().empty());
  for (int i = 0; i < 2; ++i) EXPECT_FALSE(TSound::Get("sfx/missing.tone?group=3", true, 1000));
  EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(),
                       std::string("TSound::Get: No valid sound file found: sfx/missing.tone")),
            2);
  EXPECT_EQ(mBuilder.mRequests.size(), 2u);
}

// Loading works without a manager; only Play fails, with a null instance and a log line.
TEST_F(SoundTest, PlayNeedsASoundManager) {
  TLogCapture log;
  std::shared_ptr<TSound> sound = TSound::Get("1.tone", true, 1000);
  EXPECT_FALSE(sound->Play(false));
  EXPECT_TRUE(log.Contains("No Sound Manager"));
}

TEST_F(SoundTest, CallbackIsToldOnceAtTheUpdateAfterTheEnd) {
  for (bool device : {true, false}) {
    SCOPED_TRACE(device);
    // Makes Init fail, so the second round covers a manager without a device. The sound must still
    // end and report in the same way.
    if (!device) SetSoundDeviceFactory([](std::unique_ptr<TSoundDevice>&) { return DSERR_NODRIVER; });
    TSoundManager manager;
    TLogCapture log;
    EXPECT_EQ(manager.Init(), device);
    std::shared_ptr<TSound> sound = TSound::Get("0.7.tone", true, 1000);
    TRecorder recorder;
    std::shared_ptr<TSoundInstance> instance = sound->Play(false);
    ASSERT_TRUE(instance);
    instance->SetCallBack(&recorder, nullptr);
    // 501 ms of a 700 ms sound have passed, so it is too early for a report.
    Run(manager, 1);
    EXPECT_TRUE(recorder.mCalls.empty());
    Run(manager, 4);
    ASSERT_EQ(recorder.mCalls.size(), 1u);
    EXPECT_EQ(recorder.mCalls[0].instance, instance);
    EXPECT_FALSE(recorder.mCalls[0].next);
    EXPECT_EQ(instance->mStream, nullptr);
    EXPECT_FALSE(sound->Stop());  // nothing plays any more
  }
}

TEST_F(SoundTest, StopTellsTheCallbackBeforeItReturnsAndReachesDroppedInstances) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  std::shared_ptr<TSound> sound = TSound::Get("5.tone", true, 1000);
  sound->Play(true);  // dropped at once: plays on
  TRecorder recorder;
  std::shared_ptr<TSoundInstance> kept = sound->Play(false);
  kept->SetCallBack(&recorder, nullptr);
  Run(manager, 3);
  // Three steps are 1,503 ms of a 5 s sound: both instances still play, though no one holds the
  // first.
  EXPECT_EQ(manager.GetActiveCount(), 2u);
  EXPECT_TRUE(sound->Stop());
  // No Update has run since Stop, so the report came from within Stop itself.
  EXPECT_EQ(recorder.mCalls.size(), 1u);
  EXPECT_EQ(manager.GetActiveCount(), 0u);
  EXPECT_FALSE(sound->Stop());
  EXPECT_FALSE(sound->StopInstance(nullptr));
}

TEST_F(SoundTest, DestroyedCallbackOrSoundTellsNothing) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  std::shared_ptr<TSound> sound = TSound::Get("0.5.tone", true, 1000);
  auto early = std::make_unique<TRecorder>();
  TRecorder kept;
  std::shared_ptr<TSoundInstance> first = sound->Play(false);
  first->SetCallBack(early.get(), nullptr);
  // The instance still plays when its callback goes, so a later report must not reach the dead
  // recorder.
  early.reset();
  std::shared_ptr<TSoundInstance> second = sound->Play(false);
  second->SetCallBack(&kept, nullptr);
  sound.reset();  // the last reference: its instances stop silently
  EXPECT_EQ(manager.GetActiveCount(), 0u);
  EXPECT_TRUE(kept.mCalls.empty());
  EXPECT_EQ(second->mStream, nullptr);
  // The instance refers to its sound weakly: holding an instance does not keep the sound alive.
  EXPECT_FALSE(second->mOwner.lock());
  Run(manager, 4);
  EXPECT_TRUE(kept.mCalls.empty());
}

TEST_F(SoundTest, ChainedSoundIsReportedAtTheSwitchAndAtTheEnd) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  std::shared_ptr<TSound> first = TSound::Get("3.tone", false, 1001);
  std::shared_ptr<TSound> second = TSound::Get("0.5.tone", false, 1001);
  TRecorder recorder;
  std::shared_ptr<TSoundInstance> instance = first->Play(false);
  instance->SetCallBack(&recorder, second);
  EXPECT_EQ(instance->mNext.lock(), second);
  std::vector<size_t> callsAfterStep;
  // 14 steps are 7,014 ms, well over the 3.5 s that both sounds last together.
  for (int i = 0; i < 14; ++i) {
    Run(manager, 1);
    callsAfterStep.push_back(recorder.mCalls.size());
  }
  ASSERT_EQ(recorder.mCalls.size(), 2u);
  for (const TCall& call : recorder.mCalls) {
    EXPECT_EQ(call.instance, instance);
    EXPECT_FALSE(call.next);  // the switch already moved next to owner
  }
  // The switch is told well before the end of the chained sound.
  const size_t switchStep = std::find(callsAfterStep.begin(), callsAfterStep.end(), 1u) - callsAfterStep.begin();
  const size_t endStep = std::find(callsAfterStep.begin(), callsAfterStep.end(), 2u) - callsAfterStep.begin();
  // At least one step must lie between the two reports: with the switch at index 4, the end may
  // come at 6 but not at 5.
  EXPECT_LT(switchStep + 1, endStep);
  EXPECT_EQ(instance->mOwner.lock(), second);
  EXPECT_EQ(instance->mStream, nullptr);

  // An ended instance refuses a chain: nothing changes.
  TRecorder late;
  instance->SetCallBack(&late, first);
  EXPECT_FALSE(instance->mNext.lock());
  EXPECT_EQ(instance->mCallBack, &recorder);

  // A callback destroyed after the switch is not told of the end.
  auto gone = std::make_unique<TRecorder>();
  instance = first->Play(false);
  instance->SetCallBack(gone.get(), second);
  // Stops at the first report, which is the switch, while the chained sound is still playing.
  for (int i = 0; i < 14 && gone->mCalls.empty(); ++i) Run(manager, 1);
  ASSERT_EQ(gone->mCalls.size(), 1u);
  ASSERT_NE(instance->mStream, nullptr);
  gone.reset();
  // 4,008 ms are enough for the 0.5 s sound to end with no callback left.
  Run(manager, 8);
  EXPECT_EQ(instance->mStream, nullptr);
  EXPECT_EQ(instance->mCallBack, nullptr);
}

TEST_F(SoundTest, CallbackIsSetUnderTheSoundMutex) {
  TSoundManager manager;
  ASSERT_TRUE(manager.Init());
  std::shared_ptr<TSound> sound = TSound::Get("5.tone", true, 1000);
  std::shared_ptr<TSoundInstance> instance = sound->Play(false);
  ASSERT_TRUE(instance);
  TRecorder recorder;
  std::atomic<bool> done{false};
  TMutexWaitWatch watch;
  // The service thread changes the instance under the mutex; setting its callback must wait for it.
  manager.Lock();
  std::thread setter([&] {
    watch.Track();
    instance->SetCallBack(&recorder, nullptr);
    done = true;
    watch.Done();
  });
  // Asked while the mutex is still held; after Unlock the setter could finish without having
  // waited.
  EXPECT_TRUE(watch.BlockedFirst());
  EXPECT_FALSE(done.load());
  manager.Unlock();
  // The thread uses locals of this test by reference, so it must end before they do.
  setter.join();
  EXPECT_TRUE(done.load());
  EXPECT_EQ(instance->mCallBack, &recorder);
}
