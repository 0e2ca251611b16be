// Shared pieces of the window tests: a fake clock, a window manager on a test host, windows that
// record what happens to them, and a script-table style.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/event.h"
#include "core/platform/platformtime.h"
#include "core/render/renderer.h"
#include "core/script/script.h"
#include "core/script/windowstyle.h"
#include "core/ui/message.h"
#include "core/ui/modalwindow.h"
#include "core/ui/screen.h"
#include "core/ui/windowmanager.h"

inline uint32_t gFakeNow = 1000;
inline uint32_t FakeNow() { return gFakeNow; }

// The manager's host under test control: quits are recorded, never posted.
class TTestHost : public TWindowManagerHost {
 public:
  int GetTime() override { return static_cast<int>(gFakeNow); }
  bool IsFastFrames() override { return fast; }
  bool IsPresentDone() override { return presentDone; }
  bool IsDisplayReady() override { return true; }
  void Quit(int exitCode) override { quits.push_back(exitCode); }
  TTaskList* GetPlatformTasks() override { return nullptr; }
  void ReleaseFreedMemory() override { ++releases; }

  int releases = 0;
  bool fast = true;
  bool presentDone = true;
  std::vector<int> quits;
};

// A shared log of what recording windows saw.
inline std::vector<std::string>& EventLog() {
  static std::vector<std::string> log;
  return log;
}

// Logs its events ("name:down x,y"), draws ("name:draw viewport clip") and messages; answers
// handled only for the event types in mHandles.
class TRecWindow : public TWindow {
 public:
  explicit TRecWindow(const char* name, TRect rect = TRect(), uint32_t handles = 0) : mHandles(handles) {
    SetName(name);
    SetPosition(rect.left, rect.top);
    SetSize(rect.Width(), rect.Height());
  }
  bool Log(const char* what, int type, const TPoint& p) {
    EventLog().push_back(std::string(GetName().CStr()) + ":" + what + " " + std::to_string(p.x) + "," +
                         std::to_string(p.y));
    return (mHandles >> type) & 1;
  }
  bool OnMouseDown(const TPoint& p) override { return Log("down", kEventLeftDown, p); }
  bool OnMouseUp(const TPoint& p) override { return Log("up", kEventLeftUp, p); }
  bool OnMouseMove(const TPoint& p) override { return Log("move", kEventMouseMove, p); }
  bool OnMouseLeave() override {
    EventLog().push_back(std::string(GetName().CStr()) + ":leave");
    if (mLeaveDrops) GetWindowManager()->RemoveMouseOver(this);
    return true;
  }
  bool OnKeyDown(uint8_t key, int) override { return Log("key", kEventKeyDown, {key, 0}); }
  bool OnChar(uint8_t c) override { return Log("char", kEventChar, {c, 0}); }
  bool OnMessage(TMessage* m) override {
    EventLog().push_back(std::string(GetName().CStr()) + ":msg " + std::to_string(m->GetKind()) + " " +
                         m->GetText().CStr());
    return mTakes;
  }
  void OnSetFocus(TWindow*) override { EventLog().push_back(std::string(GetName().CStr()) + ":focus"); }
  void Draw() override {
    TRect v, c;
    TRenderer::Instance()->GetViewport(v);
    c = TRenderer::Instance()->GetClipRect();
    auto r = [](const TRect& x) {
      return std::to_string(x.left) + "," + std::to_string(x.top) + "," + std::to_string(x.right) + "," +
             std::to_string(x.bottom);
    };
    EventLog().push_back(std::string(GetName().CStr()) + ":draw " + r(v) + " " + r(c));
  }
  bool OnTaskAnimate() override {
    EventLog().push_back(std::string(GetName().CStr()) + ":tick");
    return true;
  }

  uint32_t mHandles;
  bool mTakes = false;
  bool mLeaveDrops = false;
};

// Window styles over tables made by a script ("{ w = 10 }"); a style lives until the next is made.
class TStyleMaker {
 public:
  TWindowStyle& Make(const std::string& table) {
    mScript.DoLuaString(TString(("style = " + table).c_str()));
    mTable.reset(mScript.GetGlobalTable("style"));
    mStyle = std::make_unique<TWindowStyle>(mTable.get());
    return *mStyle;
  }

 private:
  TScript mScript;
  std::unique_ptr<TLuaTable> mTable;
  std::unique_ptr<TWindowStyle> mStyle;
};

inline TEvent Ev(int type, int x = 0, int y = 0, int code = 0, int flags = 0) {
  TEvent e;
  FillEvent(e, type, x, y, code, flags);
  return e;
}

// A window manager on the fake clock (set to 1000) with the test host, over a base fixture: a plain
// test, the recording renderer or the headless GL renderer.
template <class Base = testing::Test>
class ManagerOn : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    EventLog().clear();
    gFakeNow = 1000;
    mOldTime = SetPlatformTimeSource(&FakeNow);
    mManager = std::make_unique<TWindowManager>();
    mManager->SetHost(&mHost);
  }
  void TearDown() override {
    mManager.reset();
    SetPlatformTimeSource(mOldTime);
    SetHotKeySwallow(false);
    Base::TearDown();
  }
  // A root modal named "root" of the size given, made the base window.
  void AddRoot(int width = 0, int height = 0) { mManager->SetBaseWindow(MakeRoot(width, height)); }
  // The root screen as the base window; filled black on every frame when asked.
  TScreen* AddScreen(bool blackFill = false) {
    auto* screen = new TScreen();
    if (blackFill) {
      screen->SetAlwaysFill(true);
      screen->SetFillColor(TColor(0, 0, 0, 1));
    }
    mManager->SetBaseWindow(screen);
    return screen;
  }
  TModalWindow* MakeRoot(int width, int height) {
    mRoot = new TModalWindow();
    mRoot->SetName("root");
    mRoot->SetSize(width, height);
    return mRoot;
  }

  TTimeSourceFn mOldTime = nullptr;
  TTestHost mHost;
  std::unique_ptr<TWindowManager> mManager;
  TModalWindow* mRoot = nullptr;
};

// A window manager with a root modal of 100 x 80 pushed on its stack.
class ManagerFixture : public ManagerOn<> {
 protected:
  void SetUp() override {
    ManagerOn::SetUp();
    mManager->PushModal(MakeRoot(100, 80));
  }
  // Sends the event and returns the log lines it made.
  std::vector<std::string> Handle(const TEvent& e) {
    EventLog().clear();
    mManager->HandleEvent(e);
    return EventLog();
  }
};
