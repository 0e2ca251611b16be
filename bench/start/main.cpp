// Start-up as a player sees it, watched from outside on the X server: from the program's start
// to the first picture (the loading screen's first frame), to the player-choice screen of a
// stored player, and, Return pressed there, to the main menu. A first start in a fresh user
// folder makes the stored player (its figures are printed too); then RUNS starts are timed and
// their medians printed beside the goals. Run it on a 1024 x 768 server (see run.sh).
//   bench_start [--runs N] [--shots DIR] PROGRAM [ARGUMENTS...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "watch.h"

using namespace benchwatch;

namespace {

constexpr double kFirstFrameGoal = 0.3, kMenuGoal = 1.5;
constexpr double kLimit = 120;  // seconds for any one step

struct TTimes {
  double firstFrame = -1, players = -1, menu = -1;
};

double Since(double start, double at) { return at < 0 ? -1 : at - start; }

// One start: the first picture, the player screen, then Return and the menu. With a name, the
// player screen is the new-player one: the name is typed before Return.
TTimes TimeStart(TGame& game, TBenchRun& bench, const std::vector<std::string>& arguments, const char* name) {
  TScreen& screen = bench.Screen();
  TTimes t;
  screen.ForgetGameWindow();
  if (!game.Start(arguments)) return t;
  const double start = game.StartTime();
  t.firstFrame = Since(start, WaitFor(screen, kLimit, [](TScreen& s) { return s.LitShare() > 0.25; }));
  bench.Shot("first-frame");
  t.players = Since(start, WaitFor(screen, kLimit, [](TScreen& s) { return s.Shows(kPlayerScreen); }));
  if (t.players < 0) return t;
  if (name) {
    if (NewPlayerToMenu(screen, name, kLimit)) t.menu = NowSeconds() - start;
  } else {
    TScreen::Key("Return");
    t.menu = Since(start, WaitFor(screen, kLimit, [](TScreen& s) { return s.Shows(kMenuScreen); }));
  }
  bench.Shot("menu");
  game.Kill();
  return t;
}

void Print(const char* what, const TTimes& t) {
  std::printf("%-12s first frame %6.3f s   player screen %6.3f s   menu %6.3f s\n", what, t.firstFrame, t.players,
              t.menu);
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  if (!ParseArguments(argc, argv, {"runs", "shots"}, "bench_start [--runs N] [--shots DIR] PROGRAM [ARGUMENTS...]", args))
    return 2;
  const int runs = static_cast<int>(args.Number("runs", 5));
  const std::vector<std::string>& arguments = args.rest;
  TBenchRun bench("bench-start", args.Text("shots"));
  if (!bench.Ok()) return 1;
  TGame game(args.program, bench.Folder());

  TTimes first = TimeStart(game, bench, arguments, "Bench");
  Print("first start", first);
  if (first.menu < 0) {
    std::fprintf(stderr, "the first start never reached the menu\n");
    return 1;
  }
  std::vector<double> frames, players, menus;
  for (int run = 1; run <= runs; ++run) {
    TTimes t = TimeStart(game, bench, arguments, nullptr);
    Print(("start " + std::to_string(run)).c_str(), t);
    frames.push_back(t.firstFrame);
    players.push_back(t.players);
    menus.push_back(t.menu);
  }
  std::printf("median of %d: first frame %.3f s (goal %.1f s), player screen %.3f s, menu %.3f s (goal %.1f s)\n",
              runs, Median(frames), kFirstFrameGoal, Median(players), Median(menus), kMenuGoal);
  return 0;
}
