// The system side of the platform as the generic platform sees it: the main window, folders,
// hosting, the clipboard and links, the managers it holds. The platform back end implements it
// (sdl/platformimpl.h); TPlatform, the runner and the subsystems reach the system only here.
#pragma once

#include "core/platform/platformhooks.h"
#include "core/platform/platformservices.h"
#include "core/platform/tstring.h"

#include <cstdint>

class TRandom;
class TTaskList;
struct TEvent;

class TPlatformSystem : public TPlatformHooks {
 public:
  ~TPlatformSystem() override = default;

  // Hosting: "-wnd=" (AttachHostWindow), "--axtest" (SetHostLayoutTest, then HostInOwnWindow
  // once the window exists), or a host window given directly.
  virtual void SetHostWindow(THostHandle window) = 0;
  virtual void SetHostLayoutTest() = 0;
  virtual bool AttachHostWindow() = 0;
  virtual void HostInOwnWindow() = 0;
  virtual bool IsHosted() const = 0;
  virtual THostHandle GetExternalWindowParent() const = 0;
  virtual void RequestHostFullscreen(bool fullScreen) = 0;

  virtual void FindDataFolders(const TString& gameName) = 0;
  virtual const TString& GetGameName() const = 0;
  virtual const TString& GetVersion() const = 0;
  virtual void SetBuildTag() = 0;
  virtual const TString& GetProgramFolder() const = 0;
  virtual const TString& GetUserFolder() const = 0;
  virtual const TString& GetCommonFolder() const = 0;
  virtual const TString& GetDesktopFolder() const = 0;
  virtual const TString& GetStartFolder() const = 0;

  virtual bool CreateMainWindow() = 0;
  virtual void GetEvent(TEvent& event) = 0;
  virtual int GetTimer() const = 0;
  virtual void SetWindowTitle(const TString& text) = 0;
  virtual bool IsForeground() const = 0;
  virtual bool IsFullscreen() const = 0;
  virtual bool SetFullscreen(bool fullScreen) = 0;
  virtual void GetDisplayMode(int& width, int& height, bool& fullScreen) const = 0;
  // The view scale (true when hosted) and its update at display set-up.
  virtual bool GetViewportScale(float& scale) const = 0;
  virtual void UpdateViewportScale(int width) = 0;
  // The main window's handle as the system knows it.
  virtual uintptr_t GetWindowHandle() const = 0;

  virtual bool SetClipboardText(const TString& text) = 0;
  virtual TString GetClipboardText() = 0;
  virtual int OpenURL(const TString& link) = 0;

  virtual TWindowManagerService* GetWindowManager() const = 0;
  virtual TSoundService* GetSoundManager() const = 0;
  virtual bool InitSoundManager() = 0;
  virtual void DeleteWindowManager() = 0;
  virtual void DeleteSoundManager() = 0;
  virtual TRandom& GetRandom() = 0;
  virtual TTaskList& GetTaskList() = 0;
};

// The back end's system side (defined in the platform back end's folder). A second running copy
// or a failed start ends the process through ExitProgram, as the back end's constructor says.
TPlatformSystem* CreatePlatformSystem(const char* commandLine, bool allowMultiple);
