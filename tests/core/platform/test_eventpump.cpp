// ctest-labels: unit pump speed
#include "core/platform/eventpump.h"
#include "core/platform/platformtime.h"
#include "engine_events.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

// Runs the event pump against a scripted queue and a fake host, and checks both the events
// returned and the order of the side effects. Host, queue and sleep hook write to one journal, so
// the order between them can be compared; the sleep hook is a plain function and finds the journal
// through this pointer. The fixture uses up the first call, which makes announcements of its own,
// and then a test sets flags, host answers and messages, asks for events and compares. The start
// test builds its own pump to see that first call.
std::vector<std::string>* gJournal = nullptr;

// Noting the sleep instead of waiting keeps the pause tests quick and makes each round of the loop
// visible. The null check covers a call made while no test has a journal set.
void FakeSleep(uint32_t ms) {
  if (gJournal) gJournal->push_back("sleep " + std::to_string(ms));
}

// Owns the values that the pump reads and changes through references, so a test can raise a flag
// between two calls and read the result afterwards. The defaults describe an active window with
// nothing pending.
struct Flags {
  uint8_t active = 1, activePending = 0, appActive = 1, appActivePending = 0;
  uint8_t displayReadyPending = 0, redrawPending = 0, closeRequested = 0, mouseLeft = 0;
  uint8_t minimized = 0, activatedByClick = 0;
  int32_t activationTime = 0;
  uint8_t hoverTracking = 0, leaveTracking = 0;

  // The order must match the members of TPumpFlags. Nearly all are of the same type, so two
  // swapped entries would still compile and tie the pump to the wrong flag.
  TPumpFlags Refs() {
    return {active,        activePending,    appActive,      appActivePending, displayReadyPending,
            redrawPending, closeRequested,   mouseLeft,      minimized,        activatedByClick,
            activationTime, hoverTracking,   leaveTracking};
  }
};

// Queries answer from the public fields, which a test sets beforehand, while actions are noted in
// the journal. The two fullscreen setters do both, so a later query sees the new mode.
class FakeHost : public TPumpHost {
 public:
  explicit FakeHost(std::vector<std::string>& journal) : mJournal(journal) {}

  bool IsUtf8Mode() override { return utf8; }
  bool IsHosted() override { return hosted; }
  bool IsContainerMode() override { return container; }
  bool HasHostWindow() override { return hostWindow; }
  bool IsHostWindowAlive() override { return hostAlive; }
  int GetTimer() override { return timer; }
  void SetState(const char* key, int value) override {
    mJournal.push_back(std::string("state ") + key + "=" + std::to_string(value));
  }
  // Counts down one per question: with pauseChecks at 3 the pump is told to wait three times and
  // then goes on. This lets a pause end without a second thread.
  bool IsModalWait() override {
    if (pauseChecks == 0) return false;
    --pauseChecks;
    return true;
  }
  bool IsDisplayReady() override { return displayReady; }
  bool IsDisplayFullScreen() override { return displayFullScreen; }
  void SetDisplayFullScreen(bool fullScreen) override {
    mJournal.push_back("display fullscreen " + std::to_string(fullScreen));
    displayFullScreen = fullScreen;
  }
  void GetMousePosition(int& x, int& y) override {
    x = mouseX;
    y = mouseY;
  }
  void ResetWorkingCount() override { mJournal.push_back("reset working count"); }
  void RestoreDisplay() override { mJournal.push_back("restore"); }
  bool IsFullscreen() override { return hostFullScreen; }
  bool SetFullscreen(bool fullScreen) override {
    mJournal.push_back("host fullscreen " + std::to_string(fullScreen));
    hostFullScreen = fullScreen;
    return true;
  }
  void BringToTop() override { mJournal.push_back("bring to top"); }
  void ToggleDebugOverlay() override { mJournal.push_back("overlay"); }
  bool IsMovieLocked() override { return movieLocked; }
  bool HasMovieInput() override { return movieInput; }
  void AbortMovie() override { mJournal.push_back("abort movie"); }
  void UpdateSound() override { mJournal.push_back("sound"); }
  void RunTasks() override { mJournal.push_back("tasks"); }
  uint32_t IdleWaitMs() override { return idleWait; }

  uint32_t idleWait = 1;
  bool utf8 = true, hosted = false, container = false, hostWindow = false, hostAlive = true;
  int timer = 10000;
  int pauseChecks = 0;
  bool displayReady = true, displayFullScreen = false, hostFullScreen = false;
  bool movieLocked = false, movieInput = false;
  int mouseX = 100, mouseY = 200;

 private:
  std::vector<std::string>& mJournal;
};

class FakeQueue : public TMessageQueue {
 public:
  explicit FakeQueue(std::vector<std::string>& journal) : mJournal(journal) {}

  // Takes the message out on each call and ignores the second argument, so what is left in the
  // deque shows exactly what the pump has not consumed.
  bool Peek(TSysMessage& message, bool) override {
    if (messages.empty()) return false;
    message = messages.front();
    messages.pop_front();
    return true;
  }
  // Finds a quit message anywhere in the queue and removes only that one; messages ahead of it
  // stay in place and in order.
  bool TakeQuit() override {
    for (auto it = messages.begin(); it != messages.end(); ++it) {
      if (it->message == kMsgQuit) {
        messages.erase(it);
        return true;
      }
    }
    return false;
  }
  void Dispatch(const TSysMessage& message) override {
    mJournal.push_back("dispatch " + std::to_string(message.message));
  }
  void Wait(uint32_t ms) override { mJournal.push_back("wait " + std::to_string(ms)); }
  // Returning true reports that the request was accepted.
  bool TrackHover() override {
    mJournal.push_back("track hover");
    return true;
  }
  bool TrackLeave() override {
    mJournal.push_back("track leave");
    return true;
  }
  void SetCapture(bool focus) override { mJournal.push_back("capture " + std::to_string(focus)); }
  void ReleaseCapture() override { mJournal.push_back("release capture"); }

  std::deque<TSysMessage> messages;

 private:
  std::vector<std::string>& mJournal;
};

// Takes lParam unsigned so that the key flags can be joined with | by the caller, and converts it
// to the signed type of the message here.
TSysMessage Msg(uint32_t id, uintptr_t wParam = 0, uintptr_t lParam = 0, uint8_t modifiers = 0) {
  TSysMessage message;
  message.message = id;
  message.wParam = wParam;
  message.lParam = static_cast<intptr_t>(lParam);
  message.modifiers = modifiers;
  return message;
}

class Pump : public ::testing::Test {
 protected:
  void SetUp() override {
    gJournal = &journal;
    mOldSleep = SetPlatformSleep(&FakeSleep);
    // The first call's announcements are tested on their own.
    Next();
    journal.clear();
  }
  void TearDown() override {
    SetPlatformSleep(mOldSleep);
    gJournal = nullptr;
  }

  // The type starts at -1, so a call that leaves the event unfilled cannot pass for a real one.
  Ev Next() {
    TEvent event;
    event.type = -1;
    pump.GetEvent(event);
    return ToEv(event);
  }
  // Events until the queue is empty (the idle event not included).
  std::vector<Ev> Drain() {
    std::vector<Ev> events;
    // The limit ends the test with a failed comparison, not a hang, if the pump never becomes
    // idle. The idle pass that ends the loop still writes its sound, tasks and wait entries to the
    // journal.
    for (int guard = 0; guard < 50; ++guard) {
      Ev event = Next();
      if (event.type == kEventIdle) break;
      events.push_back(event);
    }
    return events;
  }
  // Looks anywhere in the journal, so it proves that something happened but not when. Tests that
  // care about order compare the whole journal.
  bool Journaled(const std::string& entry) const {
    for (const std::string& line : journal)
      if (line == entry) return true;
    return false;
  }

  // The order of these members matters: host and queue keep a reference to the journal, and the
  // pump is built from the host, the flags and the queue, so each must exist before its user.
  std::vector<std::string> journal;
  Flags flags;
  FakeHost host{journal};
  FakeQueue queue{journal};
  TEventPump pump{host, flags.Refs(), queue};
  TSleepFn mOldSleep = nullptr;
};

TEST_F(Pump, MessagesMapToEvents) {
  constexpr uintptr_t kExt = kKeyParamExtended;
  constexpr uintptr_t kAlt = kKeyParamAlt;
  struct Case {
    const char* name;
    // In UTF-8 mode characters arrive as type 14 and surrogate pairs are joined; otherwise each
    // unit passes through as type 13, even 0xD83D.
    bool utf8;
    std::vector<TSysMessage> messages;
    // The fields are type, code, x, y and modifiers. Modifiers add up from Shift 1, Ctrl 2, Alt 4
    // and extended key 8, so Alt+Shift with an extended Delete gives 13.
    std::vector<Ev> expected;
  };
  // Each message gives one event, and a message with nothing to report gives type 2 with zeros.
  // For U+1F600 the first half gives such an event, and the second completes 0x10000 + 0x3D *
  // 0x400 + 0x200 = 0x1F600. For the wheel, the upper half of wParam is signed: 0xFF88 is -120 and
  // gives code 7 instead of 6.
  const std::vector<Case> cases = {
      {"Shift+Insert", true, {Msg(kMsgKeyDown, 45, kExt, kModShift)}, {{11, kKeyInsert, 0, 0, 9}}},
      {"Insert alone", true, {Msg(kMsgKeyDown, 45, kExt)}, {{2, 0, 0, 0, 0}}},
      {"Ctrl+Insert", true, {Msg(kMsgKeyDown, 45, kExt, kModCtrl)}, {{2, 0, 0, 0, 0}}},
      {"Ctrl+Shift+Insert", true, {Msg(kMsgKeyDown, 45, 0, kModCtrl | kModShift)}, {{2, 0, 0, 0, 0}}},
      {"arrows and keypad", true,
       {Msg(kMsgKeyDown, 38, kExt), Msg(kMsgKeyDown, 34), Msg(kMsgKeyDown, 46, kExt, kModCtrl),
        Msg(kMsgKeyDown, 101), Msg(kMsgKeyDown, 108), Msg(kMsgKeyDown, 192), Msg(kMsgKeyDown, 36)},
       {{11, kKeyUp, 0, 0, 8}, {11, kKeyPageDown, 0, 0, 0}, {11, kKeyDelete, 0, 0, 10},
        {11, '5', 0, 0, 0}, {11, '\n', 0, 0, 0}, {11, '`', 0, 0, 0}, {11, 36, 0, 0, 0}}},
      {"system key without Alt is a key", true, {Msg(kMsgSysKeyDown, 121)}, {{11, 121, 0, 0, 0}}},
      {"Alt+A", true, {Msg(kMsgSysKeyDown, 'A', kAlt)}, {{11, 65, 0, 0, 4}}},
      {"Alt+Shift+Delete keeps the raw key", true, {Msg(kMsgSysKeyDown, 46, kAlt | kExt, kModShift)},
       {{11, 46, 0, 0, 13}}},
      {"Alt+F1", true, {Msg(kMsgSysKeyDown, 112, kAlt)}, {{2, 0, 0, 0, 0}}},
      {"key up", true, {Msg(kMsgKeyUp, 40, kExt | kKeyParamRelease)}, {{12, kKeyDown, 0, 0, 8}}},
      {"system key up", true, {Msg(kMsgSysKeyUp, 'A', kAlt)}, {{2, 0, 0, 0, 0}}},
      {"U+1F600", true, {Msg(kMsgChar, 0xD83D), Msg(kMsgChar, 0xDE00)},
       {{2, 0, 0, 0, 0}, {14, 0x1F600, 0, 0, 0}}},
      {"lone low surrogate", true, {Msg(kMsgChar, 0xDC00), Msg(kMsgChar, 'x')},
       {{2, 0, 0, 0, 0}, {14, 'x', 0, 0, 0}}},
      {"8-bit characters", false, {Msg(kMsgChar, 0xE9), Msg(kMsgChar, 0xD83D)},
       {{13, 0xE9, 0, 0, 0}, {13, 0xD83D, 0, 0, 0}}},
      {"wheel", true,
       {Msg(kMsgMouseWheel, 120u << 16 | kMouseKeyShift), Msg(kMsgMouseWheel, 0xFF88u << 16)},
       {{6, 6, 100, 200, 1}, {6, 7, 100, 200, 0}}},
      {"buttons", true,
       {Msg(kMsgLButtonDown, kMouseKeyLeft | kMouseKeyControl), Msg(kMsgLButtonUp, kMouseKeyShift),
        Msg(kMsgRButtonDown, kMouseKeyShift), Msg(kMsgRButtonUp), Msg(kMsgMButtonDown),
        Msg(kMsgMButtonUp)},
       {{5, 0, 100, 200, 2}, {7, 0, 100, 200, 0}, {6, 1, 100, 200, 1}, {6, 0, 100, 200, 0},
        {6, 3, 100, 200, 0}, {6, 2, 100, 200, 0}}},
      {"extra buttons", true,
       {Msg(kMsgXButtonDown, 1u << 16 | kMouseKeyExtra1 | kMouseKeyShift),
        Msg(kMsgXButtonDown, 2u << 16 | kMouseKeyExtra2), Msg(kMsgXButtonDown, 2u << 16),
        Msg(kMsgXButtonUp, 1u << 16)},
       {{6, 4, 100, 200, 0}, {6, 5, 100, 200, 0}, {2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}},
      {"capture changes", true, {Msg(kMsgCaptureChanged, 0, kMainWindow), Msg(kMsgCaptureChanged, 0, 77)},
       {{2, 0, 0, 0, 0}, {9, 0, 0, 0, 0}}},
      {"paint, quit and others", true, {Msg(kMsgPaint), Msg(kMsgClose), Msg(kMsgQuit)},
       {{15, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {4, 0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same pump serves all cases, so anything it keeps between messages, such as half a
    // surrogate pair, must be settled by the end of a case.
    host.utf8 = c.utf8;
    queue.messages.assign(c.messages.begin(), c.messages.end());
    EXPECT_EQ(Drain(), c.expected);
  }
}

TEST_F(Pump, AltBranches) {
  // The fake display remembers its mode, so the second Alt+Enter switches back, and the events
  // carry 1 and then 0.
  queue.messages = {Msg(kMsgSysKeyDown, 13, kKeyParamAlt), Msg(kMsgSysKeyDown, 13, kKeyParamAlt),
                    Msg(kMsgSysKeyDown, 112, kKeyParamAlt)};
  EXPECT_EQ(Drain(), (std::vector<Ev>{{19, 1, 0, 0, 0}, {19, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}));
  EXPECT_TRUE(Journaled("display fullscreen 1"));
  EXPECT_TRUE(Journaled("display fullscreen 0"));
  EXPECT_TRUE(Journaled("overlay"));

  // Hosted, Alt+Enter does nothing; in container mode the host is asked.
  journal.clear();
  host.hosted = true;
  queue.messages = {Msg(kMsgSysKeyDown, 13, kKeyParamAlt)};
  EXPECT_EQ(Drain(), (std::vector<Ev>{{2, 0, 0, 0, 0}}));
  host.container = true;
  queue.messages = {Msg(kMsgSysKeyDown, 13, kKeyParamAlt)};
  // The event carries 0 although the host has just been set to full screen; the display itself was
  // not switched.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{19, 0, 0, 0, 0}}));
  EXPECT_TRUE(Journaled("host fullscreen 1"));
  EXPECT_FALSE(Journaled("display fullscreen 1"));
}

// The position in the message, 5 and 5, is ignored in favour of the host's. It is cut to 16 signed
// bits: -3 stays as it is, and 70000 becomes 4464.
TEST_F(Pump, PointerComesFromTheDisplayAsSigned16Bit) {
  host.mouseX = -3;
  host.mouseY = 70000;
  queue.messages = {Msg(kMsgMouseMove, 0, 0x00050005)};
  EXPECT_EQ(Next(), (Ev{8, 0, -3, 70000 - 65536, 0}));
}

// At 10000 the activation is 200 ms old, so the first press and release are both swallowed. That
// release clears the flag, which is why the second click gets through at the same timer value.
TEST_F(Pump, ActivationClickIsDroppedForDownAndUp) {
  flags.activatedByClick = 1;
  flags.activationTime = 9800;
  host.timer = 10000;
  queue.messages = {Msg(kMsgLButtonDown), Msg(kMsgLButtonUp), Msg(kMsgLButtonDown), Msg(kMsgLButtonUp)};
  EXPECT_EQ(Drain(), (std::vector<Ev>{{2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}, {5, 0, 100, 200, 0}, {7, 0, 100, 200, 0}}));
  EXPECT_EQ(flags.activatedByClick, 0);

  // 400 ms later the click counts; the up still ends the activation.
  flags.activatedByClick = 1;
  host.timer = 10200;
  queue.messages = {Msg(kMsgLButtonDown), Msg(kMsgLButtonUp)};
  EXPECT_EQ(Drain(), (std::vector<Ev>{{5, 0, 100, 200, 0}, {7, 0, 100, 200, 0}}));
  EXPECT_EQ(flags.activatedByClick, 0);

  // A movie on screen keeps the activation; a movie taking input swallows clicks.
  flags.activatedByClick = 1;
  // Only 100 ms have passed, so the click is still a recent one. Unlike in the cases above, the
  // release must not clear the flag while the movie is locked.
  host.timer = 9900;
  host.movieLocked = true;
  host.movieInput = true;
  queue.messages = {Msg(kMsgLButtonUp)};
  EXPECT_EQ(Drain(), (std::vector<Ev>{{2, 0, 0, 0, 0}}));
  EXPECT_EQ(flags.activatedByClick, 1);
}

TEST_F(Pump, ButtonsCaptureAndHostedRightClicksStayOutOfTheWindow) {
  host.hostWindow = true;
  queue.messages = {Msg(kMsgLButtonDown), Msg(kMsgLButtonUp), Msg(kMsgMouseWheel, 120u << 16)};
  Drain();
  // Capture is taken before the press is dispatched and released before the release is. The last
  // three entries come from the idle pass that ends Drain.
  EXPECT_EQ(journal, (std::vector<std::string>{"capture 1", "dispatch 513", "release capture", "dispatch 514",
                                               "dispatch 522", "sound", "tasks", "wait 1"}));

  journal.clear();
  host.hosted = true;
  host.hostWindow = false;
  queue.messages = {Msg(kMsgRButtonDown), Msg(kMsgRButtonUp)};
  // The caller still gets both right-button events; only the dispatch to the window is left out.
  EXPECT_EQ(Drain(), (std::vector<Ev>{{6, 1, 100, 200, 0}, {6, 0, 100, 200, 0}}));
  EXPECT_FALSE(Journaled("dispatch 516"));
  EXPECT_FALSE(Journaled("dispatch 517"));
  host.hosted = false;
  queue.messages = {Msg(kMsgRButtonDown)};
  Drain();
  EXPECT_TRUE(Journaled("dispatch 516"));
}

TEST_F(Pump, HoverAndLeaveTracking) {
  // Next is used here, not Drain, because an idle pass would add its own entries to the journal.
  queue.messages = {Msg(kMsgMouseMove), Msg(kMsgMouseMove), Msg(kMsgMouseHover), Msg(kMsgPaint)};
  EXPECT_EQ(Next(), (Ev{8, 0, 100, 200, 0}));
  EXPECT_EQ(Next(), (Ev{8, 0, 100, 200, 0}));
  // The first move asks for both kinds of tracking and the second asks for neither, since the
  // flags show that the requests are still running.
  EXPECT_EQ(journal, (std::vector<std::string>{"track hover", "track leave", "dispatch 512", "dispatch 512"}));
  EXPECT_EQ(Next(), (Ev{10, 0, 100, 200, 0}));
  EXPECT_EQ(journal.at(4), "track hover");  // a new request after each hover
  EXPECT_EQ(Next(), (Ev{15, 0, 0, 0, 0}));
  // The hover flag stays 0 although a new request has gone out, while the leave request still
  // counts as running.
  EXPECT_EQ(flags.hoverTracking, 0);
  EXPECT_EQ(flags.leaveTracking, 1);
}

TEST_F(Pump, PendingFlagsAreReportedOnePerCallInStepOrder) {
  flags.activePending = 1;
  flags.active = 0;
  flags.minimized = 1;
  flags.displayReadyPending = flags.redrawPending = flags.closeRequested = flags.mouseLeft = 1;
  flags.appActivePending = 1;
  flags.appActive = 0;
  host.mouseX = 5;
  queue.messages = {Msg(kMsgKeyDown, 'Q')};
  std::vector<Ev> events;
  // Six flags are raised and one key is queued, hence seven calls. The key comes last because
  // messages are looked at only when no flag is left to report.
  for (int i = 0; i < 7; ++i) events.push_back(Next());
  EXPECT_EQ(events, (std::vector<Ev>{{18, 0, 0, 0, 0},
                                     {17, 0, 0, 0, 0},
                                     {15, 0, 0, 0, 0},
                                     {18, 0, 0, 0, 0},
                                     {3, 0, 0, 0, 0},
                                     {9, 0, 5, 200, 0},
                                     {11, 'Q', 0, 0, 0}}));
  EXPECT_EQ(journal[0], "reset working count");
  EXPECT_TRUE(Journaled("abort movie"));
  // An idle event here proves that each report cleared its flag; otherwise one of them would come
  // again.
  EXPECT_EQ(Next().type, kEventIdle);

  // Toggled twice before the pump ran: nothing to report.
  flags.activePending ^= 1;
  flags.activePending ^= 1;
  EXPECT_EQ(Next().type, kEventIdle);
}

TEST_F(Pump, LostDisplayIsRestoredUntilReadyButQuitStillEnds) {
  host.displayReady = false;
  queue.messages = {Msg(kMsgKeyDown, 'Q')};
  EXPECT_EQ(Next().type, kEventNothing);
  // The second call gives the same result because the key stays queued while the display is lost,
  // and each call tries one restore.
  EXPECT_EQ(Next().type, kEventNothing);
  EXPECT_EQ(journal, (std::vector<std::string>{"restore", "restore"}));

  // Minimised: no restore; messages flow. A redraw while not ready restores.
  journal.clear();
  flags.minimized = 1;
  // This is the key queued before the display was lost, so nothing was dropped in the meantime.
  EXPECT_EQ(Next(), (Ev{11, 'Q', 0, 0, 0}));
  flags.minimized = 0;
  flags.active = 0;
  flags.redrawPending = 1;
  EXPECT_EQ(Next().type, kEventRedraw);
  EXPECT_TRUE(Journaled("restore"));

  queue.messages = {Msg(kMsgKeyDown, 'Q'), Msg(kMsgQuit)};
  // The quit is found behind the waiting key, and the one message left is that key. Without this
  // search a lost display would keep the program from ending.
  EXPECT_EQ(Next().type, kEventQuit);
  EXPECT_EQ(queue.messages.size(), 1u);
}

TEST_F(Pump, IdlePassRunsSoundBeforeTasks) {
  EXPECT_EQ(Next(), (Ev{1, 0, 0, 0, 0}));
  EXPECT_EQ(journal, (std::vector<std::string>{"sound", "tasks", "wait 1"}));
  journal.clear();
  host.displayFullScreen = true;
  // A full-screen display is brought to the top before the rest of the idle pass. Once the window
  // is inactive and minimised this step is left out, though the display is still full screen.
  Next();
  EXPECT_EQ(journal.front(), "bring to top");
  journal.clear();
  flags.active = 0;
  flags.minimized = 1;
  Next();
  EXPECT_EQ(journal.front(), "sound");
}

TEST_F(Pump, PauseLoopEatsMessagesAndEndsOnQuit) {
  host.pauseChecks = 3;
  queue.messages = {Msg(kMsgKeyDown, 'A'), Msg(kMsgMouseMove)};
  EXPECT_EQ(Next().type, kEventIdle);
  // Each round sleeps and then dispatches at most one message, and neither the key nor the move
  // becomes an event. The third round finds the queue empty, and the same call then continues to a
  // normal idle pass.
  EXPECT_EQ(journal, (std::vector<std::string>{"sleep 1", "dispatch 256", "sleep 1", "dispatch 512", "sleep 1",
                                               "sound", "tasks", "wait 1"}));
  // Far more rounds than messages, so only the quit can end the loop this early. The key ahead of
  // it has been eaten and the one behind it stays queued.
  host.pauseChecks = 100;
  queue.messages = {Msg(kMsgKeyDown, 'A'), Msg(kMsgQuit), Msg(kMsgKeyDown, 'B')};
  EXPECT_EQ(Next().type, kEventQuit);
  EXPECT_EQ(queue.messages.size(), 1u);
}

// The idle pass waits as long as the host says: 1 ms while frames are drawn, longer at rest.
TEST_F(Pump, IdlePassWaitsAsLongAsTheHostSays) {
  EXPECT_EQ(Next().type, kEventIdle);
  EXPECT_EQ(journal, (std::vector<std::string>{"sound", "tasks", "wait 1"}));
  journal.clear();
  host.idleWait = TEventPump::kRestingWaitMs;
  EXPECT_EQ(Next().type, kEventIdle);
  EXPECT_EQ(journal, (std::vector<std::string>{"sound", "tasks", "wait 25"}));
}

TEST_F(Pump, VanishedHostWindowQuitsInContainerModeOnly) {
  host.hostWindow = true;
  host.hostAlive = false;
  EXPECT_EQ(Next().type, kEventIdle);
  host.container = true;
  EXPECT_EQ(Next().type, kEventQuit);
  // Asked twice because the quit is no single report: it is given on each call as long as the
  // window is gone.
  EXPECT_EQ(Next().type, kEventQuit);
}

// The load is announced by the first call, the session 500 ms later, without holding events back.
TEST(PumpStart, FirstCallAnnouncesTheLoadAndTheSessionFollowsHalfASecondLaterWithoutBlocking) {
  std::vector<std::string> journal;
  gJournal = &journal;
  TSleepFn oldSleep = SetPlatformSleep(&FakeSleep);
  Flags flags;
  FakeHost host{journal};
  FakeQueue queue{journal};
  queue.messages = {Msg(kMsgKeyDown, 'A')};
  TEventPump pump{host, flags.Refs(), queue};
  TEvent event;
  pump.GetEvent(event);
  EXPECT_EQ(event.type, kEventKeyDown);
  // The announcement comes before the dispatch, and the same call still returns the waiting key.
  EXPECT_EQ(journal, (std::vector<std::string>{"state loadbroadcast=0", "dispatch 256"}));
  journal.clear();
  // One millisecond short of the 500 counted from the first call, so the session must not be
  // announced yet.
  host.timer += 499;
  pump.GetEvent(event);
  EXPECT_EQ(event.type, kEventIdle);
  EXPECT_EQ(journal, (std::vector<std::string>{"sound", "tasks", "wait 1"}));
  journal.clear();
  host.timer += 1;
  pump.GetEvent(event);
  EXPECT_EQ(journal, (std::vector<std::string>{"state sessionready=0", "sound", "tasks", "wait 1"}));
  journal.clear();
  host.timer += 1000;
  pump.GetEvent(event);
  // A second later nothing new appears, so both announcements are made only once.
  EXPECT_EQ(journal, (std::vector<std::string>{"sound", "tasks", "wait 1"}));
  SetPlatformSleep(oldSleep);
  gJournal = nullptr;
}

TEST(PumpKeys, TranslateKey) {
  // Pairs of key number and expected code. Arrows, paging, Insert and Delete get negative codes,
  // which cannot clash with characters. Keypad keys turn into the character they type, so 96
  // becomes '0' and 105 becomes '9', and keys without an entry, such as 13 or 112, pass through
  // unchanged.
  const std::vector<std::pair<int, int>> cases = {
      {38, -128}, {40, -127}, {37, -126}, {39, -125}, {45, -124}, {33, -123}, {34, -122}, {46, -1},
      {96, '0'},  {105, '9'}, {106, '*'}, {107, '+'}, {187, '+'}, {108, 10},  {109, '-'}, {189, '-'},
      {110, '.'}, {190, '.'}, {111, '/'}, {191, '/'}, {186, ';'}, {188, ','}, {192, 96},  {219, '['},
      {220, '\\'}, {221, ']'}, {222, '\''}, {'A', 'A'}, {'7', '7'}, {13, 13}, {112, 112}, {36, 36}};
  for (const auto& [key, code] : cases) EXPECT_EQ(TranslateKey(key), code) << key;
}

}  // namespace
