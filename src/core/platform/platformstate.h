// The platform library's run state, two parts of the engine context (enginecontext.h):
// TPlatformState, the data of the run (settings, the file index and folders, the log, the quit
// and exit requests, the portal edition), emptied when the platform shuts down; and
// TPlatformRegistry, the services the subsystems register with the platform (each set and
// cleared by its owner). The state is made first and goes last: every other part may log. Only platform/*.cpp include this header; everything else goes through
// the functions of config.h, file.h, log.h, platformservices.h and the like.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/platform/archive.h"
#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/platform/platformservices.h"
#include "core/platform/portal.h"
#include "core/platform/tasks.h"

class THostChannel;

struct TPlatformState {
  // Settings (config.cpp).
  TStringMap config;
  bool legacyLineWrap = false;  // on for the rest of the run once written

  // Files (file.cpp, archive.cpp, folders.cpp).
  TFileIndex fileIndex;
  std::set<TString> fileFilter;  // keys a disk scan leaves out
  std::string rootFolder;
  std::string userFolder;
  std::string commonFolder;
  std::string desktopFolder;
  std::string allUsersRoot;
  std::vector<TFileMapHandler> archives;  // an archive location's slot indexes this

  // The log (log.cpp). Log is called from the sound and HTTP threads too: the mutex guards both.
  std::mutex logMutex;
  TString logPath;
  long logWritePosition = 0;

  // Quit and exit requests (sysmessage.cpp, runner.cpp).
  bool quitPosted = false;
  int quitCode = 0;
  bool exitRequested = false;
  int exitCode = 0;

  // The portal edition and its clock (portal.cpp, tasks.cpp).
  bool yavEdition = false;
  bool travoEdition = false;
  TClock portalClock;

  // The scratch buffer of UTF-16 conversions (utf16.cpp).
  std::unique_ptr<char16_t[]> wideBuffer;
  size_t wideCapacity = 0;
};

// On Linux no host program embeds the game: no handle names a window.
class TNoHostLink : public THostWindowLink {
 public:
  bool IsWindow(THostHandle) override { return false; }
  intptr_t SendMessage(THostHandle, uint32_t, uintptr_t, intptr_t) override { return 0; }
  int GetClientWidth(THostHandle) override { return 0; }
  void MinimizeTopLevel(THostHandle) override {}
  bool IsForegroundChain(THostHandle) override { return false; }
};

struct TPlatformRegistry {
  TPlatformRegistry();
  ~TPlatformRegistry();

  TPlatform* platform = nullptr;  // while one exists
  TPlatformLinks links;
  TPlatformHooks* hooks = nullptr;
  TPlatformFactories factories;
  std::atomic<TDisplayService*> display{nullptr};  // read by the sound thread's volume calls
  TRendererService* renderer = nullptr;
  THostWindowLink* hostLink = nullptr;
  TNoHostLink noHostLink;
  std::unique_ptr<THostChannel> hostChannel;  // installed by "-wnd="
  TGameState* gameState = nullptr;            // the bus, made at first use
  std::vector<TGameStateHandler*> gameStateHandlers;  // owned; released by the bus's end, else here
  TGameState::TScriptRegistration scriptRegistration = nullptr;
  TCheatDecipher cheatDecipher = nullptr;
  TPortalHandlerFactory portalHandlerFactory = nullptr;
  TPortalPausedTimeSource portalPausedTime = nullptr;
};

TPlatformState& PlatformState();
TPlatformRegistry& PlatformRegistry();
