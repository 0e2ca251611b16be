// Each screen as a player leaves it standing, watched from outside on the X server: the frames a
// second the game's window gets (counted by the X server's DAMAGE reports), the CPU the game uses
// (all its threads, the software rasteriser's included) and its resident size after the screen;
// then a long rest on the level map and how much the resident size grew over it. A fresh user
// folder gets a new player first. Run it on a 1024 x 768 server (see ../start/run.sh).
//   bench_screens [--seconds S] [--idle-minutes M] [--shots DIR] PROGRAM [ARGUMENTS...]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "watch.h"

using namespace benchwatch;

namespace {

constexpr double kSettle = 2.0;  // seconds for a screen's opening moves before measuring
// The map: its header skin, level 1's open badge, level 2's locked one.
const std::vector<TProbe> kMap = {{300, 30, 0xEDA692}, {196, 478, 0xF7DC9F}, {226, 530, 0xBDB6B0}};

struct TScreenVisit {
  const char* name;
  int x, y;          // the menu button that opens it (0, 0: the menu itself)
  const char* back;  // the key that goes back to the menu
};

void Pause(double seconds, TScreen& screen) {
  double end = NowSeconds() + seconds;
  while (NowSeconds() < end) {
    screen.TakeFrames();
    timespec pause = {0, 10000000};
    nanosleep(&pause, nullptr);
  }
}

struct TFigures {
  double fps, cpuPercent, residentMb;
};

TFigures Measure(TGame& game, TScreen& screen, double seconds) {
  screen.TakeFrames();
  double cpu0 = game.CpuSeconds(), t0 = NowSeconds();
  int frames = 0;
  while (NowSeconds() < t0 + seconds) {
    frames += screen.TakeFrames();
    timespec pause = {0, 2000000};
    nanosleep(&pause, nullptr);
  }
  frames += screen.TakeFrames();
  double elapsed = NowSeconds() - t0;
  return {frames / elapsed, 100.0 * (game.CpuSeconds() - cpu0) / elapsed, game.ResidentMb()};
}

void Print(const char* name, const TFigures& f) {
  std::printf("%-10s %7.1f fps %7.1f %% CPU %8.1f MB resident\n", name, f.fps, f.cpuPercent, f.residentMb);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 5, idleMinutes = 2;
  std::string shots;
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    if (std::strcmp(argv[i], "--seconds") == 0 && i + 1 < argc) seconds = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--idle-minutes") == 0 && i + 1 < argc) idleMinutes = std::atof(argv[++i]);
    else if (std::strcmp(argv[i], "--shots") == 0 && i + 1 < argc) shots = argv[++i];
  }
  if (i >= argc) {
    std::fprintf(stderr, "usage: bench_screens [--seconds S] [--idle-minutes M] [--shots DIR] PROGRAM [ARGS...]\n");
    return 2;
  }
  std::string program = argv[i++];
  std::vector<std::string> arguments(argv + i, argv + argc);

  char folder[] = "/tmp/bench-screens-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  TScreen screen;
  if (!screen.Ok()) {
    std::fprintf(stderr, "no X server\n");
    return 1;
  }
  TGame game(program, folder);
  auto shot = [&](const char* name) {
    if (!shots.empty() && screen.Grab()) screen.SavePpm(shots + "/" + name + ".ppm");
  };
  auto fail = [&](const char* what) {
    shot("failed");
    std::fprintf(stderr, "%s\n", what);
    std::system((std::string("rm -rf ") + folder).c_str());
    return 1;
  };

  game.Start(arguments);
  if (WaitFor(screen, 120, [](TScreen& s) { return s.Shows(kPlayerScreen); }) < 0) return fail("no player screen");
  std::system("xdotool type --delay 30 Bench");
  WaitFor(screen, 10, [](TScreen& s) { return s.Shows({{470, 520, 0x7AAA27}}); });
  TScreen::Key("Return");
  if (WaitFor(screen, 60, [](TScreen& s) { return s.Shows(kMenuScreen); }) < 0) return fail("no menu");
  while (!screen.WatchGameWindow()) Pause(0.1, screen);
  TScreen::MoveTo(1000, 600);  // the pointer rests where no button is

  std::printf("%.0f s a screen after %.0f s to settle; load ", seconds, kSettle);
  std::fflush(stdout);
  std::system("cut -d' ' -f1-3 /proc/loadavg");
  const TScreenVisit visits[] = {{"menu", 0, 0, ""},          {"options", 338, 318, "Escape"},
                                 {"medals", 504, 310, "Escape"}, {"skins", 678, 310, "Escape"},
                                 {"credits", 512, 380, "Escape"}, {"players", 678, 380, "Return"}};
  for (const TScreenVisit& v : visits) {
    if (v.x) {
      TScreen::Click(v.x, v.y);
      TScreen::MoveTo(1000, 600);
    }
    Pause(kSettle, screen);
    Print(v.name, Measure(game, screen, seconds));
    shot(v.name);
    if (v.x) {
      TScreen::Key(v.back);
      if (WaitFor(screen, 20, [](TScreen& s) { return s.Shows(kMenuScreen); }) < 0) return fail("no way back");
      Pause(1.0, screen);  // the menu takes clicks once its screen is back on top
    }
  }

  TScreen::Click(504, 232);
  TScreen::MoveTo(1000, 600);
  if (WaitFor(screen, 60, [](TScreen& s) { return s.Shows(kMap); }) < 0) return fail("no level map");
  Pause(kSettle, screen);
  TFigures map = Measure(game, screen, seconds);
  Print("map", map);
  shot("map");

  // The long rest: the resident size at its start and end (after a minute to warm up).
  if (idleMinutes > 0) {
    Pause(60, screen);
    double before = game.ResidentMb();
    TFigures rest = Measure(game, screen, idleMinutes * 60);
    std::printf("map rest   %.1f min: %.1f fps, %.1f %% CPU, resident %.1f MB -> %.1f MB (%+.2f MB)\n",
                idleMinutes, rest.fps, rest.cpuPercent, before, rest.residentMb, rest.residentMb - before);
  }
  game.Kill();
  std::system((std::string("rm -rf ") + folder).c_str());
  return 0;
}
