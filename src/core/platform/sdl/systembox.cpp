// The system's message box: SDL's, owned by the main window when asked and there is one.
#include "core/platform/systemnotice.h"

#include <SDL2/SDL.h>

#include "core/platform/platform.h"
#include "core/platform/sdl/platformimpl.h"

void ShowSystemBox(const char* title, const char* text, TBoxIcon icon, bool owned) {
  const uint32_t flags = icon == TBoxIcon::kError     ? SDL_MESSAGEBOX_ERROR
                         : icon == TBoxIcon::kWarning ? SDL_MESSAGEBOX_WARNING
                                                      : SDL_MESSAGEBOX_INFORMATION;
  SDL_Window* window = nullptr;
  if (TPlatform* platform = GetPlatform(); owned && platform != nullptr)
    window = static_cast<TPlatformImpl*>(platform->GetImpl())->GetWindow();
  SDL_ShowSimpleMessageBox(flags, title, text, window);
}
