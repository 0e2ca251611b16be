// ctest-labels: unit untrusted pump
// A portal host that goes away while it holds the game paused (or while the game waits for it
// during a load) ends the game: only the host lifts its pause, so nothing else would.
#include <gtest/gtest.h>

#include <deque>

#include "core/platform/eventpump.h"
#include "core/platform/platformtime.h"
#include "tests/core/platform/hosted_pump.h"

namespace {

// A hosted game whose host holds a pause until `pausedFor` checks have passed; the host's window
// closes once `closeAfter` messages have been read.
class PausedHost : public pumptest::THostedGame {
 public:
  bool IsContainerMode() override { return container; }
  bool IsHostWindowAlive() override { return alive; }
  void SetState(const char*, int) override {}
  bool IsModalWait() override { return ++pauseChecks <= pausedFor; }

  bool container = false, alive = true;
  long pauseChecks = 0, pausedFor = 0;
};

// Host records as WM_USER messages; reading the last one finds the channel closed.
class HostQueue : public pumptest::THostQueue {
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
  void Dispatch(const TSysMessage&) override { ++dispatched; }

  std::deque<uint32_t> records;
  bool closeAtEnd = true;
  int dispatched = 0;

 private:
  PausedHost& mHost;
};

constexpr uint32_t kHostRecord = 0x0400;  // the host's records arrive as WM_USER

// One pump over the host and its queue; sleeps cost nothing.
struct PumpRig {
  PumpRig() : oldSleep(SetPlatformSleep(&pumptest::NoSleep)) {}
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
  pumptest::TStartedFlags flags;
  TEventPump pump{host, flags.Refs(), queue};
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
