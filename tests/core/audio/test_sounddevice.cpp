// ctest-labels: unit audio
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include <SDL.h>

#include "core/audio/sounddevices.h"
#include "core/platform/enginecontext.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"

namespace {

// Tests sound buffers directly, without a manager: mixing to the exact sample, cursors, lock
// regions, loss, refusals and the opening of the SDL output. Mixer buffers move on as Mix asks for
// frames, while null-device buffers take their position from the clock, here gNow. MakeBuffer and
// Write set a buffer up, Play starts it, and the tests then compare samples, status or cursors.
// Positions and sizes are in bytes, so they depend on the frame size of the format. The SDL tests
// choose a driver through the environment, which the whole process shares, and leave it at
// "dummy".
uint32_t gNow = 0;
uint32_t FakeTime() { return gNow; }

class FakeClock {
 public:
  // The previous source is saved by the initializer that installs FakeTime. Tests declare the
  // clock before the device, so the device is destroyed while FakeTime is still in place.
  FakeClock() : mPrevious(SetPlatformTimeSource(FakeTime)) { gNow = 1000; }
  ~FakeClock() { SetPlatformTimeSource(mPrevious); }

 private:
  TTimeSourceFn mPrevious;
};

// The derived fields follow from 16-bit samples: 44,100 Hz stereo gives 4 bytes a frame and
// 176,400 bytes a second.
TWaveFormat Format(uint32_t rate, uint16_t channels) {
  TWaveFormat f;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = static_cast<uint16_t>(channels * 2);
  f.avgBytesPerSec = rate * f.blockAlign;
  return f;
}

// Frequency control is left out, so SetFrequency on buffers made with these flags is refused.
constexpr uint32_t kControls = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_GLOBALFOCUS |
                               DSBCAPS_GETCURRENTPOSITION2;

std::unique_ptr<TSoundBuffer> MakeBuffer(TSoundDevice& device, uint32_t rate, uint16_t channels, uint32_t bytes) {
  const TWaveFormat format = Format(rate, channels);
  TSoundBufferDesc desc;
  desc.flags = kControls;
  desc.bufferBytes = bytes;
  // Points at a local, so the format is there only for the duration of the create call.
  desc.format = &format;
  std::unique_ptr<TSoundBuffer> buffer;
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(device.CreateSoundBuffer(desc, buffer), DS_OK);
  return buffer;
}

void Write(TSoundBuffer& buffer, const std::vector<int16_t>& samples) {
  void* p1 = nullptr;
  uint32_t n1 = 0;
  // Offset and size are 0 because the flag asks for the whole buffer, which comes as one part when
  // started at offset 0.
  ASSERT_EQ(buffer.Lock(0, 0, &p1, &n1, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
  // The samples must fill the buffer exactly; a shorter vector would make the copy read past its
  // end.
  ASSERT_EQ(n1, samples.size() * 2);
  std::memcpy(p1, samples.data(), n1);
  ASSERT_EQ(buffer.Unlock(p1, n1, nullptr, 0), DS_OK);
}

// A playFlags of 0xFFFF means that Play is not called. The volume is in hundredths of a decibel,
// so -600 is -6 dB.
struct TBufferCase {
  uint32_t rate;
  uint16_t channels;
  std::vector<int16_t> samples;
  uint32_t playFlags;
  int32_t volume;
};

// statusAfter and cursorAfter hold one entry for each buffer, in the same order; cursors are in
// bytes.
struct TMixCase {
  const char* name;
  std::vector<TBufferCase> buffers;
  std::vector<int16_t> expected;  // interleaved stereo
  std::vector<uint32_t> statusAfter;
  std::vector<uint32_t> cursorAfter;
};

}  // namespace

// Covers rate conversion, volume, looping and clipping. At half rate and -6 dB (a factor of about
// 0.501) the samples 1000 and 2000 give 501, then 752 for the midpoint 1500, then 1002. At 33,075
// Hz the read position goes 0, 0.75, 1.5, so samples 0, 400, 800 give 0, 300, 600. A one-shot
// buffer has no frame after its last one and holds it, while a loop interpolates towards its
// first. Sums beyond 16 bits are cut: 30000 + 30000 gives 32767.
TEST(SoundMixer, MixesBuffersExactly) {
  const std::vector<TMixCase> cases = {
      {"looping stereo at full volume wraps round",
       {{44100, 2, {100, -100, 200, -200, 300, -300, 400, -400}, DSBPLAY_LOOPING, 0}},
       {100, -100, 200, -200, 300, -300, 400, -400, 100, -100, 200, -200, 300, -300, 400, -400, 100, -100, 200, -200},
       {DSBSTATUS_PLAYING | DSBSTATUS_LOOPING},
       {8}},
      {"one-shot mono at half rate and -6 dB stops at its end",
       {{22050, 1, {1000, 2000, 3000, -10000}, 0, -600}},
       {501, 501, 752, 752, 1002, 1002, 1253, 1253, 1504, 1504, -1754, -1754, -5012, -5012, -5012, -5012, 0, 0, 0, 0},
       {0},
       {0}},
      {"a 22,050 Hz stereo ramp gives the midpoints, the last frame held",
       {{22050, 2, {0, 0, 100, -1000, 200, -2000, 300, -3000}, 0, 0}},
       {0, 0, 50, -500, 100, -1000, 150, -1500, 200, -2000, 250, -2500, 300, -3000, 300, -3000, 0, 0},
       {0},
       {0}},
      {"an 11,025 Hz loop interpolates towards its first frame",
       {{11025, 1, {0, 400}, DSBPLAY_LOOPING, 0}},
       {0, 0, 100, 100, 200, 200, 300, 300, 400, 400, 300, 300, 200, 200, 100, 100, 0, 0, 100, 100},
       {DSBSTATUS_PLAYING | DSBSTATUS_LOOPING},
       {0}},
      {"33,075 Hz steps three quarters of a frame",
       {{33075, 1, {0, 400, 800, 1200, 1600}, 0, 0}},
       {0, 0, 300, 300, 600, 600, 900, 900, 1200, 1200, 1500, 1500, 1600, 1600, 0, 0},
       {0},
       {0}},
      {"silence at the minimum volume",
       {{44100, 1, {5000, 6000, 7000, 8000, 9000}, DSBPLAY_LOOPING, SOUND_VOLUME_MIN}},
       std::vector<int16_t>(10, 0),
       {DSBSTATUS_PLAYING | DSBSTATUS_LOOPING},
       {0}},
      {"two buffers add up and clip",
       {{44100, 2, {30000, -30000, 1000, 2000, 30000, -30000, 1000, 2000, 0, 0}, 0, 0},
        {44100, 2, {30000, -30000, 500, 500, 30000, -30000, 500, 500, 0, 0}, DSBPLAY_LOOPING, 0}},
       {32767, -32768, 1500, 2500, 32767, -32768, 1500, 2500, 0, 0},
       {0, DSBSTATUS_PLAYING | DSBSTATUS_LOOPING},
       {0, 0}},
      {"a stopped buffer adds nothing",
       {{44100, 2, {1, 2, 3, 4}, 0xFFFF, 0}},
       std::vector<int16_t>(4, 0),
       {0},
       {0}},
  };
  for (const TMixCase& c : cases) {
    SCOPED_TRACE(c.name);
    // With periods of 3 frames, a case of 10 output frames also shows that positions carry over
    // from one period to the next.
    std::shared_ptr<TMixer> mixer = std::make_shared<TMixer>(3);  // several periods per call
    std::unique_ptr<TSoundDevice> device = CreateMixerDevice(mixer);
    std::vector<std::unique_ptr<TSoundBuffer>> buffers;
    for (const TBufferCase& b : c.buffers) {
      buffers.push_back(MakeBuffer(*device, b.rate, b.channels, static_cast<uint32_t>(b.samples.size() * 2)));
      Write(*buffers.back(), b.samples);
      ASSERT_EQ(buffers.back()->SetVolume(b.volume), DS_OK);
      if (b.playFlags != 0xFFFF) {
        ASSERT_EQ(buffers.back()->Play(b.playFlags), DS_OK);
      }
    }
    // Filled with a value that no case expects, so samples that Mix leaves alone or merely adds to
    // are noticed.
    std::vector<int16_t> out(c.expected.size(), 12345);
    // Mix counts stereo frames, hence half the number of samples.
    mixer->Mix(out.data(), static_cast<uint32_t>(out.size() / 2));
    EXPECT_EQ(out, c.expected);
    for (size_t i = 0; i < buffers.size(); ++i) {
      uint32_t status = 99, play = 99, write = 99;
      EXPECT_EQ(buffers[i]->GetStatus(&status), DS_OK);
      EXPECT_EQ(buffers[i]->GetCurrentPosition(&play, &write), DS_OK);
      EXPECT_EQ(status, c.statusAfter[i]) << "buffer " << i;
      // The cursor shows whole frames: ten output frames at a quarter rate move 2.5 frames through
      // the 2-frame loop, leaving 0.5, which reads as byte 0.
      EXPECT_EQ(play, c.cursorAfter[i]) << "buffer " << i;
    }
  }
}

TEST(SoundMixer, WriteCursorLeadsByOnePeriodWhilePlaying) {
  std::shared_ptr<TMixer> mixer = std::make_shared<TMixer>(4);
  std::unique_ptr<TSoundDevice> device = CreateMixerDevice(mixer);
  std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 22050, 2, 40);  // 10 frames
  uint32_t play = 0, write = 0;
  ASSERT_EQ(buffer->SetCurrentPosition(35), DS_OK);  // rounded down to frame 8
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 32u);
  // While the buffer is stopped the write cursor has no lead and equals the play cursor.
  EXPECT_EQ(write, 32u);
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 32u);
  EXPECT_EQ(write, 0u);  // frame 8 + 2 frames (4 output frames at half rate), wrapped
}

TEST(SoundMixer, LockedRegionWrapsRoundToTheStart) {
  std::shared_ptr<TMixer> mixer = std::make_shared<TMixer>(64);
  std::unique_ptr<TSoundDevice> device = CreateMixerDevice(mixer);
  std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 44100, 1, 16);  // 8 frames
  Write(*buffer, std::vector<int16_t>(8, 0));
  void *p1 = nullptr, *p2 = nullptr;
  uint32_t n1 = 0, n2 = 0;
  // 8 bytes from offset 12 of 16 pass the end: 4 bytes come at the end (frames 6 and 7) and 4 at
  // the start (frames 0 and 1).
  ASSERT_EQ(buffer->Lock(12, 8, &p1, &n1, &p2, &n2, 0), DS_OK);
  ASSERT_EQ(n1, 4u);
  ASSERT_EQ(n2, 4u);
  const int16_t first[] = {1, 2}, second[] = {3, 4};
  std::memcpy(p1, first, 4);
  std::memcpy(p2, second, 4);
  ASSERT_EQ(buffer->Unlock(p1, n1, p2, n2), DS_OK);
  // Starts at frame 6, where the locked region began, so playback crosses the end at the same
  // place as the write did.
  ASSERT_EQ(buffer->SetCurrentPosition(12), DS_OK);
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  std::vector<int16_t> out(8);
  mixer->Mix(out.data(), 4);
  // Each mono sample goes to both sides; 1 and 2 come from the end of the buffer, 3 and 4 from its
  // start.
  EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 2, 2, 3, 3, 4, 4}));
}

TEST(SoundDevice, LockRegions) {
  struct TLockCase {
    uint32_t offset, bytes, flags;
    bool withPart2;
    TSndResult result;
    uint32_t offset1, bytes1, bytes2;
  };
  // 500 bytes from offset 600 of 1000 split into 400 and 100. The whole-buffer flag ignores the
  // size but keeps the offset: 5 gives 995 bytes, then the first 5. An offset equal to the buffer
  // size is refused, as are sizes of 0 or more than the buffer.
  const TLockCase cases[] = {
      {0, 1000, 0, true, DS_OK, 0, 1000, 0},
      {600, 500, 0, true, DS_OK, 600, 400, 100},
      {600, 500, 0, false, DS_OK, 600, 400, 0},  // no second part asked for: cut at the end
      {996, 1000, 0, true, DS_OK, 996, 4, 996},
      {5, 5, DSBLOCK_ENTIREBUFFER, true, DS_OK, 5, 995, 5},
      {0, 0, 0, true, DSERR_INVALIDPARAM, 0, 0, 0},
      {1000, 4, 0, true, DSERR_INVALIDPARAM, 0, 0, 0},
      {0, 1001, 0, true, DSERR_INVALIDPARAM, 0, 0, 0},
      {0, 100, DSBLOCK_FROMWRITECURSOR, true, DS_OK, 400, 100, 0},
  };
  FakeClock clock;
  std::unique_ptr<TSoundDevice> device = CreateNullSoundDevice();
  std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 1000, 2, 1000);  // 250 frames of 1 ms
  // A stopped buffer's write cursor equals its play cursor, so the last case, which locks from the
  // write cursor, starts at 400 and not at its offset 0.
  ASSERT_EQ(buffer->SetCurrentPosition(400), DS_OK);
  for (const TLockCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.offset << " + " << c.bytes << " flags " << c.flags);
    // p2 starts as a non-null dummy, so the check for null below shows that Lock itself cleared
    // it.
    void *p1 = nullptr, *p2 = reinterpret_cast<void*>(1);
    uint32_t n1 = 0, n2 = 0;
    void* base = nullptr;
    uint32_t all = 0;
    // Fetches the start of the buffer, so that the pointers from the next Lock can be checked as
    // offsets.
    ASSERT_EQ(buffer->Lock(0, 0, &base, &all, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    ASSERT_EQ(buffer->Unlock(base, all, nullptr, 0), DS_OK);
    const TSndResult result = buffer->Lock(c.offset, c.bytes, &p1, &n1, c.withPart2 ? &p2 : nullptr, &n2, c.flags);
    ASSERT_EQ(result, c.result);
    // A refused Lock has given out no region, so there is nothing to compare or unlock.
    if (result != DS_OK) continue;
    EXPECT_EQ(static_cast<char*>(p1) - static_cast<char*>(base), c.offset1);
    EXPECT_EQ(n1, c.bytes1);
    EXPECT_EQ(n2, c.bytes2);
    if (c.withPart2) {
      // A second part, when there is one, begins at the start of the buffer.
      EXPECT_EQ(p2, c.bytes2 ? base : nullptr);
    }
    EXPECT_EQ(buffer->Unlock(p1, n1, c.withPart2 ? p2 : nullptr, n2), DS_OK);
  }
  int16_t foreign[4];
  // Unlock refuses a pointer that does not lie in the buffer.
  EXPECT_EQ(buffer->Unlock(foreign, 8, nullptr, 0), DSERR_INVALIDPARAM);
}

TEST(NullSoundDevice, CursorsFollowTheClock) {
  // advanceMs counts from the step before, not from Play.
  struct TStep {
    uint32_t advanceMs;
    uint32_t play, write, status;
  };
  struct TClockCase {
    const char* name;
    uint32_t playFlags;
    std::vector<TStep> steps;
  };
  constexpr uint32_t kLoop = DSBSTATUS_PLAYING | DSBSTATUS_LOOPING;
  // 1 s of 44,100 Hz stereo: 4 bytes a frame, 176,400 bytes; the write cursor leads by 10 ms.
  const TClockCase cases[] = {
      {"looping",
       DSBPLAY_LOOPING,
       {{0, 0, 1764, kLoop}, {250, 44100, 45864, kLoop}, {750, 0, 1764, kLoop}, {1999, 176220, 1584, kLoop}}},
      {"once",
       0,
       {{500, 88200, 89964, DSBSTATUS_PLAYING}, {499, 176220, 1584, DSBSTATUS_PLAYING}, {1, 0, 0, 0}, {300, 0, 0, 0}}},
  };
  FakeClock clock;
  std::unique_ptr<TSoundDevice> device = CreateNullSoundDevice();
  for (const TClockCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 44100, 2, 176400);
    gNow += 777;  // time before Play does not count
    ASSERT_EQ(buffer->Play(c.playFlags), DS_OK);
    for (const TStep& s : c.steps) {
      gNow += s.advanceMs;
      uint32_t play = 1, write = 1, status = 99;
      ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
      ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
      EXPECT_EQ(status, s.status) << "after " << s.advanceMs;
      EXPECT_EQ(play, s.play) << "after " << s.advanceMs;
      EXPECT_EQ(write, s.write) << "after " << s.advanceMs;
    }
  }
}

// 300 ms at 1000 Hz mono are 300 frames of 2 bytes, so 600. The 5,000 ms spent stopped do not
// count, and another 100 ms of play lead to 800.
TEST(NullSoundDevice, StopKeepsThePositionAndPlayGoesOnFromIt) {
  FakeClock clock;
  std::unique_ptr<TSoundDevice> device = CreateNullSoundDevice();
  std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 1000, 1, 2000);  // 1000 frames of 1 ms
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  gNow += 300;
  ASSERT_EQ(buffer->Stop(), DS_OK);
  gNow += 5000;
  uint32_t play = 0, write = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 600u);
  EXPECT_EQ(write, 600u);
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  gNow += 100;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, &write), DS_OK);
  EXPECT_EQ(play, 800u);
}

TEST(SoundDevice, LostBufferIsRestoredSilent) {
  FakeClock clock;
  std::unique_ptr<TSoundDevice> device = CreateNullSoundDevice();
  std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 44100, 2, 8);
  // Non-zero samples, so the zeros found at the end show that Restore does not bring the contents
  // back.
  Write(*buffer, {1, 2, 3, 4});
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  buffer->SimulateLoss();
  uint32_t status = 0;
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  // Loss replaces the playing and looping bits instead of being added to them.
  EXPECT_EQ(status, DSBSTATUS_BUFFERLOST);
  void* p1 = nullptr;
  uint32_t n1 = 0;
  EXPECT_EQ(buffer->Lock(0, 8, &p1, &n1, nullptr, nullptr, 0), DSERR_BUFFERLOST);
  EXPECT_EQ(buffer->Play(0), DSERR_BUFFERLOST);
  ASSERT_EQ(buffer->Restore(), DS_OK);
  ASSERT_EQ(buffer->GetStatus(&status), DS_OK);
  // A restored buffer is stopped: it has to be filled and started again.
  EXPECT_EQ(status, 0u);
  ASSERT_EQ(buffer->Lock(0, 8, &p1, &n1, nullptr, nullptr, 0), DS_OK);
  EXPECT_EQ(std::vector<int16_t>(static_cast<int16_t*>(p1), static_cast<int16_t*>(p1) + 4),
            (std::vector<int16_t>{0, 0, 0, 0}));
}

TEST(SoundDevice, RefusesWhatItCannotDo) {
  std::unique_ptr<TSoundDevice> device = CreateNullSoundDevice();
  const TWaveFormat good = Format(44100, 2);
  // Block size and byte rate are made to agree with 8-bit stereo, so the sample size is what gets
  // refused and not a contradiction between fields.
  TWaveFormat eightBit = good;
  eightBit.bitsPerSample = 8;
  eightBit.blockAlign = 2;
  eightBit.avgBytesPerSec = 88200;
  const TWaveFormat sixChannels = Format(44100, 6);
  const TWaveFormat tooFast = Format(400000, 2);
  struct TCreateCase {
    uint32_t flags, bytes;
    const TWaveFormat* format;
    TSndResult result;
  };
  // A primary buffer takes neither size nor format; the others need both. The 120 bytes for six
  // channels are ten whole frames of 12, so the channel count is the reason for that refusal.
  const TCreateCase cases[] = {
      {DSBCAPS_PRIMARYBUFFER, 0, nullptr, DS_OK},
      {DSBCAPS_PRIMARYBUFFER, 100, nullptr, DSERR_INVALIDPARAM},
      {kControls, 100, nullptr, DSERR_INVALIDPARAM},
      {kControls, 100, &eightBit, DSERR_BADFORMAT},
      {kControls, 120, &sixChannels, DSERR_BADFORMAT},
      {kControls, 100, &tooFast, DSERR_BADFORMAT},
      {kControls, 2, &good, DSERR_INVALIDPARAM},
      {kControls, DSBSIZE_MAX + 1, &good, DSERR_INVALIDPARAM},
      {kControls, DSBSIZE_MIN, &good, DS_OK},
  };
  for (const TCreateCase& c : cases) {
    TSoundBufferDesc desc;
    desc.flags = c.flags;
    desc.bufferBytes = c.bytes;
    desc.format = c.format;
    std::unique_ptr<TSoundBuffer> buffer;
    EXPECT_EQ(device->CreateSoundBuffer(desc, buffer), c.result) << c.flags << " " << c.bytes;
    // A refused request must leave the pointer empty.
    EXPECT_EQ(buffer != nullptr, c.result == DS_OK);
  }

  std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 44100, 2, 400);
  // Volumes run from -10000 to 0, and both ends are tried one step outside.
  EXPECT_EQ(buffer->SetVolume(-10001), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetVolume(1), DSERR_INVALIDPARAM);
  EXPECT_EQ(buffer->SetFrequency(22050), DSERR_CONTROLUNAVAIL);
  // 400 is the size of the buffer, so the last valid position lies just below it.
  EXPECT_EQ(buffer->SetCurrentPosition(400), DSERR_INVALIDPARAM);
  // DSBPN_OFFSETSTOP stands for the stop event and is accepted though it is no offset inside the
  // buffer.
  const TPositionNotify positions[] = {{0}, {200}, {DSBPN_OFFSETSTOP}};
  EXPECT_EQ(buffer->SetNotificationPositions(3, positions), DS_OK);
  const TPositionNotify outside[] = {{400}};
  EXPECT_EQ(buffer->SetNotificationPositions(1, outside), DSERR_INVALIDPARAM);
  ASSERT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
  // The same positions were accepted above; now the buffer is playing, and they cannot be changed
  // until it stops.
  EXPECT_EQ(buffer->SetNotificationPositions(2, positions), DSERR_INVALIDCALL);
  EXPECT_EQ(device->SetCooperativeLevel(0, DSSCL_PRIORITY), DS_OK);
  EXPECT_EQ(device->SetCooperativeLevel(0, 9), DSERR_INVALIDPARAM);
}

TEST(SoundDevice, FrequencyChangesTheRateOfPlay) {
  FakeClock clock;
  std::unique_ptr<TSoundDevice> device = CreateNullSoundDevice();
  const TWaveFormat format = Format(1000, 1);
  TSoundBufferDesc desc;
  desc.flags = DSBCAPS_CTRLFREQUENCY;
  desc.bufferBytes = 20000;
  desc.format = &format;
  std::unique_ptr<TSoundBuffer> buffer;
  ASSERT_EQ(device->CreateSoundBuffer(desc, buffer), DS_OK);
  ASSERT_EQ(buffer->Play(0), DS_OK);
  gNow += 100;
  // The frames played so far must be counted at the old rate. 100 ms at 1000 Hz and 100 ms at 2000
  // Hz make 300 frames, 600 bytes; the new rate over the whole time would give 800.
  ASSERT_EQ(buffer->SetFrequency(2000), DS_OK);
  gNow += 100;
  uint32_t play = 0, frequency = 0;
  ASSERT_EQ(buffer->GetCurrentPosition(&play, nullptr), DS_OK);
  EXPECT_EQ(play, 600u);  // 100 frames, then 200
  ASSERT_EQ(buffer->SetFrequency(DSBFREQUENCY_ORIGINAL), DS_OK);
  ASSERT_EQ(buffer->GetFrequency(&frequency), DS_OK);
  EXPECT_EQ(frequency, 1000u);
  EXPECT_EQ(buffer->SetFrequency(99), DSERR_INVALIDPARAM);
  // This buffer was created with frequency control alone, so its volume cannot be set.
  EXPECT_EQ(buffer->SetVolume(0), DSERR_CONTROLUNAVAIL);
}

TEST(SoundDevice, SdlOutputOpensOrReportsNoDriver) {
  struct TDriverCase {
    const char* driver;
    TSndResult result;
  };
  const TDriverCase cases[] = {{"dummy", DS_OK}, {"no-such-driver", DSERR_NODRIVER}};
  for (const TDriverCase& c : cases) {
    SCOPED_TRACE(c.driver);
    // Set before the device is created, because SDL looks the driver name up when its audio
    // starts.
    setenv("SDL_AUDIODRIVER", c.driver, 1);
    TLogCapture log;
    std::unique_ptr<TSoundDevice> device;
    ASSERT_EQ(SoundDeviceCreate(device), c.result);
    EXPECT_EQ(device != nullptr, c.result == DS_OK);
    EXPECT_EQ(log.Contains("No sound output"), c.result != DS_OK);
    if (device) {
      std::unique_ptr<TSoundBuffer> buffer = MakeBuffer(*device, 44100, 2, 1024);
      EXPECT_EQ(buffer->Play(DSBPLAY_LOOPING), DS_OK);
    }
  }
  // Leaves a driver that needs no sound card for whatever runs next in this process.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

// Quitting SDL's audio at once after a failed open waits for its device-watching thread (up to
// 100 ms on every start without a sound card): the subsystem stays up, with one reference however
// many opens fail, until the engine context ends.
TEST(SoundDevice, FailedOpenKeepsTheAudioSubsystemUntilTheContextEnds) {
  // The checks below mean something only if audio is down at the start, so earlier devices must
  // have released it.
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  setenv("SDL_AUDIODRIVER", "disk", 1);  // starts, then fails to open its output file
  setenv("SDL_DISKAUDIOFILE", "/nonexistent-folder/sound.raw", 1);
  {
    TEngineContextScope scope;
    // SDL counts the starts of a subsystem. If each failed open kept a reference of its own, the
    // single release at the end of the scope would leave audio running.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      SCOPED_TRACE(attempt);
      std::unique_ptr<TSoundDevice> device;
      EXPECT_EQ(SoundDeviceCreate(device), DSERR_NODRIVER);
      EXPECT_EQ(device, nullptr);
      EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    }
  }
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  unsetenv("SDL_DISKAUDIOFILE");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SoundDevice, InstalledFactoryReplacesTheSdlOutput) {
  auto factory = [](std::unique_ptr<TSoundDevice>& device) -> TSndResult {
    device = CreateNullSoundDevice();
    return DS_OK;
  };
  const TSoundDeviceFactory previous = SetSoundDeviceFactory(factory);
  // SDL cannot open this driver, so success shows that the installed factory was used instead.
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::unique_ptr<TSoundDevice> device;
  EXPECT_EQ(SoundDeviceCreate(device), DS_OK);
  EXPECT_NE(device, nullptr);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SetSoundDeviceFactory(previous);
}
