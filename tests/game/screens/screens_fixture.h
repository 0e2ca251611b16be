// The game shell's screens on a running engine: the shell fixture with the settings object and a
// player, a window manager holding one modal, windows made from script-table styles, stand-ins for
// the screen library's PopModal and text windows, and the modal's clock under the fake time.
#pragma once

#include <memory>
#include <string>

#include "core/render/asset.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/recording_device.h"
#include "core/render/renderer.h"
#include "core/script/luawrapper.h"
#include "core/script/windowstyle.h"
#include "core/ui/labeltext.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/settings.h"
#include "tests/game/core/game_fixture.h"

namespace shelltest {

// A window with a text, read and written through the label accessors as a text window's are.
class FakeText : public TWindow {
 public:
  TString mText;
};

// The renderer on the recording device with a 1024 x 768 display, and an asset manager, for as
// long as it lives.
class RecordingDisplay {
 public:
  RecordingDisplay() {
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    EXPECT_EQ(mDevice.CreateDisplay(params), DEV_OK);
    TRenderer::Instance();
    TDisplayHandler::Instance()->AttachDevice(&mDevice);
  }
  ~RecordingDisplay() { TRenderer::Destroy(); }
  TRecordingDevice& Device() { return mDevice; }

 private:
  TAssetManager mAssets;
  TRecordingDevice mDevice;
};

class ScreenTest : public GameTest {
 public:
  void SetUp() override {
    GameTest::SetUp();
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
    mSettings->CreateNewUser("Ann");
    mSettings->SetCurrentUser(0);
    mManager = std::make_unique<TWindowManager>();
    PushScreen();
    mScript->DoLuaString("popped = {} function PopModal(name) table.insert(popped, name) end");
    TLabelTextAccess access;
    access.get = [](TWindow* w, TString& text) {
      auto* t = dynamic_cast<FakeText*>(w);
      if (t) text = t->mText;
      return t != nullptr;
    };
    access.set = [](TWindow* w, const TString& text) {
      auto* t = dynamic_cast<FakeText*>(w);
      if (t) t->mText = text;
      return t != nullptr;
    };
    SetLabelTextAccess(access);
  }
  void TearDown() override {
    SetLabelTextAccess(TLabelTextAccess());
    mManager.reset();
    mStyle.reset();
    mTable.reset();
    TSettings::Destroy();
    GameTest::TearDown();
  }

  // A new modal on top, its clock started at 0: the one the windows made from now on go into.
  void PushScreen() {
    mModal = new TModalWindow();
    mModal->SetName("screen");
    mModal->SetSize(1024, 768);
    mManager->PushModal(mModal);
    mModal->GetClock().Resume();
  }
  // A style from script table text.
  TWindowStyle& Style(const std::string& table) {
    mScript->DoLuaString(TString(("teststyle = " + table).c_str()));
    mTable.reset(mScript->GetGlobalTable("teststyle"));
    mStyle = std::make_unique<TWindowStyle>(mTable.get());
    return *mStyle;
  }
  // A child window of parent at (x, y), 10 x 10.
  template <class T = TWindow>
  T* Child(TWindow* parent, const char* name, int x = 0, int y = 0) {
    auto* w = new T();
    w->SetName(name);
    w->SetPosition(x, y);
    w->SetSize(10, 10);
    parent->AddChild(w, false);
    return w;
  }
  // The window made as the window script makes one: added to the modal, Init, PostCreate.
  template <class T>
  T* Make(const std::string& style, void (*addChildren)(ScreenTest*, T*) = nullptr) {
    auto* w = new T();
    w->SetSize(1024, 768);
    mModal->AddChild(w, false);
    if (addChildren) addChildren(this, w);
    TWindowStyle& s = Style(style);
    w->Init(s);
    w->PostCreate(s);
    return w;
  }
  // Moves the fake time on in 10 ms steps, running the platform tasks and the modal's tasks.
  void Tick(int ms) {
    for (int t = 0; t < ms; t += 10) {
      gNow += 10;
      mPlatform->GetTaskList().Run(0);
      mModal->RunTasks(0);
    }
  }
  bool Shown(TWindow* w) const { return w->HasFlag(kWindowShown); }
  bool IsGlobalFunction(const char* name) {
    mScript->DoLuaString(TString::Format("isfunction = type(%s) == 'function' and 1 or 0", name));
    return mScript->GetGlobalNumber("isfunction") == 1;
  }
  std::string Popped() {
    mScript->DoLuaString("poppedtext = table.concat(popped, ',')");
    return mScript->GetGlobalString("poppedtext").CStr();
  }

  TSettings* mSettings = nullptr;
  std::unique_ptr<TWindowManager> mManager;
  TModalWindow* mModal = nullptr;
  std::unique_ptr<TLuaTable> mTable;
  std::unique_ptr<TWindowStyle> mStyle;
};

}  // namespace shelltest
