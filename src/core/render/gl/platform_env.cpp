// The display back end's environment over the live platform and its SDL window.
#include "core/render/displayenv.h"
#include "core/render/gl/gl_device.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "core/platform/commandline.h"
#include "core/platform/platform.h"
#include "core/platform/platformtime.h"
#include "core/platform/portal.h"
#include "core/platform/sdl/platformimpl.h"
#include "core/platform/sdl/sdlmessagequeue.h"
#include "core/platform/systemnotice.h"
#include "core/platform/tasks.h"
#include "core/render/texture.h"

namespace {

// The live platform's system side: the SDL platform is the only one this back end runs on.
TPlatformImpl* Impl() {
  // The cast is unchecked, so it relies on the platform's implementation being a TPlatformImpl.
  // Null comes back while there is no platform, and the methods below test for it before using the
  // result.
  TPlatform* platform = GetPlatform();
  return platform ? static_cast<TPlatformImpl*>(platform->GetImpl()) : nullptr;
}

// Looks the platform up again on each call instead of keeping a pointer, so the one static
// instance can be used while no platform exists. Queries then fall back to false or another
// neutral answer, and most actions do nothing. The only state held here is the cursor made by
// SetSystemCursorImage.
class TPlatformEnvironment final : public TDisplayEnvironment {
 public:
  bool HasPlatform() override { return GetPlatform() != nullptr; }
  TDeviceWindow* GetWindow() override { return DeviceWindow(Window()); }
  bool IsActive() override { return Impl() && Impl()->mActive; }
  bool IsAppActivePending() override { return Impl() && Impl()->mAppActivePending; }
  bool IsAppActive() override { return Impl() && Impl()->mAppActive; }
  bool IsMinimized() override { return Impl() && Impl()->mMinimized; }
  bool IsForeground() override { return Impl() && Impl()->IsForeground(); }

  bool IsHosted() override { return Impl() && Impl()->IsHosted(); }
  bool IsHostLayoutTest() override { return Impl() && Impl()->IsHostLayoutTest(); }
  bool HasExternalWindowParent() override { return Impl() && Impl()->GetExternalWindowParent() != 0; }
  bool IsExternalWindowAlive() override {
    return Impl() && GetHostWindowLink()->IsWindow(Impl()->GetExternalWindowParent());
  }
  float GetViewScale() override {
    // Stays 1 when there is no platform to ask.
    float scale = 1.0f;
    if (Impl()) Impl()->GetViewportScale(scale);
    return scale;
  }
  // The leading :: picks the global function; without it the method would call itself.
  bool IsContainerMode() override { return ::IsContainerMode(); }
  bool IsTravoEdition() override { return ::IsTravoEdition(); }

  uint32_t GetTimer() override {
    // Without a platform the time comes straight from PlatformTimer.
    return static_cast<uint32_t>(GetPlatform() ? GetPlatform()->GetTimer() : PlatformTimer());
  }
  // A negative wait becomes 0, since casting -1 to unsigned would ask for 4294967295.
  void Sleep(int ms) override { PlatformSleep(ms > 0 ? static_cast<uint32_t>(ms) : 0); }
  void Notify(const TDisplayNotice& notice) override { NotifySystem(notice); }

  void SetDisplayReadyPending() override {
    if (Impl()) Impl()->mDisplayReadyPending = 1;
  }
  void RunRestoreTasks() override {
    if (GetPlatform()) GetPlatform()->GetRestoreTasks().Run(0);
  }
  void RestoreCursors() override {
    if (GetPlatform()) GetPlatform()->RestoreCursors();
  }
  void SelectSystemCursor() override {
    if (GetPlatform()) GetPlatform()->SetCursor(nullptr, 2, 2, false);
  }
  bool HasWindowManager() override { return GetPlatform() && GetPlatform()->GetWindowManager(); }
  bool IsMovieLocked() override {
    TWindowManagerService* manager = GetPlatform() ? GetPlatform()->GetWindowManager() : nullptr;
    return manager && manager->IsMovieLocked();
  }
  void InvalidateWindows() override {
    if (TWindowManagerService* manager = GetPlatform() ? GetPlatform()->GetWindowManager() : nullptr)
      manager->Invalidate();
  }

  bool GetWindowRect(TRect& rect) override {
    // rect is written only on success. A 640 x 480 window at (100, 50) gives (100, 50, 740, 530).
    SDL_Window* window = Window();
    if (!window) return false;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    rect = TRect(x, y, x + w, y + h);
    return true;
  }
  bool GetMonitorArea(const TRect& rect, bool workArea, TRect& area) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Rect r{rect.left, rect.top, rect.Width(), rect.Height()};
    int index = SDL_GetRectDisplayIndex(&r);
    // SDL reports failure as a negative index; the first display is used then.
    if (index < 0) index = 0;
    SDL_Rect bounds;
    if ((workArea ? SDL_GetDisplayUsableBounds(index, &bounds) : SDL_GetDisplayBounds(index, &bounds)) != 0)
      return false;
    area = TRect(bounds.x, bounds.y, bounds.x + bounds.w, bounds.y + bounds.h);
    return true;
  }
  void MoveWindow(int x, int y) override {
    if (SDL_Window* window = Window()) SDL_SetWindowPosition(window, x, y);
  }
  void ShowWindow(bool activate) override {
    SDL_Window* window = Window();
    if (!window) return;
    SDL_ShowWindow(window);
    // Raising also asks for input focus, so it is left to callers that want activation.
    if (activate) SDL_RaiseWindow(window);
  }
  void GetMouseInWindow(int& x, int& y) override {
    // Both start at 0 so that the caller gets a defined point even when SDL video is not running.
    x = y = 0;
    if (SdlPointerInWindow(x, y)) return;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GetMouseState(&x, &y);
  }
  bool IsMouseInWindow() override {
    SDL_Window* window = Window();
    return window && SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetMouseFocus() == window;
  }

  void AddRestoreTask(TTask* task) override {
    if (GetPlatform())
      GetPlatform()->GetRestoreTasks().Add(task);
    else
      delete task;
  }
  void ShowSystemCursor(bool show) override {
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
  }
  // pixels is either null, which selects SDL's default cursor, or 32 x 32 words of 0xAARRGGBB. On
  // failure the cursor in use stays as it was.
  bool SetSystemCursorImage(const uint32_t* pixels, int hotX, int hotY) override {
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Cursor* made = nullptr;
    if (pixels) {
      // The surface borrows the caller's pixels, and SDL_FreeSurface does not free them. The cast
      // only drops const for SDL's signature.
      SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), 32, 32, 32, 32 * 4,
                                                                SDL_PIXELFORMAT_ARGB8888);
      if (surface) {
        // The hot spot has to lie inside the image, so 40 becomes 31 and -3 becomes 0.
        made = SDL_CreateColorCursor(surface, std::clamp(hotX, 0, 31), std::clamp(hotY, 0, 31));
        SDL_FreeSurface(surface);
      }
      if (!made) return false;
    }
    // The new cursor is set before the previous one is freed, so the cursor being destroyed is no
    // longer the current one.
    SDL_SetCursor(made ? made : SDL_GetDefaultCursor());
    if (mMadeCursor) SDL_FreeCursor(mMadeCursor);
    mMadeCursor = made;
    return true;
  }

 private:
  static SDL_Window* Window() { return Impl() ? Impl()->GetWindow() : nullptr; }

  // Owned here; null while SDL's default cursor is in use, as that one is not ours to free.
  SDL_Cursor* mMadeCursor = nullptr;
};

}  // namespace

TDisplayEnvironment* PlatformDisplayEnvironment() {
  // Built on the first call and kept until the program ends; callers share it and must not delete
  // it.
  static TPlatformEnvironment environment;
  return &environment;
}
