// What the start and screen benchmarks share: the game started as its own process with a user
// folder of its own, and its picture watched from outside through the X server (the pixels of
// the root window, and the frames the game's window gets, counted with the DAMAGE extension).
#pragma once

#include <sys/types.h>
#include <time.h>

#include <cstdint>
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
    // Each look copies the whole screen out of the X server: not so often that the game's own
    // requests queue behind them.
    struct timespec pause = {0, 15000000};
    nanosleep(&pause, nullptr);
  }
  return -1;
}

double Median(std::vector<double> values);

// The screens' pixel tests (the same points the end-to-end tests check).
extern const std::vector<TProbe> kPlayerScreen;  // new-player and player-choice screens
extern const std::vector<TProbe> kMenuScreen;

}  // namespace benchwatch
