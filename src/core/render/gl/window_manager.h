// Whether a window manager runs on the display of an SDL window.
#pragma once

struct SDL_Window;

// True when a window manager that follows the freedesktop window-manager hints looks after the
// window's X display (the root window names its check window), and on any display that is not
// X11, where one is taken to run. Without one, nobody honours a full-screen request.
bool WindowManagerRuns(SDL_Window* window);
