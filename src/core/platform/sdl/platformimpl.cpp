/*
 * Implements the platform's system side on SDL: folders, the single-instance check, the main
 * window, activation, the clipboard, links and hosting inside another program's window. The
 * constructor prepares the process, a host window may then be attached, the data folders are
 * found, and CreateMainWindow comes last. After that, WindowProc turns SDL events into condition
 * bytes, which the event pump is given to work with. In container mode full screen belongs to the
 * host, so those calls go to the host window instead of the display service.
 */
#include "core/platform/sdl/platformimpl.h"

#include <SDL.h>
#include <limits.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/platform/commandline.h"
#include "core/platform/config.h"
#include "core/platform/folders.h"
#include "core/platform/gamestate.h"
#include "core/platform/hostchannel.h"
#include "core/platform/log.h"
#include "core/platform/pinlibraries.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"
#include "core/platform/processexit.h"
#include "core/platform/programfolder.h"
#include "core/platform/sdl/openurl.h"
#include "core/platform/testseams.h"

namespace {

constexpr int kWindowWidth = 480;
constexpr int kWindowHeight = 360;
constexpr int kHostLayoutWidth = 960;
constexpr int kHostLayoutHeight = 720;
// Longest program name taken from "-host="; OpenURL cuts off the rest.
constexpr int kMaxHostProgramLength = 259;
// Positions below this are where the system parks a window it pushed off screen.
constexpr int kOffScreenLimit = -10000;
// A click this soon after the focus came is the click that activated the window.
constexpr uint32_t kActivationClickMs = 250;
// Pauses lie between attempts, so five refusals cost four waits: 4 * 200 = 800 ms, plus the time
// of the attempts themselves.
constexpr int kVideoAttempts = 5;
constexpr uint32_t kVideoRetryMs = 200;

TString CurrentFolder() {
  char path[PATH_MAX];
  return getcwd(path, sizeof(path)) ? TString(path) : TString();
}

void ChangeFolder(const TString& folder) {
  if (folder.Length() > 0 && chdir(folder.CStr()) != 0) {
    // Like the system call it replaces, a failed change leaves the folder as it was.
  }
}

// Without utf8mode, window texts and the clipboard hold 8-bit characters (Latin-1).
TString Latin1ToUtf8(const TString& text) {
  TString out;
  // The cast keeps bytes above 127 from turning negative where char is signed. Byte 0xE9 becomes
  // code point U+00E9, which is the two bytes C3 A9 in UTF-8.
  for (int i = 0; i < text.Length(); ++i) out += TString::FromCodePoint(static_cast<unsigned char>(text.CharAt(i)));
  return out;
}

TString Utf8ToLatin1(const TString& text) {
  TString out;
  const char* p = text.CStr();
  while (*p) {
    int n = Utf8SequenceLength(static_cast<unsigned char>(*p));
    uint32_t code = n > 0 ? Utf8Decode(p) : 0;
    // A byte that starts no valid sequence gives one "?" and is skipped alone, so reading resumes
    // at the next byte.
    if (n <= 0 || code == 0) {
      out += '?';
      ++p;
      continue;
    }
    // Latin-1 ends at 255: U+00E9 becomes the byte 0xE9, while U+20AC becomes a single "?" for its
    // whole sequence.
    out += code < 256 ? static_cast<char>(code) : '?';
    p += n;
  }
  return out;
}

// Removes one slash at most: "/data//" becomes "/data/".
void TrimTrailingSlash(TString& folder) {
  int n = folder.Length();
  if (n > 0 && folder.CharAt(n - 1) == '/') folder.Erase(n - 1);
}

}  // namespace

// Constant here, so mouse motion in WindowProc invalidates the frame whenever there is a window
// manager.
bool IsWindows61OrLater() { return true; }

// An exit request made here may return, because RunApplication records it through the exit hook
// during start-up. The constructor then runs to its end, and the caller must check exitRequested
// before using the object further.
TPlatformImpl::TPlatformImpl(const char* commandLine, bool allowMultiple) {
  mUtf8Mode = GetGlobalBool("utf8mode") ? 1 : 0;
  // Stored before the switches are looked up below.
  SetCommandLine(commandLine ? commandLine : "");
  if (GetPlatformFactories().windowManager) mWindowManager = GetPlatformFactories().windowManager();

  mModulePath = GetProgramPath();
  mProgramFolder = ::GetProgramFolder();
  // Read before the next line changes the folder; afterwards the place the program was started
  // from could no longer be found this way.
  mStartFolder = CurrentFolder();
  ChangeFolder(mProgramFolder);

  // "--multiple" and hosted programs ("-wnd=") skip the check.
  if (HasSwitch("--multiple") || HasSwitch("-wnd=")) allowMultiple = true;
  // With allowMultiple set, Acquire isn't called at all, so this copy doesn't register itself as
  // the running instance either.
  if (!allowMultiple &&
      mInstance.Acquire(TSingleInstance::InstanceName(mModulePath)) == TSingleInstance::kOtherRunning)
    ExitProgram(0);

  // The idle pass's 1 ms waits end on time: the timer slack (50 us by default) would add to each.
  prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  mStartTime = PlatformTime();
  mTimeOffset = 0;
  // Starting values until FindDataFolders runs. A hosted program outside container mode keeps
  // them.
  mUserFolder = mProgramFolder;
  mCommonFolder = mProgramFolder;
  mDesktopFolder = mProgramFolder;
  ReadVersionBlock(&GetProgramVersionBlock(), mGameName, mVersion, mInternalName);
}

// The window goes before the video subsystem it belongs to, and the tasks go before the managers.
// mWindow is cleared so that code running during the later steps finds no window.
TPlatformImpl::~TPlatformImpl() {
  mInstance.Release();
  if (mWindow) {
    // In the layout test the window is its own host; it isn't destroyed here but left to the
    // shutdown of the video subsystem.
    bool ownHost = mHostLayoutTest && mExternalWindowParent == GetWindowHandle();
    if (!ownHost) SDL_DestroyWindow(mWindow);
    mWindow = nullptr;
  }
  if (mVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  mTasks.RemoveAll();
  delete mWindowManager;
  delete mSoundManager;
  // Hooks that have since been set to another object stay in place.
  if (GetPlatformHooks() == this) SetPlatformHooks(nullptr);
}

void TPlatformImpl::SetHostWindow(THostHandle window) {
  mExternalWindowParent = window;
  // Set even for a zero handle: hosted means started for a host, not that the host window is
  // valid.
  mHosted = 1;
}

// Marks the program as hosted before there is any host window; HostInOwnWindow supplies the handle
// once the main window exists.
void TPlatformImpl::SetHostLayoutTest() {
  mHostLayoutTest = 1;
  mHosted = 1;
}

bool TPlatformImpl::AttachHostWindow() {
  TString value = SwitchValue("-wnd=");
  // The handle is hexadecimal: "1a2b" gives 6699. Text without a hex digit gives 0, which is
  // refused below.
  THostHandle window = static_cast<THostHandle>(std::strtoull(value.CStr(), nullptr, 16));
  SetHostWindow(window);
  SetConfig("activex", "1");
  // The host channel is tried only when the link doesn't know the window. If both fail, exit code
  // -1 is requested, and false is returned in case that request comes back.
  if (window != 0 && (GetHostWindowLink()->IsWindow(window) || InstallHostChannel(window))) return true;
  ExitProgram(-1);
  return false;
}

// Needs the main window from CreateMainWindow. The destructor and UpdateViewportScale recognize
// this case by comparing the two handles.
void TPlatformImpl::HostInOwnWindow() {
  mExternalWindowParent = GetWindowHandle();
  SetConfig("activex", "1");
}

// A null block leaves the version and internal name empty. The setting "gamename" goes before the
// product name, whose leading blanks are skipped.
void TPlatformImpl::ReadVersionBlock(const TVersionBlock* block, TString& gameName, TString& version,
                                     TString& internalName) {
  version = TString();
  internalName = TString();
  TString product;
  if (block) {
    version = TString::Format("%d.%d.%d.%d", block->fileVersion[0], block->fileVersion[1],
                              block->fileVersion[2], block->fileVersion[3]);
    if (block->productName) {
      const char* p = block->productName;
      while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
      product = p;
    }
    if (block->internalName) internalName = block->internalName;
  }
  gameName = GetConfig("gamename", product);
  // Reached when neither the setting nor the block gave a name; the second lookup has a fixed
  // default.
  if (gameName.Length() == 0) gameName = GetConfig("gamename", "Lumenforge Application");
}

// Needs the game name read by the constructor. Outside container mode a hosted program skips the
// system folders, but the "-wd=" switch still counts.
void TPlatformImpl::FindDataFolders(const TString& gameName) {
  if (!mHosted || IsContainerMode()) {
    std::vector<char> buffer(kMaxPathLength + 1);
    const int size = static_cast<int>(buffer.size());
    // A result of 0 is success. If the user folder isn't found, the program folder stays, and the
    // common and desktop folders fall back to whatever the user folder then is. The buffer is
    // reused, so each result is copied before the next call.
    if (GetAppDataFolder(false, gameName.CStr(), buffer.data(), size) == 0) mUserFolder = buffer.data();
    mCommonFolder = GetAppDataFolder(true, gameName.CStr(), buffer.data(), size) == 0 ? TString(buffer.data())
                                                                                        : mUserFolder;
    mDesktopFolder = ::GetDesktopFolder(buffer.data(), size) == 0 ? TString(buffer.data()) : mUserFolder;
  }
  TrimTrailingSlash(mUserFolder);
  TrimTrailingSlash(mCommonFolder);

  if (!HasSwitch("-wd=")) return;
  TString folder = SwitchValue("-wd=");
  int end;
  // A quoted folder may hold blanks: "/opt/my game" in quotes is taken up to the closing quote,
  // while without quotes it would end at "/opt/my". With no end mark the whole value is used.
  if (folder.Length() > 0 && folder.CharAt(0) == '"') {
    folder.Erase(0, 1);
    end = folder.FindChar('"');
  } else {
    end = folder.FindChar(' ');
  }
  if (end >= 0) folder = folder.Substr(0, end);
  Log("Switching current directory to: %s", folder.CStr());
  ChangeFolder(folder);
}

bool TPlatformImpl::CreateMainWindow() {
  // Read again because the setting may have changed since the constructor; here it can turn the
  // mode on but not off.
  if (GetGlobalBool("utf8mode")) mUtf8Mode = 1;
  // The host may have closed its window since AttachHostWindow. RunApplication then returns the
  // recorded -1 instead of its general 1 for a missing window.
  if (mExternalWindowParent && !GetHostWindowLink()->IsWindow(mExternalWindowParent)) {
    Log("Error: mExternalWindowParent is lost, exiting!");
    ExitProgram(-1);
    return false;
  }
  if (!mVideoStarted) {
    // The close box only asks the game to close; quitting is the game's decision.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // A display server that is itself still busy starting may refuse the first connection:
    // ask a few times before giving up.
    bool started = false;
    for (int attempt = 0; attempt < kVideoAttempts && !started; ++attempt) {
      if (attempt > 0) SDL_Delay(kVideoRetryMs);
      started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    if (!started) {
      Log("Error: no video: %s", SDL_GetError());
      std::fprintf(stderr, "Error: no video: %s\n", SDL_GetError());
      return false;
    }
    mVideoStarted = 1;
  }
  // Hidden until the display is set up; a hosted window is visible at once. The renderer draws
  // with OpenGL when the video driver has it.
  uint32_t flags = mExternalWindowParent ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN;
  // The first attempt asks for OpenGL, and a failure leads to a second one without it. The GL
  // libraries are pinned only when the first attempt worked.
  mWindow = SDL_CreateWindow("Quorvanta", 0, 0, kWindowWidth, kWindowHeight, flags | SDL_WINDOW_OPENGL);
  if (mWindow) PinLoadedGlLibraries();
  if (!mWindow) mWindow = SDL_CreateWindow("Quorvanta", 0, 0, kWindowWidth, kWindowHeight, flags);
  if (!mWindow) {
    Log("Error: the main window can't be made: %s", SDL_GetError());
    return false;
  }
  // Publishes the handle as decimal text, unlike the hexadecimal "-wnd=" switch.
  SetConfig("hwnd", TString::Format("%lu", static_cast<unsigned long>(GetWindowHandle())));
  if (mHostLayoutTest) {
    SDL_SetWindowSize(mWindow, kHostLayoutWidth, kHostLayoutHeight);
    SDL_ShowWindow(mWindow);
  }
  return true;
}

// Runs on the SDL events the queue passes on and ignores window, motion and button events of other
// windows. The event is not const because mouse positions are rewritten in place.
void TPlatformImpl::WindowProc(SDL_Event& event) {
  if (!mWindow) return;
  uint32_t id = SDL_GetWindowID(mWindow);
  switch (event.type) {
    case SDL_WINDOWEVENT:
      if (event.window.windowID == id) HandleWindowEvent(event);
      break;
    case SDL_MOUSEMOTION:
      if (event.motion.windowID != id) break;
      if (TDisplayService* display = GetDisplayService()) {
        display->ApplyCursor();
        display->UpdateWindowBounds();
        // UpdateMouseCursor may adjust the position, and writing it back lets whoever reads the
        // event afterwards see the adjusted one.
        int x = event.motion.x;
        int y = event.motion.y;
        display->UpdateMouseCursor(x, y);
        event.motion.x = x;
        event.motion.y = y;
      }
      // No cursor-refresh thread: the frame pass draws the software cursor.
      if (IsWindows61OrLater() && mWindowManager) mWindowManager->Invalidate();
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.windowID != id) break;
      // With focus gained at 1000, a click at 1200 counts as the activating click (200 <= 250) and
      // one at 1300 doesn't. Both stamps are SDL's event times, and the unsigned difference stays
      // right when they wrap. mActivationTime uses the game's timer instead.
      if (!mHosted && mFocusGainFresh && event.button.timestamp - mFocusGainStamp <= kActivationClickMs) {
        mActivatedByClick = 1;
        mActivationTime = GetTimer();
      }
      // The first click or key uses up the fresh focus, so a quick second click isn't taken for an
      // activating one.
      mFocusGainFresh = 0;
      break;
    case SDL_KEYDOWN:
      mFocusGainFresh = 0;
      break;
    case SDL_DISPLAYEVENT:
      // While the window is active the desktop mode isn't read again, so a change of display then
      // leaves the stored mode alone.
      if (!mActive) {
        if (TDisplayService* display = GetDisplayService()) display->ReadDesktopMode();
      }
      break;
    default:
      break;
  }
}

// Mostly records what happened in condition bytes and leaves the reaction to the pump. Activity
// has two levels: minimizing and restoring change mActive, while focus changes go through
// SetAppActive and change both.
void TPlatformImpl::HandleWindowEvent(const SDL_Event& event) {
  TDisplayService* display = GetDisplayService();
  switch (event.window.event) {
    case SDL_WINDOWEVENT_MINIMIZED:
      mMinimized = 1;
      SetActive(false);
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      mMinimized = 0;
      SetActive(true);
      break;
    case SDL_WINDOWEVENT_SHOWN:
      SetActive(true);
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      if (mWindowManager) {
        mWindowManager->Invalidate();
        mRedrawPending = 1;
      }
      break;
    case SDL_WINDOWEVENT_CLOSE:
      mCloseRequested = 1;
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      SetAppActive(true);
      mFocusGainFresh = 1;
      mFocusGainStamp = event.window.timestamp;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      SetAppActive(false);
      mFocusGainFresh = 0;
      break;
    case SDL_WINDOWEVENT_ENTER:
      if (display) display->ApplyCursor();
      break;
    case SDL_WINDOWEVENT_LEAVE:
      if (display) display->HideMouseCursor();
      mHoverTracking = 0;
      mMouseLeft = 1;
      mLeaveTracking = 0;
      break;
    case SDL_WINDOWEVENT_MOVED: {
      int width = 0, height = 0;
      // For a move, data1 and data2 hold the new position, so the size must be asked for.
      SDL_GetWindowSize(mWindow, &width, &height);
      MarkOffScreen(width == 0 || height == 0 || event.window.data1 < kOffScreenLimit ||
                    event.window.data2 < kOffScreenLimit);
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      int x = 0, y = 0;
      // For a size change, data1 and data2 hold the new size, so here the position must be asked
      // for.
      SDL_GetWindowPosition(mWindow, &x, &y);
      MarkOffScreen(event.window.data1 == 0 || event.window.data2 == 0 || x < kOffScreenLimit ||
                    y < kOffScreenLimit);
      break;
    }
    default:
      break;
  }
}

void TPlatformImpl::MarkOffScreen(bool offScreen) {
  if (!offScreen) {
    mMinimized = 0;
    // Activates the program only on a return from off screen; otherwise moving a window without
    // focus would make the program active.
    if (mOffScreen) {
      SetAppActive(true);
      mOffScreen = 0;
    }
    return;
  }
  mMinimized = 1;
  SetAppActive(false);
  mOffScreen = 1;
}

void TPlatformImpl::SetActive(bool active) {
  if (active == (mActive != 0)) return;
  if (mSoundManager) mSoundManager->SetActive(active);
  // Toggled, not set: starting from 0, going inactive and active again before the pump looks
  // leaves 0, because nothing has changed in the end.
  mActivePending ^= 1;
  mActive = active ? 1 : 0;
}

// Changes both levels. Unlike mActivePending, mAppActivePending is set to 1, so a quick loss and
// return of focus still stays pending.
void TPlatformImpl::SetAppActive(bool active) {
  if (active == (mAppActive != 0)) return;
  SetActive(active);
  mAppActive = active ? 1 : 0;
  mAppActivePending = 1;
  // Needed even after SetActive, which returns early without telling the sound manager when
  // mActive already has the new value.
  if (mSoundManager) mSoundManager->SetActive(active);
  // A full-screen window that loses focus counts as minimized, so the pump's BringToTop doesn't
  // pull it back to the front.
  if (!active && IsFullscreen()) mMinimized = 1;
  if (active) mMinimized = 0;
}

// Returns 1 for the messages it knows, even when no bus or host window is there to receive them,
// and 0 for others.
intptr_t TPlatformImpl::OnHostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  switch (message) {
    case kHostMessageUser:
      if (TGameState* bus = TGameState::Get())
        bus->SetState("windowmessage", TString::Format("%d", static_cast<int>(wParam)));
      return 1;
    case kHostMessagePassOn:
      if (mExternalWindowParent) GetHostWindowLink()->SendMessage(mExternalWindowParent, message, wParam, lParam);
      return 1;
    case kHostMessageQuery:
      return 1;
    default:
      return 0;
  }
}

void TPlatformImpl::PollInstanceRequests() {
  int requests = mInstance.TakeRequests();
  if (requests == 0) return;
  // Each request is counted, but the window comes forward once: three waiting requests add 3 and
  // raise it a single time.
  mForwardRequests += requests;
  BringToFront();
}

void TPlatformImpl::BringToFront() {
  if (!mWindow) return;
  // Showing and restoring come first, since raising does nothing useful for a hidden or minimized
  // window.
  SDL_ShowWindow(mWindow);
  SDL_RestoreWindow(mWindow);
  SDL_RaiseWindow(mWindow);
}

int TPlatformImpl::GetTimer() const {
  // Unsigned arithmetic carries the difference over the wrap of the clock: start 4294967000 and
  // now 704 give 1000 with no offset. Paused time is then taken off, so 250 ms of pause leave 750.
  uint32_t elapsed = PlatformTime() + static_cast<uint32_t>(mTimeOffset) - mStartTime;
  return static_cast<int>(elapsed) - PortalGetPausedTime();
}

// Without utf8mode the text is taken as Latin-1 and converted, because SDL expects UTF-8.
bool TPlatformImpl::SetClipboardText(const TString& text) {
  if (!mWindow) return false;
  TString utf8 = mUtf8Mode ? text : Latin1ToUtf8(text);
  return SDL_SetClipboardText(utf8.CStr()) == 0;
}

TString TPlatformImpl::GetClipboardText() {
  if (!mWindow || !SDL_HasClipboardText()) return TString();
  char* text = SDL_GetClipboardText();
  if (!text) return TString();
  TString result = mUtf8Mode ? TString(text) : Utf8ToLatin1(TString(text));
  // SDL hands over memory the caller must free; result already holds its own copy.
  SDL_free(text);
  return result;
}

int TPlatformImpl::OpenURL(const TString& link) {
  // Comes before anything else, so a refused link neither minimizes the host nor starts a program.
  if (!IsOpenableUrl(link)) {
    Log("OpenURL: refused link \"%s\"", link.CStr());
    return kOpenUrlRefused;
  }
  // A full-screen host would cover what the link opens.
  if (IsContainerMode() && mHostFullscreen && mExternalWindowParent)
    GetHostWindowLink()->MinimizeTopLevel(mExternalWindowParent);
  if (!mHosted) return OpenUrlWithSystem(link);
  TString program = SwitchValue("-host=");
  // The value is cut at the first blank, so a program path can't hold one, and then to 259
  // characters.
  int blank = program.FindChar(' ');
  if (blank >= 0) program = program.Substr(0, blank);
  if (program.Length() > kMaxHostProgramLength) program = program.Substr(0, kMaxHostProgramLength);
  // Without a host program the system's opener stands in for the host's browser.
  if (program.Length() == 0) return OpenUrlWithSystem(link);
  return OpenUrlWithProgram(program, link);
}

void TPlatformImpl::SetWindowTitle(const TString& text) {
  // A title set before the window exists is dropped, not kept for later.
  if (!mWindow) return;
  TString utf8 = mUtf8Mode ? text : Latin1ToUtf8(text);
  SDL_SetWindowTitle(mWindow, utf8.CStr());
}

bool TPlatformImpl::IsForeground() const {
  if (TestSeams().forceForeground.Get()) return true;
  if (!mWindow) return false;
  if (SDL_GetKeyboardFocus() == mWindow) return true;
  // In container mode the focus may lie in the host's windows, so the chain around the host window
  // counts as well.
  return IsContainerMode() && mExternalWindowParent &&
         GetHostWindowLink()->IsForegroundChain(mExternalWindowParent);
}

void TPlatformImpl::SetForceForeground(bool force) { EditTestSeams().forceForeground = force; }

bool TPlatformImpl::IsFullscreen() const {
  // This is the state last requested from the host, not one the host has confirmed.
  if (IsContainerMode()) return mHostFullscreen != 0;
  TDisplayService* display = GetDisplayService();
  return display && display->IsFullScreen();
}

bool TPlatformImpl::SetFullscreen(bool fullScreen) {
  if (IsContainerMode()) {
    RequestHostFullscreen(fullScreen);
    // True means the request was made; the host's answer isn't awaited.
    return true;
  }
  TDisplayService* display = GetDisplayService();
  return display && display->SetFullScreen(fullScreen);
}

void TPlatformImpl::GetDisplayMode(int& width, int& height, bool& fullScreen) const {
  width = 0;
  height = 0;
  fullScreen = false;
  if (TDisplayService* display = GetDisplayService()) display->GetScreenSize(width, height, fullScreen);
  // The size still comes from the display, but the host's state replaces its full-screen flag.
  if (IsContainerMode()) fullScreen = mHostFullscreen != 0;
}

void TPlatformImpl::RequestHostFullscreen(bool fullScreen) {
  if (mExternalWindowParent)
    GetHostWindowLink()->SendMessage(mExternalWindowParent, kHostMessageUser, fullScreen ? 1 : 0, 0);
  // Recorded even without a host window to tell, so IsFullscreen follows the request at once.
  mHostFullscreen = fullScreen ? 1 : 0;
}

void TPlatformImpl::SetBuildTag() { SetConfig("buildtag", mInternalName); }

bool TPlatformImpl::GetViewportScale(float& scale) const {
  // The scale is written in either case; the result says whether it applies, which is when the
  // program is hosted.
  scale = mViewportScaleX;
  return mHosted != 0;
}

void TPlatformImpl::UpdateViewportScale(int width) {
  mViewportScaleX = 1.0f;
  if (!mHosted || width <= 0) return;
  int hostWidth = 0;
  // When the window is its own host, SDL knows its width; otherwise the host link is asked.
  if (mWindow && mExternalWindowParent == GetWindowHandle())
    SDL_GetWindowSize(mWindow, &hostWidth, nullptr);
  else
    hostWidth = GetHostWindowLink()->GetClientWidth(mExternalWindowParent);
  // A host without a window of its own (the host channel): the picture at its own size.
  if (hostWidth <= 0) hostWidth = width;
  // A host 1200 wide showing a picture 960 wide gives 1200 / 960 = 1.25. Width is above 0 here
  // because of the early return.
  mViewportScaleX = static_cast<float>(hostWidth) / static_cast<float>(width);
  mViewportScaleY = mViewportScaleX;
}

bool TPlatformImpl::IsDisplayReady() const {
  TDisplayService* display = GetDisplayService();
  return display && display->IsReady();
}

void TPlatformImpl::OnSetting(const TString& key, const TString& value) {
  if (key == "vsync") {
    if (TDisplayService* display = GetDisplayService()) display->SetVSync(value.ToInt() != 0);
  } else if (key == "viewportscale") {
    // Holds until UpdateViewportScale next computes the scale from the host's width.
    mViewportScaleX = value.ToFloat();
  }
}

bool TPlatformImpl::InitSoundManager() {
  // Made at the first call and kept; a later call runs Init on the same object again. Without a
  // factory the result is false.
  if (!mSoundManager && GetPlatformFactories().soundManager) mSoundManager = GetPlatformFactories().soundManager();
  return mSoundManager && mSoundManager->Init();
}

void TPlatformImpl::DeleteWindowManager() {
  delete mWindowManager;
  // Cleared so that the null checks elsewhere skip it and the destructor doesn't delete it twice.
  mWindowManager = nullptr;
}

void TPlatformImpl::DeleteSoundManager() {
  delete mSoundManager;
  mSoundManager = nullptr;
}

TPlatformSystem* CreatePlatformSystem(const char* commandLine, bool allowMultiple) {
  // The caller owns the result; RunApplication deletes it itself when start-up ends before a
  // TPlatform is built on it.
  return new TPlatformImpl(commandLine, allowMultiple);
}
