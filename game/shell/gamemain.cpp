// Until the game's screens and the display handler exist, the main function shows the window
// and runs the event loop: a close request quits.
#include "game/shell/gamemain.h"

#include "core/platform/event.h"
#include "core/platform/platform.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/platform/platformservices.h"

#include <SDL.h>

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

SDL_Window* MainWindow() {
  TPlatform* platform = GetPlatform();
  return platform ? platform->GetImpl()->GetWindow() : nullptr;
}

// Stands in for the display handler: a shown window of the game's size is a ready display.
class TWindowDisplay : public TDisplayService {
 public:
  bool IsReady() override { return mReady; }
  bool IsFullScreen() override { return false; }
  bool SetFullScreen(bool) override { return false; }
  void GetScreenSize(int& width, int& height, bool& fullScreen) override {
    width = mWidth;
    height = mHeight;
    fullScreen = false;
  }
  void SetVSync(bool) override {}
  void ApplyCursor() override {}
  void UpdateWindowBounds() override {}
  void UpdateMouseCursor(int&, int&) override {}
  void HideMouseCursor() override {}
  void ReadDesktopMode() override {}
  void GetMousePosition(int& x, int& y) override { SDL_GetMouseState(&x, &y); }
  void ResetWorkingCount() override {}
  void Restore() override {}
  void GetViewportSize(int& width, int& height) override {
    width = mWidth;
    height = mHeight;
  }

  bool Show(int width, int height) {
    SDL_Window* window = MainWindow();
    if (!window) return false;
    mWidth = width;
    mHeight = height;
    SDL_SetWindowSize(window, width, height);
    SDL_SetWindowPosition(window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_ShowWindow(window);
    mReady = true;
    return true;
  }

 private:
  bool mReady = false;
  int mWidth = 0;
  int mHeight = 0;
};

TWindowDisplay* gDisplay = nullptr;

bool SetDisplay(int width, int height, bool, bool) { return gDisplay && gDisplay->Show(width, height); }

}  // namespace

int GameMain(TPlatform* platform, const char*) {
  TString title = platform->GetStringTable()->GetString("windowtitle");
  platform->SetWindowTitle(title.Find("#####") >= 0 ? TString("Vinzor, Marquelle and Pellund") : title);

  TWindowDisplay display;
  const bool standIn = GetDisplayService() == nullptr;
  if (standIn) {
    gDisplay = &display;
    SetDisplayService(&display);
    TPlatformLinks links = GetPlatformLinks();
    links.setDisplay = &SetDisplay;
    SetPlatformLinks(links);
  }
  platform->SetDisplayMode(kScreenWidth, kScreenHeight, false);

  TEvent event;
  for (;;) {
    platform->GetEvent(event);
    if (event.type == kEventQuit) break;
    if (event.type == kEventClose) platform->Quit(0);
  }

  if (standIn) {
    SetDisplayService(nullptr);
    gDisplay = nullptr;
  }
  return 0;
}
