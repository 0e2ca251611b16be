// Opens a 1024 x 768 window, clears it and draws a textured quad through the GL device, then
// checks a screenshot of the X screen (ImageMagick's import): windowed first, then full screen,
// where the picture is scaled to the screen and letterboxed. The server runs no window manager:
// the full-screen window covers the screen without SDL being asked for full screen, which it is
// once the root window names a window manager. Run by run_window_check.sh under xvfb-run with a
// 1280 x 1024 screen. Exit code 0 when every checked pixel is right.
#include "core/render/gl/gl_device.h"
#include "core/render/gl/window_manager.h"
#include "tests/core/render/gl/device_test_util.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#undef None  // the X library's macro; the device's enumerations have a None of their own
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr uint32_t kClear = 0xFF2040C0u;
constexpr uint32_t kQuadrants[4] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u};
constexpr int kQuadLeft = 100, kQuadTop = 100, kQuadSize = 256;

int gFailures = 0;

struct TScreenshot {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
  uint32_t At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
    return 0xFF000000u | p[0] << 16 | p[1] << 8 | p[2];
  }
};

bool TakeScreenshot(const std::string& path, TScreenshot& shot) {
  std::string target = "ppm:" + path;
  const char* argv[] = {"import", "-window", "root", "-depth", "8", target.c_str(), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, "import", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxValue = 0;
  in >> magic >> shot.width >> shot.height >> maxValue;
  in.get();
  if (magic != "P6" || maxValue != 255 || shot.width <= 0 || shot.height <= 0 || shot.width > 8192 ||
      shot.height > 8192)
    return false;
  shot.rgb.resize(static_cast<size_t>(shot.width) * shot.height * 3);
  in.read(reinterpret_cast<char*>(shot.rgb.data()), static_cast<std::streamsize>(shot.rgb.size()));
  return static_cast<bool>(in);
}

void Expect(const TScreenshot& shot, int x, int y, uint32_t expected, const char* what) {
  uint32_t got = shot.At(x, y);
  if (got != expected) {
    std::printf("FAIL %s at (%d, %d): %08X, expected %08X\n", what, x, y, got, expected);
    ++gFailures;
  }
}

bool DrawFrame(TDisplayDevice& device, TSurfaceHandle texture) {
  if (DevFailed(device.BeginScene())) return false;
  device.Clear(DevClearTarget | DevClearZBuffer, kClear, 1.0f, 0);
  device.SetRenderState(TRenderState::ZEnable, 0);
  device.SetRenderState(TRenderState::CullMode, DevValue(TCull::None));
  device.SetTexture(texture);
  auto projection = PixelProjection(1024, 768);
  device.SetTransform(TTransform::Projection, projection.data());
  auto quad = Quad(kQuadLeft, kQuadTop, kQuadLeft + kQuadSize, kQuadTop + kQuadSize, 0xFFFFFFFFu);
  device.DrawPrimitive(TPrimitive::TriangleFan, TVertexLayout::Lit, quad.data(), 4);
  device.EndScene();
  return DevSucceeded(device.Present());
}

// Shows frames until the X server has mapped and sized the window as asked (at most about 4 s).
bool Show(TDisplayDevice& device, TSurfaceHandle texture, SDL_Window* window, int width, int height) {
  for (int frame = 0; frame < 200; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
    }
    if (!DrawFrame(device, texture)) return false;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (frame >= 5 && w == width && h == height) return DrawFrame(device, texture);
    SDL_Delay(20);
  }
  std::printf("FAIL the window never reached %d x %d\n", width, height);
  return false;
}

// Picture pixel (px, py) lands at window pixel (ox + px * s, oy + py * s).
void CheckPicture(const TScreenshot& shot, int ox, int oy, float s) {
  auto at = [&](int px, int py, uint32_t expected, const char* what) {
    Expect(shot, ox + static_cast<int>(px * s), oy + static_cast<int>(py * s), expected, what);
  };
  at(10, 10, kClear, "clear colour");
  at(1000, 700, kClear, "clear colour");
  at(kQuadLeft + 20, kQuadTop + 20, kQuadrants[0], "quad top-left texel");
  at(kQuadLeft + kQuadSize - 20, kQuadTop + 20, kQuadrants[1], "quad top-right texel");
  at(kQuadLeft + 20, kQuadTop + kQuadSize - 20, kQuadrants[2], "quad bottom-left texel");
  at(kQuadLeft + kQuadSize - 20, kQuadTop + kQuadSize - 20, kQuadrants[3], "quad bottom-right texel");
  at(kQuadLeft + kQuadSize + 4, kQuadTop + 20, kClear, "right of the quad");
}

// The display's very first frame fills the window: the window was made at another size, and the
// GL context made on it must not keep buffers of that size behind it. Polls the screen until the
// frame's quad shows, then looks at the window's far corner.
bool CheckFirstFrame(TDisplayDevice& device, TSurfaceHandle texture, SDL_Window* window, const std::string& dir) {
  if (!DrawFrame(device, texture)) return false;
  int x = 0, y = 0;
  SDL_GetWindowPosition(window, &x, &y);
  TScreenshot shot;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (!TakeScreenshot(dir + "/first.ppm", shot)) return false;
    if (shot.At(x + kQuadLeft + 20, y + kQuadTop + 20) == kQuadrants[0]) {
      Expect(shot, x + 1000, y + 700, kClear, "the first frame's far corner");
      return true;
    }
    SDL_Delay(20);
  }
  std::printf("FAIL the first frame never showed\n");
  ++gFailures;
  return true;
}

// Sets up the display and the 2 x 2 texture of the quad.
bool SetUp(TDisplayDevice& device, const TDisplayParams& params, TSurfaceHandle& texture,
           const std::string& firstFrameDir = "") {
  const uint32_t* texels = kQuadrants;
  int width = params.width, height = params.height;
  SDL_Rect bounds;
  if (params.fullScreen && SDL_GetDisplayBounds(0, &bounds) == 0) {
    width = bounds.w;
    height = bounds.h;
  }
  return DevSucceeded(device.CreateDisplay(params)) &&
         DevSucceeded(device.CreateSurface(TSurfaceKind::Texture, 2, 2, TDevFormat::A8R8G8B8, false, &texture)) &&
         DevSucceeded(device.LoadFromMemory(texture, nullptr, texels, 8)) &&
         (firstFrameDir.empty() || CheckFirstFrame(device, texture, SdlWindow(params.window), firstFrameDir)) &&
         Show(device, texture, SdlWindow(params.window), width, height);
}

// Names (or, with false, stops naming) a window manager's check window on the root window, as a
// window manager following the freedesktop hints does.
void NameWindowManager(SDL_Window* window, bool on) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = info.info.x11.display;
  Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
  if (on) {
    Window self = info.info.x11.window;
    XChangeProperty(display, DefaultRootWindow(display), check, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&self), 1);
  } else {
    XDeleteProperty(display, DefaultRootWindow(display), check);
  }
  XSync(display, False);
}

void CheckWindowManagerProbe(SDL_Window* window) {
  if (WindowManagerRuns(window)) {
    std::printf("FAIL a window manager was seen on a server that runs none\n");
    ++gFailures;
  }
  if (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) {
    std::printf("FAIL SDL was asked for full screen with no window manager to honour it\n");
    ++gFailures;
  }
  NameWindowManager(window, true);
  if (!WindowManagerRuns(window)) {
    std::printf("FAIL the window manager named on the root window was not seen\n");
    ++gFailures;
  }
  NameWindowManager(window, false);
  if (WindowManagerRuns(window)) {
    std::printf("FAIL a window manager was still seen after the root window stopped naming it\n");
    ++gFailures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : ".";
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    std::printf("FAIL no display: %s\n", SDL_GetError());
    return 1;
  }
  // Made smaller than the display, as the program makes its window before the display mode.
  SDL_Window* window = SDL_CreateWindow("device check", 40, 50, 480, 360, SDL_WINDOW_OPENGL);
  if (!window) {
    std::printf("FAIL no window: %s\n", SDL_GetError());
    return 1;
  }
  int result = 1;
  {
    auto device = CreateGlDevice();
    TDisplayParams params;
    params.window = DeviceWindow(window);
    TSurfaceHandle texture;
    TScreenshot shot;
    if (!SetUp(*device, params, texture, dir)) {
      std::printf("FAIL windowed display\n");
    } else if (!TakeScreenshot(dir + "/windowed.ppm", shot)) {
      std::printf("FAIL screenshot\n");
    } else {
      int x = 0, y = 0;
      SDL_GetWindowPosition(window, &x, &y);
      std::printf("window at %d, %d on a %d x %d screen\n", x, y, shot.width, shot.height);
      CheckPicture(shot, x, y, 1.0f);
      Expect(shot, x + 1024 + 2, y + 10, 0xFF000000u, "screen right of the window");

      params.fullScreen = true;
      if (!SetUp(*device, params, texture)) {
        std::printf("FAIL full-screen display\n");
      } else if (!TakeScreenshot(dir + "/fullscreen.ppm", shot)) {
        std::printf("FAIL screenshot\n");
      } else {
        // The picture scaled to fit the screen, centred, with black bars.
        float s = std::min(shot.width / 1024.0f, shot.height / 768.0f);
        int ox = (shot.width - static_cast<int>(1024 * s + 0.5f)) / 2;
        int oy = (shot.height - static_cast<int>(768 * s + 0.5f)) / 2;
        std::printf("full screen: scale %.3f, offset %d, %d\n", s, ox, oy);
        CheckPicture(shot, ox, oy, s);
        if (oy > 1) {
          Expect(shot, shot.width / 2, oy / 2, 0xFF000000u, "bar above");
          Expect(shot, shot.width / 2, shot.height - 1 - oy / 2, 0xFF000000u, "bar below");
        }
        CheckWindowManagerProbe(window);
        result = gFailures == 0 ? 0 : 1;
      }
    }
  }
  SDL_DestroyWindow(window);
  // No SDL_Quit: it unloads the GL driver, whose own allocations the leak checker then reports
  // as unreachable. The process ends here.
  std::printf("%s\n", result == 0 ? "window check passed" : "window check failed");
  return result;
}
