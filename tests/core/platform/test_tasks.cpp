// ctest-labels: unit tasks
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/platform/platformtime.h"
#include "core/platform/tasks.h"

namespace {

// Drives clocks, animation tasks and the task list on a fake time that moves only when a test
// calls Advance, so due times can be checked to the millisecond. The fixture installs the fake
// source and puts the old one back. TProbe stands in for a real task: it notes its runs and its
// destruction in a shared log, which shows both the order of a pass and who deleted what.
uint32_t gNow = 0;
uint32_t FakeTime() { return gNow; }

std::vector<uint32_t> gSleeps;
void FakeSleep(uint32_t ms) { gSleeps.push_back(ms); }

class Tasks : public ::testing::Test {
 protected:
  void SetUp() override {
    // Advance changes this global, so each test starts again from 10000; a next run time of 10100
    // then means 100 ms after the start.
    gNow = 10000;
    mOldSource = SetPlatformTimeSource(&FakeTime);
  }
  // The source is shared by the whole process, so it goes back even when a test has failed or has
  // set another source itself.
  void TearDown() override { SetPlatformTimeSource(mOldSource); }
  static void Advance(int ms) { gNow += ms; }

  TTimeSourceFn mOldSource = nullptr;
};

// Records its runs; its step answers through a replaceable function.
class TProbe : public TAnimTask {
 public:
  explicit TProbe(std::string name, std::vector<std::string>* log = nullptr,
                  TClock* clock = nullptr)
      : TAnimTask(clock), mName(std::move(name)), mLog(log) {}
  // Deletion lands in the same log as the runs, so tests can check their order. The log must
  // outlive the probe.
  ~TProbe() override {
    if (mLog) mLog->push_back("~" + mName);
  }
  bool Animate() override {
    // Counted before the step is called, so a step that tests runs == 1 is looking at its first
    // run. A probe without a step answers true, which means it is not finished.
    ++runs;
    times.push_back(GetTime());
    if (mLog) mLog->push_back(mName);
    return step ? step(*this) : true;
  }
  int NextRun() const { return mNextRun; }
  const std::string& Name() const { return mName; }
  void SetDrawPass(bool on) { mDrawPass = on; }

  int runs = 0;
  std::vector<int> times;
  std::function<bool(TProbe&)> step;

 private:
  std::string mName;
  std::vector<std::string>* mLog;
};

TEST_F(Tasks, TimeSourceAndSleepAreReplaceable) {
  EXPECT_EQ(PlatformTime(), 10000u);
  Advance(5);
  EXPECT_EQ(PlatformTimer(), 10005);
  // The setter returns the function it replaces, which is put back right after the one call under
  // test.
  TSleepFn old = SetPlatformSleep(&FakeSleep);
  PlatformSleep(250);
  SetPlatformSleep(old);
  EXPECT_EQ(gSleeps, std::vector<uint32_t>{250});
  // The default source is monotonic.
  SetPlatformTimeSource(nullptr);
  // The two reads happen in the order written, so b can never be the earlier one.
  uint32_t a = PlatformTime(), b = PlatformTime();
  EXPECT_LE(a, b);
}

// The test clock factor: time runs FACTOR times as fast from the moment it is set, with no jump;
// a new factor goes on from the time shown; 1 puts the plain source back.
TEST_F(Tasks, TimeFactorSpeedsTheSourceFromNow) {
  SetPlatformTimeFactor(4);
  EXPECT_EQ(PlatformTime(), 10000u);
  Advance(250);
  // 250 ms at factor 4 count as 1000, and the next 100 as 400, giving 11400. Factor 2 carries on
  // from there, and 50 ms add 100.
  EXPECT_EQ(PlatformTime(), 11000u);
  Advance(100);
  EXPECT_EQ(PlatformTime(), 11400u);
  SetPlatformTimeFactor(2);
  EXPECT_EQ(PlatformTime(), 11400u);
  Advance(50);
  EXPECT_EQ(PlatformTime(), 11500u);
  SetPlatformTimeFactor(1);
  // The plain source has moved by 250 + 100 + 50 ms, so the time shown falls back from 11500 to
  // 10400.
  EXPECT_EQ(PlatformTime(), 10400u);
  Advance(1);
  EXPECT_EQ(PlatformTime(), 10401u);
}

TEST_F(Tasks, ClockPausesAndResumes) {
  TClock clock;
  Advance(700);
  EXPECT_EQ(clock.GetTime(), 0) << "paused until the first resume";
  EXPECT_EQ(clock.Resume(), 0);
  Advance(500);
  EXPECT_EQ(clock.GetTime(), 500);
  // Pause answers whether the clock was already paused. The second call below answers true and
  // does not restart the pause, which is why Resume then reports the full 2000 ms.
  EXPECT_FALSE(clock.Pause());
  Advance(2000);
  EXPECT_TRUE(clock.Pause());
  EXPECT_EQ(clock.GetTime(), 500);
  EXPECT_EQ(clock.Resume(), 2000);
  EXPECT_EQ(clock.GetTime(), 500);
  Advance(100);
  EXPECT_EQ(clock.GetTime(), 600);
  EXPECT_EQ(clock.Resume(), 0) << "not paused";

  EXPECT_EQ(clock.SetTime(50), 50);
  Advance(10);
  EXPECT_EQ(clock.GetTime(), 60) << "setting keeps it running";
  clock.Pause();
  clock.SetTime(5);
  Advance(10);
  EXPECT_EQ(clock.GetTime(), 5) << "setting keeps it paused";
  clock.Resume();

  // Reset on a running clock: paused at 0, the next resume continues from 0.
  Advance(40);
  clock.Reset();
  Advance(300);
  EXPECT_EQ(clock.GetTime(), 0);
  // After Reset the pause is measured, 300 ms here, while the first resume of a newly built clock
  // reported 0 after 700 ms.
  EXPECT_EQ(clock.Resume(), 300);
  EXPECT_EQ(clock.GetTime(), 0);
  Advance(25);
  EXPECT_EQ(clock.GetTime(), 25);
}

TEST_F(Tasks, AnimTaskSchedules) {
  TProbe task("t");
  EXPECT_TRUE(task.Ready(0)) << "due when built";
  EXPECT_FALSE(task.Ready(1));
  EXPECT_EQ(task.TimeSinceDue(), 0);

  // The arguments are the delay, whether to repeat, whether to count from now, and whether to
  // catch up on late runs.
  EXPECT_EQ(task.Schedule(100, true, false, false), 100);
  EXPECT_EQ(task.NextRun(), 10100) << "counted from the previous next run time";
  EXPECT_FALSE(task.Ready(0));
  EXPECT_EQ(task.TimeSinceDue(), -100);
  Advance(100);
  EXPECT_TRUE(task.Ready(0));
  EXPECT_TRUE(task.Run());
  EXPECT_EQ(task.NextRun(), 10200);

  task.Unschedule();
  EXPECT_FALSE(task.Ready(0));
  // This -1 marks an unscheduled task and is not a time.
  EXPECT_EQ(task.TimeSinceDue(), -1);
  Advance(20);
  task.Schedule(50, false, false, false);
  // The present is 10120, so 50 ms later is 10170.
  EXPECT_EQ(task.NextRun(), 10170) << "an unscheduled task counts from now";
  task.Schedule(50, false, true, false);
  EXPECT_EQ(task.NextRun(), 10170);
  task.Schedule(30, true, true, false);
  EXPECT_EQ(task.NextRun(), 10150) << "from now";
  Advance(40);  // 10 ms late
  task.Run();
  // The run happens at 10160, ten late, and 30 is added to that. Counting from the due time of
  // 10150 would give 10180.
  EXPECT_EQ(task.NextRun(), 10190) << "from now: the next run counts from the present";

  task.SetDrawPass(true);
  // The task is not due for another 30 ms, yet it is ready for pass 1: the draw-pass flag counts
  // there, not the time.
  EXPECT_TRUE(task.Ready(1));
  task.Unschedule();
  EXPECT_FALSE(task.Ready(1)) << "unscheduling clears the draw-pass flag";
}

TEST_F(Tasks, LateRuns) {
  struct Case {
    const char* what;
    int late;
    bool catchUp;
    int runs;
    int nextRun;  // relative to the present
  };
  // With an interval of 100, being 900 late means runs for the due time and the eight after it;
  // the ninth moves the next run to exactly the present. At 1500 late the missed runs are dropped,
  // and at exactly 1000 they are still made up.
  const Case cases[] = {
      {"1500 ms late: once, then one interval after the present", 1500, false, 1, 100},
      {"1500 ms late with catch-up: still once", 1500, true, 1, 100},
      {"900 ms late with catch-up: nine runs until on time", 900, true, 9, 0},
      {"900 ms late without catch-up: once, still behind", 900, false, 1, -800},
      {"exactly 1000 ms late with catch-up: ten runs", 1000, true, 10, 0},
  };
  for (const Case& c : cases) {
    TProbe task("t");
    task.Schedule(100, true, false, c.catchUp);
    Advance(100 + c.late);
    // Taken before Run, which moves the next run time; the fake time itself stands still
    // meanwhile.
    int now = task.GetTime();
    EXPECT_TRUE(task.Run()) << c.what;
    EXPECT_EQ(task.runs, c.runs) << c.what;
    EXPECT_EQ(task.NextRun() - now, c.nextRun) << c.what;
  }
  // Catch-up with no forward interval can never get on time: one run per pass. The step gives up
  // after 50 runs so a loop shows as a count instead of a hang.
  const struct {
    const char* what;
    int delay;
    bool repeat;
  } stuck[] = {{"no repeat", 100, false}, {"repeat every 0 ms", 0, true}, {"repeat every -5 ms", -5, true}};
  for (const auto& c : stuck) {
    TProbe task("t");
    task.step = [](TProbe& t) { return t.runs < 50; };
    task.Schedule(c.delay, c.repeat, false, true);
    Advance(500);
    EXPECT_TRUE(task.Run()) << c.what;
    EXPECT_EQ(task.runs, 1) << c.what;
  }
  // A step that answers false stops the catch-up at once.
  TProbe stopper("s");
  stopper.step = [](TProbe& t) { return t.runs < 3; };
  stopper.Schedule(100, true, false, true);
  Advance(700);
  // The task is 600 ms late, enough for six runs, but the third answers false and Run passes that
  // on.
  EXPECT_FALSE(stopper.Run());
  EXPECT_EQ(stopper.runs, 3);
}

TEST_F(Tasks, TaskFollowsItsClock) {
  TClock clock;
  clock.Resume();
  TProbe task("t", nullptr, &clock);
  task.Schedule(100, true, false, false);
  Advance(60);
  clock.Pause();
  Advance(5000);
  EXPECT_FALSE(task.Ready(0)) << "a paused clock holds its tasks";
  clock.Resume();
  Advance(40);
  // 60 ms before the pause and 40 after it make up the 100; the 5000 in between do not count.
  EXPECT_TRUE(task.Ready(0));
  EXPECT_EQ(task.TimeSinceDue(), 0);

  // Moving to another clock keeps the time left.
  task.Schedule(70, false, true, false);
  Advance(20);
  TClock other;
  other.Resume();
  other.SetTime(9000);
  // 20 of the 70 ms have passed, so 50 remain. The due time is moved to fit the new clock, which
  // reads 9000.
  task.SetClock(&other);
  EXPECT_EQ(task.TimeSinceDue(), -50);
  EXPECT_EQ(task.GetTime(), 9000);
  // Without a clock the task reads the platform time. The last SetClock leaves it on the clock
  // declared before it, which therefore outlives it.
  task.SetClock(nullptr);
  EXPECT_EQ(task.TimeSinceDue(), -50);
  EXPECT_EQ(task.GetTime(), static_cast<int>(gNow));
  task.Unschedule();
  task.SetClock(&clock);
  EXPECT_EQ(task.TimeSinceDue(), -1);
}

TEST_F(Tasks, ListRunsReadyTasksInOrderAndDeletesFinishedOnes) {
  std::vector<std::string> log;
  {
    TTaskList list;
    auto* a = new TProbe("a", &log);
    auto* b = new TProbe("b", &log);
    auto* c = new TProbe("c", &log);
    b->step = [](TProbe&) { return false; };
    c->Schedule(50, false, true, false);
    list.Add(a);
    list.Add(b);
    list.Add(c);
    list.Run(0);
    // c is not due for 50 ms and sits this pass out. b answers false, so the list deletes it
    // within the same pass.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "~b"}));
    log.clear();
    a->Schedule(1000, false, true, false);
    c->SetDrawPass(true);
    list.Run(1);
    EXPECT_EQ(log, std::vector<std::string>{"c"}) << "the frame pass runs draw-pass tasks only";
    log.clear();

    EXPECT_FALSE(list.Remove(b)) << "no longer in the list";
    EXPECT_TRUE(list.Remove(a));
    EXPECT_FALSE(list.Remove(a));
    Advance(2000);
    list.Run(0);
    EXPECT_EQ(log, std::vector<std::string>{"c"}) << "removed, not run";
    delete a;  // Remove hands the task back to its owner
    log.clear();
  }
  // c was scheduled without a repeat and has run, but it answered true, so the list still held it
  // and deletes it on its own destruction.
  EXPECT_EQ(log, std::vector<std::string>{"~c"}) << "the list deletes what it holds";
}

TEST_F(Tasks, TasksChangeTheListDuringAPass) {
  struct Case {
    const char* what;
    // Builds tasks a, b, c in the list; may set their steps.
    std::function<void(TTaskList&, TProbe*, TProbe*, TProbe*)> setup;
    std::vector<std::string> firstPass;
    std::vector<std::string> secondPass;
  };
  std::vector<std::string> log;
  // The task a case has taken out of the list. The list no longer owns it, so the loop below has
  // to delete it.
  TProbe* kept = nullptr;
  const Case cases[] = {
      {"self-removal: unlinked after the pass, not deleted",
       [&](TTaskList& list, TProbe* a, TProbe*, TProbe*) {
         a->step = [&list, &kept](TProbe& t) {
           kept = &t;
           EXPECT_TRUE(list.Remove(&t));
           return true;
         };
       },
       {"a", "b", "c"},
       {"b", "c"}},
      {"a task removed earlier in the pass is skipped",
       [&](TTaskList& list, TProbe* a, TProbe*, TProbe* c) {
         a->step = [&list, &kept, c](TProbe&) {
           kept = c;
           list.Remove(c);
           return true;
         };
       },
       {"a", "b"},
       {"a", "b"}},
      {"RemoveAll in a pass deletes every task afterwards, the caller included",
       [&](TTaskList& list, TProbe*, TProbe* b, TProbe*) {
         // Deletion has to wait: b is still running, and the function being executed is stored
         // inside b. c is not run any more.
         b->step = [&list](TProbe&) {
           list.RemoveAll();
           return true;
         };
       },
       {"a", "b", "~a", "~b", "~c"},
       {}},
      {"RemoveAll by a task that also finishes",
       [&](TTaskList& list, TProbe*, TProbe* b, TProbe*) {
         // b goes first this time, because it also answers false and is deleted as a finished task
         // ahead of the others.
         b->step = [&list](TProbe&) {
           list.RemoveAll();
           return false;
         };
       },
       {"a", "b", "~b", "~a", "~c"},
       {}},
      {"a task removed before RemoveAll stays with its owner",
       [&](TTaskList& list, TProbe* a, TProbe* b, TProbe*) {
         a->step = [&list, &kept](TProbe& t) {
           kept = &t;
           list.Remove(&t);
           return true;
         };
         b->step = [&list](TProbe&) {
           list.RemoveAll();
           return true;
         };
       },
       {"a", "b", "~b", "~c"},
       {}},
      {"a task added in a pass runs in the same pass",
       [&](TTaskList& list, TProbe* a, TProbe*, TProbe*) {
         a->step = [&list, &log](TProbe& t) {
           // Adds only on the first run; otherwise the second pass would bring in another "d".
           if (t.runs == 1) list.Add(new TProbe("d", &log));
           return true;
         };
       },
       {"a", "b", "c", "d"},
       {"a", "b", "c", "d"}},
      {"unless the task that added it was the last",
       [&](TTaskList& list, TProbe*, TProbe*, TProbe* c) {
         c->step = [&list, &log](TProbe& t) {
           if (t.runs == 1) list.Add(new TProbe("d", &log));
           return true;
         };
       },
       {"a", "b", "c"},
       {"a", "b", "c", "d"}},
  };
  for (const Case& c : cases) {
    log.clear();
    kept = nullptr;
    {
      TTaskList list;
      auto* a = new TProbe("a", &log);
      auto* b = new TProbe("b", &log);
      // This is the third task, called "c" in the log; the loop variable already uses that name
      // here.
      auto* t = new TProbe("c", &log);
      list.Add(a);
      list.Add(b);
      list.Add(t);
      c.setup(list, a, b, t);
      list.Run(0);
      EXPECT_EQ(log, c.firstPass) << c.what;
      log.clear();
      // No time passes between the passes and these probes stay due, so one that is absent from
      // the second log has left the list.
      list.Run(0);
      EXPECT_EQ(log, c.secondPass) << c.what;
      // From here on the log receives only what the list's destructor deletes, which the search
      // after the block relies on.
      log.clear();
    }
    if (kept) {
      // The list let go of the removed task without deleting it.
      EXPECT_EQ(std::find(log.begin(), log.end(), "~" + kept->Name()), log.end()) << c.what;
      // Must come after the search, because this destructor writes the very entry that was
      // searched for.
      delete kept;
    }
  }
}

}  // namespace
