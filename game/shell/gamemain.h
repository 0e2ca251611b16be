// The game's entry into the engine: its fixed config values and its main function.
#pragma once

class TPlatform;

// Writes the game's fixed config values; called before the engine starts.
void SetGameGlobals();

// The game's main function: runs the main loop until the quit event.
int GameMain(TPlatform* platform, const char* commandLine);

inline constexpr const char kGameId[] = "vinzor-marquelle-pellund";
