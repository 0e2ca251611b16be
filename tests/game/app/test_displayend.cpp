// ctest-labels: unit display runner
// The program's own main function on a display that works in no mode: the quit the display posts
// when it gives up stops GameMain at once, before any screen starts (no cursor, no window types,
// no "scripts/mainloop.lua", no event loop), and the run ends through the runner.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/platform/config.h"
#include "core/platform/enginecontext.h"
#include "core/platform/log.h"
#include "core/platform/platform.h"
#include "core/platform/programfolder.h"
#include "core/platform/runner.h"
#include "core/platform/testseams.h"
#include "core/render/directx.h"
#include "core/render/rendererlinks.h"
#include "core/ui/windowsystem.h"
#include "game/app/gamemain.h"
#include "tests/core/render/nodisplay_seams.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> gBoxes;
std::vector<int> gExits;

void RecordBox(const char* title, const char* text) { gBoxes.push_back(std::string(title) + "|" + text); }
void RecordExit(int code) { gExits.push_back(code); }

TEST(GameMainDisplayEnd, ADisplayThatWorksInNoModeEndsGameMainBeforeAnyScreenStarts) {
  std::string pattern = std::string(std::getenv("HOME")) + "/gamemainend-XXXXXX";
  const fs::path program = mkdtemp(pattern.data());
  // The screens' script, were it started, would say so in the log.
  fs::create_directories(program / "assets" / "scripts");
  std::ofstream(program / "assets" / "scripts" / "mainloop.lua") << "_ALERT('the screens started')\n";
  const fs::path start = fs::current_path();
  const TString programFolder = GetProgramFolder();
  int code = 1;
  std::vector<std::string> lines;
  {
    TEngineContextScope engine;
    SetProgramFolder(TString(program.c_str()));
    TTestSeamsScope seams;
    FillNoDisplaySeams(*seams, &RecordBox, &RecordExit);
    TLogCapture capture;
    // As the program's main links the engine.
    TPlatformLinks links;
    InstallRendererLinks(links);
    TPlatformFactories factories = GetPlatformFactories();
    InstallWindowSystem(links, factories);
    SetPlatformLinks(links);
    SetPlatformFactories(factories);
    SetGameGlobals();
    code = RunApplication("", &GameMain, true);
    EXPECT_EQ(GetPlatform(), nullptr);
    lines = capture.Lines();
  }
  SetProgramFolder(programFolder);
  fs::current_path(start);
  fs::remove_all(program);

  // The player's first run asks for full screen: it fails, the window fails, the display gives up
  // and posts the quit (the run's code 0); the window's attempt comes before its own note.
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(gExits.empty()) << "the process was asked to exit with " << gExits.front();
  ASSERT_EQ(gBoxes.size(), 3u);
  EXPECT_EQ(gBoxes[0].rfind("Error|Sorry, but this product isn't compatible with your display.", 0), 0u) << gBoxes[0];
  EXPECT_EQ(gBoxes[1].rfind("Error|Failed to initialize window. Please try running the game again.", 0), 0u)
      << gBoxes[1];
  EXPECT_EQ(gBoxes[2].rfind("Error|Failed to initialize full screen mode.", 0), 0u) << gBoxes[2];
  // Nothing ran after the give-up: no screen, no script, not a line.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "ERROR FALLBACK FAILED");
  for (const std::string& line : lines) EXPECT_EQ(line.find("the screens started"), std::string::npos) << line;
}

}  // namespace
