// The portal host's channel: a connected Unix stream socket that the host program creates (a
// socket pair) and hands to the game as an inherited descriptor, named by "-wnd=" in hexadecimal.
// Nothing else is listened to: no named socket, no port. Both ways travel 12-byte records, three
// little-endian 32-bit words: message, wParam, lParam (the host's window messages).
#pragma once

#include "core/platform/platformservices.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

inline constexpr size_t kHostRecordSize = 12;

struct THostRecord {
  uint32_t message = 0;
  uint32_t wParam = 0;
  uint32_t lParam = 0;
};

void EncodeHostRecord(const THostRecord& record, unsigned char out[kHostRecordSize]);

// Cuts a byte stream into records; a record cut short waits for its remaining bytes.
class THostRecordReader {
 public:
  void Feed(const unsigned char* bytes, size_t count);
  bool Take(THostRecord& record);
  size_t Buffered() const { return mBytes.size(); }

 private:
  std::vector<unsigned char> mBytes;
  size_t mStart = 0;
};

class THostChannel : public THostWindowLink {
 public:
  // Null unless the descriptor is a connected, non-listening Unix stream socket whose peer runs
  // as this user. The channel owns the descriptor from then on.
  static std::unique_ptr<THostChannel> Open(int fd);
  ~THostChannel() override;
  THostChannel(const THostChannel&) = delete;
  THostChannel& operator=(const THostChannel&) = delete;

  // The channel's own handle while the host is connected.
  bool IsWindow(THostHandle window) override;
  // Sends the record without waiting; answers 0 (nothing comes back synchronously).
  intptr_t SendMessage(THostHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  // No host window exists here: the game's own window stands for it.
  int GetClientWidth(THostHandle) override { return 0; }
  void MinimizeTopLevel(THostHandle) override {}
  bool IsForegroundChain(THostHandle) override { return false; }
  bool TakeMessage(uint32_t& message, uintptr_t& wParam, intptr_t& lParam) override;

  THostHandle Handle() const { return static_cast<THostHandle>(mFd); }

 private:
  explicit THostChannel(int fd) : mFd(fd) {}
  void Flush();

  int mFd;
  bool mClosed = false;
  THostRecordReader mReader;
  std::deque<unsigned char> mOut;
};

// For a "-wnd=" the current host link doesn't know: opens the channel on the descriptor and makes
// it the host link. False when the descriptor is not a proper channel.
bool InstallHostChannel(THostHandle window);
// Removes an installed channel and restores the built-in link (tests).
void RemoveHostChannel();
