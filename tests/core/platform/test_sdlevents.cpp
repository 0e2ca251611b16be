// ctest-labels: unit pump
// The platform's event pump on SDL's dummy video driver, fed with pushed SDL events.
#include "core/platform/config.h"
#include "core/platform/event.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/platform/platformtime.h"
#include "engine_events.h"
#include "core/platform/sdl/sdlmessagequeue.h"
#include "platform_fakes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Pushes SDL events into the queue and compares what the platform's GetEvent returns. The fixture
// replaces the clock, the sleep, the display, the renderer and the factories, then Make builds the
// platform and reads away its start-up events. After that a test pushes events with Key, Text,
// Button or Push, and Events collects the answers as rows until the pump is idle. The globals here
// carry the sleeps, the time and the fakes made by the factories between plain function pointers
// and the tests. The last test calls the key translation directly, without a pump.
std::vector<uint32_t> gSleeps;
// Returns at once, so the tests never really wait.
void FakeSleep(uint32_t ms) { gSleeps.push_back(ms); }

// Stands still unless a test moves it. It is not set back between tests, so tests may rely on
// differences, not on the value itself.
uint32_t gNow = 50000;
uint32_t FakeTime() { return gNow; }

// Set when the platform asks the factory for a window manager; points to the latest one made.
TFakeWindowManager* gWindowManager = nullptr;
TFakeSound* gSound = nullptr;
TWindowManagerService* MakeWindowManager() { return gWindowManager = new TFakeWindowManager; }
TSoundService* MakeSound() { return gSound = new TFakeSound; }

class SdlPump : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearConfig();
    gSleeps.clear();
    mOldSleep = SetPlatformSleep(&FakeSleep);
    mOldTime = SetPlatformTimeSource(&FakeTime);
    SetDisplayService(&mDisplay);
    SetRendererService(&mRenderer);
    TPlatformFactories factories;
    factories.windowManager = &MakeWindowManager;
    factories.soundManager = &MakeSound;
    SetPlatformFactories(factories);
    // Differs on purpose from the coordinates in the pushed events, so the rows show that a mouse
    // event's position comes from the display service.
    mDisplay.mouseX = 300;
    mDisplay.mouseY = 400;
  }

  void TearDown() override {
    // The platform goes first, while the services, factories and clock it was built with are still
    // in place.
    mImpl.reset();
    SetPlatformFactories(TPlatformFactories());
    SetRendererService(nullptr);
    SetDisplayService(nullptr);
    SetPlatformTimeSource(mOldTime);
    SetPlatformSleep(mOldSleep);
    // Takes away a quit that a test posted but did not read, which would otherwise be the next
    // test's first event.
    TakePostedQuit();
    ClearConfig();
  }

  // A platform with its window; everything that came before the test's own events is read.
  TPlatformImpl& Make(bool utf8 = true) {
    // Set before the platform is built. With utf8 false the setting is left out altogether, not
    // set to 0.
    if (utf8) SetConfig("utf8mode", "1");
    mImpl = std::make_unique<TPlatformImpl>("", true);
    EXPECT_TRUE(mImpl->CreateMainWindow());
    EXPECT_TRUE(mImpl->InitSoundManager());
    // Empties the queue of what creating the window caused, so a test sees the answers to its own
    // events.
    Events();
    return *mImpl;
  }

  // Needs Make to have run. SDL window events carry this number to say which window they belong
  // to.
  uint32_t WindowId() { return SDL_GetWindowID(mImpl->GetWindow()); }

  // The scancode is the key's place and sym is what the layout puts there, so a test can set them
  // apart. The modifiers are just what the caller passes; earlier Key calls do not change them.
  void Key(SDL_Scancode scancode, SDL_Keycode sym, uint16_t mod, bool down = true) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.windowID = WindowId();
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on error.
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void Text(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = WindowId();
    // The event starts as zeros and one byte is held back, so the text is terminated even when it
    // has to be cut.
    std::strncpy(event.text.text, text, sizeof(event.text.text) - 1);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void Button(uint8_t button, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = WindowId();
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = 10;
    event.button.y = 20;
    ASSERT_EQ(SDL_PushEvent(&event), 1);
  }
  void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1); }

  // Events until two idle passes in a row (a condition the window procedure notes while the
  // queue is read is reported after the idle pass), idle events left out.
  std::vector<Ev> Events() {
    std::vector<Ev> events;
    int idle = 0;
    // The limit of 100 calls ends the loop if the pump never becomes idle.
    for (int guard = 0; guard < 100 && idle < 2; ++guard) {
      TEvent event;
      mImpl->GetEvent(event);
      if (event.type == kEventIdle) {
        ++idle;
        continue;
      }
      // The idle passes must follow each other, so any real event starts the count again.
      idle = 0;
      events.push_back(ToEv(event));
    }
    return events;
  }

  TFakeDisplay mDisplay;
  TFakeRenderer mRenderer;
  // Declared after the fakes, so it would be destroyed before them even without TearDown.
  std::unique_ptr<TPlatformImpl> mImpl;
  TSleepFn mOldSleep = nullptr;
  TTimeSourceFn mOldTime = nullptr;
};

// The session-ready announcement follows the load's without the pump sleeping for it.
TEST_F(SdlPump, FirstCallAnnouncesWithoutSleeping) {
  Make();
  // Looks for pauses of 500 ms alone; other sleeps of the pump are allowed.
  EXPECT_EQ(std::count(gSleeps.begin(), gSleeps.end(), 500u), 0);
}

TEST_F(SdlPump, TypingGivesKeyThenCharacter) {
  Make();
  Key(SDL_SCANCODE_A, SDLK_a, KMOD_NONE);
  Text("a");
  Key(SDL_SCANCODE_A, SDLK_a, KMOD_NONE, false);
  // A row is type, value, x, y and flags. Here 11 is the key going down with key code 65, 14 the
  // character 97 and 12 the key coming up. The character comes from the text event, not from the
  // key.
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 65, 0, 0, 0}, {14, 97, 0, 0, 0}, {12, 65, 0, 0, 0}}));

  // A layout that puts "a" on another key still gives the letter's key code.
  Key(SDL_SCANCODE_Q, SDLK_a, KMOD_LSHIFT);
  Text("A");
  // The flag 1 is Shift. The key code stays 65 for both "a" and "A"; just the character differs.
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 65, 0, 0, 1}, {14, 65, 0, 0, 0}}));
}

TEST_F(SdlPump, ControlKeysMakeTheirCharacters) {
  Make();
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    std::vector<Ev> expected;
  };
  // No text events are pushed here, so these characters are made from the keys themselves. Control
  // takes a letter to its control character, C to 3 and Z to 26, and turns Enter's 13 into 10,
  // while Control+Tab makes none. Flags add up: Shift 1, Control 2, Alt 4 and 8 for an extended
  // key, so Shift+Insert has 9. Keypad 3 follows Num Lock and, as Page Down, lacks the 8.
  const std::vector<Case> cases = {
      {SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, {{11, 8, 0, 0, 0}, {14, 8, 0, 0, 0}}},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, {{11, 9, 0, 0, 0}, {14, 9, 0, 0, 0}}},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LSHIFT, {{11, 9, 0, 0, 1}, {14, 9, 0, 0, 0}}},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, {{11, 13, 0, 0, 0}, {14, 13, 0, 0, 0}}},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NUM, {{11, 13, 0, 0, 8}, {14, 13, 0, 0, 0}}},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, {{11, 27, 0, 0, 0}, {14, 27, 0, 0, 0}}},
      {SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL, {{11, 'C', 0, 0, 2}, {14, 3, 0, 0, 0}}},
      {SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT, {{11, 'Z', 0, 0, 3}, {14, 26, 0, 0, 0}}},
      {SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL, {{11, 13, 0, 0, 2}, {14, 10, 0, 0, 0}}},
      {SDL_SCANCODE_TAB, SDLK_TAB, KMOD_LCTRL, {{11, 9, 0, 0, 2}}},
      {SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, {{11, kKeyRight, 0, 0, 8}}},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_RSHIFT, {{11, kKeyInsert, 0, 0, 9}}},
      {SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, {{2, 0, 0, 0, 0}}},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NUM, {{11, '3', 0, 0, 0}}},
      {SDL_SCANCODE_KP_3, SDLK_KP_3, KMOD_NONE, {{11, kKeyPageDown, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    // Names the key in a failure message, since the rows alone would not tell which case failed.
    SCOPED_TRACE(SDL_GetScancodeName(c.scancode));
    Key(c.scancode, c.sym, c.mod);
    EXPECT_EQ(Events(), c.expected);
  }
}

TEST_F(SdlPump, AltCombinations) {
  Make();
  // Alt+A: the raw key with Alt, and no character from the text input.
  Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT);
  Key(SDL_SCANCODE_A, SDLK_a, KMOD_LALT);
  Text("a");
  // The text event gives no row: a character typed with Alt held is dropped.
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 18, 0, 0, 4}, {11, 65, 0, 0, 4}}));
  Key(SDL_SCANCODE_A, SDLK_a, KMOD_LALT, false);
  Key(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_NONE, false);
  EXPECT_EQ(Events(), (std::vector<Ev>{{2, 0, 0, 0, 0}, {2, 0, 0, 0, 0}}));

  Key(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT);
  // Alt+Enter is used up by the switch to full screen. No key row appears, just the change itself
  // with value 1.
  EXPECT_EQ(Events(), (std::vector<Ev>{{19, 1, 0, 0, 0}}));
  EXPECT_EQ(mDisplay.calls.back(), "SetFullScreen 1");

  Key(SDL_SCANCODE_F1, SDLK_F1, KMOD_RALT);
  // The key is handled inside the platform, so the caller gets an empty event of type 2 and the
  // renderer is toggled once.
  EXPECT_EQ(Events(), (std::vector<Ev>{{2, 0, 0, 0, 0}}));
  EXPECT_EQ(mRenderer.toggles, 1);

  // AltGr (Ctrl+Alt) types characters.
  Key(SDL_SCANCODE_E, SDLK_e, KMOD_RALT | KMOD_LCTRL);
  Text("\xe2\x82\xac");
  // The three bytes decode to 0x20AC. Of the two modifiers the row shows Control's 2, not Alt's 4.
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 'E', 0, 0, 2}, {14, 0x20AC, 0, 0, 0}}));
}

TEST_F(SdlPump, CloseRequestsAndQuit) {
  Make();
  Key(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT);
  // The key is reported first, with code 115 and the Alt flag, and the close request follows as an
  // event of its own.
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 115, 0, 0, 4}, {3, 0, 0, 0, 0}}));
  EXPECT_EQ(gWindowManager->aborts, 1);

  // Termination signals (SIGTERM, Ctrl+C) quit as the game's own quit does, without asking.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  Push(quit);
  EXPECT_EQ(Events(), (std::vector<Ev>{{4, 0, 0, 0, 0}}));
  // A handler must be in place by now, since the default action of both signals ends the process.
  for (int signal : {SIGTERM, SIGINT}) {
    ASSERT_EQ(std::raise(signal), 0);
    EXPECT_EQ(Events(), (std::vector<Ev>{{4, 0, 0, 0, 0}})) << signal;
  }

  // The program's own quit comes after the waiting messages.
  Key(SDL_SCANCODE_B, SDLK_b, KMOD_NONE);
  // Posted while the key is still waiting, yet the key has to be reported first.
  PostQuit(0);
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 'B', 0, 0, 0}, {4, 0, 0, 0, 0}}));
}

TEST_F(SdlPump, WindowEventsReachTheWindowProcedureOnly) {
  Make();
  SDL_Event window{};
  window.type = SDL_WINDOWEVENT;
  window.window.windowID = WindowId();
  window.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(window);
  window.window.event = SDL_WINDOWEVENT_RESTORED;
  Push(window);
  // Both events are read before the pump looks at the window's state, so a minimize that is undone
  // in the same batch leaves nothing to report.
  EXPECT_EQ(Events(), std::vector<Ev>{});

  window.window.event = SDL_WINDOWEVENT_MINIMIZED;
  Push(window);
  // Alone, the same event leaves the window minimized, and that is reported as type 18.
  EXPECT_EQ(Events(), (std::vector<Ev>{{18, 0, 0, 0, 0}}));
  EXPECT_EQ(mDisplay.calls.back(), "ResetWorkingCount");

  // A repaint is reported for the message and again for the window procedure's note.
  window.window.event = SDL_WINDOWEVENT_EXPOSED;
  Push(window);
  EXPECT_EQ(Events(), (std::vector<Ev>{{15, 0, 0, 0, 0}, {15, 0, 0, 0, 0}}));
}

TEST_F(SdlPump, CharactersOutsideTheBasicPlaneAndWithoutUtf8Mode) {
  Make();
  Text("x\xf0\x9f\x98\x80");
  // A character above 0xFFFF takes two reads: the first gives an empty event of type 2, the second
  // the whole code point.
  EXPECT_EQ(Events(), (std::vector<Ev>{{14, 'x', 0, 0, 0}, {2, 0, 0, 0, 0}, {14, 0x1F600, 0, 0, 0}}));
  // Make would build the second platform before releasing the first, so the old one is destroyed
  // here.
  mImpl.reset();

  ClearConfig();
  Make(false);
  Text("\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  // Characters now come as type 13 and must fit one byte: 0xE9 does, the other two become '?'. The
  // last gives a single '?', although it took two reads in UTF-8 mode.
  EXPECT_EQ(Events(), (std::vector<Ev>{{13, 0xE9, 0, 0, 0}, {13, '?', 0, 0, 0}, {13, '?', 0, 0, 0}}));
  Key(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE);
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 27, 0, 0, 0}, {13, 27, 0, 0, 0}}));
}

TEST_F(SdlPump, MouseButtonsWheelAndHover) {
  Make();
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  Key(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_NONE, false);
  Button(SDL_BUTTON_RIGHT, true);
  Button(SDL_BUTTON_X2, true);
  // The press carries the Shift flag, but the release shows 0 although Shift is still down. The
  // second number is the button: 0 left, 1 right, 5 for the second extra button.
  EXPECT_EQ(Events(), (std::vector<Ev>{{11, 16, 0, 0, 1},
                                       {5, 0, 300, 400, 1},
                                       {7, 0, 300, 400, 0},
                                       {12, 16, 0, 0, 0},
                                       {6, 1, 300, 400, 0},
                                       {6, 5, 300, 400, 0}}));

  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.windowID = WindowId();
  wheel.wheel.y = 1;
  Push(wheel);
  // The same y with the direction flipped turns button 6 into 7. The sideways turn pushed last
  // gives no row.
  wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  Push(wheel);
  wheel.wheel.y = 0;
  wheel.wheel.x = 1;
  Push(wheel);
  EXPECT_EQ(Events(), (std::vector<Ev>{{6, 6, 300, 400, 0}, {6, 7, 300, 400, 0}}));

  // A resting pointer gives one hover event after the hover time; the window procedure saw the
  // move first.
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.windowID = WindowId();
  motion.motion.x = 40;
  motion.motion.y = 50;
  Push(motion);
  // The row has the display's position, while the cursor update checked next has the 40 and 50 of
  // the motion event.
  EXPECT_EQ(Events(), (std::vector<Ev>{{8, 0, 300, 400, 0}}));
  EXPECT_TRUE(std::find(mDisplay.calls.begin(), mDisplay.calls.end(), "UpdateMouseCursor 40 50") !=
              mDisplay.calls.end());
  // One millisecond short of the hover time, so nothing may come yet; the next step reaches it
  // exactly.
  gNow += TSdlMessageQueue::kHoverTimeMs - 1;
  EXPECT_EQ(Events(), std::vector<Ev>{});
  gNow += 1;
  EXPECT_EQ(Events(), (std::vector<Ev>{{10, 0, 300, 400, 0}}));
  // Another full interval without a move brings another hover event.
  gNow += TSdlMessageQueue::kHoverTimeMs;
  EXPECT_EQ(Events(), (std::vector<Ev>{{10, 0, 300, 400, 0}}));
}

// The pointer a mouse event reads is the one of that event, not of moves still waiting behind it:
// a late click lands where it was made.
TEST_F(SdlPump, MouseEventsSeeThePointerOfTheirOwnTime) {
  Make();
  auto motion = [&](int x, int y) {
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = WindowId();
    event.motion.x = x;
    event.motion.y = y;
    Push(event);
  };
  motion(40, 50);
  Button(SDL_BUTTON_LEFT, true);
  Button(SDL_BUTTON_LEFT, false);
  // All four events are queued before the first is read, so this move is already waiting when the
  // clicks are handled.
  motion(500, 600);
  std::vector<std::vector<int>> seen;
  // Reads event by event instead of through Events, because the pointer has to be asked for right
  // after each one.
  for (int guard = 0; guard < 100 && seen.size() < 4; ++guard) {
    TEvent event;
    mImpl->GetEvent(event);
    if (event.type == kEventIdle) continue;
    int x = -1, y = -1;
    EXPECT_TRUE(SdlPointerInWindow(x, y));
    seen.push_back({event.type, x, y});
  }
  // The clicks show 10 and 20, the coordinates Button puts into its events, not those of the moves
  // before and after.
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{8, 40, 50}, {5, 10, 20}, {7, 10, 20}, {8, 500, 600}}));
}

TEST(SdlKeys, VirtualKeysAndExtendedFlag) {
  struct Case {
    SDL_Scancode scancode;
    SDL_Keycode sym;
    uint16_t mod;
    int virtualKey;
    bool extended;
  };
  // Letters go by the layout: the A key that types "q" gives 'Q'. A key whose symbol has no code
  // of its own goes by its place, so the semicolon key with 0xE9 gives 186. The extended flag
  // tells twins apart: Delete and the keypad's period both give 46, but Delete alone is extended.
  // Keypad 0 gives 96 with Num Lock and 45 without.
  const std::vector<Case> cases = {
      {SDL_SCANCODE_A, SDLK_a, 0, 'A', false},
      {SDL_SCANCODE_A, SDLK_q, 0, 'Q', false},
      {SDL_SCANCODE_SEMICOLON, 0xE9, 0, 186, false},
      {SDL_SCANCODE_SLASH, SDLK_MINUS, 0, 189, false},
      {SDL_SCANCODE_0, SDLK_0, 0, '0', false},
      {SDL_SCANCODE_F12, SDLK_F12, 0, 123, false},
      {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 46, true},
      {SDL_SCANCODE_HOME, SDLK_HOME, 0, 36, true},
      {SDL_SCANCODE_UP, SDLK_UP, 0, 38, true},
      {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 17, true},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, 0, 17, false},
      {SDL_SCANCODE_RALT, SDLK_RALT, 0, 18, true},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 16, false},
      {SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 0, 111, true},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 96, false},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 45, false},
      {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, 0, 46, false},
      {SDL_SCANCODE_KP_5, SDLK_KP_5, 0, 12, false},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, 106, false},
  };
  for (const Case& c : cases) {
    SDL_Keysym keysym{};
    keysym.scancode = c.scancode;
    keysym.sym = c.sym;
    keysym.mod = c.mod;
    int virtualKey = 0;
    bool extended = false;
    EXPECT_TRUE(VirtualKeyOf(keysym, virtualKey, extended)) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(virtualKey, c.virtualKey) << SDL_GetScancodeName(c.scancode);
    EXPECT_EQ(extended, c.extended) << SDL_GetScancodeName(c.scancode);
  }
  SDL_Keysym unknown{};
  unknown.scancode = SDL_SCANCODE_AUDIOPLAY;
  int virtualKey = 0;
  bool extended = false;
  // A key without a translation is reported by the return value; the two outputs are not checked
  // then.
  EXPECT_FALSE(VirtualKeyOf(unknown, virtualKey, extended));
}

}  // namespace
