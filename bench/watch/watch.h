// What the start and screen benchmarks share: the game started as its own process with a user
// folder of its own, and its picture watched from outside through the X server (the pixels of
// the root window, and the frames the game's window gets, counted with the DAMAGE extension).
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace benchwatch {

double NowSeconds();  // a monotonic clock

// The game as a child process.
class TGame {
 public:
  // home: the user folder (HOME and the XDG folders point into it).
  TGame(std::string program, std::string home);
  ~TGame();
  TGame(const TGame&) = delete;
  TGame& operator=(const TGame&) = delete;

  bool Start(const std::vector<std::string>& arguments = {});
  double StartTime() const { return mStart; }
  bool Alive();
  void Kill();
  double CpuSeconds() const;   // user + system of every thread so far
  double ResidentMb() const;   // resident set now
  pid_t Pid() const { return mPid; }

 private:
  std::string mProgram, mHome;
  pid_t mPid = -1;
  double mStart = 0;
};

struct TProbe {
  int x, y;
  uint32_t rgb;  // 0xRRGGBB
};

// The root window's picture, its 1024 x 768 top-left area taken as the game screen (the game
// starts full screen on a 1024 x 768 server), and the frames drawn into the game's window.
class TScreen {
 public:
  TScreen();
  ~TScreen();
  TScreen(const TScreen&) = delete;
  TScreen& operator=(const TScreen&) = delete;

  bool Ok() const { return mDisplay != nullptr; }
  bool Grab();
  uint32_t Pixel(int x, int y) const;
  // Every probe within tolerance in each channel.
  bool Shows(const std::vector<TProbe>& probes, int tolerance = 24) const;
  // The share of a 64 x 48 grid of points that isn't black.
  double LitShare() const;
  bool SavePpm(const std::string& path) const;

  // Frame counting: watches the game's window once it exists (false while it doesn't).
  bool WatchGameWindow();
  void ForgetGameWindow();  // after the game ended
  // Frames drawn into the watched window since the last call.
  int TakeFrames();

  // Keys and pointer through xdotool.
  static void Key(const char* key);
  static void MoveTo(int x, int y);
  static void Click(int x, int y);

 private:
  struct TImpl;
  void* mDisplay = nullptr;
  TImpl* mImpl = nullptr;
};

// Waits, polling every few milliseconds, until the condition holds or the time runs out; returns
// the time it first held (seconds, NowSeconds), or a negative number.
template <class F>
double WaitFor(TScreen& screen, double limitSeconds, F condition) {
  double end = NowSeconds() + limitSeconds;
  while (NowSeconds() < end) {
    if (screen.Grab() && condition(screen)) return NowSeconds();
    screen.TakeFrames();
    // Each look copies the whole screen out of the X server (about 0.3 ms on Xvfb): every 4 ms,
    // so that a picture is seen within a few milliseconds and the server stays free for the
    // program's own requests most of the time.
    struct timespec pause = {0, 4000000};
    nanosleep(&pause, nullptr);
  }
  return -1;
}

double Median(std::vector<double> values);

// Prints the load average (1, 5 and 15 minutes) and a new line.
void PrintLoad();

// Takes frame reports for this long without looking at the screen.
void Rest(double seconds, TScreen& screen);

// A benchmark's command line: options ("--NAME VALUE", the names given) before PROGRAM, then the
// arguments that follow it.
struct TArguments {
  std::map<std::string, std::string> options;
  std::string program;
  std::vector<std::string> rest;
  double Number(const char* name, double fallback) const;
  std::string Text(const char* name) const;
};
// False, with the usage printed, when PROGRAM is missing.
bool ParseArguments(int argc, char** argv, const std::vector<std::string>& names, const char* usage,
                    TArguments& out);

// What every benchmark run opens: a fresh user folder under /tmp (removed with the run) and the X
// screen, and where its pictures go (--shots).
class TBenchRun {
 public:
  TBenchRun(const char* name, std::string shots);
  ~TBenchRun();
  TBenchRun(const TBenchRun&) = delete;
  TBenchRun& operator=(const TBenchRun&) = delete;

  // False, with the reason printed, when the folder or the X screen couldn't be had.
  bool Ok() const { return mOk; }
  const std::string& Folder() const { return mFolder; }
  TScreen& Screen() { return mScreen; }
  // The screen now as SHOTS/NAME.ppm, when shots were asked for.
  void Shot(const std::string& name);
  // Prints the failure (a shot "failed" first) and gives the exit status for main.
  int Fail(const std::string& what);

 private:
  std::string mFolder, mShots;
  TScreen mScreen;
  bool mOk = false;
};

// A new player named NAME typed on the new-player screen, then Return, up to the main menu.
bool NewPlayerToMenu(TScreen& screen, const char* name, double limitSeconds);

// The screens' pixel tests (the same points the end-to-end tests check).
extern const std::vector<TProbe> kPlayerScreen;  // new-player and player-choice screens
extern const std::vector<TProbe> kMenuScreen;
extern const std::vector<TProbe> kMapScreen;  // the level map's header

}  // namespace benchwatch
