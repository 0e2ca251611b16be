#include "core/platform/singleinstance.h"

#include <errno.h>
#include <poll.h>
#include <stddef.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr char kRequestFront = 'F';
constexpr int kConnectAttempts = 5;
constexpr useconds_t kRetryDelayUs = 10000;

// Room in sun_path after the leading NUL of an abstract name.
constexpr int kMaxNameLength = static_cast<int>(sizeof(sockaddr_un::sun_path)) - 1;

socklen_t MakeAddress(const TString& name, sockaddr_un& address) {
  std::memset(&address, 0, sizeof(address));
  address.sun_family = AF_UNIX;
  int n = name.Length() < kMaxNameLength ? name.Length() : kMaxNameLength;
  std::memcpy(address.sun_path + 1, name.CStr(), static_cast<size_t>(n));
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + static_cast<size_t>(n));
}

uint64_t Fnv1a64(const char* text) {
  uint64_t hash = 14695981039346656037ull;
  for (; *text; ++text) {
    hash ^= static_cast<unsigned char>(*text);
    hash *= 1099511628211ull;
  }
  return hash;
}

// Asks the running copy to come forward. False when nobody listens on the name (yet, or any
// more). A holder too busy to take the connection counts as running.
bool NotifyRunning(const TString& name) {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return false;
  sockaddr_un address;
  socklen_t length = MakeAddress(name, address);
  bool running = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
    char request = kRequestFront;
    send(fd, &request, 1, MSG_NOSIGNAL);
    running = true;
  } else {
    running = errno == EAGAIN;
  }
  close(fd);
  return running;
}

}  // namespace

TSingleInstance::~TSingleInstance() { Release(); }

TString TSingleInstance::InstanceName(const TString& modulePath) { return InstanceName(modulePath, getuid()); }

TString TSingleInstance::InstanceName(const TString& modulePath, unsigned user) {
  TString base;
  for (int i = 0; i < modulePath.Length(); ++i) {
    char c = modulePath.CharAt(i);
    if (c != '/' && c != ':') base += c;
  }
  base.ToLower();
  base += TString::Format("_%u", user);
  TString name = base + "_MUTEX";
  if (name.Length() > kMaxNameLength)
    name = TString::Format("lf%016llx_%u_MUTEX", static_cast<unsigned long long>(Fnv1a64(base.CStr())), user);
  return name;
}

TSingleInstance::TResult TSingleInstance::Acquire(const TString& name) {
  Release();
  sockaddr_un address;
  socklen_t length = MakeAddress(name, address);
  for (int attempt = 0; attempt < kConnectAttempts; ++attempt) {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return kFailed;
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) == 0) {
      if (listen(fd, 16) != 0) {
        close(fd);
        return kFailed;
      }
      mSocket = fd;
      return kAcquired;
    }
    int error = errno;
    close(fd);
    if (error != EADDRINUSE) return kFailed;
    if (NotifyRunning(name)) return kOtherRunning;
    // The holder is between taking the name and listening, or just ended.
    usleep(kRetryDelayUs);
  }
  return kFailed;
}

int TSingleInstance::TakeRequests() {
  int count = 0;
  if (mSocket < 0) return 0;
  for (;;) {
    int peer = accept4(mSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) break;
    // The request byte is written before the peer closes; wait briefly for a slow writer.
    pollfd readable{peer, POLLIN, 0};
    char request = 0;
    if (poll(&readable, 1, 100) > 0 && recv(peer, &request, 1, MSG_DONTWAIT) == 1 &&
        request == kRequestFront)
      ++count;
    close(peer);
  }
  return count;
}

void TSingleInstance::Release() {
  if (mSocket >= 0) close(mSocket);
  mSocket = -1;
}
