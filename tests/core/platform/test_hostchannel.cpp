// ctest-labels: unit portal
// The host channel on a socket pair: records both ways, records cut in pieces, a host that goes,
// and the descriptors refused as channels.
#include "core/platform/hostchannel.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace {

// Built with an explicit length, because records contain zero bytes that would end a C string.
std::string Bytes(const THostRecord& record) {
  unsigned char bytes[kHostRecordSize];
  EncodeHostRecord(record, bytes);
  return std::string(reinterpret_cast<char*>(bytes), kHostRecordSize);
}

class HostChannel : public testing::Test {
 protected:
  void SetUp() override {
    // The two ends are connected from the start: the channel gets the first, and the test plays
    // the host on the second.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, mEnds), 0);
    mChannel = THostChannel::Open(mEnds[0]);
    ASSERT_NE(mChannel, nullptr);
  }
  void TearDown() override {
    mChannel.reset();
    // A test that closes the host's end itself sets it to -1, so that the number isn't closed
    // twice.
    if (mEnds[1] >= 0) close(mEnds[1]);
  }
  void HostWrites(const std::string& bytes) {
    ASSERT_EQ(write(mEnds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Takes messages until none is complete. Both parameters are cut to 32 bits, so an lParam of
  // 0xFFFFFFFF compares equal whether or not it was widened with its sign.
  std::vector<THostRecord> Taken() {
    std::vector<THostRecord> records;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
    while (mChannel->TakeMessage(message, wParam, lParam))
      records.push_back(THostRecord{message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)});
    return records;
  }

  int mEnds[2] = {-1, -1};
  std::unique_ptr<THostChannel> mChannel;
};

TEST_F(HostChannel, RecordsTravelBothWaysAndACutRecordWaitsForItsRest) {
  const THostHandle self = mChannel->Handle();
  EXPECT_TRUE(mChannel->IsWindow(self));
  EXPECT_FALSE(mChannel->IsWindow(self + 1));

  std::string two = Bytes({1024, 7, 0}) + Bytes({1124, 1, 0xFFFFFFFFu});
  // Seventeen bytes are one whole record of 12 and the first 5 bytes of the next. Only the first
  // may come out now.
  HostWrites(two.substr(0, 17));
  std::vector<THostRecord> first = Taken();
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].message, 1024u);
  EXPECT_EQ(first[0].wParam, 7u);
  // The other 7 bytes complete the record, which shows that the 5 from before were kept.
  HostWrites(two.substr(17));
  std::vector<THostRecord> second = Taken();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0].message, 1124u);
  EXPECT_EQ(second[0].lParam, 0xFFFFFFFFu);

  mChannel->SendMessage(self, 1024, 0x44434241u, 0x48474645);
  mChannel->SendMessage(self + 1, 1024, 1, 2);  // not the host: nothing goes
  char got[64];
  // Up to 64 bytes are asked for and exactly one record arrives, so the message to the other
  // handle sent nothing.
  ASSERT_EQ(read(mEnds[1], got, sizeof got), static_cast<ssize_t>(kHostRecordSize));
  // Each field goes low byte first: 1024 is 00 04 00 00 and 0x44434241 is "ABCD". The literals are
  // split because A to D would otherwise be read as part of the hex escape.
  EXPECT_EQ(std::string(got, kHostRecordSize), std::string("\x00\x04\x00\x00" "ABCD" "EFGH", 12));
}

TEST_F(HostChannel, AHostThatGoesEndsTheChannel) {
  // One whole record and three bytes of another whose rest never comes.
  HostWrites(Bytes({1024, 4, 0}) + "xyz");
  close(mEnds[1]);
  mEnds[1] = -1;
  // The whole record sent before the close is still delivered, and the three loose bytes produce
  // nothing.
  EXPECT_EQ(Taken().size(), 1u);
  EXPECT_FALSE(mChannel->IsWindow(mChannel->Handle()));
  // Writing to a socket whose other end is closed raises SIGPIPE by default, which would end the
  // test program; the call has to return quietly.
  mChannel->SendMessage(mChannel->Handle(), 1024, 1, 2);
}

TEST(HostChannelOpen, OnlyAConnectedLocalStreamSocketIsTaken) {
  int pipeEnds[2];
  ASSERT_EQ(pipe(pipeEnds), 0);
  EXPECT_EQ(THostChannel::Open(pipeEnds[0]), nullptr);
  close(pipeEnds[0]);
  close(pipeEnds[1]);

  // A stream socket, but not a local one.
  int tcp = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(THostChannel::Open(tcp), nullptr);
  close(tcp);

  int datagrams[2];
  // Local and connected, but datagrams keep their boundaries and are not a byte stream.
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagrams), 0);
  EXPECT_EQ(THostChannel::Open(datagrams[0]), nullptr);
  close(datagrams[0]);
  close(datagrams[1]);

  int unconnected = socket(AF_UNIX, SOCK_STREAM, 0);
  // The right kind of socket with no peer. The refusal must leave the descriptor open, since it is
  // bound and used again below.
  EXPECT_EQ(THostChannel::Open(unconnected), nullptr);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // An abstract name: nothing is left on disk.
  std::string name = "lf-hostchannel-test-" + std::to_string(getpid());
  // The first byte of sun_path stays zero, which is what marks an abstract name on Linux, so the
  // copy starts at the second.
  std::copy(name.begin(), name.end(), address.sun_path + 1);
  // Counts the leading zero and the name but no terminator, because in an abstract name every byte
  // within the length counts.
  socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  ASSERT_EQ(bind(unconnected, reinterpret_cast<sockaddr*>(&address), size), 0);
  ASSERT_EQ(listen(unconnected, 1), 0);
  EXPECT_EQ(THostChannel::Open(unconnected), nullptr) << "a listening socket";
  close(unconnected);
  EXPECT_EQ(THostChannel::Open(-1), nullptr);
  EXPECT_EQ(THostChannel::Open(999), nullptr);
}

TEST(HostChannelInstall, TheChannelBecomesTheHostLinkOnlyForAProperDescriptor) {
  int ends[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
  EXPECT_FALSE(GetHostWindowLink()->IsWindow(static_cast<THostHandle>(ends[0])));
  // Too wide for a descriptor. Cut down to an int it would be another number, so it has to be
  // refused whole.
  EXPECT_FALSE(InstallHostChannel(0x7FFFFFFFFFull));
  EXPECT_TRUE(InstallHostChannel(static_cast<THostHandle>(ends[0])));
  EXPECT_TRUE(GetHostWindowLink()->IsWindow(static_cast<THostHandle>(ends[0])));
  unsigned char bytes[kHostRecordSize];
  EncodeHostRecord({1024, 5, 0}, bytes);
  ASSERT_EQ(write(ends[1], bytes, sizeof bytes), static_cast<ssize_t>(sizeof bytes));
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
  // The message comes through the global link, so the installed channel serves reads there as well
  // as the window check.
  ASSERT_TRUE(GetHostWindowLink()->TakeMessage(message, wParam, lParam));
  EXPECT_EQ(wParam, 5u);
  RemoveHostChannel();
  // After removal the link no longer knows the handle, as before the install.
  EXPECT_FALSE(GetHostWindowLink()->IsWindow(static_cast<THostHandle>(ends[0])));
  close(ends[1]);
}

}  // namespace
