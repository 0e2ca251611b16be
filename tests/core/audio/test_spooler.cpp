// ctest-labels: unit audio
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/audio/spooler.h"

namespace {

// Bytes 1, 2, 3...; it may claim more bytes than it delivers.
class TCountingSource : public TSoundDataSource {
 public:
  // The claimed size is kept apart from the stored bytes, so a case can promise 100 bytes and
  // deliver 4.
  TCountingSource(uint32_t bytes, uint64_t claimed) : mClaimed(claimed) {
    for (uint32_t i = 0; i < bytes; ++i) mBytes.push_back(static_cast<uint8_t>(i + 1));
  }
  uint32_t Read(void* destination, uint32_t position, uint32_t count) override {
    // Besides ending the data, this check keeps the unsigned subtraction below from wrapping
    // round.
    if (position >= mBytes.size()) return 0;
    count = std::min<uint32_t>(count, static_cast<uint32_t>(mBytes.size()) - position);
    std::memcpy(destination, mBytes.data() + position, count);
    return count;
  }
  uint64_t GetTotalBytes() override { return mClaimed; }
  int GetRate() override { return 2; }
  int GetChannels() override { return 1; }
  // Four bytes make a second: rate 2, one channel and two bytes to a frame. Nine bytes therefore
  // last 2.25 s.
  double GetSeconds() override { return mBytes.size() / 4.0; }

 private:
  std::vector<uint8_t> mBytes;
  uint64_t mClaimed;
};

using TRegion = std::vector<uint8_t>;

}  // namespace

TEST(StreamSpooler, FillsRegionsOnceOrLooping) {
  struct TFill {
    uint32_t length;
    bool result;
    TRegion expected;  // its size is the written count; the rest of the region must be zero
  };
  struct TSpoolCase {
    const char* name;
    uint32_t bytes;
    uint64_t claimed;
    bool loop;
    std::vector<TFill> fills;
  };
  // Fills of one case continue from each other. Looping over 3 bytes, a fill of 8 ends on byte 2,
  // so the next fill of 2 starts with 3 and wraps to 1.
  const TSpoolCase cases[] = {
      {"once, the end inside the third region", 10, 10, false,
       {{4, true, {1, 2, 3, 4}}, {4, true, {5, 6, 7, 8}}, {4, false, {9, 10}}, {4, false, {}}}},
      {"once, the end exactly at a region's end shows at the next fill", 8, 8, false,
       {{8, true, {1, 2, 3, 4, 5, 6, 7, 8}}, {2, false, {}}}},
      {"looping wraps round without a gap", 3, 3, true,
       {{8, true, {1, 2, 3, 1, 2, 3, 1, 2}}, {2, true, {3, 1}}}},
      {"a source shorter than it claims ends early", 4, 100, false, {{6, false, {1, 2, 3, 4}}}},
      {"looping a source shorter than it claims", 2, 100, true, {{5, true, {1, 2, 1, 2, 1}}}},
      {"looping an empty source gives up", 0, 0, true, {{6, false, {}}}},
      {"an empty region", 5, 5, false, {{0, true, {}}}},
  };
  for (const TSpoolCase& c : cases) {
    SCOPED_TRACE(c.name);
    TStreamSpooler spooler(std::make_shared<TCountingSource>(c.bytes, c.claimed));
    for (const TFill& f : c.fills) {
      // The extra byte is a guard behind the region, and 0xEE differs from the zeros that Fill
      // must write after the data.
      TRegion region(f.length + 1, 0xEE);
      // No case expects 99, so a Fill that left the count unset would be noticed.
      uint32_t written = 99;
      EXPECT_EQ(spooler.Fill(f.length, region.data(), &written, c.loop), f.result);
      ASSERT_EQ(written, f.expected.size());
      TRegion expected = f.expected;
      expected.resize(f.length, 0);
      expected.push_back(0xEE);  // nothing past the region
      EXPECT_EQ(region, expected);
    }
  }
}

TEST(StreamSpooler, PositionsOnWholeFrames) {
  TStreamSpooler spooler(std::make_shared<TCountingSource>(9, 9));
  EXPECT_FLOAT_EQ(spooler.GetLength(), 2.25f);
  struct TPositionCase {
    float seconds;
    uint32_t position;
  };
  // Positions round down to a two-byte frame: 1.4 s is 5.6 bytes, which becomes 4. Times past the
  // end stop at 8, since the ninth byte is only half a frame; negative times and NaN go to 0.
  const TPositionCase cases[] = {{0.0f, 0},  {1.0f, 4}, {1.4f, 4},       {2.0f, 8},     {50.0f, 8},
                                 {-1.0f, 0}, {1e19f, 8}, {HUGE_VALF, 8}, {NAN, 0}};
  for (const TPositionCase& c : cases) {
    spooler.SetPosition(c.seconds);
    EXPECT_EQ(spooler.GetPosition(), c.position) << c.seconds;
  }
  spooler.SetPosition(1.0f);
  // Without the rewind the next fill would start at byte offset 4 and deliver 5 first.
  spooler.Rewind();
  uint8_t region[2];
  uint32_t written = 0;
  EXPECT_TRUE(spooler.Fill(2, region, &written, false));
  EXPECT_EQ(region[0], 1);

  // With no source a fill still succeeds, giving silence and a written count of 0, even when
  // looping.
  TStreamSpooler empty(nullptr);
  uint8_t silence[3] = {7, 7, 7};
  EXPECT_TRUE(empty.Fill(3, silence, &written, true));
  EXPECT_EQ(written, 0u);
  EXPECT_EQ(silence[2], 0);
}
