// e2e_look: the end-to-end runs' eyes, one process for a whole run. It reads request lines from the
// FIFO IN and writes one answer line for each to the FIFO OUT; the screen is read from the X server
// of DISPLAY (once per shot) and pictures from files (once while they are unchanged):
//   shot FILE WINDOW -> ok | gone | error: ...   the window's game screen (1024 x 768, the game's
//                                                 picture centred in it at the largest scale that
//                                                 fits) read once, kept and written to FILE
//   root FILE -> ok | error: ...                  the whole root window, kept and written to FILE
//   now -> seconds since 1970                     pause MILLISECONDS -> ok (after them)
//   fill FILE W H RRGGBB -> ok | error: ...       a picture of one colour written to FILE
//   at WINDOW X Y -> RX RY | gone                 the root-window pixel that reaches the game pixel
//                                                 X, Y (the first at or after its top-left edge)
//   and the questions of look::Answer about FILE (pixel, near, inkwidth, inkdiff, structured ...).
// It ends when IN is closed by every writer, or when its parent ends.
//   e2e_look IN OUT
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/prctl.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>

#include "tests/game/e2e/look/frames.h"

namespace {

int gXError = 0;
int OnXError(Display*, XErrorEvent* event) {
  gXError = event->error_code;
  return 0;
}

// The rectangle x, y, w, h of the root window read into a frame (cut to the root window; what lies
// outside it is black).
bool Grab(Display* display, int x, int y, int w, int h, look::Frame& frame, std::string& error) {
  Window root = DefaultRootWindow(display);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, root, &attributes)) {
    error = "no root window";
    return false;
  }
  frame.width = w;
  frame.height = h;
  frame.rgb.assign(size_t(w) * h * 3, 0);
  int x0 = std::max(x, 0), y0 = std::max(y, 0);
  int x1 = std::min(x + w, attributes.width), y1 = std::min(y + h, attributes.height);
  if (x0 >= x1 || y0 >= y1) return true;
  gXError = 0;
  XImage* image = XGetImage(display, root, x0, y0, unsigned(x1 - x0), unsigned(y1 - y0), AllPlanes, ZPixmap);
  XSync(display, False);
  if (!image || gXError) {
    if (image) XDestroyImage(image);
    error = "the screen can't be read";
    return false;
  }
  auto shift = [](unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++s;
    }
    return s;
  };
  auto scale = [](unsigned long value, unsigned long mask, int s) {
    unsigned long max = mask >> s;
    return uint8_t(max ? (((value & mask) >> s) * 255 + max / 2) / max : 0);
  };
  int rs = shift(image->red_mask), gs = shift(image->green_mask), bs = shift(image->blue_mask);
  bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xff0000 && image->green_mask == 0xff00 &&
                image->blue_mask == 0xff && image->byte_order == LSBFirst;
  for (int row = 0; row < y1 - y0; ++row) {
    uint8_t* dst = &frame.rgb[(size_t(row + y0 - y) * w + size_t(x0 - x)) * 3];
    if (direct) {
      const uint8_t* src = reinterpret_cast<const uint8_t*>(image->data) + size_t(row) * image->bytes_per_line;
      for (int col = 0; col < x1 - x0; ++col, src += 4, dst += 3) {
        dst[0] = src[2];
        dst[1] = src[1];
        dst[2] = src[0];
      }
    } else {
      for (int col = 0; col < x1 - x0; ++col, dst += 3) {
        unsigned long pixel = XGetPixel(image, col, row);
        dst[0] = scale(pixel, image->red_mask, rs);
        dst[1] = scale(pixel, image->green_mask, gs);
        dst[2] = scale(pixel, image->blue_mask, bs);
      }
    }
  }
  XDestroyImage(image);
  return true;
}

class Eyes {
 public:
  ~Eyes() {
    if (mDisplay) XCloseDisplay(mDisplay);
  }

  std::string Answer(const std::string& line) {
    std::string reply;
    if (look::Answer(mCache, line, reply)) return reply;
    std::istringstream in(line);
    std::string verb, path;
    in >> verb >> path;
    // The runs' clock and their waits between polls, with no process for them.
    if (verb == "now") return std::to_string(time(nullptr));
    if (verb == "pause") {
      long ms = std::strtol(path.c_str(), nullptr, 10);
      if (ms < 0 || ms > 60000) return "error: pause of " + path + " ms";
      timespec span{ms / 1000, (ms % 1000) * 1000000};
      while (nanosleep(&span, &span) != 0) {
      }
      return "ok";
    }
    if (verb == "fill") {
      // A picture of one colour, for the checks to be tried on.
      int w = 0, h = 0;
      std::string colour, error;
      if (path.empty() || !(in >> w >> h >> colour) || w < 1 || h < 1 || w > look::kMaxSide || h > look::kMaxSide ||
          colour.size() != 6 || colour.find_first_not_of("0123456789ABCDEFabcdef") != std::string::npos)
        return "error: fill needs a file, a size and a colour RRGGBB";
      look::Frame frame = look::Uniform(w, h, colour);
      if (mCache.Holds(path, frame)) return "ok";
      if (!look::WritePng(path, frame, error)) return "error: " + error;
      mCache.Put(path, std::move(frame));
      return "ok";
    }
    if (verb != "shot" && verb != "root" && verb != "at") return "error: unknown request \"" + verb + "\"";
    if (path.empty()) return "error: " + verb + " without a " + (verb == "at" ? "window" : "file");
    if (!Connect()) return "error: no X server at DISPLAY";
    if (verb == "at") return At(std::strtoul(path.c_str(), nullptr, 10), in);
    look::Frame frame;
    std::string error;
    if (verb == "root") {
      Window root = DefaultRootWindow(mDisplay);
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(mDisplay, root, &attributes) ||
          !Grab(mDisplay, 0, 0, attributes.width, attributes.height, frame, error))
        return "error: " + (error.empty() ? std::string("no root window") : error);
    } else {
      unsigned long window = 0;
      if (!(in >> window)) return "error: shot without a window";
      int x, y, w, h;
      if (!Place(Window(window), x, y, w, h)) return "gone";
      // The game's 1024 x 768 picture, centred at the largest scale that fits.
      double s = std::min(w / 1024.0, h / 768.0);
      int gx = int(x + (w - 1024 * s) / 2), gy = int(y + (h - 768 * s) / 2);
      int gw = int(1024 * s + 0.5), gh = int(768 * s + 0.5);
      if (gw <= 0 || gh <= 0) return "error: the window has no room";
      if (!Grab(mDisplay, gx, gy, gw, gh, frame, error)) return "error: " + error;
      if (gw != 1024 || gh != 768) frame = look::Resample(frame, 0, 0, gw, gh, 1024, 768);
    }
    // A still screen's poll finds its shot written already.
    if (mCache.Holds(path, frame)) return "ok";
    if (!look::WritePng(path, frame, error)) return "error: " + error;
    mCache.Put(path, std::move(frame));
    return "ok";
  }

 private:
  // The game takes a window pixel p to the game pixel (p - origin) / scale rounded down, so the
  // first window pixel at or after the game pixel's edge is the one that reaches it.
  std::string At(unsigned long window, std::istringstream& in) {
    int gameX, gameY, x, y, w, h;
    if (!(in >> gameX >> gameY)) return "error: at needs a position";
    if (!Place(Window(window), x, y, w, h)) return "gone";
    double s = std::min(w / 1024.0, h / 768.0);
    double x0 = int(x + (w - 1024 * s) / 2), y0 = int(y + (h - 768 * s) / 2);
    auto up = [](double v) { return v > std::floor(v) + 1e-6 ? int(std::floor(v)) + 1 : int(std::floor(v)); };
    return std::to_string(up(x0 + gameX * s)) + " " + std::to_string(up(y0 + gameY * s));
  }

  bool Connect() {
    if (!mDisplay) {
      mDisplay = XOpenDisplay(nullptr);
      if (mDisplay) XSetErrorHandler(OnXError);
    }
    return mDisplay != nullptr;
  }

  // The window's place on the root window and its size; false when it is gone.
  bool Place(Window window, int& x, int& y, int& w, int& h) {
    gXError = 0;
    XWindowAttributes attributes;
    Window child;
    Status got = XGetWindowAttributes(mDisplay, window, &attributes);
    XSync(mDisplay, False);
    if (!got || gXError) return false;
    if (!XTranslateCoordinates(mDisplay, window, DefaultRootWindow(mDisplay), 0, 0, &x, &y, &child)) return false;
    XSync(mDisplay, False);
    if (gXError) return false;
    w = attributes.width;
    h = attributes.height;
    return true;
  }

  Display* mDisplay = nullptr;
  look::FrameCache mCache;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: e2e_look IN OUT\n");
    return 2;
  }
  // Gone with the script that started it.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  signal(SIGPIPE, SIG_IGN);
  FILE* in = std::fopen(argv[1], "r");
  FILE* out = in ? std::fopen(argv[2], "w") : nullptr;
  if (!in || !out) {
    std::fprintf(stderr, "e2e_look: can't open %s and %s\n", argv[1], argv[2]);
    return 1;
  }
  Eyes eyes;
  char buffer[4096];
  std::string line;
  while (std::fgets(buffer, sizeof buffer, in)) {
    line += buffer;
    if (line.empty() || line.back() != '\n') continue;
    line.pop_back();
    std::string reply = eyes.Answer(line);
    line.clear();
    for (char& c : reply)
      if (c == '\n') c = ' ';
    if (std::fprintf(out, "%s\n", reply.c_str()) < 0 || std::fflush(out) != 0) break;
  }
  return 0;
}
