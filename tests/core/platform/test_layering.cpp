// ctest-labels: unit layering
// The engine's generic code reaches SDL and GL only through the interfaces it owns: no file of
// src/core outside the backend folders, and no game file, includes a backend header.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kBackendFolders[] = {"src/core/render/gl/", "src/core/platform/sdl/", "src/core/audio/sdl/"};

// The include target of a line, or "" when the line includes nothing.
std::string IncludeTarget(const std::string& line) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string::npos || line[i] != '#') return "";
  i = line.find_first_not_of(" \t", i + 1);
  if (i == std::string::npos || line.compare(i, 7, "include") != 0) return "";
  i = line.find_first_not_of(" \t", i + 7);
  if (i == std::string::npos || (line[i] != '"' && line[i] != '<')) return "";
  const size_t end = line.find(line[i] == '"' ? '"' : '>', i + 1);
  return end == std::string::npos ? "" : line.substr(i + 1, end - i - 1);
}

bool IsBackendHeader(const std::string& target) {
  for (const char* prefix : {"core/render/gl/", "core/platform/sdl/", "core/audio/sdl/", "SDL/", "SDL2/", "SDL.h",
                             "SDL_", "GL/", "EGL/", "GLES", "KHR/", "X11/"})
    if (target.rfind(prefix, 0) == 0) return true;
  return false;
}

// "file:line: target" for every backend include of a generic file below root/folder.
std::vector<std::string> BackendIncludes(const fs::path& root, const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp" && ext != ".c" && ext != ".in") continue;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    bool backend = false;
    for (const char* b : kBackendFolders) backend = backend || rel.rfind(b, 0) == 0;
    if (backend) continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string target = IncludeTarget(line);
      if (!target.empty() && IsBackendHeader(target))
        found.push_back(rel + ":" + std::to_string(n) + ": " + target);
    }
  }
  return found;
}

// "file:line: call" for every call of one of the names in the files of root/folder (its subfolders
// left out): a name preceded by a character that can't be part of a name, and followed by "(".
std::vector<std::string> CallsIn(const fs::path& root, const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(root / folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string code = line.substr(0, line.find("//"));
      for (const std::string& name : names) {
        for (size_t at = code.find(name + "("); at != std::string::npos; at = code.find(name + "(", at + 1)) {
          const char before = at == 0 ? ' ' : code[at - 1];
          if (std::isalnum(static_cast<unsigned char>(before)) || before == '_') continue;
          found.push_back(fs::relative(entry.path(), root).generic_string() + ":" + std::to_string(n) + ": " + name);
        }
      }
    }
  }
  return found;
}

fs::path SourceRoot() {
  const char* dir = std::getenv("LF_SOURCE_DIR");
  return dir ? fs::path(dir) : fs::path();
}

}  // namespace

TEST(Layering, RecognisesBackendIncludes) {
  struct Case {
    const char* line;
    bool backend;
  } cases[] = {
      {"#include \"core/render/gl/gl_device.h\"", true},
      {"  #  include \"core/platform/sdl/platformimpl.h\"  // window", true},
      {"#include \"core/audio/sdl/anything.h\"", true},
      {"#include <SDL.h>", true},
      {"#include <SDL2/SDL.h>", true},
      {"#include <SDL_syswm.h>", true},
      {"#include <GL/gl.h>", true},
      {"#include <EGL/egl.h>", true},
      {"#include <X11/Xlib.h>", true},
      {"#include \"core/render/displaydevice.h\"", false},
      {"#include \"core/platform/platformsystem.h\"", false},
      {"#include \"core/render/glyph.h\"", false},
      {"#include <vector>", false},
      {"// #include is mentioned in a comment: core/render/gl/gl_device.h", false},
  };
  for (const Case& c : cases) {
    const std::string target = IncludeTarget(c.line);
    EXPECT_EQ(!target.empty() && IsBackendHeader(target), c.backend) << c.line;
  }
}

TEST(Layering, GenericEngineAndGameCodeIncludeNoBackendHeader) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "LF_SOURCE_DIR is not set";
  ASSERT_TRUE(fs::is_directory(root / "src/core/render/gl"));
  std::vector<std::string> found = BackendIncludes(root, "src/core");
  for (const std::string& f : BackendIncludes(root, "game")) found.push_back(f);
  std::string list;
  for (const std::string& f : found) list += "  " + f + "\n";
  EXPECT_TRUE(found.empty()) << "generic files that include a backend header:\n" << list;
}

// The renderer decides; the platform shows boxes and ends the program (TDisplayNotice).
TEST(Layering, TheRendererNeitherExitsNorShowsBoxes) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "LF_SOURCE_DIR is not set";
  const std::vector<std::string> names = {"exit",           "_exit", "abort", "Exit", "ExitProgram", "PostQuit",
                                          "ShowMessageBox", "SDL_ShowSimpleMessageBox"};
  std::vector<std::string> found = CallsIn(root, "src/core/render", names);
  for (const std::string& f : CallsIn(root, "src/core/render/sprites", names)) found.push_back(f);
  std::string list;
  for (const std::string& f : found) list += "  " + f + "\n";
  EXPECT_TRUE(found.empty()) << "renderer files that exit or show a box:\n" << list;
}
