// Recording stand-ins for the subsystems the platform calls.
#pragma once

#include "core/platform/platformservices.h"

#include <set>
#include <string>
#include <vector>

// Stands in for the display, window manager, sound, renderer, host window and HTTP services, so
// that platform code can run without any of them. Tests set public fields to choose the answers,
// run the code, then read the recorded calls and counters. The display's calls share one list in
// order of arrival, so a test can check their sequence as well as their presence.
class TFakeDisplay : public TDisplayService {
 public:
  bool IsReady() override { return ready; }
  bool IsFullScreen() override { return fullScreen; }
  bool SetFullScreen(bool on) override {
    // The call is recorded even when the mode does not change, and the stored state is what
    // IsFullScreen and GetScreenSize report next.
    calls.push_back(on ? "SetFullScreen 1" : "SetFullScreen 0");
    fullScreen = on;
    return true;
  }
  void GetScreenSize(int& w, int& h, bool& fs) override {
    w = width;
    h = height;
    fs = fullScreen;
  }
  void SetVSync(bool on) override { calls.push_back(on ? "SetVSync 1" : "SetVSync 0"); }
  void ApplyCursor() override { calls.push_back("ApplyCursor"); }
  void UpdateWindowBounds() override { calls.push_back("UpdateWindowBounds"); }
  // Game coordinates are twice the window's in this fake.
  void UpdateMouseCursor(int& x, int& y) override {
    // The log holds the window coordinates, taken before the doubling: (10, 20) is recorded as
    // such and returned as (20, 40).
    calls.push_back("UpdateMouseCursor " + std::to_string(x) + " " + std::to_string(y));
    x *= 2;
    y *= 2;
  }
  void HideMouseCursor() override { calls.push_back("HideMouseCursor"); }
  void ReadDesktopMode() override { calls.push_back("ReadDesktopMode"); }
  void GetMousePosition(int& x, int& y) override {
    x = mouseX;
    y = mouseY;
  }
  void ResetWorkingCount() override { calls.push_back("ResetWorkingCount"); }
  void Restore() override { calls.push_back("Restore"); }
  void GetViewportSize(int& w, int& h) override {
    w = width;
    h = height;
  }

  bool ready = true;
  bool fullScreen = false;
  int width = 1024, height = 768;
  int mouseX = 0, mouseY = 0;
  std::vector<std::string> calls;
};

class TFakeWindowManager : public TWindowManagerService {
 public:
  ~TFakeWindowManager() override {
    // Lets a test see that the fake was destroyed by its owner; the bool pointed to must outlive
    // this object.
    if (deleted) *deleted = true;
  }
  void Invalidate() override { ++invalidations; }
  bool IsMovieLocked() override { return movieLocked; }
  bool HasMovieInput() override { return movieInput; }
  void AbortMovie() override { ++aborts; }

  int invalidations = 0;
  int aborts = 0;
  bool movieLocked = false;
  bool movieInput = false;
  bool* deleted = nullptr;
};

class TFakeSound : public TSoundService {
 public:
  bool Init() override { return initResult; }
  void Update() override { ++updates; }
  void SetActive(bool active) override { activeCalls.push_back(active); }
  // The argument is ignored: the answer is the value last set, 1.0 at the start.
  float GetVolume(int) override { return volume; }
  void SetVolume(float v) override { volume = v; }

  bool initResult = true;
  int updates = 0;
  float volume = 1.0f;
  std::vector<bool> activeCalls;
};

class TFakeRenderer : public TRendererService {
 public:
  void ToggleDebugOverlay() override { ++toggles; }
  int toggles = 0;
};

struct THostMessage {
  THostHandle window;
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
};

// A handle counts as a window only while it is in the windows set; others have width 0 and are
// never in the foreground. Messages and minimise requests are recorded for any handle, and each
// message is answered with 0.
class TFakeHostLink : public THostWindowLink {
 public:
  bool IsWindow(THostHandle window) override { return windows.count(window) != 0; }
  intptr_t SendMessage(THostHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    messages.push_back({window, message, wParam, lParam});
    return 0;
  }
  int GetClientWidth(THostHandle window) override { return IsWindow(window) ? clientWidth : 0; }
  void MinimizeTopLevel(THostHandle window) override { minimized.push_back(window); }
  bool IsForegroundChain(THostHandle window) override { return IsWindow(window) && hostInForeground; }

  std::set<THostHandle> windows;
  int clientWidth = 0;
  bool hostInForeground = false;
  std::vector<THostMessage> messages;
  std::vector<THostHandle> minimized;
};

class TFakeHttp : public THttpClient {
 public:
  void SetUrl(const TString& u, bool p, const TString& out) override {
    url = u.CStr();
    post = p;
    output = out.CStr();
    // A new URL begins a new request, so parameters added before SetUrl are lost; the count of
    // sends carries on.
    params.clear();
  }
  void AddParam(const TString& name, const TString& value) override {
    params.push_back(std::string(name.CStr()) + "=" + value.CStr());
  }
  void Send(bool) override { ++sends; }
  int GetStatus() override { return status; }

  std::string url, output;
  bool post = false;
  std::vector<std::string> params;
  int sends = 0;
  // Reports a finished request from the start, even before Send; a test sets another value to act
  // out waiting or failure.
  int status = kDone;
};
