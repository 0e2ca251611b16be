// Kept apart: the system window header brings the X11 macros along.
#include "core/render/gl/window_manager.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>

bool WindowManagerRuns(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
  // SDL loads the X library itself; its functions are looked up in the copy already loaded.
  void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!x11) return true;
  using TInternAtom = Atom (*)(Display*, const char*, Bool);
  using TDefaultRoot = Window (*)(Display*);
  using TGetProperty = int (*)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                               unsigned long*, unsigned char**);
  using TFree = int (*)(void*);
  auto internAtom = reinterpret_cast<TInternAtom>(dlsym(x11, "XInternAtom"));
  auto defaultRoot = reinterpret_cast<TDefaultRoot>(dlsym(x11, "XDefaultRootWindow"));
  auto getProperty = reinterpret_cast<TGetProperty>(dlsym(x11, "XGetWindowProperty"));
  auto freeData = reinterpret_cast<TFree>(dlsym(x11, "XFree"));
  bool runs = true;
  if (internAtom && defaultRoot && getProperty && freeData) {
    Display* display = info.info.x11.display;
    // Only an existing atom: a display where no window manager ever ran has none.
    const Atom check = internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    runs = false;
    if (check != None) {
      Atom type = None;
      int format = 0;
      unsigned long count = 0, after = 0;
      unsigned char* data = nullptr;
      if (getProperty(display, defaultRoot(display), check, 0, 1, False, AnyPropertyType, &type, &format, &count,
                      &after, &data) == Success)
        runs = type != None && format == 32 && count == 1;
      if (data) freeData(data);
    }
  }
  dlclose(x11);
  return runs;
#else
  (void)window;
  return true;
#endif
}
