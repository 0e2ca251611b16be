/*
 * Exchanges fixed-size records with a host process over an inherited socket without ever waiting
 * for it. SendMessage queues a record and Flush writes what the socket accepts; TakeMessage hands
 * out buffered records and, when none is whole, flushes and reads one chunk. An end of stream or a
 * hard error in either direction sets mClosed, after which nothing is sent and only records
 * already buffered come out. The registry owns the installed channel, and the host window link
 * merely points at it.
 */
#include "core/platform/hostchannel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

#include "core/platform/log.h"
#include "core/platform/platformstate.h"

namespace {

// Unsent bytes kept while the host is slow to read; more is dropped.
constexpr size_t kMaxPendingBytes = 64 * 1024;
// Bytes read per call, so that a chatty host never holds up the pump for long.
constexpr size_t kReadChunk = 4096;

uint32_t Word(const unsigned char* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

void PutWord(uint32_t value, unsigned char* bytes) {
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

// Answers -1 when the option can't be read, a value that ChannelProblem refuses in each of its
// tests.
int SocketOption(int fd, int option) {
  int value = -1;
  socklen_t size = sizeof value;
  if (getsockopt(fd, SOL_SOCKET, option, &value, &size) != 0) return -1;
  return value;
}

const char* ChannelProblem(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0 || !S_ISSOCK(info.st_mode)) return "not a socket";
  if (SocketOption(fd, SO_DOMAIN) != AF_UNIX) return "not a local socket";
  if (SocketOption(fd, SO_TYPE) != SOCK_STREAM) return "not a stream socket";
  if (SocketOption(fd, SO_ACCEPTCONN) != 0) return "a listening socket";
  ucred peer{};
  socklen_t size = sizeof peer;
  // An unconnected socket reports a peer pid of 0.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid == 0) return "not connected";
  if (peer.uid != geteuid()) return "its peer is another user";
  return nullptr;
}

}  // namespace

void EncodeHostRecord(const THostRecord& record, unsigned char out[kHostRecordSize]) {
  PutWord(record.message, out);
  PutWord(record.wParam, out + 4);
  PutWord(record.lParam, out + 8);
}

void THostRecordReader::Feed(const unsigned char* bytes, size_t count) {
  if (mStart > 0 && mStart == mBytes.size()) {
    mBytes.clear();
    mStart = 0;
  }
  mBytes.insert(mBytes.end(), bytes, bytes + count);
}

bool THostRecordReader::Take(THostRecord& record) {
  // With 30 bytes fed, two calls return the records at 0 and 12; the third finds 6 bytes left,
  // moves them to the front and fails until 6 more arrive.
  if (mBytes.size() - mStart < kHostRecordSize) {
    // Keep only the part of a record still to come.
    if (mStart > 0) {
      mBytes.erase(mBytes.begin(), mBytes.begin() + static_cast<std::ptrdiff_t>(mStart));
      mStart = 0;
    }
    return false;
  }
  const unsigned char* at = mBytes.data() + mStart;
  record.message = Word(at);
  record.wParam = Word(at + 4);
  record.lParam = Word(at + 8);
  mStart += kHostRecordSize;
  return true;
}

std::unique_ptr<THostChannel> THostChannel::Open(int fd) {
  if (fd < 0) return nullptr;
  // A refused descriptor is not closed here and stays with the caller.
  if (const char* problem = ChannelProblem(fd)) {
    Log("Host channel %d refused: %s", fd, problem);
    return nullptr;
  }
  // Keeps programs started with exec from inheriting the socket and holding the connection open.
  fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC);
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<THostChannel>(new THostChannel(fd));
}

THostChannel::~THostChannel() { close(mFd); }

bool THostChannel::IsWindow(THostHandle window) { return !mClosed && window == Handle(); }

intptr_t THostChannel::SendMessage(THostHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  if (mClosed || window != Handle()) return 0;
  // A record is dropped whole, so the stream stays aligned on record boundaries. The limit leaves
  // room for 5461 records (65532 bytes).
  if (mOut.size() + kHostRecordSize > kMaxPendingBytes) {
    Log("Host channel: the host reads nothing, message %u dropped", message);
    return 0;
  }
  unsigned char bytes[kHostRecordSize];
  EncodeHostRecord(THostRecord{message, static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam)}, bytes);
  mOut.insert(mOut.end(), bytes, bytes + kHostRecordSize);
  Flush();
  return 0;
}

void THostChannel::Flush() {
  unsigned char chunk[kReadChunk];
  while (!mOut.empty() && !mClosed) {
    size_t count = std::min(mOut.size(), sizeof chunk);
    std::copy(mOut.begin(), mOut.begin() + static_cast<std::ptrdiff_t>(count), chunk);
    // Without MSG_NOSIGNAL, writing to a host that has gone would raise SIGPIPE, which by default
    // ends the process.
    ssize_t sent = send(mFd, chunk, count, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && errno == EINTR) continue;
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (sent <= 0) {
      mClosed = true;
      return;
    }
    // A partial send can stop inside a record; the rest stays at the front and goes out first next
    // time.
    mOut.erase(mOut.begin(), mOut.begin() + sent);
  }
}

bool THostChannel::TakeMessage(uint32_t& message, uintptr_t& wParam, intptr_t& lParam) {
  THostRecord record;
  if (!mReader.Take(record)) {
    if (mClosed) return false;
    Flush();
    unsigned char chunk[kReadChunk];
    // One chunk holds at most 341 whole records and 4 bytes of the next, which wait in the reader.
    ssize_t got = recv(mFd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      mReader.Feed(chunk, static_cast<size_t>(got));
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
      mClosed = true;
    }
    if (!mReader.Take(record)) return false;
  }
  message = record.message;
  wParam = record.wParam;
  // Sign-extended, so 0xFFFFFFFF arrives as -1; wParam is widened with zeros instead.
  lParam = static_cast<int32_t>(record.lParam);
  return true;
}

bool InstallHostChannel(THostHandle window) {
  // A larger handle would change when narrowed to int and could name a different descriptor.
  if (window > static_cast<THostHandle>(INT_MAX)) return false;
  std::unique_ptr<THostChannel> channel = THostChannel::Open(static_cast<int>(window));
  if (!channel) return false;
  // The old channel goes only after the new one has opened, so a refusal leaves the current link
  // working.
  RemoveHostChannel();
  PlatformRegistry().hostChannel = std::move(channel);
  SetHostWindowLink(PlatformRegistry().hostChannel.get());
  return true;
}

void RemoveHostChannel() {
  if (!PlatformRegistry().hostChannel) return;
  // Unlinked before the channel is destroyed, so the link never points at a deleted object.
  SetHostWindowLink(nullptr);
  PlatformRegistry().hostChannel.reset();
}
