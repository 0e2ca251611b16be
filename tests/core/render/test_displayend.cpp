// ctest-labels: unit display runner
// A display that works in no mode ends the run through the runner: the boxes first, then the
// game's loop gets its quit, RunApplication returns -1 and the engine context ends as after any
// run. Nothing exits the process.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/enginecontext.h"
#include "core/platform/event.h"
#include "core/platform/platform.h"
#include "core/platform/programfolder.h"
#include "core/platform/runner.h"
#include "core/platform/testseams.h"
#include "core/render/directx.h"
#include "core/render/rendererlinks.h"
#include "tests/core/render/nodisplay_seams.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gBoxes;
std::vector<int> gExits;
int gQuits = 0;
bool gContextEnded = false;

void RecordBox(const char* title, const char* text) { gBoxes.push_back(std::string(title) + "|" + text); }
void RecordExit(int code) { gExits.push_back(code); }

// The first part of the run's context: it goes last, when the context ends.
struct TContextEndProbe {
  ~TContextEndProbe() { gContextEnded = true; }
};

int NoDisplayMain(TPlatform* platform, const char*) {
  // The windowed set-up fails, then the full-screen fallback: the game gives up.
  platform->SetDisplayMode(1024, 768, false);
  // A later set-up (a restore, a toggle) finds the display given up for good.
  platform->SetDisplayMode(1024, 768, false);
  TEvent event;
  for (int i = 0; i < 1000; ++i) {
    platform->GetEvent(event);
    if (event.type == kEventQuit) {
      ++gQuits;
      break;
    }
  }
  return 0;
}

TEST(DisplayEnd, NoWorkingDisplayModeEndsTheRunThroughTheRunnerWithTheContextEnded) {
  std::string pattern = std::string(std::getenv("HOME")) + "/displayend-XXXXXX";
  const fs::path program = mkdtemp(pattern.data());
  const fs::path start = fs::current_path();
  const TString programFolder = GetProgramFolder();
  int code = 1;
  {
    TEngineContextScope engine;
    Context().Part<TContextEndProbe>();
    SetProgramFolder(TString(program.c_str()));
    SetConfig("gamename", "displayend");
    TTestSeamsScope seams;
    FillNoDisplaySeams(*seams, &RecordBox, &RecordExit);
    TPlatformLinks links;
    InstallRendererLinks(links);
    SetPlatformLinks(links);
    code = RunApplication("", &NoDisplayMain, true);
    EXPECT_EQ(GetPlatform(), nullptr);
    EXPECT_FALSE(gContextEnded);
  }
  SetProgramFolder(programFolder);
  fs::current_path(start);
  fs::remove_all(program);

  EXPECT_TRUE(gContextEnded);
  EXPECT_EQ(code, -1);
  EXPECT_TRUE(gExits.empty()) << "the process was asked to exit with " << gExits.front();
  EXPECT_EQ(gQuits, 1);
  ASSERT_EQ(gBoxes.size(), 3u);
  EXPECT_EQ(gBoxes[0], "Error|Failed to initialize windowed mode. Trying full screen.");
  EXPECT_EQ(gBoxes[1].rfind("Error|Sorry, but this product isn't compatible with your display.", 0), 0u) << gBoxes[1];
  EXPECT_EQ(gBoxes[2].rfind("Error|Failed to initialize window. Please try running the game again.", 0), 0u)
      << gBoxes[2];
}

}  // namespace
