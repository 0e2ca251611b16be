// The OpenGL display device: CreateGlDevice makes one (and is the back end's display device). A display created
// with a window draws through an SDL OpenGL context on that window; one created without a window
// draws headless through EGL (Mesa's surfaceless platform), for tests and tools.
#pragma once

#include "core/render/displaydevice.h"

std::unique_ptr<TDisplayDevice> CreateGlDevice();

// The device window of this back end is an SDL window.
struct SDL_Window;
inline TDeviceWindow* DeviceWindow(SDL_Window* window) { return reinterpret_cast<TDeviceWindow*>(window); }
inline SDL_Window* SdlWindow(TDeviceWindow* window) { return reinterpret_cast<SDL_Window*>(window); }
