// Kept apart: the system window header brings the X11 macros along.
#include "core/platform/sdl/platformimpl.h"

#include <SDL.h>
#include <SDL_syswm.h>

uintptr_t TPlatformImpl::GetWindowHandle() const {
  if (!mWindow) return 0;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
#if defined(SDL_VIDEO_DRIVER_X11)
  if (SDL_GetWindowWMInfo(mWindow, &info) && info.subsystem == SDL_SYSWM_X11)
    return static_cast<uintptr_t>(info.info.x11.window);
#endif
  return SDL_GetWindowID(mWindow);
}
