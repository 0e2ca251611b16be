// GL libraries and drivers kept loaded to the end of the process.
#pragma once

// Marks every loaded GL library and driver (libGL*, libEGL*, *_dri.so) as never to be unloaded:
// a driver keeps allocations in its own globals, which an unload would leave unreachable. Called
// once the window system has loaded them (an OpenGL window made, a context created).
void PinLoadedGlLibraries();
