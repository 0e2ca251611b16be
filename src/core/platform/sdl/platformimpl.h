// The system side of the platform: folders, single instance, version block, the main window and
// its window procedure, and the services behind the platform facade.
#pragma once

#include "core/platform/platformservices.h"
#include "core/platform/platformsystem.h"
#include "core/platform/random.h"
#include "core/platform/singleinstance.h"
#include "core/platform/tasks.h"
#include "core/platform/tstring.h"
#include "core/platform/versionblock.h"

#include <cstdint>
#include <memory>

struct SDL_Window;
union SDL_Event;
struct TEvent;
class TPlatformPump;
struct TPlatformPumpDeleter {
  void operator()(TPlatformPump* pump) const;
};

// Messages a host window sends to the game window, and the one the game sends to its host.
enum : uint32_t { kHostMessageUser = 1024, kHostMessagePassOn = 1026, kHostMessageQuery = 1124 };

class TPlatformImpl : public TPlatformSystem {
 public:
  // Keeps the command line, makes the window manager, works out the folders, enforces a single
  // running copy (unless allowMultiple, "--multiple" or "-wnd=") and reads the version block.
  // A second copy asks the first to come forward and ends the process with code 0.
  TPlatformImpl(const char* commandLine, bool allowMultiple);
  ~TPlatformImpl() override;
  TPlatformImpl(const TPlatformImpl&) = delete;
  TPlatformImpl& operator=(const TPlatformImpl&) = delete;

  // Hosted mode: a host window given by "-wnd=", or "--axtest" (the program's own window).
  void SetHostWindow(THostHandle window) override;
  void SetHostLayoutTest() override;
  // "-wnd=" with a hexadecimal handle: hosted under it, config "activex" = "1". A handle that is
  // 0 or no window ends the program with code -1 (false when the exit call returns).
  bool AttachHostWindow() override;
  // "--axtest", once the window exists: the program's own window becomes the host.
  void HostInOwnWindow() override;

  // Data folders for the game name (not when hosted outside container mode), then "-wd=".
  void FindDataFolders(const TString& gameName) override;

  // The main window: 480 x 360 at (0, 0), titled "Quorvanta", not resizable, hidden until the
  // display is set up. False (after the exit call) when it can't be made or the host is gone.
  bool CreateMainWindow() override;

  // The window procedure: the event pump passes every SDL event here before mapping it. It
  // sets the pending flags below and keeps the activation bookkeeping.
  void WindowProc(SDL_Event& event);
  // A message from the host window; answers its result.
  intptr_t OnHostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
  // Requests from later copies of the program to come forward: brings the window to the front.
  // Called on every pass of the event pump.
  void PollInstanceRequests();
  // The event pump: fills one engine event per call.
  void GetEvent(TEvent& event) override;

  void SetActive(bool active);
  void SetAppActive(bool active);

  // Platform time in ms: the time source plus mTimeOffset, less the start and portal pauses.
  int GetTimer() const override;

  bool SetClipboardText(const TString& text) override;
  TString GetClipboardText() override;
  // Result above 32 on success (see openurl.h); links other than http, https and mailto are refused.
  int OpenURL(const TString& link) override;
  void SetWindowTitle(const TString& text) override;
  bool IsForeground() const override;
  // Tests keep the program in the foreground so that it never pauses itself.
  static void SetForceForeground(bool force);

  bool IsFullscreen() const override;
  bool SetFullscreen(bool fullScreen) override;
  void GetDisplayMode(int& width, int& height, bool& fullScreen) const override;
  // Container mode: full-screen wish sent to the host, and the last one sent.
  void RequestHostFullscreen(bool fullScreen) override;
  bool GetHostFullscreen() const { return mHostFullscreen != 0; }

  void SetBuildTag() override;
  // Writes the view scale; true when hosted.
  bool GetViewportScale(float& scale) const override;
  // Display set-up: scale 1.0, or when hosted the host's client width over the game width.
  void UpdateViewportScale(int width) override;
  bool IsDisplayReady() const;

  // Called by SetConfig for every key: "vsync" and "viewportscale" act here.
  void OnSetting(const TString& key, const TString& value) override;
  TVolumeControl* GetVolumeControl() override { return mSoundManager; }

  // Makes the sound manager on first use, then initialises it.
  bool InitSoundManager() override;
  // The facade's teardown deletes the managers in its own order.
  void DeleteWindowManager() override;
  void DeleteSoundManager() override;

  // Version block (or config) values: game name, "a.b.c.d" version, internal name.
  static void ReadVersionBlock(const TVersionBlock* block, TString& gameName, TString& version,
                               TString& internalName);

  const TString& GetGameName() const override { return mGameName; }
  const TString& GetVersion() const override { return mVersion; }
  const TString& GetInternalName() const { return mInternalName; }
  const TString& GetProgramFolder() const override { return mProgramFolder; }
  const TString& GetModulePath() const { return mModulePath; }
  const TString& GetUserFolder() const override { return mUserFolder; }
  const TString& GetCommonFolder() const override { return mCommonFolder; }
  const TString& GetDesktopFolder() const override { return mDesktopFolder; }
  const TString& GetStartFolder() const override { return mStartFolder; }
  SDL_Window* GetWindow() const { return mWindow; }
  // The window's handle as the system knows it (the X window id, else the SDL window id).
  uintptr_t GetWindowHandle() const override;
  THostHandle GetExternalWindowParent() const override { return mExternalWindowParent; }
  bool IsHosted() const override { return mHosted != 0; }
  bool IsHostLayoutTest() const { return mHostLayoutTest != 0; }
  bool IsUtf8Mode() const { return mUtf8Mode != 0; }
  bool IsCursorVisible() const { return mCursorVisible != 0; }
  int GetForwardRequests() const { return mForwardRequests; }
  TWindowManagerService* GetWindowManager() const override { return mWindowManager; }
  TSoundService* GetSoundManager() const override { return mSoundManager; }
  TRandom& GetRandom() override { return mRandom; }
  TTaskList& GetTaskList() override { return mTasks; }

  // Platform conditions. The window procedure sets them; the event pump reports each one once
  // and clears it, in this order: mActivePending (event 18 with mActive), mDisplayReadyPending
  // (17), mRedrawPending (15), mAppActivePending (18 with mAppActive), mCloseRequested (3),
  // mMouseLeft (9). mActivePending is toggled, so a change undone before the pump runs gives no
  // event. mActivatedByClick and mActivationTime mark a click that activated the window (the
  // pump drops clicks within 400 ms of it); mHoverTracking and mLeaveTracking are the pump's
  // own hover and leave requests, cleared here when the pointer leaves.
  uint8_t mDisplayReadyPending = 0;  // set by the display handler
  uint8_t mActive = 1;               // window shown, not minimised
  uint8_t mActivePending = 0;
  uint8_t mCloseRequested = 0;
  uint8_t mAppActive = 1;            // application has the focus
  uint8_t mAppActivePending = 0;
  uint8_t mMinimized = 0;            // minimised, pushed off screen, or full screen lost activation
  uint8_t mRedrawPending = 0;
  uint8_t mActivatedByClick = 0;
  int32_t mActivationTime = 0;
  uint8_t mHoverTracking = 0;
  uint8_t mMouseLeft = 0;
  uint8_t mLeaveTracking = 0;

 private:
  void HandleWindowEvent(const SDL_Event& event);
  void MarkOffScreen(bool offScreen);
  void BringToFront();

  uint8_t mHosted = 0;
  uint8_t mHostLayoutTest = 0;
  float mViewportScaleX = 1.0f;
  float mViewportScaleY = 1.0f;
  uint8_t mCursorVisible = 1;
  uint8_t mHostFullscreen = 0;
  uint8_t mOffScreen = 0;
  uint8_t mFocusGainFresh = 0;       // focus came and no click or key followed yet
  uint32_t mFocusGainStamp = 0;      // SDL time stamp of that focus gain
  TString mProgramFolder;            // ends in "/"
  TString mModulePath;
  TString mUserFolder;
  TString mCommonFolder;
  TString mDesktopFolder;
  TString mStartFolder;
  uint32_t mStartTime = 0;
  int32_t mTimeOffset = 0;
  TWindowManagerService* mWindowManager = nullptr;
  TSoundService* mSoundManager = nullptr;
  TRandom mRandom;
  TTaskList mTasks;
  SDL_Window* mWindow = nullptr;
  THostHandle mExternalWindowParent = 0;
  TString mGameName;
  TString mVersion;
  TString mInternalName;
  uint8_t mUtf8Mode = 0;
  uint8_t mVideoStarted = 0;
  TSingleInstance mInstance;
  int mForwardRequests = 0;
  std::unique_ptr<TPlatformPump, TPlatformPumpDeleter> mPump;  // made by the first GetEvent
};

// Systems from 6.1 on invalidate the screen on every mouse move and run no cursor-refresh
// thread; this platform always reports such a system.
bool IsWindows61OrLater();
