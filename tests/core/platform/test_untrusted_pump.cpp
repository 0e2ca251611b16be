// ctest-labels: unit untrusted pump
// A portal host that goes away while it holds the game paused (or while the game waits for it
// during a load) ends the game: only the host lifts its pause, so nothing else would.
#include <gtest/gtest.h>

#include <deque>

#include "core/platform/eventpump.h"
#include "core/platform/platformtime.h"

namespace {

void NoSleep(uint32_t) {}

// A hosted game whose host holds a pause until `pausedFor` checks have passed; the host's window
// closes once `closeAfter` messages have been read.
class PausedHost : public TPumpHost {
 public:
  bool IsUtf8Mode() override { return true; }
  bool IsHosted() override { return true; }
  bool IsContainerMode() override { return container; }
  bool HasHostWindow() override { return true; }
  bool IsHostWindowAlive() override { return alive; }
  int GetTimer() override { return 0; }
  void SetState(const char*, int) override {}
  bool IsModalWait() override { return ++pauseChecks <= pausedFor; }
  bool IsDisplayReady() override { return true; }
  bool IsDisplayFullScreen() override { return false; }
  void SetDisplayFullScreen(bool) override {}
  void GetMousePosition(int& x, int& y) override { x = y = 0; }
  void ResetWorkingCount() override {}
  void RestoreDisplay() override {}
  bool IsFullscreen() override { return false; }
  bool SetFullscreen(bool) override { return true; }
  void BringToTop() override {}
  void ToggleDebugOverlay() override {}
  bool IsMovieLocked() override { return false; }
  bool HasMovieInput() override { return false; }
  void AbortMovie() override {}
  void UpdateSound() override {}
  void RunTasks() override {}

  bool container = false, alive = true;
  long pauseChecks = 0, pausedFor = 0;
};

// Host records as WM_USER messages; reading the last one finds the channel closed.
class HostQueue : public TMessageQueue {
 public:
  explicit HostQueue(PausedHost& host) : mHost(host) {}
  bool Peek(TSysMessage& message, bool) override {
    if (records.empty()) {
      if (closeAtEnd) mHost.alive = false;
      return false;
    }
    message = TSysMessage();
    message.message = records.front();
    records.pop_front();
    return true;
  }
  bool TakeQuit() override { return false; }
  void Dispatch(const TSysMessage&) override { ++dispatched; }
  void Wait(uint32_t) override {}
  bool TrackHover() override { return true; }
  bool TrackLeave() override { return true; }
  void SetCapture(bool) override {}
  void ReleaseCapture() override {}

  std::deque<uint32_t> records;
  bool closeAtEnd = true;
  int dispatched = 0;

 private:
  PausedHost& mHost;
};

constexpr uint32_t kHostRecord = 0x0400;  // the host's records arrive as WM_USER

// One pump over the host and its queue; sleeps cost nothing.
struct PumpRig {
  PumpRig() : oldSleep(SetPlatformSleep(&NoSleep)) {}
  ~PumpRig() { SetPlatformSleep(oldSleep); }
  int Next() {
    TEvent event;
    event.type = -1;
    pump.GetEvent(event);
    return event.type;
  }

  TSleepFn oldSleep;
  PausedHost host;
  HostQueue queue{host};
  uint8_t bytes[11] = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  int32_t time = 0;
  TEventPump pump{host,
                  TPumpFlags{bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7],
                             bytes[8], bytes[9], time, bytes[10], bytes[10]},
                  queue};
};

TEST(UntrustedPump, AHostThatGoesAwayDuringItsPauseEndsTheGame) {
  for (bool container : {false, true}) {
    PumpRig rig;
    rig.host.container = container;
    // A long pause: two host records, then the host is gone.
    rig.host.pausedFor = 100000;
    rig.queue.records = {kHostRecord, kHostRecord};
    EXPECT_EQ(rig.Next(), kEventQuit) << container;
    EXPECT_EQ(rig.queue.dispatched, 2) << container;
    EXPECT_LT(rig.host.pauseChecks, 10) << container;
  }
}

// While the host is there, its pause holds and its records are handled.
TEST(UntrustedPump, APauseOfAHostStillThereHoldsUntilLifted) {
  PumpRig rig;
  rig.queue.closeAtEnd = false;
  rig.host.pausedFor = 1000;
  rig.queue.records = {kHostRecord};
  EXPECT_NE(rig.Next(), kEventQuit);
  EXPECT_EQ(rig.host.pauseChecks, 1001);
  EXPECT_EQ(rig.queue.dispatched, 1);
}

}  // namespace
