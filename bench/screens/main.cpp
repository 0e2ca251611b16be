// Each screen as a player leaves it standing, watched from outside on the X server: the frames a
// second the game's window gets (counted by the X server's DAMAGE reports), the CPU the game uses
// (all its threads, the software rasteriser's included) and its resident size after the screen;
// then a long rest on the level map and how much the resident size grew over it. A fresh user
// folder gets a new player first. Run it on a 1024 x 768 server (see ../start/run.sh).
//   bench_screens [--seconds S] [--idle-minutes M] [--shots DIR] [--tour 0] PROGRAM [ARGUMENTS...]
// With --tour 0 the level map follows the menu straight away (what the other screens leave behind
// shows as the difference).
#include <cstdio>
#include <string>
#include <vector>

#include "watch.h"

using namespace benchwatch;

namespace {

constexpr double kSettle = 2.0;  // seconds for a screen's opening moves before measuring

struct TScreenVisit {
  const char* name;
  int x, y;          // the menu button that opens it (0, 0: the menu itself)
  const char* back;  // the key that goes back to the menu
};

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
  TArguments args;
  if (!ParseArguments(argc, argv, {"seconds", "idle-minutes", "shots", "tour"},
                      "bench_screens [--seconds S] [--idle-minutes M] [--shots DIR] [--tour 0] PROGRAM [ARGS...]", args))
    return 2;
  const double seconds = args.Number("seconds", 5), idleMinutes = args.Number("idle-minutes", 2);
  const std::vector<std::string>& arguments = args.rest;
  TBenchRun bench("bench-screens", args.Text("shots"));
  if (!bench.Ok()) return 1;
  TScreen& screen = bench.Screen();
  TGame game(args.program, bench.Folder());
  auto shot = [&](const char* name) { bench.Shot(name); };
  auto fail = [&](const char* what) { return bench.Fail(what); };

  game.Start(arguments);
  if (WaitFor(screen, 120, [](TScreen& s) { return s.Shows(kPlayerScreen); }) < 0) return fail("no player screen");
  if (!NewPlayerToMenu(screen, "Bench", 60)) return fail("no menu");
  while (!screen.WatchGameWindow()) Rest(0.1, screen);
  TScreen::MoveTo(1000, 600);  // the pointer rests where no button is

  std::printf("%.0f s a screen after %.0f s to settle; load ", seconds, kSettle);
  PrintLoad();
  const TScreenVisit visits[] = {{"menu", 0, 0, ""},          {"options", 338, 318, "Escape"},
                                 {"medals", 504, 310, "Escape"}, {"skins", 678, 310, "Escape"},
                                 {"credits", 512, 380, "Escape"}, {"players", 678, 380, "Return"}};
  const bool tour = args.Number("tour", 1) != 0;
  for (const TScreenVisit& v : visits) {
    if (v.x && !tour) break;
    if (v.x) {
      TScreen::Click(v.x, v.y);
      TScreen::MoveTo(1000, 600);
    }
    Rest(kSettle, screen);
    Print(v.name, Measure(game, screen, seconds));
    shot(v.name);
    if (v.x) {
      TScreen::Key(v.back);
      if (WaitFor(screen, 20, [](TScreen& s) { return s.Shows(kMenuScreen); }) < 0) return fail("no way back");
      Rest(1.0, screen);  // the menu takes clicks once its screen is back on top
    }
  }

  TScreen::Click(504, 232);
  TScreen::MoveTo(1000, 600);
  if (WaitFor(screen, 60, [](TScreen& s) { return s.Shows(kMapScreen); }) < 0) return fail("no level map");
  Rest(kSettle, screen);
  TFigures map = Measure(game, screen, seconds);
  Print("map", map);
  shot("map");

  // The long rest: the resident size at its start and end (after a minute to warm up).
  if (idleMinutes > 0) {
    Rest(60, screen);
    double before = game.ResidentMb();
    TFigures rest = Measure(game, screen, idleMinutes * 60);
    std::printf("map rest   %.1f min: %.1f fps, %.1f %% CPU, resident %.1f MB -> %.1f MB (%+.2f MB)\n",
                idleMinutes, rest.fps, rest.cpuPercent, before, rest.residentMb, rest.residentMb - before);
  }
  return 0;
}
