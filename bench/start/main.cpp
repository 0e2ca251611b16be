// Start-up as a player sees it, watched from outside on the X server: from the program's start
// to the first picture (the loading screen's first frame), to the player-choice screen of a
// stored player, and, Return pressed there, to the main menu. A first start in a fresh user
// folder makes the stored player (its figures are printed too); then RUNS starts are timed and
// their medians printed beside the goals. With --reference, the reference program (LOVE, the
// folder given, showing PICTURE) starts after each of ours, the order swapped every run, and
// its first frame, watched the same way, is printed beside ours. Run it on a 1024 x 768 server
// (see run.sh).
//   bench_start [--runs N] [--shots DIR] [--reference FOLDER [--picture PNG] [--love PROGRAM]]
//               PROGRAM [ARGUMENTS...]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "watch.h"

using namespace benchwatch;

namespace {

constexpr double kFirstFrameGoal = 0.3, kMenuGoal = 1.5;
constexpr double kLimit = 120;  // seconds for any one step

const char* const kUsage =
    "bench_start [--runs N] [--shots DIR] [--reference FOLDER [--picture PNG] [--love PROGRAM]] PROGRAM [ARGUMENTS...]";

struct TTimes {
  double firstFrame = -1, players = -1, menu = -1;
};

double Since(double start, double at) { return at < 0 ? -1 : at - start; }

// The first picture: a quarter of the grid lit.
double FirstFrame(TGame& game, TScreen& screen) {
  return Since(game.StartTime(), WaitFor(screen, kLimit, [](TScreen& s) { return s.LitShare() > 0.25; }));
}

// One start: the first picture, the player screen, then Return and the menu. With a name, the
// player screen is the new-player one: the name is typed before Return.
TTimes TimeStart(TGame& game, TBenchRun& bench, const std::vector<std::string>& arguments, const char* name) {
  TScreen& screen = bench.Screen();
  TTimes t;
  screen.ForgetGameWindow();
  if (!game.Start(arguments)) return t;
  const double start = game.StartTime();
  t.firstFrame = FirstFrame(game, screen);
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

// Before each start the screen is dark again: the last program's window is gone.
void WaitDark(TScreen& screen) {
  WaitFor(screen, 10, [](TScreen& s) { return s.LitShare() < 0.01; });
}

// The reference's picture unless named: our loading screen's background, beside the program.
std::string ReferencePicture(const TArguments& args) {
  std::string picture = args.Text("picture");
  if (!picture.empty()) return picture;
  size_t slash = args.program.rfind('/');
  std::string folder = slash == std::string::npos ? "." : args.program.substr(0, slash);
  return folder + "/../../assets/backgrounds/loading.png";
}

}  // namespace

int main(int argc, char** argv) {
  TArguments args;
  if (!ParseArguments(argc, argv, {"runs", "shots", "reference", "picture", "love"}, kUsage, args)) return 2;
  const int runs = static_cast<int>(args.Number("runs", 5));
  const std::vector<std::string>& arguments = args.rest;
  TBenchRun bench("bench-start", args.Text("shots"));
  if (!bench.Ok()) return 1;
  TGame game(args.program, bench.Folder());
  const std::string referenceFolder = args.Text("reference");
  const bool withReference = !referenceFolder.empty();
  std::string love = args.Text("love");
  TGame reference(love.empty() ? "/usr/bin/love" : love, bench.Folder());
  // The folder is the program's first argument, the picture its second.
  const std::string picture = ReferencePicture(args);
  auto timeReference = [&] {
    WaitDark(bench.Screen());
    if (!reference.Start({referenceFolder, picture})) return -1.0;
    double t = FirstFrame(reference, bench.Screen());
    bench.Shot("reference");
    reference.Kill();
    return t;
  };

  TTimes first = TimeStart(game, bench, arguments, "Bench");
  Print("first start", first);
  if (first.menu < 0) {
    std::fprintf(stderr, "the first start never reached the menu\n");
    return 1;
  }
  if (withReference) {
    double t = timeReference();
    std::printf("%-12s first frame %6.3f s\n", "reference", t);
    if (t < 0) {
      std::fprintf(stderr, "the reference never showed its picture (%s)\n", picture.c_str());
      return 1;
    }
  }
  std::vector<double> frames, players, menus, references;
  for (int run = 1; run <= runs; ++run) {
    // Ours first in odd runs, the reference first in even ones.
    if (withReference && run % 2 == 0) references.push_back(timeReference());
    WaitDark(bench.Screen());
    TTimes t = TimeStart(game, bench, arguments, nullptr);
    if (withReference && run % 2 == 1) references.push_back(timeReference());
    Print(("start " + std::to_string(run)).c_str(), t);
    if (withReference) std::printf("%-12s first frame %6.3f s\n", "reference", references.back());
    frames.push_back(t.firstFrame);
    players.push_back(t.players);
    menus.push_back(t.menu);
  }
  if (!withReference) {
    std::printf("median of %d: first frame %.3f s (goal %.1f s), player screen %.3f s, menu %.3f s (goal %.1f s)\n",
                runs, Median(frames), kFirstFrameGoal, Median(players), Median(menus), kMenuGoal);
    return 0;
  }
  const double ours = Median(frames), menu = Median(menus), ref = Median(references);
  std::printf("median of %d        first frame   player screen   menu\n", runs);
  std::printf("  ours              %7.3f s     %7.3f s       %7.3f s\n", ours, Median(players), menu);
  std::printf("  reference         %7.3f s\n", ref);
  std::printf("ratio to the reference's first frame: first frame %.2f (goal 1.00 or less), menu %.2f (goal 1.50 or less)\n",
              ours / ref, menu / ref);
  return 0;
}
