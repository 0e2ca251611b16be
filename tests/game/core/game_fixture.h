// A running engine for the game's tests: the platform with a fake window manager, a real
// sound manager on the null device, a fake clock, the window script, and the game's globals.
#pragma once

#include <gtest/gtest.h>
#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/audio/sounddevices.h"
#include "core/audio/soundmanager.h"
#include "core/platform/config.h"
#include "core/platform/file.h"
#include "core/platform/folders.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/platform/platformtime.h"
#include "core/platform/programfolder.h"
#include "core/platform/random.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/services/qvhiscores.h"
#include "game/core/gameglobals.h"
#include "game/scenes/levelscenes.h"
#include "game/scenes/scene.h"
#include "tests/core/platform/platform_fakes.h"

namespace shelltest {

inline std::atomic<uint32_t> gNow{0};
inline uint32_t FakeTime() { return gNow; }
inline std::vector<std::string> gDisplayCalls;

inline std::string Repeat(const std::string& item, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += item;
  return text;
}

// The current mode's local score table, "name score;" a row.
inline std::string LocalScores(const TQvHiscores& scores) {
  std::string rows;
  for (int i = 0; i < scores.GetScoreCount(true); ++i) {
    char name[64] = {};
    int score = 0;
    scores.GetScore(true, i, nullptr, name, sizeof name, nullptr, &score, nullptr, 0);
    rows += std::string(name) + " " + std::to_string(score) + ";";
  }
  return rows;
}

// A loaded scene without containers in the scene cache (its file is a memory file).
inline std::shared_ptr<TScene> CacheEmptyScene(int level) {
  static const char kXml[] = "<scene></scene>";
  FileRegisterMemory(TString::Format("scenes/%d/scene.xml", level).CStr(), kXml, sizeof kXml - 1);
  std::shared_ptr<TScene> scene = TScene::Get(level);
  while (!scene->IsLoaded()) scene->LoadStep();
  return scene;
}

class GameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gNow = 1000;
    gDisplayCalls.clear();
    mProgramFolder = GetProgramFolder();
    std::string pattern = std::string(std::getenv("HOME")) + "/shell-XXXXXX";
    mRoot = mkdtemp(pattern.data());
    std::filesystem::create_directories(mRoot / "program" / "assets");
    SetProgramFolder(TString((mRoot / "program").c_str()));
    SetAllUsersDataRoot(TString((mRoot / "common").c_str()));
    TPlatformFactories factories;
    factories.windowManager = []() -> TWindowManagerService* { return new TFakeWindowManager; };
    factories.soundManager = []() -> TSoundService* { return new TSoundManager; };
    SetPlatformFactories(factories);
    TPlatformLinks links;
    links.setDisplay = [](int w, int h, bool full, bool) {
      gDisplayCalls.push_back(std::to_string(w) + "x" + std::to_string(h) + (full ? " full" : " window"));
      return true;
    };
    SetPlatformLinks(links);
    // Sleeping stays real: the sound manager's thread sleeps between its walks, and a fake sleep
    // would move the test's clock from that thread.
    SetPlatformTimeSource(&FakeTime);
    SetSoundDeviceFactory([](std::unique_ptr<TSoundDevice>& device) {
      device = CreateNullSoundDevice();
      return TSndResult(0);
    });
    ClearConfig();
    // As the program does at its start, the player model is given the scene cache.
    InstallLevelScenes();
    mScript = new TScript();
    SetWindowSystemScript(mScript);
    InstallGameStateScripting();
    MakePlatform();
  }

  void TearDown() override {
    TScene::ClearCache();
    DestroyPlatform();
    SetWindowSystemScript(nullptr);
    delete mScript;
    mScript = nullptr;
    SetSoundDeviceFactory(nullptr);
    SetPlatformTimeSource(nullptr);
    SetPlatformLinks(TPlatformLinks());
    SetPlatformFactories(TPlatformFactories());
    SetAllUsersDataRoot("");
    SetProgramFolder(mProgramFolder);
    SetDataFolders("", "", "");
    ClearConfig();
    std::filesystem::remove_all(mRoot);
    std::filesystem::remove_all(UserFolder());
  }

  // The program's start (the platform's end clears the config); a restart keeps the user folder.
  void MakePlatform() {
    SetGameGlobals();
    // The platform seeds its draws from the C library's generator, which the runner seeds first:
    // seeded here alike, a test's draws don't depend on the tests the process ran before it.
    std::srand(GetStartSeed(PlatformTime()));
    auto* impl = new TPlatformImpl("", true);
    impl->FindDataFolders(impl->GetGameName());
    mPlatform = new TPlatform(impl);
    mPlatform->InitSoundManager();
  }
  TSoundManager* Sound() { return dynamic_cast<TSoundManager*>(mPlatform->GetSoundManager()); }
  void DestroyPlatform() {
    if (mPlatform == nullptr) return;
    TGameState::Destroy();
    delete mPlatform;
    mPlatform = nullptr;
  }

  // Runs the platform task list as idle passes would, in 10 ms steps up to ms from now.
  void Advance(int ms) {
    for (int t = 0; t < ms; t += 10) {
      gNow += 10;
      mPlatform->GetTaskList().Run(0);
    }
  }

  static std::filesystem::path UserFolder() {
    return std::filesystem::path(std::getenv("XDG_DATA_HOME")) / "Quorvanta" / kGameId;
  }
  TString State(const char* key) { return TGameState::Get()->GetState(key); }
  lua_State* L() { return mScript->GetState(); }

  TString mProgramFolder;
  std::filesystem::path mRoot;
  TScript* mScript = nullptr;
  TPlatform* mPlatform = nullptr;
};

}  // namespace shelltest
