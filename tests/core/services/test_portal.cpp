// ctest-labels: unit portal
// The portal handler on the game-state bus, with an in-memory host channel and a fake clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/platform/commandline.h"
#include "core/platform/gamestate.h"
#include "core/platform/platformhooks.h"
#include "core/platform/platformservices.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"
#include "core/platform/tasks.h"
#include "core/services/portalhost.h"

namespace {

// Exercises the portal handler from both ends: host commands go in as numbers under the
// windowmessage key of the game-state bus, game events under other keys, and the posted frames are
// read back as command texts. SetUp installs the clock, hooks and channel; Begin then sets the
// command line, enables one edition and fetches the bus, so Set and Command need a Begin first.
// The clock stands still unless a test moves it, which makes the expected times exact. The
// portal's state is global, so TearDown resets it, also between the rows of one test.
uint32_t gNow = 0;
uint32_t FakeNow() { return gNow; }

class TVolume : public TVolumeControl {
 public:
  float GetVolume(int) override { return master; }
  void SetVolume(float volume) override { master = volume; }
  float master = 0.75f;
};

class THooks : public TPlatformHooks {
 public:
  void OnSetting(const TString&, const TString&) override {}
  TVolumeControl* GetVolumeControl() override { return &volume; }
  TVolume volume;
};

// The host's end of the channel: what the game posted, reassembled into command texts.
class TMemoryChannel : public THostWindowLink {
 public:
  bool IsWindow(THostHandle window) override { return window == kHandle; }
  intptr_t SendMessage(THostHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    // A post to another window or with another message is dropped, so it shows up as a text
    // missing from Sent.
    if (window != kHandle || message != 0x400) return 0;
    frames.emplace_back(static_cast<uint32_t>(wParam), static_cast<uint32_t>(lParam));
    return 0;
  }
  int GetClientWidth(THostHandle) override { return 0; }
  void MinimizeTopLevel(THostHandle) override {}
  bool IsForegroundChain(THostHandle) override { return false; }

  // Every text up to its NUL; the bytes after a NUL in its piece are leftovers.
  std::vector<std::string> Texts() const {
    // Starts with one empty text to append to; each NUL closes the current text and opens the
    // next.
    std::vector<std::string> texts(1);
    for (const auto& [w, l] : frames) {
      const uint32_t words[2] = {w, l};
      for (int i = 0; i < 8; ++i) {
        // Takes the low byte first: 0x44434241 gives A, B, C, D.
        char c = static_cast<char>(words[i / 4] >> (8 * (i % 4)));
        if (c == '\0') {
          texts.emplace_back();
          // Leaves this piece only. Reading on would put the leftover bytes at the start of the
          // next text.
          break;
        }
        texts.back() += c;
      }
    }
    // Drops the empty text opened by the last NUL, or the initial one when nothing was posted. A
    // text whose NUL never came would be dropped too.
    texts.pop_back();
    return texts;
  }

  // The same number as the hexadecimal 7b in Begin's default command line; the two must change
  // together.
  static constexpr THostHandle kHandle = 0x7b;
  std::vector<std::pair<uint32_t, uint32_t>> frames;
};

enum TEdition { kYav, kTravo, kJub };

class Portal : public testing::Test {
 protected:
  void SetUp() override {
    mOldTime = SetPlatformTimeSource(&FakeNow);
    gNow = 100000;
    SetPlatformHooks(&mHooks);
    SetHostWindowLink(&mChannel);
    InstallPortalHost();
  }
  void TearDown() override {
    TGameState::Destroy();
    ResetPortalState();
    ClearPortalEditions();
    // The link and the hooks are members of the fixture, so the global pointers to them must be
    // cleared before it is destroyed.
    SetHostWindowLink(nullptr);
    SetPlatformHooks(nullptr);
    SetPortalHandlerFactory(nullptr);
    SetPortalPausedTimeSource(nullptr);
    SetCommandLine("");
    SetPlatformTimeSource(mOldTime);
  }

  void Begin(TEdition edition, const char* commandLine = "-wnd=7b") {
    SetCommandLine(commandLine);
    if (edition == kYav) EnableYavEdition();
    if (edition == kTravo) EnableTravoEdition();
    if (edition == kJub) EnableJubEdition();
    mBus = TGameState::Get();
  }
  void Set(const char* key, const char* value) { mBus->SetState(key, value); }
  void Command(int number) { mBus->SetState("windowmessage", number); }
  std::vector<std::string> Sent() { return mChannel.Texts(); }

  THooks mHooks;
  TMemoryChannel mChannel;
  // Null until Begin. After a TearDown in mid-test it is stale until the next Begin fetches the
  // bus again.
  TGameState* mBus = nullptr;
  TTimeSourceFn mOldTime = nullptr;
};

TEST(PortalFrames, TwentyBytesGoAsThreePiecesWithTheNulAndLeftoverBytes) {
  auto frames = PortalFrames("ABCDEFGHIJKLMNOPQRST");
  ASSERT_EQ(frames.size(), 3u);
  EXPECT_EQ(frames[0], std::make_pair(0x44434241u, 0x48474645u));  // ABCD EFGH
  EXPECT_EQ(frames[1], std::make_pair(0x4C4B4A49u, 0x504F4E4Du));  // IJKL MNOP
  // QRST, then the NUL and what the second piece left in bytes 6 to 8: N O P.
  EXPECT_EQ(frames[2], std::make_pair(0x54535251u, 0x504F4E00u));
  // Seven characters and the NUL fill one piece exactly; an eighth pushes the NUL into a second
  // piece, where it is followed by the old bytes 2 to 8.
  EXPECT_EQ(PortalFrames("1234567").size(), 1u);
  EXPECT_EQ(PortalFrames("12345678").size(), 2u);
  EXPECT_EQ(PortalFrames("12345678")[1], std::make_pair(0x34333200u, 0x38373635u));
}

TEST_F(Portal, SessionReadyGoesOnceAndEndsTheLoadBroadcasts) {
  Begin(kYav);
  // Gives the first expected text: through the bus key the value 0 still reports 100 percent. The
  // direct calls below are clamped, 150 to 100 and -5 to 0.
  Set("loadbroadcast", "0");
  PortalLoadBroadcast(150);
  PortalLoadBroadcast(-5);
  Set("sessionready", "0");
  Set("sessionready", "0");
  PortalLoadBroadcast(50);
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        "LoadBroadcast(\"<data><percentcomplete>100</percentcomplete></data>\")",
                        "LoadBroadcast(\"<data><percentcomplete>100</percentcomplete></data>\")",
                        "LoadBroadcast(\"<data><percentcomplete>0</percentcomplete></data>\")",
                        "SessionReady(\"<data></data>\")"}));
  // The yav edition waits for its host after each of them.
  EXPECT_TRUE(mBus->IsModalWait());
}

TEST_F(Portal, ScoreBroadcastsComeAtMostEveryFiveSecondsWhilePlayRuns) {
  Begin(kYav);
  Set("score", "5");  // play not running yet
  Command(7);
  // The first score after command 7 goes out at once, without a five-second wait, and carries time
  // 3.
  gNow += 3000;
  Set("score", "10");
  // One millisecond short of the interval, so 20 is dropped. It doesn't restart the wait either:
  // 30 goes out 1 ms later, at 3000 + 5000 ms, as time 8.
  gNow += 4999;
  Set("score", "20");
  gNow += 1;
  Set("score", "30");
  EXPECT_EQ(Sent(), (std::vector<std::string>{"ScoreBroadcast(\"<game><score>10</score><time>3</time></game>\")",
                                              "ScoreBroadcast(\"<game><score>30</score><time>8</time></game>\")"}));
}

TEST_F(Portal, GameBreaksCountFromOneAgainAfterANewGame) {
  Begin(kTravo);
  Set("breaknow", "");
  Set("breaknow", "");
  Set("breaknow", "");
  // Resets the break counter, so the fourth break is numbered 1 and not 4.
  Command(7);
  Set("breaknow", "");
  std::vector<std::string> expected;
  for (int n : {1, 2, 3, 1}) expected.push_back("GameBreak(\"<data><breakpoint>" + std::to_string(n) + "</breakpoint></data>\")");
  EXPECT_EQ(Sent(), expected);
}

TEST_F(Portal, TheOtherCommandTextsCarryScoreTimeLevelAndMode) {
  Begin(kTravo);
  Command(7);
  gNow += 61000;
  // Level and sublevel post nothing by themselves; they first appear in the ScoreSubmit text at
  // the end of the game.
  Set("level", "4");
  Set("sublevel", "2");
  Set("score", "900");
  Set("gamemode", "story");
  Set("pause", "1");
  // Repeating the same pause value posts nothing, hence a single true text.
  Set("pause", "1");
  Set("pause", "0");
  // One key posts two texts, and the score has to come before GameEnd.
  Set("gameover", "1");
  EXPECT_EQ(Sent(), (std::vector<std::string>{
                        "ScoreBroadcast(\"<game><score>900</score><time>61</time></game>\")",
                        "GameReady(\"<data><mode>story</mode></data>\")",
                        "GamePause(\"<data>true</data>\")",
                        "GamePause(\"<data>false</data>\")",
                        "ScoreSubmit(\"<game><score>900</score><time>61</time><level>4</level><sublevel>2</sublevel>"
                        "</game>\")",
                        "GameEnd(\"<gamedata></gamedata>\")"}));
  // Travo never waits for its host after a message.
  EXPECT_FALSE(mBus->IsModalWait());
}

TEST_F(Portal, AHostPauseIsLeftOutOfTheTimerAndHoldsThePump) {
  Begin(kYav);
  Command(7);
  EXPECT_FALSE(mBus->IsModalWait());
  gNow += 1000;
  Command(4);
  EXPECT_TRUE(mBus->IsModalWait());
  gNow += 2500;
  Command(4);  // already paused: the start stays
  gNow += 500;
  Command(5);
  EXPECT_FALSE(mBus->IsModalWait());
  EXPECT_EQ(PortalGetPausedTime(), 3000);
  // Of the 6000 ms since command 7, 3000 were paused, which leaves 1000 + 2000 on the portal
  // clock.
  gNow += 2000;
  // The portal clock stood still during the pause.
  EXPECT_EQ(PortalClock().GetTime(), 3000);
  Command(4);
  gNow += 100;
  // Pauses add up: 3000 ms from the first and 100 ms from this one.
  Command(10);
  EXPECT_EQ(PortalGetPausedTime(), 3100);
}

TEST_F(Portal, TheMuteRule) {
  struct TCase {
    TEdition edition;
    std::vector<std::pair<const char*, int>> steps;  // "cmd" with a number, or a bus key with its value
    bool muted;
  };
  // For yav any single reason is enough to mute: play not running, command 2, a host pause, or the
  // game's own pause or mute key. Each row starts from a fresh portal.
  const TCase cases[] = {
      {kYav, {{"cmd", 3}}, true},                          // play not running
      {kYav, {{"cmd", 7}}, false},
      {kYav, {{"cmd", 7}, {"cmd", 2}}, true},
      {kYav, {{"cmd", 7}, {"cmd", 2}, {"cmd", 3}}, false},
      {kYav, {{"cmd", 7}, {"pause", 1}}, true},
      {kYav, {{"cmd", 7}, {"pause", 1}, {"pause", 0}}, false},
      {kYav, {{"cmd", 7}, {"mute", 1}}, true},
      {kYav, {{"cmd", 7}, {"cmd", 4}}, true},
      {kYav, {{"cmd", 7}, {"cmd", 4}, {"cmd", 6}}, false},
      {kYav, {{"cmd", 8}, {"poll", 0}}, false},           // the game took the start request
      {kTravo, {{"cmd", 3}}, false},                       // travo ignores whether play runs
      {kTravo, {{"cmd", 2}}, true},
      {kJub, {{"cmd", 2}, {"mute", 1}}, false},            // the jub edition does nothing
  };
  int row = 0;
  for (const TCase& c : cases) {
    Begin(c.edition);
    // The volume object lives as long as the fixture, so the 0 left by a muted row would otherwise
    // carry over into the next.
    mHooks.volume.master = 0.75f;
    for (const auto& [key, value] : c.steps) {
      if (std::strcmp(key, "cmd") == 0) {
        Command(value);
      } else if (std::strcmp(key, "poll") == 0) {
        // The answer doesn't matter here, only that asking uses up the start request made by
        // command 8.
        mBus->QueryRestartMode();
      } else {
        mBus->SetState(key, value);
      }
    }
    EXPECT_EQ(PortalIsSoundMuted(), c.muted) << "row " << row;
    EXPECT_FLOAT_EQ(mHooks.volume.master, c.muted ? 0.0f : 0.75f) << "row " << row;
    // Clears the edition and mute state of this row. SetUp must follow, both for the next row and
    // for the TearDown that the framework runs at the end.
    TearDown();
    SetUp();
    ++row;
  }
}

TEST_F(Portal, RestartAndStartRequestsArePolledOnce) {
  Begin(kYav);
  Command(1);
  // Asking clears the request, so the second call answers false.
  EXPECT_TRUE(mBus->QueryJumpToMenu());
  EXPECT_FALSE(mBus->QueryJumpToMenu());
  // The new game that follows a restart is not a start request.
  Command(7);
  EXPECT_FALSE(mBus->QueryRestartMode());
  // No restart comes before this one, so the same command now counts as a start request.
  Command(7);
  EXPECT_TRUE(mBus->QueryRestartMode());
  EXPECT_FALSE(mBus->QueryRestartMode());
}

TEST_F(Portal, ContainerModePostsNothing) {
  Begin(kYav, "-pq= -wnd=7b");
  Set("loadbroadcast", "0");
  Set("sessionready", "0");
  Set("breaknow", "");
  EXPECT_TRUE(mChannel.frames.empty());
  // Yav would wait for its host after these messages; with nothing posted, a wait would have no
  // reply to end it.
  EXPECT_FALSE(mBus->IsModalWait());
}

TEST_F(Portal, SystemModeNamesTheEditionAndJubWinsWhenOnTheCommandLine) {
  Begin(kJub, "-jub");
  // The mode stays empty until the cmdline key is set, even though the edition is already enabled.
  EXPECT_STREQ(mBus->GetState("systemmode").CStr(), "");
  Set("cmdline", "game -yav -jub");
  EXPECT_STREQ(mBus->GetState("systemmode").CStr(), "jub");
  TearDown();
  SetUp();
  Begin(kYav, "-yav -jub");
  Set("cmdline", "game -yav -jub");
  EXPECT_STREQ(mBus->GetState("systemmode").CStr(), "jub");
  TearDown();
  SetUp();
  // The jub switch overrides yav but not travo.
  Begin(kTravo, "-travo -jub");
  Set("cmdline", "game -travo -jub");
  EXPECT_STREQ(mBus->GetState("systemmode").CStr(), "travo");
}

TEST_F(Portal, HostCommandsComeOnlyFromTheHostChannel) {
  Begin(kYav);
  // Uses the script route to the same key. Command 8 would raise a start request if it got
  // through, as the direct route below shows.
  TGameState::ScriptSetState("windowmessage", "8");
  EXPECT_FALSE(mBus->QueryRestartMode());
  Command(8);
  EXPECT_TRUE(mBus->QueryRestartMode());
}

}  // namespace
