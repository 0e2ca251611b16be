// The game shell with a real window manager and window script on the recording renderer: screen
// scripts as memory files, the game's window types, a player profile, and one call that moves the
// fake clock on and runs the idle pass (modal tasks, messages, a frame) and the platform's tasks.
#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>

#include "core/platform/event.h"
#include "core/platform/log.h"
#include "core/platform/stringtable.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/recording_device.h"
#include "core/render/renderer.h"
#include "core/script/gamestatescript.h"
#include "core/ui/labeltext.h"
#include "core/ui/screen.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/app/windowtypes.h"
#include "game/core/settings.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/game/core/game_fixture.h"

namespace shelltest {

// A file of the source tree, such as a screen script.
inline std::string SourceText(const std::string& path) {
  std::ifstream in(std::string(std::getenv("LF_SOURCE_DIR")) + "/" + path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class LiveScreenHost : public TWindowManagerHost {
 public:
  int GetTime() override { return static_cast<int>(gNow.load()); }
  bool IsFastFrames() override { return true; }
  bool IsPresentDone() override { return true; }
  bool IsDisplayReady() override { return true; }
  void Quit(int) override { ++quits; }
  TTaskList* GetPlatformTasks() override { return nullptr; }
  void ReleaseFreedMemory() override { ++releases; }
  int releases = 0;
  int quits = 0;  // the quits asked (the program's end)
};

class LiveScreenTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    mDevice = std::make_unique<TRecordingDevice>();
    TDisplayParams params;
    params.width = 1024;
    params.height = 768;
    params.bitsPerPixel = 32;
    ASSERT_EQ(mDevice->CreateDisplay(params), DEV_OK);
    TRenderer* renderer = TRenderer::Instance();
    TDisplayHandler::Instance()->AttachDevice(mDevice.get());
    renderer->PushClipRect(TRect(0, 0, 1024, 768));
    mManager = std::make_unique<TWindowManager>();
    mManager->SetHost(&mHost);
    mScreen = new TScreen();
    mScreen->SetSize(1024, 768);
    mManager->SetBaseWindow(mScreen);
    mWindowScript = new TWindowScript();
    SetWindowSystemScript(mWindowScript);
    RegisterGameStateScriptFunctions(*TGameState::Get());
    mManager->InitScript(mWindowScript);
    RegisterGameWindowTypes(*mManager);
    mSettings = TSettings::Create();
    mSettings->ApplyPreferences();
    mSettings->CreateNewUser("Ann");
    mSettings->UpdateGameState();
  }
  void TearDown() override {
    TSettings::Destroy();
    mManager.reset();
    SetWindowSystemScript(mScript);
    TRenderer::Destroy();
    GameTest::TearDown();
  }

  void AddFile(const std::string& path, const std::string& text) { mFiles.Add(path, TBytes(text.begin(), text.end())); }
  void AddFile(const std::string& path, TBytes bytes) { mFiles.Add(path, std::move(bytes)); }
  void Run(const std::string& text) { mWindowScript->DoLuaString(text.c_str()); }
  std::string Global(const char* name) { return mWindowScript->GetGlobalString(name).CStr(); }
  std::string Eval(const std::string& expr) {
    Run("gEval = tostring(" + expr + ")");
    return Global("gEval");
  }
  // Opens a screen on a new modal, as DoModal does, without waiting for it to close.
  void OpenScreen(const std::string& body) { Run("PushModal('screen') MakeDialog { " + body + " } DoFitToChildren()"); }
  void Key(int code) {
    TEvent event;
    FillEvent(event, kEventKeyDown, 0, 0, code);
    mManager->HandleEvent(event);
  }
  void Mouse(int type, int x, int y) {
    TEvent event;
    FillEvent(event, type, x, y);
    mManager->HandleEvent(event);
  }
  // Moves the clock on in steps of step ms, running an idle pass and the platform tasks each time.
  void Tick(int ms, int step = 8) {
    for (int t = 0; t < ms; t += step) {
      gNow += static_cast<uint32_t>(step);
      TEvent idle;
      FillEvent(idle, kEventIdle);
      mManager->HandleEvent(idle);
      mPlatform->GetTaskList().Run(0);
    }
  }
  TWindow* Find(const char* name) {
    TModalWindow* top = mManager->GetTopModal();
    return top ? top->FindChild(name, -1) : nullptr;
  }
  std::string LabelOf(const char* name) {
    TString text;
    TWindow* window = Find(name);
    if (!window || !GetLabelText(window, text)) return "<none>";
    return text.CStr();
  }
  void SetGameState(const char* key, const TString& value) { TGameState::Get()->SetState(key, value); }
  // True when the window of the top screen exists and is shown.
  bool IsShown(const char* name) {
    TWindow* w = Find(name);
    return w && w->HasFlag(kWindowShown);
  }
  // A click in the middle of the top screen's window, then a short tick (TICKS frames).
  void ClickWindow(const char* name, int ticks = 16) {
    TWindow* w = Find(name);
    if (!w) {
      ADD_FAILURE() << "no window " << name;
      return;
    }
    TRect r = w->GetScreenRect();
    int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    Mouse(kEventMouseMove, x, y);
    Mouse(kEventLeftDown, x, y);
    Mouse(kEventLeftUp, x, y);
    Tick(ticks);
  }
  // The source tree's "scripts/<name>.lua" of each name, and its string table.
  void UseSourceScripts(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      std::string path = std::string("scripts/") + name + ".lua";
      AddFile(path, SourceText("assets/" + path));
    }
  }
  void UseSourceStrings() {
    std::string strings = SourceText("assets/strings.xml");
    mPlatform->GetStringTable()->AddRows(strings.data(), strings.size());
  }
  // Every file the content build made in these folders of its assets, as memory files of the
  // same names (pictures whose sizes make the windows' sizes, fonts).
  void AddBuiltAssets(std::initializer_list<const char*> folders) {
    const std::filesystem::path assets = std::filesystem::path(std::getenv("LF_BINARY_DIR")) / "assets";
    for (const char* folder : folders) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(assets / folder)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        AddFile(std::filesystem::relative(entry.path(), assets).string(), TBytes(bytes.begin(), bytes.end()));
      }
    }
  }

  std::unique_ptr<TRecordingDevice> mDevice;
  LiveScreenHost mHost;
  std::unique_ptr<TWindowManager> mManager;
  TScreen* mScreen = nullptr;
  TWindowScript* mWindowScript = nullptr;
  TSettings* mSettings = nullptr;
  TMemoryFiles mFiles;
};

}  // namespace shelltest
