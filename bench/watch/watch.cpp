/*
 * Runs a program as a child process, sends it keys and clicks through xdotool, and judges its
 * progress from the pixels on the X server. Grab copies the screen into one shared image, and
 * Pixel, Shows, LitShare and SavePpm read that copy, so they see the last grab and not the live
 * screen. Frames are counted separately: WatchGameWindow finds the window and asks for damage
 * reports, and TakeFrames then collects them and has to be called often. TBenchRun holds the
 * screen and a temporary home folder for the run.
 */
#include "watch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xdamage.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace benchwatch {

// Each screen is recognised by a few pixels, given as x, y and 0xRRGGBB; all of a list's probes
// have to match.
const std::vector<TProbe> kPlayerScreen = {{60, 60, 0x5C7979}, {470, 250, 0xFAF5E7}};
const std::vector<TProbe> kMenuScreen = {{200, 100, 0xBD5F45}, {512, 215, 0xF7D6AE}};
const std::vector<TProbe> kMapScreen = {{300, 30, 0xEDA692}};

namespace {

constexpr int kW = 1024, kH = 768;
constexpr const char* kTitle = "Vinzor, Marquelle and Pellund";

// The game's window may go at any time; requests about it then fail harmlessly.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Goes through the shell and waits for the command to end. A failure is printed but not returned,
// so callers notice it only when the expected screen doesn't appear.
void Run(const std::string& command) {
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", command.c_str());
}

}  // namespace

// The monotonic clock doesn't jump when the system time is set; only differences between two
// readings mean anything.
double NowSeconds() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Sorts its own copy, so the caller's order stays. An even count averages the middle two: 1, 2, 4,
// 8 gives 3. No values give -1.
double Median(std::vector<double> values) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void PrintLoad() {
  std::ifstream in("/proc/loadavg");
  double one = 0, five = 0, fifteen = 0;
  in >> one >> five >> fifteen;
  std::printf("%.2f %.2f %.2f\n", one, five, fifteen);
  std::fflush(stdout);
}

// Waits in 10 ms steps and throws the frame counts away, so reports don't pile up and spill into
// the next measurement.
void Rest(double seconds, TScreen& screen) {
  double end = NowSeconds() + seconds;
  while (NowSeconds() < end) {
    screen.TakeFrames();
    timespec pause = {0, 10000000};
    nanosleep(&pause, nullptr);
  }
}

double TArguments::Number(const char* name, double fallback) const {
  auto found = options.find(name);
  return found == options.end() ? fallback : std::atof(found->second.c_str());
}

std::string TArguments::Text(const char* name) const {
  auto found = options.find(name);
  return found == options.end() ? std::string() : found->second;
}

// Options come first, each with a value, under one dash or two. The first word without a dash is
// the program, and everything after it is passed on: "--runs 3 game -x" gives runs = 3, program
// "game" and rest "-x".
bool ParseArguments(int argc, char** argv, const std::vector<std::string>& names, const char* usage,
                    TArguments& out) {
  int i = 1;
  for (; i < argc && argv[i][0] == '-'; ++i) {
    std::string name = argv[i] + (argv[i][1] == '-' ? 2 : 1);
    if (std::find(names.begin(), names.end(), name) == names.end() || i + 1 >= argc) {
      std::fprintf(stderr, "unknown option %s\n", argv[i]);
      break;
    }
    out.options[name] = argv[++i];
  }
  // After the break above, i still points at the rejected option, so this one test catches both
  // that and a missing program.
  if (i >= argc || argv[i][0] == '-') {
    std::fprintf(stderr, "usage: %s\n", usage);
    return false;
  }
  out.program = argv[i++];
  out.rest.assign(argv + i, argv + argc);
  return true;
}

TBenchRun::TBenchRun(const char* name, std::string shots) : mShots(std::move(shots)) {
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  // mkdtemp writes the real name over the X's in place, so pattern holds the folder's path
  // afterwards.
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "no temporary folder\n");
    return;
  }
  // Stored before the screen is checked, so the destructor removes the folder even when there is
  // no X server.
  mFolder = pattern;
  if (!mScreen.Ok()) {
    std::fprintf(stderr, "no X server\n");
    return;
  }
  mOk = true;
}

// The benches declare their TGame after the TBenchRun, so the game is killed before its home
// folder is deleted.
TBenchRun::~TBenchRun() {
  if (!mFolder.empty()) Run("rm -rf '" + mFolder + "'");
}

void TBenchRun::Shot(const std::string& name) {
  if (!mShots.empty() && mScreen.Grab()) mScreen.SavePpm(mShots + "/" + name + ".ppm");
}

int TBenchRun::Fail(const std::string& what) {
  Shot("failed");
  std::fprintf(stderr, "%s\n", what.c_str());
  return 1;
}

bool NewPlayerToMenu(TScreen& screen, const char* name, double limitSeconds) {
  Run(std::string("xdotool type --delay 30 ") + name);
  // The result is not checked: if the button never lights, Return is pressed anyway after 10
  // seconds and the wait for the menu decides.
  WaitFor(screen, 10, [](TScreen& s) { return s.Shows({{470, 520, 0x7AAA27}}); });  // the OK button lit
  TScreen::Key("Return");
  return WaitFor(screen, limitSeconds, [](TScreen& s) { return s.Shows(kMenuScreen); }) >= 0;
}

// ---- TGame

TGame::TGame(std::string program, std::string home) : mProgram(std::move(program)), mHome(std::move(home)) {}

TGame::~TGame() { Kill(); }

// Ends a previous child first, as only one pid is kept. True means that the fork worked; a program
// that can't be executed shows up only as a child that exits with 127.
bool TGame::Start(const std::vector<std::string>& arguments) {
  Kill();
  std::vector<char*> argv;
  argv.push_back(mProgram.data());
  // execv wants writable char pointers, so the arguments are copied, and the copies have to live
  // until the call.
  std::vector<std::string> copies = arguments;
  for (std::string& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string data = mHome + "/.local/share", config = mHome + "/.config";
  // Read before the fork, so the measured times include creating the process and loading the
  // program.
  mStart = NowSeconds();
  mPid = fork();
  if (mPid == 0) {
    setenv("HOME", mHome.c_str(), 1);
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    execv(argv[0], argv.data());
    // _exit skips the stdio flush, so output buffered in the parent before the fork isn't printed
    // a second time by the child.
    _exit(127);
  }
  return mPid > 0;
}

bool TGame::Alive() {
  if (mPid <= 0) return false;
  int status;
  // A child that has ended is reaped here, and its pid is forgotten because the system may give
  // the number to another process.
  if (waitpid(mPid, &status, WNOHANG) == mPid) {
    mPid = -1;
    return false;
  }
  return true;
}

void TGame::Kill() {
  if (mPid <= 0) return;
  kill(mPid, SIGKILL);
  // Waits until the process is really gone, which also leaves no zombie. With mPid at -1 a second
  // Kill does nothing.
  waitpid(mPid, nullptr, 0);
  mPid = -1;
}

double TGame::CpuSeconds() const {
  if (mPid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(mPid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program name stands in parentheses and may itself hold spaces or a parenthesis, so fields
  // are counted from the last ")".
  size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // Fields 3.. after the name; utime and stime are fields 14 and 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  // The times are in clock ticks: at 100 ticks a second, 250 ticks are 2.5 s.
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double TGame::ResidentMb() const {
  if (mPid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(mPid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

// ---- TScreen

struct TScreen::TImpl {
  XImage* image = nullptr;
  XShmSegmentInfo shm{};
  Window game = 0;
  // Non-zero while a window is being watched; TakeFrames counts nothing without it.
  Damage damage = 0;
  // The server assigns the extension's event numbers at run time, so a report is recognised by
  // this base plus XDamageNotify.
  int damageEvent = 0;
  int frames = 0;
};

TScreen::TScreen() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return;
  mDisplay = display;
  // Xlib's default handler ends the program on an error, so one request about a closed window
  // would stop the bench.
  XSetErrorHandler(IgnoreError);
  mImpl = new TImpl;
  int screen = DefaultScreen(display);
  mImpl->image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                                 ZPixmap, nullptr, &mImpl->shm, kW, kH);
  mImpl->shm.shmid = shmget(IPC_PRIVATE, size_t(mImpl->image->bytes_per_line) * kH, IPC_CREAT | 0600);
  mImpl->shm.shmaddr = mImpl->image->data = static_cast<char*>(shmat(mImpl->shm.shmid, nullptr, 0));
  mImpl->shm.readOnly = False;
  XShmAttach(display, &mImpl->shm);
  // Marked for removal at once: the system frees the segment when its last user detaches, so even
  // a killed bench leaves none behind.
  shmctl(mImpl->shm.shmid, IPC_RMID, nullptr);
  int error;
  XDamageQueryExtension(display, &mImpl->damageEvent, &error);
}

TScreen::~TScreen() {
  if (!mDisplay) return;
  Display* display = static_cast<Display*>(mDisplay);
  XShmDetach(display, &mImpl->shm);
  shmdt(mImpl->shm.shmaddr);
  // The pixels belong to the segment detached above, so the image gives up its pointer before it
  // is destroyed.
  mImpl->image->data = nullptr;
  XDestroyImage(mImpl->image);
  XCloseDisplay(display);
  delete mImpl;
}

bool TScreen::Grab() {
  if (!mDisplay) return false;
  Display* display = static_cast<Display*>(mDisplay);
  return XShmGetImage(display, DefaultRootWindow(display), mImpl->image, 0, 0, AllPlanes) != 0;
}

uint32_t TScreen::Pixel(int x, int y) const {
  // Points outside the screen read as black, as does everything when no display was opened.
  if (!mImpl || x < 0 || y < 0 || x >= kW || y >= kH) return 0;
  return static_cast<uint32_t>(XGetPixel(mImpl->image, x, y)) & 0xFFFFFF;
}

// Compares blue, green and red separately. With a tolerance of 10, a wanted 0x5C (92) accepts 82
// to 102. An empty list matches.
bool TScreen::Shows(const std::vector<TProbe>& probes, int tolerance) const {
  for (const TProbe& p : probes) {
    uint32_t got = Pixel(p.x, p.y);
    for (int shift = 0; shift <= 16; shift += 8) {
      int a = static_cast<int>((got >> shift) & 0xFF), b = static_cast<int>((p.rgb >> shift) & 0xFF);
      if (std::abs(a - b) > tolerance) return false;
    }
  }
  return true;
}

// Samples the centres of 16-pixel squares, 64 x 48 = 3072 points. Any colour but pure black counts
// as lit, so a share above 0.25 needs more than 768 points.
double TScreen::LitShare() const {
  int lit = 0;
  for (int y = 8; y < kH; y += 16)
    for (int x = 8; x < kW; x += 16) lit += Pixel(x, y) != 0;
  return lit / double(64 * 48);
}

bool TScreen::SavePpm(const std::string& path) const {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fprintf(f, "P6\n%d %d\n255\n", kW, kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t p = Pixel(x, y);
      unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                              static_cast<unsigned char>(p)};
      std::fwrite(rgb, 1, 3, f);
    }
  // Buffered bytes may be written only at the close, so a full disk can show up here.
  return std::fclose(f) == 0;
}

// Looks only at the root's direct children, for the exact title. Returns false while the window
// doesn't exist yet, so callers can repeat it; once it is watching, it returns true at once.
bool TScreen::WatchGameWindow() {
  if (!mDisplay) return false;
  if (mImpl->damage) return true;
  Display* display = static_cast<Display*>(mDisplay);
  Window root, parent, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return false;
  for (unsigned i = 0; i < count && !mImpl->game; ++i) {
    char* name = nullptr;
    if (XFetchName(display, children[i], &name) && name) {
      if (std::strcmp(name, kTitle) == 0) mImpl->game = children[i];
      XFree(name);
    }
  }
  if (children) XFree(children);
  if (!mImpl->game) return false;
  // This level reports only when the damage goes from empty to non-empty, so presents between two
  // TakeFrames calls count as one.
  mImpl->damage = XDamageCreate(display, mImpl->game, XDamageReportNonEmpty);
  XSync(display, False);
  mImpl->frames = 0;
  return true;
}

void TScreen::ForgetGameWindow() {
  if (!mImpl) return;
  // Has to come before damage is cleared: TakeFrames then returns early, and old reports left in
  // the queue would count for the next window.
  TakeFrames();
  mImpl->game = 0;
  mImpl->damage = 0;  // freed by the server with the window
}

int TScreen::TakeFrames() {
  if (!mDisplay || !mImpl->damage) return 0;
  Display* display = static_cast<Display*>(mDisplay);
  // Each report is one change of the window from unchanged to changed: once handled, the damage
  // is emptied, so the next present reports again.
  while (XPending(display)) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type == mImpl->damageEvent + XDamageNotify) {
      ++mImpl->frames;
      XDamageSubtract(display, mImpl->damage, None, None);
    }
  }
  XFlush(display);
  int frames = mImpl->frames;
  mImpl->frames = 0;
  return frames;
}

void TScreen::Key(const char* key) { Run(std::string("xdotool key ") + key); }

void TScreen::MoveTo(int x, int y) { Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)); }

// The pointer rests on the spot before the press, as a player's does.
void TScreen::Click(int x, int y) {
  MoveTo(x, y);
  timespec rest = {0, 300000000};
  // Click returns only after this 0.3 s, so a caller that reads its clock afterwards leaves the
  // pause out of its times.
  nanosleep(&rest, nullptr);
  Run("xdotool click 1");
}

}  // namespace benchwatch
