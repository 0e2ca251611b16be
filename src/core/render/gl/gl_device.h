// The OpenGL display device: CreateGlDevice (declared in device.h) makes one. A display created
// with a window draws through an SDL OpenGL context on that window; one created without a window
// draws headless through EGL (Mesa's surfaceless platform), for tests and tools.
#pragma once

#include "core/render/gl/device.h"
