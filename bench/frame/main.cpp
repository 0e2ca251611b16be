// The reference frame load through the engine's API as a game draws it: a 1024 x 768 background,
// 200 rotated alpha-blended 128-pixel sprites and 2,000 additive 16-pixel particles a frame,
// vsync off. 30 warm-up frames, then 300 timed ones; prints the mean frame time, the CPU time per
// frame and the peak resident size. "--headless" draws without a window (EGL).
// "--dump file.ppm" writes the last frame. "--parts" picks the parts drawn, to see what each
// costs: b the background, s the sprites, p the particles (default bsp).
//   bench_frame [--headless] [--frames N] [--dump file.ppm] [--parts bsp]
#include <SDL2/SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/gl_device.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace {

using TexturePtr = std::shared_ptr<TTexture>;

// Calls pixel once per texel with u = x / w and v = y / h, so both run from 0 up to just under 1
// (127/128 in the last column of a 128-wide image). Returns null when the texture can't be created
// or locked; main checks its three images together.
template <typename F>
TexturePtr MakeImage(int w, int h, F pixel) {
  TexturePtr t = TTexture::Create(w, h, true);
  uint32_t* pixels = nullptr;
  int pitch = 0;
  if (!t || !t->Lock(pixels, pitch)) return nullptr;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float r, g, b, a;
      pixel(static_cast<float>(x) / w, static_cast<float>(y) / h, r, g, b, a);
      // Clamps before scaling, so a channel can't spill into its neighbour when the four are
      // packed as ARGB. Rounds to nearest: 0.5 becomes 127.5, then 128.
      auto c = [](float v) { return static_cast<uint32_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
      // This pitch steps a uint32_t pointer, so it counts pixels, unlike the byte pitch of the
      // back buffer read in main.
      pixels[y * pitch + x] = c(a) << 24 | c(r) << 16 | c(g) << 8 | c(b);
    }
  t->Unlock();
  return t;
}

// User plus system time, for the whole process by default or for the calling thread with
// RUSAGE_THREAD. Only differences between two calls are used.
double CpuSeconds(int who = RUSAGE_SELF) {
  rusage usage;
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  int timed = 300;
  const char* dump = nullptr;
  std::string parts = "bsp";
  // An option that takes a value consumes the next word through ++i; as the last word, without a
  // value, it is ignored and the default stays.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--headless") == 0) headless = true;
    if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) timed = std::atoi(argv[++i]);
    if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc) dump = argv[++i];
    if (std::strcmp(argv[i], "--parts") == 0 && i + 1 < argc) parts = argv[++i];
  }
  constexpr int kW = 1024, kH = 768, kWarmUp = 30;
  const bool drawBackground = parts.find('b') != std::string::npos;
  const bool drawSprites = parts.find('s') != std::string::npos;
  const bool drawParticles = parts.find('p') != std::string::npos;

  // Stays null when headless; DeviceWindow then gets the null, and the frame loop polls no events.
  SDL_Window* window = nullptr;
  if (!headless) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "no video: %s\n", SDL_GetError());
      return 1;
    }
    window = SDL_CreateWindow("frame bench", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kW, kH,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (!window) {
      std::fprintf(stderr, "no window: %s\n", SDL_GetError());
      return 1;
    }
  }
  std::unique_ptr<TDisplayDevice> device = CreateGlDevice();
  TDisplayParams params;
  params.window = DeviceWindow(window);
  params.width = kW;
  params.height = kH;
  params.keepWindowLayout = true;
  // With vsync on, the mean would show the monitor's refresh (16.7 ms at 60 Hz) instead of the
  // cost of drawing.
  device->SetVSync(false);
  if (DevFailed(device->CreateDisplay(params))) {
    std::fprintf(stderr, "no display\n");
    return 1;
  }
  TRenderer* renderer = TRenderer::Instance();
  // The handler gets a plain pointer while the unique_ptr keeps ownership, so the device has to
  // outlive its use there.
  TDisplayHandler::Instance()->AttachDevice(device.get());
  renderer->ResetClipRect(TRect(0, 0, kW, kH));

  TexturePtr background = MakeImage(kW, kH, [](float u, float v, float& r, float& g, float& b, float& a) {
    r = u, g = v, b = 0.5f, a = 1;
  });
  // A hard-edged disc: the radius is the root of 0.2, about 0.447 of the width or 57 pixels, and
  // alpha is 0 outside it.
  TexturePtr sprite = MakeImage(128, 128, [](float u, float v, float& r, float& g, float& b, float& a) {
    float dx = u - 0.5f, dy = v - 0.5f;
    r = 1, g = u, b = v, a = dx * dx + dy * dy < 0.2f ? 1.0f : 0.0f;
  });
  // Alpha falls from 1 at the centre to 0 at distance 0.5 (1 - 4 * 0.25). Towards the corners the
  // formula goes negative, to -1 at the far one, hence the fmax.
  TexturePtr dot = MakeImage(16, 16, [](float u, float v, float& r, float& g, float& b, float& a) {
    float dx = u - 0.5f, dy = v - 0.5f;
    r = g = b = 1, a = std::fmax(0.0f, 1 - 4 * (dx * dx + dy * dy));
  });
  if (!background || !sprite || !dot) {
    std::fprintf(stderr, "no textures\n");
    return 1;
  }
  // The fixed seed gives the same layout on every run of a build, so the figures of two runs can
  // be compared.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  struct TThing {
    float x, y, angle;
  };
  std::vector<TThing> sprites(200), particles(2000);
  for (TThing& s : sprites) s = {unit(random) * kW, unit(random) * kH, unit(random) * 6.28f};
  for (TThing& p : particles) p = {unit(random) * kW, unit(random) * kH, 0};

  using TClock = std::chrono::steady_clock;
  TClock::time_point start;
  double cpuStart = 0, ownStart = 0;
  for (int frame = 0; frame < kWarmUp + timed; ++frame) {
    // Frames 0 to 29 are the warm-up; the clocks start just before frame 30 is drawn.
    if (frame == kWarmUp) {
      start = TClock::now();
      cpuStart = CpuSeconds();
      ownStart = CpuSeconds(RUSAGE_THREAD);
    }
    if (window) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
      }
    }
    if (!renderer->BeginDraw(false)) continue;
    renderer->Begin2d();
    renderer->SetBlendMode(0);
    if (drawBackground) background->DrawAt(kW / 2.0f, kH / 2.0f, 1, 1, 0, 0);
    // The angles advance even when the sprites are left out, as the particles' positions do below,
    // so a run with fewer parts differs by the drawing alone.
    for (TThing& s : sprites) {
      s.angle += 0.01f;
      if (drawSprites) sprite->DrawAt(s.x, s.y, 1, 1, s.angle, 0);
    }
    renderer->SetBlendMode(2);
    for (TThing& p : particles) {
      // Wraps at the bottom edge: 767.5 moves to 768.5 and comes back as 0.5.
      p.y = std::fmod(p.y + 1, static_cast<float>(kH));
      // DrawAt places the image's centre, so adding half of 16 makes the stored position the dot's
      // top left corner.
      if (drawParticles) dot->DrawAt(p.x + 8, p.y + 8, 1, 1, 0, 0);
    }
    renderer->End2d();
    renderer->EndDraw(true);
  }
  // Finish the GPU's work before the clock stops: read one pixel back.
  TLockedRect lock;
  if (DevSucceeded(device->Lock(device->GetBackBuffer(), nullptr, &lock))) {
    if (FILE* out = dump ? std::fopen(dump, "wb") : nullptr) {
      std::fprintf(out, "P6\n%d %d\n255\n", kW, kH);
      for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
          // Here the pitch is in bytes and a pixel is four of them, blue first; PPM wants red,
          // green, blue, so they are written in reverse.
          const uint8_t* p = static_cast<const uint8_t*>(lock.bits) + y * lock.pitch + x * 4;
          std::fputc(p[2], out), std::fputc(p[1], out), std::fputc(p[0], out);
        }
      std::fclose(out);
    }
    device->Unlock(device->GetBackBuffer());
  }
  double seconds = std::chrono::duration<double>(TClock::now() - start).count();
  double cpu = CpuSeconds() - cpuStart;
  // The process time less this figure is what other threads used.
  double own = CpuSeconds(RUSAGE_THREAD) - ownStart;
  // Linux gives ru_maxrss in kilobytes, so dividing by 1024 below makes megabytes.
  rusage usage;
  getrusage(RUSAGE_SELF, &usage);
  std::printf("mean frame %.2f ms, cpu %.2f ms/frame (drawing thread %.2f), peak rss %ld MB (%s)\n",
              seconds * 1000 / timed, cpu * 1000 / timed, own * 1000 / timed, usage.ru_maxrss / 1024,
              headless ? "headless" : "window");
  // Textures go first, then the renderer, and the device last, so that nothing made on the device
  // is released after it.
  background.reset();
  sprite.reset();
  dot.reset();
  TRenderer::Destroy();
  device.reset();
  return 0;
}
