// fxview: shows a particle effect, for people who write effects.
//   fxview SPEC.lua [--size WxH] [--frames N --png OUT.png]
// With --png the effect runs N frames of 16 ms headless and the last one is written as a PNG;
// without it the effect plays in a window until it is closed (space restarts it).
#include <SDL.h>
#include <png.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/particles/fxsprite.h"
#include "core/platform/file.h"
#include "core/platform/log.h"
#include "core/platform/platformtime.h"
#include "core/platform/tasks.h"
#include "core/render/dxdisplayhandler.h"
#include "core/render/gl/gl_device.h"
#include "core/render/renderer.h"
#include "core/render/sprites/animatedsprite.h"

namespace {

// Parses the command line, indexes the folder the effect's files come from, brings up a GL display
// and drives one effect sprite through a task list. In both modes a frame is a task run followed
// by DrawFrame; PNG mode swaps the clock for this counter, so time there moves only when the frame
// loop adds to it. The finished picture is read from the back buffer and handed to WritePng.
// Sprites, tasks and assets live in an inner scope that ends before the renderer and the device
// go.
uint32_t gFakeNow = 0;
uint32_t FakeTime() { return gFakeNow; }

const TColor kBackground(0.09f, 0.09f, 0.11f, 1);

int Usage() {
  std::fprintf(stderr, "usage: fxview SPEC.lua [--size WxH] [--frames N --png OUT.png]\n");
  return 2;
}

// Expects w * h packed pixels with red in bits 16-23, green in 8-15 and blue in 0-7; the top byte
// is dropped. 0xFF16161C becomes the bytes 16 16 1C.
bool WritePng(const char* path, const std::vector<uint32_t>& pixels, int w, int h) {
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports an error by jumping back to this point, so this branch does the cleanup for the
  // calls below.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<unsigned char> row(size_t(w) * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
      row[size_t(x) * 3] = uint8_t(p >> 16);
      row[size_t(x) * 3 + 1] = uint8_t(p >> 8);
      row[size_t(x) * 3 + 2] = uint8_t(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only on close, so a failed close counts as a failed write.
  return std::fclose(f) == 0;
}

// Copies row by row because the locked surface's pitch can be wider than w * 4, while the result
// has no gaps. A failed lock gives zeros at the full size, which WritePng can still index.
std::vector<uint32_t> ReadBackBuffer(TDisplayDevice& device, int w, int h) {
  std::vector<uint32_t> out(size_t(w) * size_t(h), 0);
  TLockedRect lock;
  TSurfaceHandle back = device.GetBackBuffer();
  if (DevFailed(device.Lock(back, nullptr, &lock))) return out;
  for (int y = 0; y < h; ++y)
    std::memcpy(&out[size_t(y) * size_t(w)], static_cast<const uint8_t*>(lock.bits) + y * lock.pitch, size_t(w) * 4);
  device.Unlock(back);
  return out;
}

void DrawFrame(TRenderer* renderer, TSprite& root, int w, int h) {
  renderer->FillRect(TRect(0, 0, w, h), kBackground, nullptr);
  // A refused BeginDraw skips the frame and must not be paired with EndDraw.
  if (!renderer->BeginDraw(false)) return;
  {
    // The inner block ends this scope object before EndDraw is called.
    T2dDrawScope scope;
    root.Draw(IdentitySpec(), -1);
  }
  renderer->EndDraw(true);
}

}  // namespace

int main(int argc, char** argv) {
  const char* spec = nullptr;
  const char* pngPath = nullptr;
  int frames = 120, width = 640, height = 480;
  // An option that needs a value but comes last falls through to the usage message, as does a
  // second effect name.
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--png" && i + 1 < argc) {
      pngPath = argv[++i];
    } else if (a == "--frames" && i + 1 < argc) {
      frames = std::atoi(argv[++i]);
    } else if (a == "--size" && i + 1 < argc) {
      if (std::sscanf(argv[++i], "%dx%d", &width, &height) != 2) return Usage();
    } else if (!spec && a.size() > 0 && a[0] != '-') {
      spec = argv[i];
    } else {
      return Usage();
    }
  }
  // atoi gives 0 for text that is not a number, so the frames < 1 test catches that too.
  if (!spec || frames < 1 || width < 16 || height < 16 || width > 4096 || height > 4096) return Usage();
  // Files are found through the asset index: an effect under an "assets" folder sees the game's
  // assets under their game names; any other effect sees its own folder.
  std::string specName = spec;
  // Only a whole folder name counts: "game/assets/fx/a.lua" gives the root "game/" and the name
  // "fx/a.lua" (7 is the length of "assets/"), while "myassets/a.lua" takes the other branch.
  size_t assets = specName.rfind("assets/");
  if (assets != std::string::npos && (assets == 0 || specName[assets - 1] == '/')) {
    SetRootFolder(TString(specName.substr(0, assets).c_str()));
    ScanAssetFolder("assets", "");
    specName = specName.substr(assets + 7);
  } else {
    size_t slash = specName.rfind('/');
    ScanAssetFolder(slash == std::string::npos ? TString(".") : TString(specName.substr(0, slash).c_str()),
                    slash == std::string::npos ? TString("./") : TString());
    if (slash == std::string::npos) specName = "./" + specName;
  }
  // Points into specName, which must stay unchanged from here on: start() reads spec again at each
  // restart.
  spec = specName.c_str();
  // The engine's log lines (script errors, missing textures) go to the standard error stream.
  TLogCapture log;

  SDL_Window* window = nullptr;
  if (!pngPath) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
      std::fprintf(stderr, "fxview: no window: %s\n", SDL_GetError());
      return 1;
    }
    window = SDL_CreateWindow((std::string("fxview - ") + spec).c_str(), SDL_WINDOWPOS_CENTERED,
                              SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_OPENGL);
    if (!window) {
      std::fprintf(stderr, "fxview: no window: %s\n", SDL_GetError());
      return 1;
    }
  } else {
    // Installed before the device, tasks and sprites exist, so none of them sees the real clock
    // first. The first frame runs at 1016, and 40 frames end at 1640.
    gFakeNow = 1000;
    SetPlatformTimeSource(&FakeTime);
  }

  std::unique_ptr<TDisplayDevice> device = CreateGlDevice();
  TDisplayParams params;
  params.window = DeviceWindow(window);
  params.width = width;
  params.height = height;
  if (DevFailed(device->CreateDisplay(params))) {
    std::fprintf(stderr, "fxview: the display could not be made\n");
    return 1;
  }
  TRenderer* renderer = TRenderer::Instance();
  TDisplayHandler::Instance()->AttachDevice(device.get());
  renderer->PushClipRect(TRect(0, 0, width, height));

  int status = 0;
  {
    TAssetManager assets;
    TTaskList tasks;
    // The class keeps a pointer to this local list, so it has to be cleared before the scope ends.
    TAnimatedSprite::SetTaskList(&tasks);
    std::shared_ptr<TSprite> root = TSprite::Create(0);
    // Shared by the first load and the space key: drops the old effect and builds a new one from
    // the script. An empty spec means the load failed; at startup that ends the program, on a
    // restart it only prints the message.
    auto start = [&]() {
      root->RemoveAllChildren();
      std::shared_ptr<TFxSprite> fx = TFxSprite::Create(0, spec, nullptr);
      // Row 2 of the matrix holds the translation. A 200x160 picture puts the effect at (100,
      // 112), leaving more room above it than below.
      fx->mSpec.mTransform.m[2][0] = float(width) / 2;
      fx->mSpec.mTransform.m[2][1] = float(height) * 0.7f;
      root->AddChild(fx);
      if (fx->GetSpec().Length() == 0) {
        std::fprintf(stderr, "fxview: %s could not be loaded\n", spec);
        return false;
      }
      return true;
    };
    if (!start()) {
      status = 1;
    } else if (pngPath) {
      for (int i = 0; i < frames; ++i) {
        gFakeNow += 16;
        tasks.Run(0);
        DrawFrame(renderer, *root, width, height);
      }
      if (!WritePng(pngPath, ReadBackBuffer(*device, width, height), width, height)) {
        std::fprintf(stderr, "fxview: %s could not be written\n", pngPath);
        status = 1;
      }
    } else {
      bool running = true;
      while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
          if (event.type == SDL_QUIT) running = false;
          if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) running = false;
          if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_SPACE) start();
        }
        tasks.Run(0);
        DrawFrame(renderer, *root, width, height);
        // Printed and cleared once a frame so a line shows up while the effect plays and is not
        // repeated.
        for (const std::string& line : log.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
        log.Clear();
        SDL_Delay(15);
      }
    }
    // The sprites go first, while the task list and the assets still exist; then the list is
    // emptied and the class lets go of it.
    root.reset();
    tasks.RemoveAll();
    TAnimatedSprite::SetTaskList(nullptr);
  }
  // Prints what the window loop has not: the whole log in PNG mode or after a failed start, and
  // lines logged during teardown.
  for (const std::string& line : log.Lines()) std::fprintf(stderr, "%s\n", line.c_str());
  // Teardown runs against the order of creation: the renderer before its device, the device before
  // the window it draws to.
  TRenderer::Destroy();
  device.reset();
  if (window) SDL_DestroyWindow(window);
  if (window) SDL_Quit();
  return status;
}
