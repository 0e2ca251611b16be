// ctest-labels: unit shell firstplay
#include "game/core/timedtask.h"
#include "core/platform/config.h"
#include "tests/game/core/game_fixture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

class Recorder : public TGameDelayedTaskListener {
 public:
  void OnDelayedTask(TString name) override { calls.push_back(name.CStr()); }
  std::vector<std::string> calls;
};

class Triggers : public shelltest::GameTest {
 protected:
  void Pause(const char* value) { TGameState::Get()->SetState("pause", value); }
  // One idle pass that comes ms late.
  void LatePass(int ms) {
    shelltest::gNow += ms;
    mPlatform->GetTaskList().Run(0);
  }
  using Calls = std::vector<std::string>;
};

TEST_F(Triggers, FireOnTheTickAfterTheirDelayRanOutInTheOrderStarted) {
  Recorder listener;
  listener.StartDelayedTask("zero", 0, false);
  listener.StartDelayedTask("b", 100, false);
  listener.StartDelayedTask("a", 100, false);
  listener.StartDelayedTask("a", 100, false);
  EXPECT_TRUE(listener.calls.empty());  // never inside StartDelayedTask
  Advance(10);
  EXPECT_EQ(listener.calls, Calls{"zero"});
  Advance(90);
  EXPECT_EQ(listener.calls, Calls{"zero"});
  Advance(10);
  EXPECT_EQ(listener.calls, (Calls{"zero", "b", "a", "a"}));
  Advance(200);
  EXPECT_EQ(listener.calls.size(), 4u);
}

TEST_F(Triggers, ADestroyedListenerIsNeverCalledAndItsTriggersGo) {
  auto listener = std::make_unique<Recorder>();
  listener->StartDelayedTask("late", 50, false);
  TAliveFlag alive = listener->GetAliveFlag();
  EXPECT_EQ(*alive, 1);
  EXPECT_EQ(alive.use_count(), 3);  // the listener, the trigger, this test
  listener.reset();
  EXPECT_EQ(*alive, 0);
  Advance(10);
  EXPECT_EQ(alive.use_count(), 1);  // the trigger ended at its next tick
}

TEST_F(Triggers, OnlyAPauseOfExactlyOneHoldsAPauseAwareTrigger) {
  Recorder listener;
  listener.StartDelayedTask("held", 5000, true);
  Advance(1000);
  Pause("1");
  Advance(10000);
  EXPECT_TRUE(listener.calls.empty());
  Pause("0");
  // The first tick charges the whole pause, the next one fires: not 4000 ms later.
  Advance(10);
  EXPECT_TRUE(listener.calls.empty());
  Advance(10);
  EXPECT_EQ(listener.calls, Calls{"held"});

  for (const char* value : {"0", "", "true", "11"}) {
    Recorder other;
    Pause(value);
    other.StartDelayedTask("runs", 100, true);
    Advance(110);
    EXPECT_EQ(other.calls, Calls{"runs"}) << '"' << value << '"';
  }

  Recorder unaware;
  Pause("1");
  unaware.StartDelayedTask("anyway", 100, false);
  Advance(110);
  EXPECT_EQ(unaware.calls, Calls{"anyway"});
}

TEST_F(Triggers, ALatePassCatchesUpOrRestartsTheSchedule) {
  Recorder listener;
  listener.StartDelayedTask("caught", 100, false);
  LatePass(300);  // counts 300 ms and fires in the same pass
  EXPECT_EQ(listener.calls, Calls{"caught"});

  Recorder far;
  far.StartDelayedTask("far", 5000, false);
  LatePass(3000);  // more than a second late: the schedule restarts, the time still counts
  EXPECT_TRUE(far.calls.empty());
  Advance(2000);
  EXPECT_TRUE(far.calls.empty());
  Advance(10);
  EXPECT_EQ(far.calls, Calls{"far"});
}

// Test runs (setting "latetask", NAME:MS): the task of that name comes MS ms late, at most a minute,
// once: started again by the same listener (as a task that tries again does) it keeps its own delay.
TEST_F(Triggers, ATestRunMakesTheNamedTaskLateOnce) {
  const struct {
    const char* setting;
    int firesAfter;  // ms of a 100 ms task named "lesson"
  } cases[] = {{"", 100},          {"lesson:500", 600}, {"other:500", 100},   {"lesson", 100},
               {":500", 100},      {"lesson:-50", 100}, {"lesson:soon", 100},
               {"lesson:99999", 60100}};
  for (const auto& c : cases) {
    SetConfig("latetask", c.setting);
    Recorder listener;
    listener.StartDelayedTask("lesson", 100, false);
    Advance(c.firesAfter);
    EXPECT_TRUE(listener.calls.empty()) << c.setting;
    Advance(10);
    EXPECT_EQ(listener.calls, Calls{"lesson"}) << c.setting;
    listener.StartDelayedTask("lesson", 100, false);
    Advance(100);
    EXPECT_EQ(listener.calls.size(), 1u) << c.setting;
    Advance(10);
    EXPECT_EQ(listener.calls, (Calls{"lesson", "lesson"})) << c.setting << ": started again";
  }
}

}  // namespace
