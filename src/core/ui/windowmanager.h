// The window manager: the modal stack, focus, mouse routing and capture, the message queue,
// deferred deletion, the window-type registry (through the window script) and the frame pass.
#pragma once

#include <list>
#include <memory>
#include <vector>

#include "core/platform/platformservices.h"
#include "core/platform/tstring.h"
#include "core/ui/window.h"

class TMessage;
class TModalWindow;
class TWindowScript;
class TLuaFunction;
class TTexture;
class TTaskList;

// What the manager asks of the program around it. The default answers from the platform when it
// exists, else from the process-wide time source, with the display ready and in the foreground.
class TWindowManagerHost {
 public:
  // Reads LF_FRAME_MS, once for the host's life.
  TWindowManagerHost();
  virtual ~TWindowManagerHost() = default;
  virtual int GetTime();
  // The frame interval is short (in the foreground, hosted or in container mode).
  virtual bool IsFastFrames();
  // The short interval: 12 ms, or what LF_FRAME_MS asked when the host was made (12 to 200): a run
  // under test on a software rasteriser draws fewer frames for the same game.
  virtual int FastFrameMs();
  // The short interval a value of LF_FRAME_MS asks (null or empty: not set); what is no number of
  // milliseconds leaves 12, a number outside 12 to 200 is held to that range.
  static int FastFrameMsAsked(const char* asked);
  virtual bool IsPresentDone();
  virtual bool IsDisplayReady();
  virtual void Quit(int exitCode);
  // The platform task list, or null.
  virtual TTaskList* GetPlatformTasks();
  // Gives the heap's freed pages back to the system (after windows were deleted: a screen's
  // pictures and objects went).
  virtual void ReleaseFreedMemory();

 private:
  int mFastFrameMs;
};

class TWindowManager : public TWindowManagerService {
 public:
  TWindowManager();
  ~TWindowManager() override;
  TWindowManager(const TWindowManager&) = delete;
  TWindowManager& operator=(const TWindowManager&) = delete;

  // The host is not owned; null restores the default.
  void SetHost(TWindowManagerHost* host);
  TWindowManagerHost& Host() { return *mHost; }

  void InitScript(TWindowScript* script);
  TWindowScript* GetScript() const { return mScript; }

  void SetBaseWindow(TModalWindow* modal);
  TModalWindow* GetBaseWindow() const { return mBaseWindow; }
  void PushModal(TModalWindow* modal);
  void PopModal();
  void DoPopModal(const TString& target);
  TModalWindow* GetTopModal() const { return mModals.empty() ? nullptr : mModals.front(); }
  // Front = top.
  const std::list<TModalWindow*>& GetModalStack() const { return mModals; }

  void HandleEvent(const TEvent& event);
  void DrawFrame();
  void DrawModals(int mode);
  void Invalidate() override { mInvalidated = 1; }
  bool IsInvalidated() const { return mInvalidated != 0; }
  // Nothing invalidated and no frame drawn for kRestAfterMs.
  static constexpr int kRestAfterMs = 100;
  bool IsResting() override;

  void DeleteLater(TWindow* window);
  void DeletePending();
  // While held (a screen that builds the next one, say), deleted windows' heap stays with the
  // program; the deletion after the last hold ends gives it all back at once.
  void HoldMemoryRelease(bool hold);
  void AddMouseOver(TWindow* window);
  void RemoveMouseOver(TWindow* window);
  bool IsMouseOver(const TWindow* window) const;
  TWindow* GetFocus() const { return mFocus; }
  void SetFocus(TWindow* window);
  TWindow* GetHover() const { return mHover; }
  void ForgetWindow(TWindow* window);

  void PostMessage(TMessage* message);
  void SendMessage(TMessage* message);
  void ProcessMessages();
  // Hands a message and/or a command to the window script; without one the message is deleted.
  void SendToScript(TMessage* message, TLuaFunction* command);
  const std::list<TMessage*>& GetQueue() const { return mQueue; }

  void AddWindowType(const TString& name, TWindowCreator creator);
  void DoLuaStringInWindow(TWindow* window, const TString& text);
  bool SetLocalizeLabels(bool on);

  std::shared_ptr<TTexture> GetRenderTarget() const { return mRenderTarget; }
  void SetRenderTarget(std::shared_ptr<TTexture> target) { mRenderTarget = std::move(target); }
  void SetTopModalOnly(bool on) { mTopModalOnly = on ? 1 : 0; }
  bool IsTopModalOnly() const { return mTopModalOnly != 0; }

  // The movie host's switches.
  void SetMovieLock(bool on) { mMovieLock = on ? 1 : 0; }
  void SetMovieInput(bool on) { mMovieInput = on ? 1 : 0; }
  bool IsMovieLocked() override { return mMovieLock != 0; }
  bool HasMovieInput() override { return mMovieInput != 0; }
  void AbortMovie() override;

 private:
  void RouteMouse(const TEvent& event);
  void MouseLeaveAll();
  void DispatchToTop(const TEvent& event);
  bool IsLive(const TWindow* window) const;

  std::shared_ptr<TTexture> mRenderTarget;
  TModalWindow* mBaseWindow = nullptr;
  bool mBaseWindowSet = false;
  uint8_t mPopped = 0;
  int mLastFrameTime = 0;
  bool mDrewFrame = false;
  std::list<TModalWindow*> mModals;
  std::vector<TWindow*> mPending;
  int mReleaseHolds = 0;
  bool mReleaseOwed = false;
  uint8_t mMovieLock = 0;
  uint8_t mMovieInput = 0;
  uint8_t mTopModalOnly = 0;
  uint8_t mInvalidated = 1;
  uint8_t mMouseOverChanged = 0;
  TWindow* mHover = nullptr;
  std::list<TWindow*> mMouseOver;
  TWindow* mFocus = nullptr;
  TWindowScript* mScript = nullptr;
  std::list<TMessage*> mQueue;
  TWindowManagerHost mDefaultHost;
  TWindowManagerHost* mHost = &mDefaultHost;
};

// The window manager while one exists, else null.
TWindowManager* GetWindowManager();
