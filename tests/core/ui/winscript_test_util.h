// A window manager with its window script on the recording renderer, screen scripts as memory
// files, and the script's task run on a fake clock.
#pragma once

#include <string>

#include "core/ui/screen.h"
#include "core/ui/windowscript.h"
#include "tests/core/render/render_test_util.h"
#include "tests/core/render/texture_test_util.h"
#include "tests/core/ui/ui_test_util.h"

class WinScriptFixture : public ManagerOn<RendererFixture> {
 protected:
  void SetUp() override {
    ManagerOn::SetUp();
    mScreen = AddScreen();
    mScript = new TWindowScript();
    mManager->InitScript(mScript);
    mTasks.Add(mScript);
  }
  void TearDown() override {
    mTasks.Remove(mScript);
    ManagerOn::TearDown();
  }
  void AddScript(const char* path, const char* text) { mFiles.Add(path, TBytes(text, text + strlen(text))); }
  // Runs text as the script's coroutine (it may wait for messages).
  void Start(const std::string& body) { mScript->DoLuaString(("return function() " + body + " end").c_str()); }
  void Run(const std::string& text) { mScript->DoLuaString(text.c_str()); }
  std::string Global(const char* name) { return mScript->GetGlobalString(name).CStr(); }
  // tostring of an expression, evaluated now.
  std::string Eval(const std::string& expr) {
    Run("gEval = tostring(" + expr + ")");
    return Global("gEval");
  }
  void Handle(const TEvent& e) { mManager->HandleEvent(e); }
  // Moves the fake clock on and runs the task list, as the platform's idle pass does.
  void Tick(int ms) {
    gFakeNow += static_cast<uint32_t>(ms);
    mTasks.Run(0);
  }
  TWindow* Find(const char* name) { return mScreen->FindChild(name, -1); }

  TScreen* mScreen = nullptr;
  TWindowScript* mScript = nullptr;
  TTaskList mTasks;
  TAssetManager mAssets;
  TMemoryFiles mFiles;
};
