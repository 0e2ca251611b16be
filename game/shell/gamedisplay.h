// The game's display: set-up at start, the frame pass while no windows draw, and the display's
// debug key.
#pragma once

class TPlatform;
struct TEvent;

inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;

// Sets up the 1024 x 768 display: full screen when the "fullscreen" setting is on, else windowed
// (vsync follows the "vsync" setting, on by default).
void SetUpGameDisplay(TPlatform* platform);

// Draws one frame cleared to the root colour and presents it; false when no frame could begin.
// The root colour is black unless the "rootcolor" setting gives one as hexadecimal RRGGBB.
bool PresentRootFrame();

// Ctrl+Shift+L makes the display lose its device at the next frame (the restore path then brings
// the picture back). True when the event was that key.
bool HandleDisplayDebugKey(const TEvent& event);
