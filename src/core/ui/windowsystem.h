// Plugs the window system into the platform: the window manager as its window-manager service, the
// window script made at start-up, and the root screen made by the first display set-up.
#pragma once

struct TPlatformLinks;
struct TPlatformFactories;

void InstallWindowSystem(TPlatformLinks& links, TPlatformFactories& factories);
