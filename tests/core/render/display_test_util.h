// The display handler on a recording device with a scripted platform environment: no box blocks,
// no exit ends the test, time and sleeps are counted.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/tasks.h"
#include "core/render/directx.h"
#include "core/render/displayenv.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/recording_device.h"
#include "core/render/renderer.h"

// Answers the display code's questions from plain fields that a test sets beforehand, and records
// its requests in counters and lists that the test checks afterwards. Time moves only when Sleep
// is called or a test changes the clock. Restore tasks are really kept and run, while boxes, exits
// and quits are merely noted, so control returns to the caller where a real program might have
// stopped.
struct TFakeEnvironment final : TDisplayEnvironment {
  bool platform = true, active = true, appActivePending = false, appActive = true, minimized = false;
  bool foreground = true, hosted = false, hostLayoutTest = false, external = false, externalAlive = true;
  float scale = 1.0f;
  bool container = false, travo = false, windowManager = true, movieLocked = false;
  uint32_t now = 100000;
  TRect window{0, 0, 480, 360};
  TRect desktop{0, 0, 1920, 1080};

  std::vector<int> sleeps;
  std::vector<std::string> boxes;  // "title|text"
  std::vector<int> exits, quits;
  int readyPending = 0, restoreTasks = 0, cursorRestores = 0, systemCursor = 0, invalidates = 0;
  int shows = 0, activations = 0;

  bool HasPlatform() override { return platform; }
  TDeviceWindow* GetWindow() override { return nullptr; }
  bool IsActive() override { return active; }
  bool IsAppActivePending() override { return appActivePending; }
  bool IsAppActive() override { return appActive; }
  bool IsMinimized() override { return minimized; }
  bool IsForeground() override { return foreground; }
  bool IsHosted() override { return hosted; }
  bool IsHostLayoutTest() override { return hostLayoutTest; }
  bool HasExternalWindowParent() override { return external; }
  bool IsExternalWindowAlive() override { return externalAlive; }
  // A scale set by a test counts only while hosted is true; otherwise the answer stays 1.
  float GetViewScale() override { return hosted ? scale : 1.0f; }
  bool IsContainerMode() override { return container; }
  bool IsTravoEdition() override { return travo; }
  uint32_t GetTimer() override { return now; }
  void Sleep(int ms) override {
    sleeps.push_back(ms);
    // Advancing the clock lets loops that wait on GetTimer finish at once: Sleep(50) at 100000
    // makes it 100050.
    now += static_cast<uint32_t>(ms);
  }
  void Notify(const TDisplayNotice& notice) override {
    // A notice without a title leaves no box, yet its ending is still recorded below; a missing
    // text gives "title|".
    if (notice.title) boxes.push_back(std::string(notice.title) + "|" + (notice.text ? notice.text : ""));
    if (notice.then == TDisplayNotice::TThen::kEndProgram) exits.push_back(-1);
    if (notice.then == TDisplayNotice::TThen::kPostQuit) quits.push_back(0);
  }
  void SetDisplayReadyPending() override { ++readyPending; }
  void RunRestoreTasks() override {
    ++restoreTasks;
    restoreTaskList.Run(0);
  }
  void RestoreCursors() override { ++cursorRestores; }
  void SelectSystemCursor() override { ++systemCursor; }
  bool HasWindowManager() override { return windowManager; }
  bool IsMovieLocked() override { return movieLocked; }
  void InvalidateWindows() override { ++invalidates; }
  bool GetWindowRect(TRect& rect) override {
    rect = window;
    return true;
  }
  bool GetMonitorArea(const TRect&, bool, TRect& area) override {
    // Both flavours of the area request get the same rectangle, whichever window rectangle is
    // passed.
    area = desktop;
    return true;
  }
  // The size is read from the old rectangle before the assignment, so it is kept: 480 x 360 moved
  // to (10, 20) becomes (10, 20, 490, 380).
  void MoveWindow(int x, int y) override { window = TRect(x, y, x + window.Width(), y + window.Height()); }
  void ShowWindow(bool activate) override {
    ++shows;
    if (activate) ++activations;
  }
  void GetMouseInWindow(int& x, int& y) override {
    x = mouseX;
    y = mouseY;
  }
  bool IsMouseInWindow() override { return mouseInside; }
  void AddRestoreTask(TTask* task) override { restoreTaskList.Add(task); }
  void ShowSystemCursor(bool show) override { systemCursorShown = show ? 1 : 0; }
  bool SetSystemCursorImage(const uint32_t* pixels, int hotX, int hotY) override {
    // Null pixels make an empty range, which clears the image; otherwise 32 x 32 values must be
    // readable.
    systemCursorImage.assign(pixels, pixels ? pixels + 32 * 32 : pixels);
    systemCursorHot[0] = hotX;
    systemCursorHot[1] = hotY;
    return true;
  }

  int mouseX = 0, mouseY = 0;
  bool mouseInside = true;
  int systemCursorShown = -1;  // -1: never set
  std::vector<uint32_t> systemCursorImage;  // empty: the system's arrow
  int systemCursorHot[2] = {0, 0};
  TTaskList restoreTaskList;
};

// Gives each test a fresh environment, log capture and common folder, with a display handler whose
// devices are recording ones.
class DisplayFixture : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::path home = std::getenv("HOME") ? std::getenv("HOME") : ".";
    mCommon = (home / "common").string();
    // A display.xml left by an earlier test would otherwise be read when the handler starts.
    std::filesystem::remove_all(mCommon);
    std::filesystem::create_directories(mCommon);
    SetDataFolders(TString((home / "user").string().c_str()), TString(mCommon.c_str()), TString());
    // The environment and the factory must be in place before StartHandler, which brings up the
    // code that uses them.
    SetDisplayEnvironment(&mEnv);
    SetDisplayDeviceFactory([this] {
      auto device = std::make_unique<TRecordingDevice>();
      // The caller of the factory owns the device. This pointer only observes the newest one and
      // dangles once that device is destroyed.
      mDevice = device.get();
      PrepareDevice(*mDevice);
      return device;
    });
    StartHandler();
  }
  void TearDown() override {
    // The renderer goes first, while the environment it may still call is installed; mEnv itself
    // lives until the fixture is destroyed.
    TRenderer::Destroy();
    SetDisplayDeviceFactory(nullptr);
    SetDisplayEnvironment(nullptr);
    SetDataFolders(TString(), TString(), TString());
    // Configuration outlives a fixture, so values set by one test would leak into the next.
    for (const char* key : {"brokenindexedverts", "largevramusage", "monitorfrequency"})
      SetConfig(key, "");
  }

  // A new renderer, display handler and context (which reads "common:display.xml" again).
  void StartHandler() {
    // Pointers to the previous renderer and handler that a test has saved are stale after this.
    TRenderer::Destroy();
    mRenderer = TRenderer::Instance();
    mHandler = TDisplayHandler::Instance();
  }
  // Called for each new device before the context reads it: tests change the desktop or caps.
  virtual void PrepareDevice(TRecordingDevice&) {}

  TPlatformData& Data() { return mHandler->GetData(); }
  // Looks only at the newest device, so calls recorded by a replaced one are not included.
  int Count(const std::string& prefix) const { return static_cast<int>(mDevice->CallsStartingWith(prefix).size()); }
  bool Logged(const std::string& text) const { return mLog.Contains(text); }

  // Begins and ends frames that present.
  void DrawFrames(int n) {
    for (int i = 0; i < n; ++i) {
      // A failed assertion leaves only this helper; the calling test carries on unless it checks
      // for fatal failures.
      ASSERT_TRUE(mRenderer->BeginDraw(false)) << "frame " << i;
      mRenderer->EndDraw(true);
    }
  }

  TFakeEnvironment mEnv;
  TLogCapture mLog;
  std::string mCommon;
  TRecordingDevice* mDevice = nullptr;
  TRenderer* mRenderer = nullptr;
  TDisplayHandler* mHandler = nullptr;
};
