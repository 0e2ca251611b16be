// The platform facade: the one object through which the engine reaches the platform. Its
// constructor initialises the engine and its destructor tears it down.
#pragma once

#include "core/platform/gamestatehandler.h"
#include "core/platform/platformservices.h"
#include "core/platform/random.h"
#include "core/platform/stringtable.h"
#include "core/platform/tasks.h"
#include "core/platform/tstring.h"

#include <cstdint>
#include <memory>
#include <optional>

class TPlatformSystem;
class TTexture;
class TAssetManager;
struct TEvent;

using TTextureRef = std::shared_ptr<TTexture>;

// What the facade calls in the display, window, sound and online subsystems. Each subsystem
// fills in its entries before the platform is built; a missing entry does nothing (and a
// missing query answers false or null).
struct TPlatformLinks {
  // Images, renderer and display.
  void (*initJpeg2000)() = nullptr;
  void (*shutdownJpeg2000)() = nullptr;
  TAssetManager* (*createAssetManager)() = nullptr;
  void (*destroyAssetManager)(TAssetManager* manager) = nullptr;
  void (*createRenderer)() = nullptr;
  void (*destroyRenderer)() = nullptr;
  // The display handler's set-up; false when it failed.
  bool (*setDisplay)(int width, int height, bool fullScreen, bool hostedLayout) = nullptr;
  void (*testRenderTargets)() = nullptr;
  // The vector-font rasteriser: made (and its render target tested) by the first display set-up.
  void (*createVecDraw)() = nullptr;
  void (*destroyVecDraw)() = nullptr;
  // Fills the rectangle (right and bottom exclusive) with the colour, components 0 to 1.
  void (*fillRect)(int left, int top, int right, int bottom, float r, float g, float b, float a) = nullptr;
  // Replaces the renderer's clip rectangle by (0, 0, width, height).
  void (*resetClipRect)(int width, int height) = nullptr;
  TTextureRef (*loadTexture)(const TString& name) = nullptr;
  void (*setCursorTexture)(const TTextureRef& texture, int hotSpotX, int hotSpotY, bool overlay) = nullptr;
  void (*showCursor)(bool show) = nullptr;
  bool (*isFlipDone)() = nullptr;
  void (*onOutOfVideoMemory)() = nullptr;

  // Window system.
  // Makes the window script and attaches it to the window manager.
  void (*initWindowScript)() = nullptr;
  void (*setLocalizeLabels)(bool on) = nullptr;
  bool (*hasBaseWindow)() = nullptr;
  // Makes the root screen, installs it as the base window and sizes it.
  void (*createBaseWindow)(int width, int height) = nullptr;

  // Sound.
  void (*registerOggDataSourceBuilder)() = nullptr;

  // Online services: a new posting metrics handler.
  TGameStateHandler* (*createMetricsHandler)() = nullptr;
};

void SetPlatformLinks(const TPlatformLinks& links);
const TPlatformLinks& GetPlatformLinks();

class TPlatform {
 public:
  // Takes the platform's system side (owned from now on) and initialises the engine.
  explicit TPlatform(TPlatformSystem* impl);
  ~TPlatform();
  TPlatform(const TPlatform&) = delete;
  TPlatform& operator=(const TPlatform&) = delete;

  void GetEvent(TEvent& event);
  int GetTimer();
  void Sleep(int ms);
  // The draws of play: which cards a scene asks, the puzzles' deals, the gossip.
  uint32_t Random();
  // The draws of what only shows or sounds (scene effects, animations, the menu's flashes, the
  // music): a generator of their own, so that how long a screen stays never moves play's draws.
  uint32_t AmbientRandom();
  // A test run's seed: play's, the ambient and the particles' generators all start from it, so
  // the same input replays the same draws. RunSeed() is empty in a player's game.
  void SeedRandom(uint32_t seed);
  std::optional<uint32_t> RunSeed() const { return mRunSeed; }
  void NewGuid(uint8_t guid[16]);
  // Asks the event pump for a quit (event 4) with the code.
  void Quit(int exitCode);
  bool CreateMainWindow();
  void SetWindowTitle(const TString& text);
  bool IsForeground();
  // Running as a child of a host program's window ("-wnd=").
  bool IsHosted();
  bool IsFullscreen();
  bool SetFullscreen(bool fullScreen);
  void GetDisplayMode(int& width, int& height, bool& fullScreen);
  void SetDisplayMode(int width, int height, bool fullScreen);
  // An empty main image stands for the built-in system cursor.
  void SetCursor(const TTextureRef& texture, int hotSpotX, int hotSpotY, bool overlay);
  // Shows the cursor images again after a display set-up or restore.
  void RestoreCursors();
  void ShowMouseCursor(bool show);
  bool IsMouseCursorShown() const { return mCursorVisible != 0; }
  bool IsPresentDone();
  void OutOfVideoMemory();
  bool SetClipboardText(const TString& text);
  TString GetClipboardText();
  int OpenURL(const TString& link);
  TString GetGameName() const;
  TString GetVersion() const;

  TWindowManagerService* GetWindowManager();
  TAssetManager* GetAssetManager() { return mAssetManager; }
  TStringTable* GetStringTable() { return mStringTable.get(); }
  TSoundService* GetSoundManager();
  bool InitSoundManager();

  TTaskList& GetTaskList();
  void AddTask(TAnimTask* task);
  void RemoveTask(TAnimTask* task);
  TTaskList& GetRestoreTasks() { return mRestoreTasks; }
  void AddRestoreTask(TAnimTask* task);
  void RemoveRestoreTask(TAnimTask* task);

  TPlatformSystem* GetImpl() { return mImpl; }

 private:
  void InitDisplay(int width, int height, bool fullScreen);
  void ApplyCursor(TTextureRef texture, int hotSpotX, int hotSpotY, bool overlay);
  // The wake-up timer (sdl/platformwake.cpp) makes the message wait return now and then.
  void StartWakeTimer();
  void StopWakeTimer();

  TPlatformSystem* mImpl = nullptr;
  TRandom mAmbientRandom;
  std::optional<uint32_t> mRunSeed;
  TTaskList mRestoreTasks;
  std::unique_ptr<TStringTable> mStringTable;
  TAssetManager* mAssetManager = nullptr;
  TTextureRef mCursor;
  TTextureRef mOverlayCursor;
  TTextureRef mSystemCursor;
  int mCursorHotSpot[2] = {0, 0};
  int mOverlayHotSpot[2] = {0, 0};
  uint8_t mCursorVisible = 1;
  uint8_t mVecDrawMade = 0;
  uint8_t mTimerStarted = 0;
  int mWakeTimer = 0;
};

// The platform while it exists, else null.
TPlatform* GetPlatform();
// The platform's next draw of play (TPlatform::Random); 0 while there is no platform.
uint32_t PlatformRandom();
// The platform's next ambient draw (TPlatform::AmbientRandom); 0 while there is no platform.
uint32_t PlatformAmbientRandom();

// Registers the built-in "__systemcursor__.png" when no file of that name resolves.
void EnsureSystemCursor();
// The built-in cursor image: a 32 x 32 palette PNG.
const unsigned char* SystemCursorPng(uint32_t* size);

// Posts "user:metrics.txt" to the exit-statistics endpoint in pieces of at most 64 KiB (cut at
// line ends), removing each piece once delivered. Waits at most kExitStatsWaitMs in all; what was
// not delivered stays for the next run, at most its last kMetricsFileMaxBytes.
void PostExitStats();
inline constexpr int kMetricsFileMaxBytes = 1024 * 1024;
// The endpoint for config "site": a site given with "https://" (or "http://") keeps its scheme,
// a bare host name is reached over https.
TString ExitStatsUrl(const TString& site);
inline constexpr int kExitStatsWaitMs = 15000;
inline constexpr int kExitStatsPollMs = 50;
inline constexpr const char kDefaultStatsSite[] = "stats.quorvanta.example";
