// A level's in-game loading as a player sees it, watched from outside on the X server: from the
// click on the level's badge on the map to the level's first screen (its briefing, or the scene
// itself for a level left in progress). A fresh user folder gets a new player, the developer code
// finishes every level ("5" on the map) so any level opens, then the levels are opened in turn,
// RUNS times each, going back to the map through the pause screen in between. The first load of
// a start (the scene screen's own pictures and scripts come with it) is printed on its own; the
// medians of the others are printed beside the goal. Run it on a 1024 x 768 server (see
// ../start/run.sh).
//   bench_level [--runs N] [--shots DIR] PROGRAM [LEVEL...]   (levels 33 and 20 by default)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "game/core/gameglobals.h"
#include "watch.h"

using namespace benchwatch;

namespace {

constexpr double kGoal = 0.3;   // seconds from the click to the level's first screen
constexpr double kLimit = 120;  // seconds for any one step

// The briefing's panel and its "Let's go!" button; the scene's bottom bar, dimmed below the
// briefing and lit once the scene plays.
const std::vector<TProbe> kBriefing = {{260, 220, 0xFEFCF6}, {650, 522, 0xD49851}};
const std::vector<TProbe> kBarDimmed = {{60, 760, 0x615331}, {1000, 760, 0x615331}};
const std::vector<TProbe> kBarLit = {{60, 760, 0xD6B76C}, {1000, 760, 0xD6B76C}};
const std::vector<TProbe> kLeaveQuestion = {{432, 460, 0xE7A859}, {650, 400, 0xF5F0E3}};

bool SceneOnly(const TScreen& s) { return s.Shows(kBarLit) && !s.Shows(kBriefing); }
bool LevelShown(const TScreen& s) { return s.Shows(kBarDimmed) || s.Shows(kBriefing) || SceneOnly(s); }

// The badges' centres from the program's "scripts/mapspots.lua" ("{ x, y }" rows in level order).
std::vector<std::pair<int, int>> MapSpots(const std::string& program) {
  std::string folder = program.substr(0, program.find_last_of('/') + 1);
  std::ifstream in(folder + "assets/scripts/mapspots.lua");
  std::vector<std::pair<int, int>> spots;
  std::string line;
  while (std::getline(in, line)) {
    int x = 0, y = 0;
    if (std::sscanf(line.c_str(), " { %d , %d }", &x, &y) == 2) spots.emplace_back(x, y);
  }
  return spots;
}

// The game's "Level load:" lines (its test setting "loadlog"): where each load's time went.
void PrintLoadLog(const std::string& home) {
  std::ifstream in(home + "/.local/share/Quorvanta/vinzor-marquelle-pellund/logfile.txt");
  std::string line;
  while (std::getline(in, line))
    if (line.find("Level load:") != std::string::npos) std::printf("    %s\n", line.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  if (!ParseArguments(argc, argv, {"runs", "shots", "loadlog"},
                      "bench_level [--runs N] [--shots DIR] [--loadlog 1] PROGRAM [LEVEL...]", args))
    return 2;
  const int runs = static_cast<int>(args.Number("runs", 5));
  const std::string program = args.program;
  std::vector<int> levels;
  for (const std::string& level : args.rest) levels.push_back(std::atoi(level.c_str()));
  if (levels.empty()) levels = {33, 20};
  std::vector<std::pair<int, int>> spots = MapSpots(program);
  for (int level : levels) {
    if (level < 1 || level > static_cast<int>(spots.size())) {
      std::fprintf(stderr, "no badge for level %d on the map\n", level);
      return 2;
    }
  }
  const std::string code = DeveloperCode().CStr();
  if (code.empty()) {
    std::fprintf(stderr, "no developer code: this computer has no network adapter to make one from\n");
    return 1;
  }

  TBenchRun bench("bench-level", args.Text("shots"));
  if (!bench.Ok()) return 1;
  TScreen& screen = bench.Screen();
  TGame game(program, bench.Folder());
  auto shot = [&](const std::string& name) { bench.Shot(name); };
  auto fail = [&](const std::string& what) { return bench.Fail(what); };

  // A new player on the map with every level finished.
  const bool loadLog = args.Number("loadlog", 0) != 0;
  std::vector<std::string> arguments = {"--cheat=" + code};
  if (loadLog) arguments.push_back("options=loadlog=1");
  game.Start(arguments);
  if (WaitFor(screen, kLimit, [](TScreen& s) { return s.Shows(kPlayerScreen); }) < 0) return fail("no player screen");
  if (!NewPlayerToMenu(screen, "Bench", kLimit)) return fail("no menu");
  Rest(1.0, screen);  // the menu takes clicks once its screen is on top
  TScreen::Click(504, 232);
  TScreen::MoveTo(1016, 762);
  if (WaitFor(screen, kLimit, [](TScreen& s) { return s.Shows(kMapScreen); }) < 0) return fail("no level map");
  screen.Grab();
  const uint32_t lastBadge = screen.Pixel(spots.back().first, spots.back().second);
  TScreen::Key("5");
  const int lx = spots.back().first, ly = spots.back().second;
  if (WaitFor(screen, 30, [&](TScreen& s) { return s.Pixel(lx, ly) != lastBadge; }) < 0)
    return fail("the developer code finished no level (its key 5 on the map)");
  Rest(1.0, screen);

  std::printf("level load, click on the map to the level's first screen; load ");
  PrintLoad();
  std::map<int, std::vector<double>> times, cpus;  // wall and CPU seconds (every thread)
  double first = -1;
  int firstLevel = 0;
  for (int run = 0; run < runs; ++run) {
    for (int level : levels) {
      const auto [x, y] = spots[static_cast<size_t>(level - 1)];
      TScreen::Click(x, y);
      double start = NowSeconds(), cpuStart = game.CpuSeconds();
      TScreen::MoveTo(1016, 762);
      // A level left in progress is asked about first: its Start leaves it.
      double at = WaitFor(screen, kLimit, [](TScreen& s) { return s.Shows(kLeaveQuestion) || LevelShown(s); });
      if (at >= 0 && screen.Shows(kLeaveQuestion)) {
        TScreen::Click(432, 460);
        start = NowSeconds();
        cpuStart = game.CpuSeconds();
        TScreen::MoveTo(1016, 762);
        at = WaitFor(screen, kLimit, LevelShown);
      }
      if (at < 0) return fail("level " + std::to_string(level) + " never showed");
      const double cpu = game.CpuSeconds() - cpuStart;
      shot("level" + std::to_string(level));
      if (first < 0) {
        first = at - start;
        firstLevel = level;
      } else {
        times[level].push_back(at - start);
        cpus[level].push_back(cpu);
      }
      std::printf("  level %2d  %6.3f s, CPU %6.3f s, %6.1f MB resident\n", level, at - start, cpu, game.ResidentMb());
      std::fflush(stdout);
      // Back to the map: the briefing (fading in over the scene, unless the level was left in
      // progress) closed, then the pause screen's Map.
      WaitFor(screen, 5, [](TScreen& s) { return s.Shows(kBriefing); });
      for (int tries = 0; tries < 20 && !SceneOnly(screen); ++tries) {
        TScreen::Click(650, 522);
        TScreen::MoveTo(1016, 762);
        WaitFor(screen, 3, SceneOnly);
      }
      if (!SceneOnly(screen)) return fail("the briefing of level " + std::to_string(level) + " never closed");
      TScreen::Click(982, 700);
      if (WaitFor(screen, 30, [](TScreen& s) { return !SceneOnly(s); }) < 0) return fail("no pause screen");
      Rest(0.5, screen);
      TScreen::Click(636, 370);
      TScreen::MoveTo(1016, 762);
      if (WaitFor(screen, kLimit, [](TScreen& s) { return s.Shows(kMapScreen); }) < 0) return fail("no way back to the map");
      Rest(1.0, screen);
    }
  }
  game.Kill();
  if (loadLog) PrintLoadLog(bench.Folder());

  std::printf("first load of the start (level %d)  %6.3f s\n", firstLevel, first);
  for (int level : levels)
    if (!times[level].empty())
      std::printf("level %2d, median of %zu  %6.3f s   goal %.3f s   CPU %.3f s\n", level, times[level].size(),
                  Median(times[level]), kGoal, Median(cpus[level]));
  return 0;
}
