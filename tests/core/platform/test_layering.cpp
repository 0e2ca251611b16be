// ctest-labels: unit layering
// The engine's generic code reaches SDL and GL only through the interfaces it owns: no file of
// src/core outside the backend folders, and no game file, includes a backend header. The game's
// code is in layers, each using only those below it: game/core under the three feature folders
// game/scenes, game/puzzles and game/screens (none of which includes another), and those under the
// program, game/app. Inside a folder the sub-folders lie below it: game/scenes/effects may include
// game/scenes, never the other way round. The game's libraries link by the same layers, with no
// cycle (CMake would link one by itself): the build writes their links to game-links.txt.
// LF_SOURCE_DIR names the tree checked (another tree can be checked by setting it), LF_BINARY_DIR
// the build whose links are checked.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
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

// "file:line: call" for every call of one of the names in the files of root/folder and all its
// subfolders: a name preceded by a character that can't be part of a name, and followed by "(".
std::vector<std::string> CallsIn(const fs::path& root, const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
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

// The layer of a game folder: 0 the core, 1 a feature folder, 2 the program; -1 no layer.
int LayerOf(const std::string& folder) {
  if (folder == "core") return 0;
  if (folder == "scenes" || folder == "puzzles" || folder == "screens") return 1;
  if (folder == "app") return 2;
  return -1;
}

// The folder under game/ of a path "game/<folder>/...", else "".
std::string GameFolder(const std::string& path) {
  if (path.rfind("game/", 0) != 0) return "";
  const size_t end = path.find('/', 5);
  return end == std::string::npos ? "" : path.substr(5, end - 5);
}

// The folder of a path ("game/scenes" for "game/scenes/scene.cpp").
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Why a file of game/ may not include the target; "" when it may.
std::string Breach(const std::string& file, const std::string& target) {
  const std::string to = GameFolder(target);
  if (to.empty()) return "";  // the engine, the libraries
  const std::string from = GameFolder(file);
  const int own = LayerOf(from);
  if (own < 0) return "game/" + from + " is in no layer";
  const int layer = LayerOf(to);
  if (layer < 0) return "game/" + to + " is in no layer";
  if (layer > own) return "a layer above game/" + from;
  if (layer == own && to != from) return "a sibling of game/" + from;
  const std::string folder = FolderOf(file);
  if (FolderOf(target).rfind(folder + "/", 0) == 0) return "a sub-folder of " + folder;
  return "";
}

// "file:line: target (why)" for every include that breaks the layers, below root/game.
std::vector<std::string> Breaches(const fs::path& root) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / "game")) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (ext != ".h" && ext != ".cpp") continue;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    std::ifstream in(entry.path());
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
      const std::string target = IncludeTarget(line);
      if (target.empty()) continue;
      const std::string why = Breach(rel, target);
      if (!why.empty()) found.push_back(rel + ":" + std::to_string(n) + ": " + target + " (" + why + ")");
    }
  }
  return found;
}

// One target of a links file (lf_write_game_links in cmake/lumenforge.cmake).
struct TLinkTarget {
  std::string name;
  std::string folder;
  std::vector<std::string> links;
};

std::vector<TLinkTarget> ReadGameLinks(const fs::path& file) {
  std::vector<TLinkTarget> targets;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    TLinkTarget target;
    std::string links, link;
    if (!std::getline(fields, target.name, '\t') || !std::getline(fields, target.folder, '\t')) continue;
    std::getline(fields, links);
    std::istringstream items(links);
    while (std::getline(items, link, ';'))
      if (!link.empty() && link.rfind("::@", 0) != 0) target.links.push_back(link);
    targets.push_back(target);
  }
  return targets;
}

// Every cycle of links among the targets, each as "cycle: a -> b -> a", found from the targets in
// file order.
std::vector<std::string> LinkCycles(const std::vector<TLinkTarget>& targets, const std::map<std::string, size_t>& index) {
  std::vector<std::string> cycles;
  std::vector<int> state(targets.size(), 0);  // 0 unseen, 1 on the path, 2 done
  std::vector<size_t> path;
  auto visit = [&](auto& self, size_t at) -> void {
    state[at] = 1;
    path.push_back(at);
    for (const std::string& link : targets[at].links) {
      const auto next = index.find(link);
      if (next == index.end()) continue;
      if (state[next->second] == 1) {
        std::string cycle = "cycle:";
        size_t from = 0;
        while (path[from] != next->second) ++from;
        for (size_t i = from; i < path.size(); ++i) cycle += " " + targets[path[i]].name + " ->";
        cycles.push_back(cycle + " " + link);
      } else if (state[next->second] == 0) {
        self(self, next->second);
      }
    }
    path.pop_back();
    state[at] = 2;
  };
  for (size_t i = 0; i < targets.size(); ++i)
    if (state[i] == 0) visit(visit, i);
  return cycles;
}

// "target -> dependency (why)" for every link between two game targets that breaks the layers (as
// an include between their folders would), then every cycle of links among them.
std::vector<std::string> LinkBreaches(const std::vector<TLinkTarget>& targets) {
  std::map<std::string, size_t> index;
  for (size_t i = 0; i < targets.size(); ++i) index[targets[i].name] = i;
  std::vector<std::string> found;
  for (const TLinkTarget& target : targets) {
    for (const std::string& link : target.links) {
      const auto to = index.find(link);
      if (to == index.end()) continue;  // the engine, the system's libraries
      const std::string why = Breach(target.folder + "/CMakeLists.txt", targets[to->second].folder + "/CMakeLists.txt");
      if (!why.empty()) found.push_back(target.name + " -> " + link + " (" + why + ")");
    }
  }
  for (const std::string& cycle : LinkCycles(targets, index)) found.push_back(cycle);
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

// The renderer decides; it hands a TDisplayNotice to the platform (NotifySystem), which shows the
// box and has the runner end the run. Every folder of the renderer, its back end included.
TEST(Layering, TheRendererNeitherExitsNorShowsBoxes) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "LF_SOURCE_DIR is not set";
  ASSERT_TRUE(fs::is_directory(root / "src/core/render/gl"));
  const std::vector<std::string> names = {"exit",           "_exit",         "abort",
                                          "Exit",           "ExitProgram",   "PostQuit",
                                          "RequestProgramEnd", "ShowMessageBox", "ShowSystemBox",
                                          "SDL_ShowSimpleMessageBox", "SDL_ShowMessageBox"};
  const std::vector<std::string> found = CallsIn(root, "src/core/render", names);
  std::string list;
  for (const std::string& f : found) list += "  " + f + "\n";
  EXPECT_TRUE(found.empty()) << "renderer files that exit or show a box:\n" << list;
}

TEST(GameLayering, JudgesEachIncludeByTheLayersOfBothEnds) {
  struct Case {
    const char* file;
    const char* target;
    bool allowed;
  } cases[] = {
      {"game/core/settings.cpp", "game/core/timedtask.h", true},
      {"game/core/settings.cpp", "core/ui/window.h", true},
      {"game/core/settings.cpp", "game/scenes/scene.h", false},        // up
      {"game/core/medals.cpp", "game/app/gamemain.h", false},          // two up
      {"game/scenes/scene.cpp", "game/core/settings.h", true},         // down
      {"game/scenes/effects/keyhole.cpp", "game/scenes/scene.h", true},
      {"game/scenes/sceneviewer.cpp", "game/screens/metamap.h", false},  // sibling
      {"game/puzzles/families/codes.cpp", "game/scenes/scene.h", false},
      {"game/screens/metamap.cpp", "game/puzzles/puzzle.h", false},
      {"game/puzzles/families/codes.cpp", "game/puzzles/puzzle.h", true},
      {"game/app/windowtypes.cpp", "game/puzzles/families/memory.h", true},
      {"game/app/gamemain.cpp", "game/core/settings.h", true},
      {"game/shell/settings.cpp", "game/core/timedtask.h", false},     // a folder in no layer
      {"game/scenes/scene.cpp", "game/shell/settings.h", false},       // into a folder in no layer
      {"game/scenes/scenecontainer.cpp", "game/scenes/effects/boat.h", false},  // its own sub-folder
      {"game/scenes/sceneeffect.h", "game/scenes/effects/effectkinds.h", false},
      {"game/puzzles/puzzletypes.cpp", "game/puzzles/families/memory.h", false},
      {"game/puzzles/families/memory.cpp", "game/puzzles/families/sub/deck.h", false},  // two down
      {"game/scenes/effects/boat.cpp", "game/scenes/sceneeffect.h", true},     // a sub-folder uses its parent
      {"game/scenes/effects/boat.cpp", "game/scenes/effects/boatpath.h", true},  // its own folder
      {"game/puzzles/families/codes.cpp", "game/puzzles/dragboard.h", true},
      {"game/app/windowtypes.cpp", "game/scenes/effects/effectkinds.h", true},  // from above, any depth
      {"game/scenes/effects/boat.cpp", "game/scenes/effectsold/boat.h", true},  // a name that only starts alike
      {"game/scenes/scene.cpp", "game/scenes/effectsfile.h", true},    // a file beside it, not a folder
  };
  for (const Case& c : cases) EXPECT_EQ(Breach(c.file, c.target).empty(), c.allowed) << c.file << " -> " << c.target;
  EXPECT_EQ(IncludeTarget("  #  include \"game/core/settings.h\"  // the model"), "game/core/settings.h");
  EXPECT_EQ(IncludeTarget("// #include \"game/app/gamemain.h\""), "");
}

TEST(GameLayering, NoGameFileIncludesALayerAboveItsOwnASiblingOrItsOwnSubFolder) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "LF_SOURCE_DIR is not set";
  ASSERT_TRUE(fs::is_directory(root / "game"));
  const std::vector<std::string> found = Breaches(root);
  std::string list;
  for (const std::string& f : found) list += "  " + f + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " includes break the game's layers:\n" << list;
}

// The libraries link in one pass: none asks the linker to walk a cycle again.
TEST(GameLayering, NoGameLibraryAsksForRepeatedLinking) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "LF_SOURCE_DIR is not set";
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(root / "game")) {
    if (entry.path().filename() != "CMakeLists.txt") continue;
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().find("LINK_INTERFACE_MULTIPLICITY") != std::string::npos)
      found.push_back(fs::relative(entry.path(), root).generic_string());
  }
  EXPECT_TRUE(found.empty()) << "repeated linking asked in " << (found.empty() ? "" : found.front());
}

TEST(GameLayering, NoGameLibraryLinksALayerAboveItsOwnOrASiblingOrInACycle) {
  const char* build = std::getenv("LF_BINARY_DIR");
  ASSERT_NE(build, nullptr) << "LF_BINARY_DIR is not set";
  const std::vector<TLinkTarget> targets = ReadGameLinks(fs::path(build) / "game-links.txt");
  std::map<std::string, std::vector<std::string>> links;
  for (const TLinkTarget& target : targets) links[target.name] = target.links;
  // A file the build did not write, or wrote empty, would check nothing.
  for (const char* library : {"lf_game_core", "lf_game_scenes", "lf_game_puzzles", "lf_game_screens", "lf_game_app"})
    EXPECT_EQ(links.count(library), 1u) << library;
  EXPECT_NE(std::find(links["lf_game_app"].begin(), links["lf_game_app"].end(), "lf_game_scenes"),
            links["lf_game_app"].end());
  const std::vector<std::string> found = LinkBreaches(targets);
  std::string list;
  for (const std::string& f : found) list += "  " + f + "\n";
  EXPECT_TRUE(found.empty()) << "links that break the game's layers:\n" << list;
}

// A small tree of two game libraries that link each other, configured by CMake with the project's
// own functions: the check names the link that goes up and the cycle.
TEST(GameLayering, APlantedLinkCycleBetweenTwoGameLibrariesFailsTheCheck) {
  const fs::path root = SourceRoot();
  ASSERT_FALSE(root.empty()) << "LF_SOURCE_DIR is not set";
  std::string pattern = std::string(std::getenv("HOME")) + "/linkcycle-XXXXXX";
  const fs::path tree = mkdtemp(pattern.data());
  auto write = [&](const fs::path& file, const std::string& text) {
    fs::create_directories((tree / file).parent_path());
    std::ofstream(tree / file) << text;
  };
  write("CMakeLists.txt", "cmake_minimum_required(VERSION 3.25)\nproject(linkcycle NONE)\ninclude(" +
                              (root / "cmake/lumenforge.cmake").string() +
                              ")\nadd_subdirectory(game/core)\nadd_subdirectory(game/scenes)\n"
                              "lf_write_game_links(${CMAKE_BINARY_DIR}/game-links.txt)\n");
  write("game/core/CMakeLists.txt", "lf_library(lf_game_core LIBS lf_ui lf_game_scenes)\n");
  write("game/scenes/CMakeLists.txt", "lf_library(lf_game_scenes LIBS lf_game_core lf_ui)\n");
  const std::string command = std::string("\"") + LF_CMAKE + "\" -S \"" + tree.string() + "\" -B \"" +
                              (tree / "build").string() + "\" > \"" + (tree / "cmake.log").string() + "\" 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::vector<std::string> found = LinkBreaches(ReadGameLinks(tree / "build/game-links.txt"));
  fs::remove_all(tree);
  EXPECT_EQ(found, (std::vector<std::string>{"lf_game_core -> lf_game_scenes (a layer above game/core)",
                                             "cycle: lf_game_core -> lf_game_scenes -> lf_game_core"}));
}
