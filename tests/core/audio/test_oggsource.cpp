// ctest-labels: unit audio
#include <gtest/gtest.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "core/audio/oggdatasource.h"
#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"

namespace {

using TBytes = std::vector<uint8_t>;

// A sine per channel (440 Hz left, 660 Hz right) at amplitude 0.4, encoded with a fixed stream serial.
// headerBytes: the size of the header pages.
TBytes EncodeTone(int rate, int channels, int frames, size_t* headerBytes = nullptr) {
  // The libvorbis states build on one another: info, comment, dsp, block and stream are set up in
  // this order and cleared in reverse at the end.
  TBytes out;
  // A page only points into the stream's buffers, so its bytes are copied out before the next call
  // on the stream.
  auto append = [&out](const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  };
  vorbis_info info;
  vorbis_info_init(&info);
  EXPECT_EQ(vorbis_encode_init_vbr(&info, channels, rate, 0.2f), 0);
  vorbis_comment comment;
  vorbis_comment_init(&comment);
  vorbis_dsp_state dsp;
  vorbis_analysis_init(&dsp, &info);
  vorbis_block block;
  vorbis_block_init(&dsp, &block);
  ogg_stream_state stream;
  ogg_stream_init(&stream, 1234);
  ogg_packet header, headerComment, headerCode;
  vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
  ogg_stream_packetin(&stream, &header);
  ogg_stream_packetin(&stream, &headerComment);
  ogg_stream_packetin(&stream, &headerCode);
  // Flushing forces the headers out although they may not fill a page. The audio then starts on a
  // page of its own, and the size noted next ends exactly where the headers do.
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) append(page);
  if (headerBytes != nullptr) *headerBytes = out.size();

  // Runs after each write and takes whatever is ready: a write may complete no block or several,
  // the bitrate stage may hold packets back, and pageout gives a page only once enough data has
  // gathered.
  auto drain = [&]() {
    ogg_packet packet;
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
      vorbis_analysis(&block, nullptr);
      vorbis_bitrate_addblock(&block);
      while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) append(page);
      }
    }
  };
  for (int done = 0; done < frames;) {
    // The last chunk is shorter: 44100 frames make 43 chunks of 1024 and one of 68.
    const int n = std::min(1024, frames - done);
    float** channelsOut = vorbis_analysis_buffer(&dsp, n);
    // The phase comes from done + i, so the sine runs on without a jump between chunks. Channel 1
    // gets 440 + 220 = 660 Hz.
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < channels; ++c)
        channelsOut[c][i] = 0.4f * static_cast<float>(std::sin(2 * M_PI * (440 + 220 * c) * (done + i) / rate));
    }
    vorbis_analysis_wrote(&dsp, n);
    drain();
    done += n;
  }
  // A write of zero frames tells the encoder that the input has ended; the drain after it then
  // yields the remaining blocks, and the last packet carries the end-of-stream mark.
  vorbis_analysis_wrote(&dsp, 0);
  drain();
  while (ogg_stream_flush(&stream, &page) != 0) append(page);
  ogg_stream_clear(&stream);
  vorbis_block_clear(&block);
  vorbis_dsp_clear(&dsp);
  vorbis_comment_clear(&comment);
  vorbis_info_clear(&info);
  return out;
}

// Stays 0 until ShortTone first runs and encodes its tone.
size_t gShortHeaderBytes = 0;

// Encoded on first use and kept for the whole run, so the tests share one encoding and the pointer
// given to the file system stays valid.
const TBytes& ShortTone() {
  static const TBytes tone = EncodeTone(44100, 2, 44100, &gShortHeaderBytes);  // 1.0 s
  return tone;
}

const TBytes& LongTone() {
  static const TBytes tone = EncodeTone(22050, 1, 55125);  // 2.5 s
  return tone;
}

// Asks for 100 bytes more than the source announces, so that a source delivering too much shows up
// in the size of the result.
std::vector<uint8_t> ReadAll(TSoundDataSource& source) {
  std::vector<uint8_t> bytes(source.GetTotalBytes() + 100);
  bytes.resize(source.Read(bytes.data(), 0, static_cast<uint32_t>(bytes.size())));
  return bytes;
}

// The index counts 16-bit samples across both channels: index 5 is byte 10, the right channel of
// frame 2 in a stereo sound.
int16_t Sample(const std::vector<uint8_t>& bytes, size_t index) {
  int16_t value;
  std::memcpy(&value, bytes.data() + 2 * index, 2);
  return value;
}

class OggSource : public testing::Test {
 protected:
  void SetUp() override {
    TSoundDataSourceBuilder::ClearRegistry();
    RegisterOggDataSourceBuilder();
    FileRegisterMemory("audio/sfx/tone.ogg", ShortTone().data(), static_cast<uint32_t>(ShortTone().size()));
    FileRegisterMemory("audio/music/long.ogg", LongTone().data(), static_cast<uint32_t>(LongTone().size()));
  }
  // Files, configuration and builders are shared by the whole process. The builders matter most:
  // the registry test registers objects on its own stack, which must not stay registered after it.
  void TearDown() override {
    ClearFileSystem();
    SetConfig("keepogguncompressed", "");
    TSoundDataSourceBuilder::ClearRegistry();
  }
};

}  // namespace

TEST_F(OggSource, BuildsTheSourceForTheLengthAndMode) {
  struct TBuildCase {
    const char* name;
    bool streaming;
    const char* keep;
    bool decodedWhole;
    int rate, channels;
    uint64_t totalBytes;
    double seconds;
  };
  // Sizes are rate × channels × 2 bytes × seconds: 44100 × 2 × 2 × 1.0 = 176400 and 22050 × 1 × 2
  // × 2.5 = 110250. Without streaming the short tone is decoded whole, the long one only with the
  // setting on; with streaming neither is.
  const TBuildCase cases[] = {
      {"audio/sfx/tone", false, "", true, 44100, 2, 176400, 1.0},
      {"audio/sfx/tone", true, "", false, 44100, 2, 176400, 1.0},
      {"audio/sfx/tone.ogg", false, "", true, 44100, 2, 176400, 1.0},
      {"audio/music/long", false, "", false, 22050, 1, 110250, 2.5},
      {"audio/music/long", false, "1", true, 22050, 1, 110250, 2.5},
      {"audio/music/long", true, "1", false, 22050, 1, 110250, 2.5},
  };
  for (const TBuildCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " streaming " << c.streaming << " keep " << c.keep);
    SetConfig("keepogguncompressed", c.keep);
    std::shared_ptr<TSoundDataSource> source = TSoundDataSourceBuilder::Find(c.name, c.streaming);
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(dynamic_cast<TMemDataSource*>(source.get()) != nullptr, c.decodedWhole);
    EXPECT_EQ(source->GetRate(), c.rate);
    EXPECT_EQ(source->GetChannels(), c.channels);
    EXPECT_EQ(source->GetTotalBytes(), c.totalBytes);
    EXPECT_DOUBLE_EQ(source->GetSeconds(), c.seconds);
    EXPECT_EQ(ReadAll(*source).size(), c.totalBytes);
  }
}

TEST_F(OggSource, DecodesTheToneOnBothChannels) {
  std::shared_ptr<TSoundDataSource> source = TSoundDataSourceBuilder::Find("audio/sfx/tone", true);
  ASSERT_NE(source, nullptr);
  const std::vector<uint8_t> bytes = ReadAll(*source);
  ASSERT_EQ(bytes.size(), 176400u);
  // Vorbis is lossy, so samples can't be compared for equality. The squared error over the whole
  // second is held below one percent of the signal's power, which swapped channels or a shifted
  // start would far exceed.
  double error = 0, power = 0;
  for (size_t frame = 0; frame < 44100; ++frame) {
    for (int c = 0; c < 2; ++c) {
      const double expected = 0.4 * 32768 * std::sin(2 * M_PI * (440 + 220 * c) * frame / 44100.0);
      const double difference = Sample(bytes, 2 * frame + c) - expected;
      error += difference * difference;
      power += expected * expected;
    }
  }
  EXPECT_LT(error / power, 0.01);
}

TEST_F(OggSource, ReadsAtAnyPositionAsInOneRun) {
  struct TReadCase {
    uint32_t position, count, expected;
  };
  // One source serves the cases in turn, so each starts from where the last one left the decoder:
  // a jump to the middle, back to the start, straight on from 1000, then near the end, where
  // 176400 - 176000 leaves 400 bytes. Positions at or past the end give 0.
  const TReadCase cases[] = {
      {88200, 4000, 4000}, {0, 1000, 1000},  {1000, 1000, 1000}, {176000, 1000, 400},
      {176400, 10, 0},     {40000, 64, 64},  {4, 8, 8},          {200000, 10, 0},
  };
  for (bool streaming : {true, false}) {
    SCOPED_TRACE(streaming ? "streaming" : "from the memory copy");
    // The reference is read by a source of its own, so the tested one begins with no earlier reads
    // behind it.
    auto reference = std::make_shared<TOggDataSource>();
    ASSERT_TRUE(reference->Open("audio/sfx/tone", streaming));
    const std::vector<uint8_t> all = ReadAll(*reference);
    ASSERT_EQ(all.size(), 176400u);
    TOggDataSource source;
    ASSERT_TRUE(source.Open("audio/sfx/tone", streaming));
    for (const TReadCase& c : cases) {
      std::vector<uint8_t> bytes(c.count, 0xEE);
      ASSERT_EQ(source.Read(bytes.data(), c.position, c.count), c.expected) << c.position;
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + c.expected, all.begin() + c.position)) << c.position;
    }
  }
}

TEST_F(OggSource, RegistryChoosesTheBuilderByExtension) {
  // Notes each name it is asked for and builds nothing, so a test can see which builder was
  // chosen.
  struct TFakeBuilder : TSoundDataSourceBuilder {
    std::vector<std::string> calls;
    std::shared_ptr<TSoundDataSource> Build(const TString& name, bool) override {
      calls.push_back(name.CStr());
      return nullptr;
    }
  };
  TFakeBuilder first, last;
  // SetUp registered the Ogg builder before these two. That "aaa" still wins over it for the name
  // "both" shows that the order of the extensions counts, not the order of registration.
  TSoundDataSourceBuilder::Register("aaa", &first);
  TSoundDataSourceBuilder::Register("zzz", &last);
  static const char kBytes[] = "x";
  FileRegisterMemory("audio/sfx/both.aaa", kBytes, 1);
  FileRegisterMemory("audio/sfx/both.ogg", ShortTone().data(), static_cast<uint32_t>(ShortTone().size()));

  struct TFindCase {
    const char* name;
    bool found;
    std::vector<std::string> firstCalls, lastCalls;
  };
  const TFindCase cases[] = {
      {"audio/sfx/tone", true, {}, {}},
      {"audio/sfx/both", false, {"audio/sfx/both"}, {}},   // first extension in order wins, even failing
      {"audio/sfx/missing.ogg", false, {}, {}},            // its builder fails: no other is tried
      {"audio/sfx/tone.zzz", false, {}, {"audio/sfx/tone.zzz"}},
      {"audio/sfx/tone.wav", false, {}, {}},               // not registered, no file with an extension
      {"audio/sfx.d/tone", false, {}, {}},
  };
  for (const TFindCase& c : cases) {
    SCOPED_TRACE(c.name);
    first.calls.clear();
    last.calls.clear();
    TLogCapture log;
    EXPECT_EQ(TSoundDataSourceBuilder::Find(c.name, true) != nullptr, c.found);
    EXPECT_EQ(first.calls, c.firstCalls);
    EXPECT_EQ(last.calls, c.lastCalls);
    // A failed lookup stays silent as well, even for the missing .ogg file; the message checked in
    // DamagedDataFailsCleanly is for files that exist but don't open.
    EXPECT_TRUE(log.Lines().empty());
  }
}

TEST_F(OggSource, DamagedDataFailsCleanly) {
  const TBytes& good = ShortTone();
  // Holds the real size only once ShortTone has run, so it is read after the call above.
  const size_t header = gShortHeaderBytes;
  const size_t audio = good.size() - header;
  // The sizes are unsigned, so header - 100 in the table would wrap round if the headers were
  // shorter than that.
  ASSERT_GT(header, 200u);
  ASSERT_GT(audio, 100u);
  enum { kRefused, kOpens, kEither };
  struct TDamageCase {
    const char* name;
    size_t keep;        // bytes kept from the start
    size_t flipAt;      // 0: none
    int outcome;
  };
  // Damage in the audio may leave no whole audio page (an empty sound) or a shorter one.
  const TDamageCase cases[] = {
      {"empty", 0, 0, kRefused},
      {"inside the first page", 20, 0, kRefused},
      {"headers cut", header - 100, 0, kRefused},
      {"header bytes flipped", good.size(), 40, kRefused},
      {"headers only", header, 0, kOpens},
      {"cut in the audio", header + audio / 2, 0, kOpens},
      {"last byte missing", good.size() - 1, 0, kOpens},
      {"audio bytes flipped", good.size(), header + audio / 2, kEither},
  };
  for (const TDamageCase& c : cases) {
    for (bool streaming : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.name << (streaming ? " streaming" : " in memory"));
      TBytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.keep));
      if (c.flipAt != 0) {
        // XOR with a non-zero value is certain to change each byte, whereas a fixed value might
        // match what is already there.
        for (size_t i = c.flipAt; i < c.flipAt + 16 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
      }
      // An empty vector may give a null pointer, so the empty case registers an empty literal with
      // size 0 instead.
      FileRegisterMemory("audio/sfx/damaged.ogg", bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                         static_cast<uint32_t>(bytes.size()));
      TLogCapture log;
      std::shared_ptr<TSoundDataSource> source = TSoundDataSourceBuilder::Find("audio/sfx/damaged", streaming);
      if (c.outcome != kEither) {
        EXPECT_EQ(source == nullptr, c.outcome == kRefused);
      }
      // Checked for the open outcome too: whichever way it goes, the message must appear exactly
      // when there is no source.
      EXPECT_EQ(log.Contains("OGG file could not be opened"), source == nullptr);
      if (!source) continue;
      EXPECT_LE(source->GetTotalBytes(), 176400u);
      EXPECT_LE(ReadAll(*source).size(), source->GetTotalBytes());
      std::vector<uint8_t> tail(4096);
      // The intact tone has 6400 bytes left at 170000, enough for a full read, but a shortened one
      // may end earlier, so only the upper limit is checked.
      EXPECT_LE(source->Read(tail.data(), 170000, 4096), 4096u);
    }
  }
}
