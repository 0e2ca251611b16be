// ctest-labels: unit platform
#include <SDL.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/commandline.h"
#include "core/platform/config.h"
#include "core/platform/folders.h"
#include "core/platform/gamestate.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "core/platform/processexit.h"
#include "core/platform/sdl/openurl.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/platform/testseams.h"
#include "filetest.h"
#include "platform_fakes.h"

namespace {

// Both pointers are borrowed: the factories below set them and the platform owns the objects. They
// dangle once mImpl is reset, so read them only while the platform that made them lives.
TFakeWindowManager* gWindowManager = nullptr;
TFakeSound* gSound = nullptr;

// A plain function cannot capture the fixture, so the new fake is left in a global where the test
// can inspect it. A second platform overwrites the pointer.
TWindowManagerService* MakeWindowManager() { return gWindowManager = new TFakeWindowManager; }
TSoundService* MakeSound() { return gSound = new TFakeSound; }

std::vector<int> gExitCodes;
// Unlike a real exit this returns, so the platform code that asked to end the program carries on,
// and tests can check both the code and what the caller returned.
void RecordExit(int code) { gExitCodes.push_back(code); }

std::vector<std::string> gOpened;
// Stands in for the system's opener and reports 0, which the link tests expect OpenURL to turn
// into a result above 32.
int RecordOpen(const char* url) {
  gOpened.push_back(url);
  return 0;
}

// Reads the clipboard past the platform, as the UTF-8 that SDL holds. SDL hands over the buffer,
// so it is copied first and then released with SDL_free.
std::string SdlClipboard() {
  char* text = SDL_GetClipboardText();
  std::string result = text ? text : "";
  SDL_free(text);
  return result;
}

std::string Cwd() {
  char path[PATH_MAX];
  return getcwd(path, sizeof(path)) ? path : "";
}

class PlatformTest : public ::testing::Test {
 protected:
  TTestSeamsScope mSeams;  // the seams this fixture fills, put back at its end
  void SetUp() override {
    ClearConfig();
    gExitCodes.clear();
    gOpened.clear();
    // FindDataFolders may change the process's current folder, which would leak into later tests,
    // so the starting one is noted here and restored by TearDown.
    mStartFolder = Cwd();
    mSeams->exit = &RecordExit;
    mSeams->urlOpener = &RecordOpen;
    SetDisplayService(&mDisplay);
    SetHostWindowLink(&mHost);
    // These have to be installed before Make(), which expects a window manager and a sound manager
    // to come out of them.
    TPlatformFactories factories;
    factories.windowManager = &MakeWindowManager;
    factories.soundManager = &MakeSound;
    SetPlatformFactories(factories);
  }

  void TearDown() override {
    // The platform goes first, while the factories, host link, display and seams it worked with
    // are still in place. The fakes are fixture members and are destroyed later still.
    mImpl.reset();
    SetPlatformFactories(TPlatformFactories());
    SetHostWindowLink(nullptr);
    SetDisplayService(nullptr);
    ClearConfig();
    ASSERT_EQ(chdir(mStartFolder.c_str()), 0);
  }

  // A platform with its window and sound manager, allowing other copies to run.
  TPlatformImpl& Make(const char* commandLine = "") {
    mImpl = std::make_unique<TPlatformImpl>(commandLine, true);
    // EXPECT and not ASSERT, because ASSERT returns without a value and this method must return a
    // reference. After a failure here the test goes on with an incomplete platform.
    EXPECT_TRUE(mImpl->CreateMainWindow());
    EXPECT_TRUE(mImpl->InitSoundManager());
    return *mImpl;
  }

  // Needs a platform whose window exists, since the event carries that window's id. WindowProc
  // ignores events with another id, so a wrong id would make a test pass or fail for the wrong
  // reason.
  SDL_Event WindowEvent(uint8_t kind, int data1 = 0, int data2 = 0, uint32_t stamp = 0) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(mImpl->GetWindow());
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    event.window.timestamp = stamp;
    return event;
  }

  // Takes a copy, so changes WindowProc makes to the event are lost here. A test that wants to see
  // them calls WindowProc directly.
  void Send(SDL_Event event) { mImpl->WindowProc(event); }
  void Send(uint8_t kind, int data1 = 0, int data2 = 0) { Send(WindowEvent(kind, data1, data2)); }

  std::string mStartFolder;
  TFakeDisplay mDisplay;
  TFakeHostLink mHost;
  std::unique_ptr<TPlatformImpl> mImpl;
};

// The table below fills this by position, so reordering the fields changes the meaning of its rows
// without a compile error. FlagsOf relies on the same order.
struct TFlags {
  int activePending, active, appActivePending, appActive, minimized;
  bool operator==(const TFlags&) const = default;
};

// Lets gtest print the fields by name when a comparison fails, where it would otherwise dump raw
// bytes.
std::ostream& operator<<(std::ostream& out, const TFlags& f) {
  return out << "activePending " << f.activePending << " active " << f.active << " appActivePending "
             << f.appActivePending << " appActive " << f.appActive << " minimized " << f.minimized;
}

TFlags FlagsOf(const TPlatformImpl& impl) {
  return {impl.mActivePending, impl.mActive, impl.mAppActivePending, impl.mAppActive, impl.mMinimized};
}

// Minimising clears active but leaves appActive, and the sound manager hears one false. Losing
// focus clears both and it hears two. A repeated minimise adds no second call, and neither does
// showing a window that is already active.
TEST_F(PlatformTest, WindowEventsSetActivationFlagsAndDriveTheSoundManager) {
  struct TCase {
    const char* name;
    std::vector<std::vector<int>> events;  // window event kind, data1, data2
    bool fullScreen;
    TFlags flags;
    std::vector<bool> sound;
  };
  // Both coordinates at this value count as minimised, while a window at -100, 20 is merely partly
  // outside and changes nothing.
  const int offScreen = -32000;
  // Take "focus lost and back" in full screen: the loss gives active 0, appActive 0, minimized 1
  // and two false calls. The gain sets the first two back to 1, clears minimized and
  // activePending, and adds two true calls. appActivePending stays 1.
  const std::vector<TCase> cases = {
      {"minimise then restore", {{SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT_RESTORED}}, false, {0, 1, 0, 1, 0},
       {false, true}},
      {"minimise", {{SDL_WINDOWEVENT_MINIMIZED}}, false, {1, 0, 0, 1, 1}, {false}},
      {"minimise twice", {{SDL_WINDOWEVENT_MINIMIZED}, {SDL_WINDOWEVENT_MINIMIZED}}, false, {1, 0, 0, 1, 1},
       {false}},
      {"shown while active", {{SDL_WINDOWEVENT_SHOWN}}, false, {0, 1, 0, 1, 0}, {}},
      {"focus lost", {{SDL_WINDOWEVENT_FOCUS_LOST}}, false, {1, 0, 1, 0, 0}, {false, false}},
      {"focus lost in full screen", {{SDL_WINDOWEVENT_FOCUS_LOST}}, true, {1, 0, 1, 0, 1}, {false, false}},
      {"focus lost and back", {{SDL_WINDOWEVENT_FOCUS_LOST}, {SDL_WINDOWEVENT_FOCUS_GAINED}}, true,
       {0, 1, 1, 1, 0}, {false, false, true, true}},
      {"pushed off screen", {{SDL_WINDOWEVENT_MOVED, offScreen, offScreen}}, false, {1, 0, 1, 0, 1},
       {false, false}},
      {"off screen and back", {{SDL_WINDOWEVENT_MOVED, offScreen, offScreen}, {SDL_WINDOWEVENT_MOVED, 10, 10}},
       false, {0, 1, 1, 1, 0}, {false, false, true, true}},
      {"moved on screen", {{SDL_WINDOWEVENT_MOVED, -100, 20}}, false, {0, 1, 0, 1, 0}, {}},
      {"sized to nothing", {{SDL_WINDOWEVENT_SIZE_CHANGED, 0, 0}}, false, {1, 0, 1, 0, 1}, {false, false}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    Make();
    mDisplay.fullScreen = c.fullScreen;
    // Rows may leave out data1 and data2, which then become 0. For "sized to nothing" the zeros
    // are written out because they are the point of the case.
    for (const std::vector<int>& e : c.events) Send(static_cast<uint8_t>(e[0]), e.size() > 1 ? e[1] : 0,
                                                     e.size() > 2 ? e[2] : 0);
    EXPECT_EQ(FlagsOf(*mImpl), c.flags);
    EXPECT_EQ(gSound->activeCalls, c.sound);
    // One check for three flags: they hold 0 or 1, so a sum of 0 means none was set by the
    // activation events.
    EXPECT_EQ(mImpl->mRedrawPending + mImpl->mCloseRequested + mImpl->mMouseLeft, 0);
    // Without this the next Make() would build the new platform before the assignment destroys the
    // old one, and two would exist at once.
    mImpl.reset();
  }
}

TEST_F(PlatformTest, RedrawCloseAndLeaveSetTheirFlags) {
  TPlatformImpl& impl = Make();
  // Set by hand so that the leave event has something to clear; if they began at 0 the checks
  // further down would prove nothing.
  impl.mHoverTracking = 1;
  impl.mLeaveTracking = 1;

  Send(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_EQ(impl.mRedrawPending, 1);
  EXPECT_EQ(gWindowManager->invalidations, 1);

  Send(SDL_WINDOWEVENT_CLOSE);
  EXPECT_EQ(impl.mCloseRequested, 1);
  EXPECT_NE(impl.GetWindow(), nullptr) << "closing only asks the game";

  Send(SDL_WINDOWEVENT_LEAVE);
  EXPECT_EQ(impl.mMouseLeft, 1);
  EXPECT_EQ(impl.mHoverTracking, 0);
  EXPECT_EQ(impl.mLeaveTracking, 0);
  // The list is compared whole, so this also shows that the expose and close events made no
  // display calls.
  EXPECT_EQ(mDisplay.calls, std::vector<std::string>{"HideMouseCursor"});

  // Another window's events change nothing.
  SDL_Event other = WindowEvent(SDL_WINDOWEVENT_MINIMIZED);
  // Moves the id away from the platform's window. The same minimise event with the right id would
  // have set mActive to 0.
  other.window.windowID += 1000;
  Send(other);
  EXPECT_EQ(impl.mActive, 1);
}

TEST_F(PlatformTest, RedrawWithoutWindowManagerIsNotNoted) {
  // Replaces the fixture's factories before the platform is built, so it has no window manager to
  // invalidate. The expose event then leaves mRedrawPending at 0, where the test above gets 1.
  SetPlatformFactories(TPlatformFactories());
  mImpl = std::make_unique<TPlatformImpl>("", true);
  ASSERT_TRUE(mImpl->CreateMainWindow());
  Send(SDL_WINDOWEVENT_EXPOSED);
  EXPECT_EQ(mImpl->mRedrawPending, 0);
}

TEST_F(PlatformTest, MouseMoveDrawsTheCursorAndInvalidates) {
  TPlatformImpl& impl = Make();
  SDL_Event move{};
  move.type = SDL_MOUSEMOTION;
  move.motion.windowID = SDL_GetWindowID(impl.GetWindow());
  move.motion.x = 10;
  move.motion.y = 20;
  // WindowProc changes the event in place. The cursor is updated with the original 10 20, and
  // afterwards the event holds 20 40, so the second call below starts from the changed position.
  impl.WindowProc(move);
  EXPECT_EQ(mDisplay.calls,
            (std::vector<std::string>{"ApplyCursor", "UpdateWindowBounds", "UpdateMouseCursor 10 20"}));
  EXPECT_EQ(move.motion.x, 20);
  EXPECT_EQ(move.motion.y, 40);
  EXPECT_EQ(gWindowManager->invalidations, 1);

  SetDisplayService(nullptr);
  impl.WindowProc(move);
  EXPECT_EQ(gWindowManager->invalidations, 2) << "every move invalidates, display or not";
}

TEST_F(PlatformTest, DesktopModeIsReadOnlyWhileInactive) {
  TPlatformImpl& impl = Make();
  // No window id is filled in, as a display event does not belong to a window. While the platform
  // is active it is ignored; after the minimise the same event leads to one read of the desktop
  // mode.
  SDL_Event display{};
  display.type = SDL_DISPLAYEVENT;
  impl.WindowProc(display);
  EXPECT_TRUE(mDisplay.calls.empty());
  Send(SDL_WINDOWEVENT_MINIMIZED);
  impl.WindowProc(display);
  EXPECT_EQ(mDisplay.calls, std::vector<std::string>{"ReadDesktopMode"});
}

// A settable clock in milliseconds. It is a global because the time source is a plain function
// pointer.
uint32_t gNow = 0;
uint32_t FakeNow() { return gNow; }

// Two clocks are at work. The platform clock gives mActivationTime, 5300 - 5000 = 300 since
// construction. The event stamps decide about the click: 1100 - 1000 = 100 after the focus counts,
// 4000 - 3000 = 1000 is too late.
TEST_F(PlatformTest, ClickRightAfterFocusIsTheActivationClick) {
  gNow = 5000;
  TTimeSourceFn previous = SetPlatformTimeSource(&FakeNow);
  TPlatformImpl& impl = Make();
  gNow = 5300;
  auto click = [&](uint32_t stamp) {
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.windowID = SDL_GetWindowID(impl.GetWindow());
    down.button.timestamp = stamp;
    impl.WindowProc(down);
  };

  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, 1000));
  click(1100);
  EXPECT_EQ(impl.mActivatedByClick, 1);
  EXPECT_EQ(impl.mActivationTime, 300);

  // Cleared by hand to see whether the click at 1150 sets it again. The first click has used up
  // the focus event, so it must not.
  impl.mActivatedByClick = 0;
  click(1150);
  EXPECT_EQ(impl.mActivatedByClick, 0) << "only the first click after the focus came";

  // Losing and regaining focus arms the check anew, so what rules out the click at 4000 is its
  // delay and not the earlier click.
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 2000));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, 3000));
  click(4000);
  EXPECT_EQ(impl.mActivatedByClick, 0) << "a late click did not activate the window";

  // Being hosted does not depend on a valid handle, so 0 is enough. The click comes 10 after the
  // focus, early enough to count if the window were not hosted.
  impl.SetHostWindow(0);
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, 0, 0, 5000));
  Send(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, 0, 0, 6000));
  click(6010);
  EXPECT_EQ(impl.mActivatedByClick, 0) << "hosted windows keep activation clicks";
  // Restored by hand. The checks above are EXPECTs, which do not return early, so this line is
  // reached even when one of them fails.
  SetPlatformTimeSource(previous);
}

TEST_F(PlatformTest, TimerCountsFromConstruction) {
  gNow = 70000;
  TTimeSourceFn previous = SetPlatformTimeSource(&FakeNow);
  // No window is created, because the timer needs just the time source. It is read as 70000 here,
  // so at 70250 the timer gives 250.
  TPlatformImpl impl("", true);
  EXPECT_EQ(impl.GetTimer(), 0);
  gNow = 70250;
  EXPECT_EQ(impl.GetTimer(), 250);
  SetPlatformTimeSource(previous);
}

TEST_F(PlatformTest, SettingsReachTheDisplayAndTheViewScale) {
  TPlatformImpl& impl = Make();
  SetConfig("vsync", "1");
  EXPECT_TRUE(mDisplay.calls.empty()) << "no platform installed yet";

  SetPlatformHooks(&impl);
  // Setting changes reach the display through the installed hooks. The value was already "1"
  // before they were installed, yet "SetVSync 1" is expected, so an unchanged value is passed on
  // as well.
  SetConfig("vsync", "1");
  SetConfig("vsync", "0");
  SetConfig("viewportscale", "1.5");
  SetConfig("other", "1");
  EXPECT_EQ(mDisplay.calls, (std::vector<std::string>{"SetVSync 1", "SetVSync 0"}));
  float scale = 0.0f;
  // The scale is written even though the result is false. The hosted tests below get true from the
  // same call, so callers must not take false to mean that nothing was stored.
  EXPECT_FALSE(impl.GetViewportScale(scale));
  EXPECT_FLOAT_EQ(scale, 1.5f);
  EXPECT_EQ(impl.GetVolumeControl(), gSound);
  // Removed before TearDown destroys the platform, so that no later setting change is sent to a
  // dead object.
  SetPlatformHooks(nullptr);
}

// -wnd= alone does not hand full screen to a host: the request goes to the display service, and
// without one both the setter and the query give false.
TEST_F(PlatformTest, FullScreenGoesToTheDisplayOutsideContainerMode) {
  TPlatformImpl& impl = Make("-wnd=1f");
  EXPECT_TRUE(impl.SetFullscreen(true));
  EXPECT_TRUE(impl.IsFullscreen());
  EXPECT_EQ(mDisplay.calls, std::vector<std::string>{"SetFullScreen 1"});
  int w = 0, h = 0;
  bool fs = false;
  impl.GetDisplayMode(w, h, fs);
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  EXPECT_TRUE(fs);

  SetDisplayService(nullptr);
  EXPECT_FALSE(impl.IsFullscreen());
  EXPECT_FALSE(impl.SetFullscreen(true));
}

// With -pq= added and a host window set, the display is left alone and the host gets a message
// whose wParam is 1 for on and 0 for off. The state reported afterwards is the one last sent, not
// one confirmed by the host.
TEST_F(PlatformTest, FullScreenGoesToTheHostInContainerMode) {
  mHost.windows.insert(0x1f);
  TPlatformImpl& impl = Make("-wnd=1f -pq=");
  impl.SetHostWindow(0x1f);
  EXPECT_TRUE(impl.SetFullscreen(true));
  EXPECT_TRUE(impl.IsFullscreen());
  EXPECT_TRUE(mDisplay.calls.empty());
  ASSERT_EQ(mHost.messages.size(), 1u);
  EXPECT_EQ(mHost.messages[0].window, 0x1fu);
  EXPECT_EQ(mHost.messages[0].message, kHostMessageUser);
  EXPECT_EQ(mHost.messages[0].wParam, 1u);
  int w = 0, h = 0;
  bool fs = false;
  impl.GetDisplayMode(w, h, fs);
  EXPECT_EQ(w, 1024);
  EXPECT_TRUE(fs) << "the flag last sent to the host";
  EXPECT_TRUE(impl.SetFullscreen(false));
  EXPECT_EQ(mHost.messages.back().wParam, 0u);
  EXPECT_FALSE(impl.IsFullscreen());
}

TEST_F(PlatformTest, HostMessages) {
  mHost.windows.insert(0x2a);
  TPlatformImpl& impl = Make("-wnd=2a");
  impl.SetHostWindow(0x2a);
  ASSERT_EQ(TGameState::Get(), nullptr) << "no bus without the platform";
  EXPECT_EQ(impl.OnHostMessage(kHostMessageUser, 7, 0), 1);

  // Installing the hooks also creates the game state bus, which was null just before. The user
  // message returns 1 either way, but its wParam is stored as "windowmessage" only once the bus
  // exists.
  SetPlatformHooks(&impl);
  ASSERT_NE(TGameState::Get(), nullptr);
  EXPECT_EQ(impl.OnHostMessage(kHostMessageUser, 7, 0), 1);
  EXPECT_STREQ(TGameState::Get()->GetState("windowmessage").CStr(), "7");
  // The bus outlives the hooks unless destroyed, and the check for null at the top of this test
  // depends on none being left over.
  TGameState::Destroy();
  SetPlatformHooks(nullptr);

  EXPECT_EQ(impl.OnHostMessage(kHostMessagePassOn, 3, 4), 1);
  ASSERT_EQ(mHost.messages.size(), 1u);
  EXPECT_EQ(mHost.messages[0].window, 0x2au);
  EXPECT_EQ(mHost.messages[0].message, kHostMessagePassOn);
  EXPECT_EQ(mHost.messages[0].wParam, 3u);
  EXPECT_EQ(mHost.messages[0].lParam, 4);
  EXPECT_EQ(impl.OnHostMessage(kHostMessageQuery, 0, 0), 1);
  EXPECT_EQ(impl.OnHostMessage(1025, 0, 0), 0);
}

// Handle 0x33 is not among the fake's live windows, so creating the main window asks for exit with
// -1. As the recorder returns, the call comes back with false and without a window. Make() is
// avoided because it expects success.
TEST_F(PlatformTest, LostHostWindowEndsTheProgram) {
  TLogCapture log;
  mImpl = std::make_unique<TPlatformImpl>("-wnd=33", true);
  mImpl->SetHostWindow(0x33);
  EXPECT_FALSE(mImpl->CreateMainWindow());
  EXPECT_EQ(gExitCodes, std::vector<int>{-1});
  EXPECT_TRUE(log.Contains("Error: mExternalWindowParent is lost, exiting!"));
  EXPECT_EQ(mImpl->GetWindow(), nullptr);

  // The built-in link knows no host windows.
  SetHostWindowLink(nullptr);
  EXPECT_FALSE(GetHostWindowLink()->IsWindow(0x33));
}

// The handle is read as hexadecimal in either case and ends at a blank, so "x -wnd=AB12 y" gives
// 0xab12. A dead handle such as ab13 is still kept, and the program still counts as hosted with
// "activex" set, but attaching fails and exit is requested with -1.
TEST_F(PlatformTest, HostSwitchNeedsALiveHostWindow) {
  mHost.windows.insert(0xab12);
  const struct {
    const char* commandLine;
    THostHandle handle;
    bool attached;
  } cases[] = {{"x -wnd=AB12 y", 0xab12, true}, {"-wnd=0", 0, false}, {"-wnd=ab13", 0xab13, false},
               {"-wnd=", 0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.commandLine);
    ClearConfig();
    gExitCodes.clear();
    TPlatformImpl impl(c.commandLine, true);
    EXPECT_EQ(impl.AttachHostWindow(), c.attached);
    EXPECT_EQ(impl.GetExternalWindowParent(), c.handle);
    EXPECT_TRUE(impl.IsHosted());
    EXPECT_STREQ(GetConfig("activex").CStr(), "1");
    EXPECT_EQ(gExitCodes, c.attached ? std::vector<int>{} : std::vector<int>{-1});
  }
}

// The host must be attached before the window is created. User, common and desktop folders then
// fall together with the program folder, the first two without its closing slash. The view scale
// is host width over game width, 512 / 1024 = 0.5.
TEST_F(PlatformTest, HostedProgramKeepsItsFolderAndScalesToTheHost) {
  mHost.windows.insert(0x44);
  mHost.clientWidth = 512;
  mImpl = std::make_unique<TPlatformImpl>("-wnd=44", true);
  TPlatformImpl& impl = *mImpl;
  ASSERT_TRUE(impl.AttachHostWindow());
  ASSERT_TRUE(impl.CreateMainWindow());
  EXPECT_TRUE(impl.IsHosted());
  EXPECT_NE(SDL_GetWindowFlags(impl.GetWindow()) & SDL_WINDOW_SHOWN, 0u) << "a hosted window shows at once";

  impl.FindDataFolders("hostedgame");
  std::string program = impl.GetProgramFolder().CStr();
  ASSERT_FALSE(program.empty());
  EXPECT_EQ(std::string(impl.GetUserFolder().CStr()) + "/", program);
  EXPECT_EQ(std::string(impl.GetCommonFolder().CStr()) + "/", program);
  EXPECT_EQ(std::string(impl.GetDesktopFolder().CStr()), program);

  impl.UpdateViewportScale(1024);
  float scale = 0.0f;
  EXPECT_TRUE(impl.GetViewportScale(scale));
  EXPECT_FLOAT_EQ(scale, 0.5f);
}

// SetHostLayoutTest has to come before CreateMainWindow, as it changes the size from the usual 480
// x 360 to 960 x 720. HostInOwnWindow then makes the window its own parent, so the scale comes
// from its own width: 960 / 1024 = 0.9375.
TEST_F(PlatformTest, HostLayoutTestHostsInItsOwnWindow) {
  mImpl = std::make_unique<TPlatformImpl>("--axtest", true);
  TPlatformImpl& impl = *mImpl;
  impl.SetHostLayoutTest();
  ASSERT_TRUE(impl.CreateMainWindow());
  int w = 0, h = 0;
  SDL_GetWindowSize(impl.GetWindow(), &w, &h);
  EXPECT_EQ(w, 960);
  EXPECT_EQ(h, 720);
  impl.HostInOwnWindow();
  EXPECT_EQ(impl.GetExternalWindowParent(), impl.GetWindowHandle());
  EXPECT_STREQ(GetConfig("activex").CStr(), "1");
  impl.UpdateViewportScale(1024);
  float scale = 0.0f;
  EXPECT_TRUE(impl.GetViewportScale(scale));
  EXPECT_FLOAT_EQ(scale, 960.0f / 1024.0f);
}

TEST_F(PlatformTest, DataFoldersAndWorkingFolder) {
  // XDG_DATA_HOME must be set in the environment of the test run, since a std::string cannot be
  // built from a null pointer.
  std::string data = std::getenv("XDG_DATA_HOME");
  std::string allUsers = Cwd() + "/all users";
  ASSERT_EQ(system(("mkdir -p '" + allUsers + "'").c_str()), 0);
  SetAllUsersDataRoot(allUsers.c_str());
  // Absolute, because the loop below changes the current folder. The blanks in the name are what
  // the -wd= cases are about, and the reason for the quotes in the shell command.
  std::string target = Cwd() + "/wd test folder";
  ASSERT_EQ(system(("mkdir -p '" + target + "'").c_str()), 0);
  struct TCase {
    std::string commandLine;
    std::string folder;  // expected current folder, empty: the program folder
  };
  // A quoted -wd= value runs to the closing quote and may hold blanks. An unquoted one ends at the
  // first blank, so ".../wd test folder" selects ".../wd", which has to be created as well.
  const std::vector<TCase> cases = {
      {"-pq= -wnd=5", ""},
      {"x -wd=\"" + target + "\" -y", target},
      {"-wd=" + target.substr(0, target.find(' ')) + " test folder", target.substr(0, target.find(' '))},
  };
  ASSERT_EQ(system(("mkdir -p '" + cases[2].folder + "'").c_str()), 0);
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.commandLine);
    TLogCapture log;
    mHost.windows.insert(5);
    mImpl = std::make_unique<TPlatformImpl>(c.commandLine.c_str(), true);
    // Container mode, with -pq=, keeps the ordinary data folders although a host window is set,
    // unlike the plainly hosted program above.
    if (c.commandLine.find("-wnd=") != std::string::npos) mImpl->SetHostWindow(5);
    mImpl->FindDataFolders("folder game");
    EXPECT_EQ(std::string(mImpl->GetUserFolder().CStr()), data + "/Quorvanta/folder game");
    EXPECT_EQ(std::string(mImpl->GetCommonFolder().CStr()), allUsers + "/Quorvanta/folder game");
    EXPECT_EQ(std::string(mImpl->GetDesktopFolder().CStr()).back(), '/');
    if (c.folder.empty()) {
      EXPECT_EQ(Cwd() + "/", mImpl->GetProgramFolder().CStr());
      EXPECT_TRUE(log.Lines().empty());
    } else {
      EXPECT_EQ(Cwd(), c.folder);
      EXPECT_TRUE(log.Contains("Switching current directory to: " + c.folder));
    }
    mImpl.reset();
  }
  // TearDown does not touch this setting, so it is put back here.
  SetAllUsersDataRoot("");
}

TEST(VersionBlock, GameNameVersionAndInternalName) {
  struct TCase {
    const char* name;
    bool hasBlock;
    TVersionBlock block;
    const char* gamename;  // config, null when unset
    const char* gameName;
    const char* version;
    const char* internalName;
  };
  const TCase cases[] = {
      {"blanks before the product name", true, {" \t Quest", "qi", {2, 3, 40, 5}}, nullptr, "Quest", "2.3.40.5", "qi"},
      {"config wins", true, {"  Quest", "qi", {1, 0, 0, 0}}, "mine", "mine", "1.0.0.0", "qi"},
      {"no product name", true, {nullptr, nullptr, {0, 0, 0, 9}}, nullptr, "Lumenforge Application", "0.0.0.9",
       ""},
      {"no block", false, {}, nullptr, "Lumenforge Application", "", ""},
      {"no block, config", false, {}, "named", "named", "", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.name);
    ClearConfig();
    if (c.gamename) SetConfig("gamename", c.gamename);
    TString gameName, version, internalName;
    TPlatformImpl::ReadVersionBlock(c.hasBlock ? &c.block : nullptr, gameName, version, internalName);
    EXPECT_STREQ(gameName.CStr(), c.gameName);
    EXPECT_STREQ(version.CStr(), c.version);
    EXPECT_STREQ(internalName.CStr(), c.internalName);
  }
  ClearConfig();
}

TEST_F(PlatformTest, BuiltVersionBlockGivesVersionAndBuildTag) {
  TPlatformImpl impl("", true);
  EXPECT_STREQ(impl.GetVersion().CStr(), LF_PROJECT_VERSION);
  EXPECT_STREQ(impl.GetGameName().CStr(), GetProgramVersionBlock().productName);
  impl.SetBuildTag();
  EXPECT_STREQ(GetConfig("buildtag").CStr(), GetProgramVersionBlock().internalName);
  // Two empty strings would satisfy the comparison above, so the tag must also have some length.
  EXPECT_GT(GetConfig("buildtag").Length(), 0);
}

TEST_F(PlatformTest, OnlyWebAndMailLinksOpen) {
  TPlatformImpl& impl = Make();
  struct TCase {
    const char* link;
    bool opens;
  };
  // The scheme is matched without regard to case but has to be complete and stand at the very
  // start: "HTTPS:" passes, while "httpx:" and a link with a leading blank are refused, logged and
  // not handed to the opener.
  const TCase cases[] = {
      {"file:///etc/passwd", false},  {"http://example.com/a?b=c", true}, {"HTTPS://example.com", true},
      {"mailto:someone@example.com", true}, {"javascript:alert(1)", false}, {"", false},
      {" http://example.com", false}, {"httpx://example.com", false},   {"/usr/bin/xterm", false},
      {"ftp://example.com", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.link);
    gOpened.clear();
    TLogCapture log;
    int result = impl.OpenURL(c.link);
    if (c.opens) {
      EXPECT_GT(result, 32);
      EXPECT_EQ(gOpened, std::vector<std::string>{c.link});
      EXPECT_TRUE(log.Lines().empty());
    } else {
      EXPECT_LE(result, 32);
      EXPECT_TRUE(gOpened.empty());
      EXPECT_TRUE(log.Contains("refused"));
    }
  }
}

TEST_F(PlatformTest, HostedLinksGoToTheHostProgramAsOneArgument) {
  std::string record = Cwd() + "/url_record.txt";
  // A file left by an earlier run would end the wait below at once and be compared in place of the
  // new one.
  unlink(record.c_str());
  setenv("LF_URL_RECORD", record.c_str(), 1);
  mHost.windows.insert(0x77);
  mHost.clientWidth = 100;
  std::string line = std::string("-wnd=77 -pq= -host=") + URL_RECORDER + " -other";
  TPlatformImpl& impl = Make(line.c_str());
  impl.SetHostWindow(0x77);
  impl.RequestHostFullscreen(true);

  // The blank, semicolon and $(id) would be split or run by a shell. Finding them unchanged in the
  // record shows that the link went to the host program as a single argument.
  const char* link = "http://example.com/a b;touch /tmp/lf_never $(id)";
  EXPECT_GT(impl.OpenURL(link), 32);
  // The host program runs on its own after OpenURL has returned, so the file is polled for up to
  // 500 x 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && filetest::ReadDisk(record).empty(); ++i) usleep(10000);
  EXPECT_EQ(filetest::ReadDisk(record), std::string(link) + "\n");
  EXPECT_EQ(mHost.minimized, std::vector<THostHandle>{0x77}) << "the full-screen host steps aside";
  EXPECT_TRUE(gOpened.empty());

  EXPECT_LE(impl.OpenURL("file:///etc/passwd"), 32);
  unsetenv("LF_URL_RECORD");
}

// Without -host= there is no program to pass the link to. The host is not in full screen either,
// so it is not minimised.
TEST_F(PlatformTest, HostedWithoutHostProgramUsesTheSystemOpener) {
  mHost.windows.insert(0x78);
  TPlatformImpl& impl = Make("-wnd=78");
  impl.SetHostWindow(0x78);
  EXPECT_GT(impl.OpenURL("https://example.com"), 32);
  EXPECT_EQ(gOpened, std::vector<std::string>{"https://example.com"});
  EXPECT_TRUE(mHost.minimized.empty());
}

TEST_F(PlatformTest, ClipboardAndTitleFollowUtf8Mode) {
  SetConfig("utf8mode", "1");
  TPlatformImpl& impl = Make();
  EXPECT_TRUE(impl.IsUtf8Mode());
  EXPECT_TRUE(impl.SetClipboardText("gr\xc3\xbc\xc3\x9f \xe2\x82\xac"));
  EXPECT_STREQ(impl.GetClipboardText().CStr(), "gr\xc3\xbc\xc3\x9f \xe2\x82\xac");
  impl.SetWindowTitle("T\xc3\xaftle");
  EXPECT_STREQ(SDL_GetWindowTitle(impl.GetWindow()), "T\xc3\xaftle");
  mImpl.reset();

  // 8-bit characters without utf8mode; characters beyond them read back as "?".
  ClearConfig();
  TPlatformImpl& narrow = Make();
  EXPECT_FALSE(narrow.IsUtf8Mode());
  // Byte 0xe9 is one character here and reaches SDL as the two bytes c3 a9. The other way, the
  // three-byte euro sign has no 8-bit form and becomes a single "?", so "?!" is read back.
  EXPECT_TRUE(narrow.SetClipboardText("caf\xe9"));
  EXPECT_EQ(SdlClipboard(), "caf\xc3\xa9");
  EXPECT_STREQ(narrow.GetClipboardText().CStr(), "caf\xe9");
  SDL_SetClipboardText("\xe2\x82\xac!");
  EXPECT_STREQ(narrow.GetClipboardText().CStr(), "?!");
  narrow.SetWindowTitle("T\xeftle");
  EXPECT_STREQ(SDL_GetWindowTitle(narrow.GetWindow()), "T\xc3\xaftle");
}

// CreateMainWindow is not called on purpose. The title call returns nothing to check, so surviving
// it is the test.
TEST_F(PlatformTest, ServicesWithoutAWindowFailQuietly) {
  TPlatformImpl impl("", true);
  EXPECT_FALSE(impl.SetClipboardText("x"));
  EXPECT_STREQ(impl.GetClipboardText().CStr(), "");
  EXPECT_FALSE(impl.IsForeground());
  impl.SetWindowTitle("ignored");
}

TEST_F(PlatformTest, MainWindowAndForeground) {
  TPlatformImpl& impl = Make();
  SDL_Window* window = impl.GetWindow();
  EXPECT_STREQ(SDL_GetWindowTitle(window), "Quorvanta");
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  EXPECT_EQ(w, 480);
  EXPECT_EQ(h, 360);
  uint32_t flags = SDL_GetWindowFlags(window);
  EXPECT_EQ(flags & SDL_WINDOW_RESIZABLE, 0u);
  EXPECT_NE(flags & SDL_WINDOW_HIDDEN, 0u) << "shown by the display set-up";
  EXPECT_EQ(GetConfig("hwnd").ToInt(), static_cast<int>(impl.GetWindowHandle()));
  EXPECT_GT(impl.GetWindowHandle(), 0u);

  EXPECT_FALSE(impl.IsForeground());
  {
    // Nested inside the fixture's own scope: the forced value ends with this block, and the last
    // check confirms that the plain answer is back.
    TTestSeamsScope seams;
    seams->forceForeground = true;
    EXPECT_TRUE(impl.IsForeground());
  }
  EXPECT_FALSE(impl.IsForeground());
}

// The platform's own window stays in the background throughout; the host coming to the front is
// enough to change the answer.
TEST_F(PlatformTest, ContainerModeForegroundIncludesTheHost) {
  mHost.windows.insert(0x99);
  TPlatformImpl& impl = Make("-wnd=99 -pq=");
  impl.SetHostWindow(0x99);
  EXPECT_FALSE(impl.IsForeground());
  mHost.hostInForeground = true;
  EXPECT_TRUE(impl.IsForeground());
}

TEST_F(PlatformTest, DestructionDeletesRemainingManagers) {
  TPlatformImpl& impl = Make();
  bool deleted = false;
  // The fake reports its destruction through this pointer to a local. After the reset
  // gWindowManager dangles, so the result is read from the local alone.
  gWindowManager->deleted = &deleted;
  EXPECT_EQ(impl.GetWindowManager(), gWindowManager);
  mImpl.reset();
  EXPECT_TRUE(deleted);
}

}  // namespace
