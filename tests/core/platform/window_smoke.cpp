// The real main window under a private X server (see run_under_xvfb.sh), found with xdotool.
#include "core/platform/config.h"
#include "core/platform/sdl/platformimpl.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Output lines of an xdotool command; it gives up after a few seconds.
std::vector<std::string> Xdotool(const std::string& arguments) {
  std::vector<std::string> lines;
  // Errors are dropped and the exit status is never looked at, so a missing tool, a timeout and a
  // search without matches all come back as an empty list.
  FILE* out = popen(("timeout 10 xdotool " + arguments + " 2>/dev/null").c_str(), "r");
  if (!out) return lines;
  char buffer[512];
  while (std::fgets(buffer, sizeof(buffer), out)) {
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  pclose(out);
  return lines;
}

bool Contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(MainWindow, OpensOnTheDisplayAndIsFoundByItsTitle) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "run through run_under_xvfb.sh";
  TPlatformImpl impl("", true);
  ASSERT_TRUE(impl.CreateMainWindow());
  // The configuration holds the handle as decimal text, the same form xdotool prints, so it can be
  // compared with search results and passed back as a window id.
  std::string handle = GetConfig("hwnd").CStr();
  ASSERT_NE(handle, "0");
  EXPECT_EQ(handle, std::to_string(impl.GetWindowHandle()));

  // The anchors demand the whole title, and comparing with a one-element list also fails if a
  // second window matches.
  EXPECT_EQ(Xdotool("search --name '^Quorvanta$'"), std::vector<std::string>{handle});
  EXPECT_TRUE(Contains(Xdotool("getwindowgeometry " + handle), "480x360"));

  SDL_ShowWindow(impl.GetWindow());
  // Showing a window takes effect in the X server some time after the call; --sync waits for a
  // match, and the timeout in Xdotool bounds that wait.
  EXPECT_EQ(Xdotool("search --sync --onlyvisible --name '^Quorvanta$'"), std::vector<std::string>{handle});

  impl.SetWindowTitle("Vinzor smoke test");
  EXPECT_EQ(Xdotool("getwindowname " + handle), std::vector<std::string>{"Vinzor smoke test"});
  EXPECT_TRUE(Xdotool("search --name '^Quorvanta$'").empty());
}

}  // namespace
