// The game's entry into the engine: its fixed config values and its main function.
#pragma once

class TPlatform;

// Writes the game's fixed config values; called before the engine starts.
void SetGameGlobals();

// Sends the game's metrics plan over the game-state bus.
void DeclareMetricsPlan();

// The game's main function: runs the main loop until the quit event.
int GameMain(TPlatform* platform, const char* commandLine);

inline constexpr const char kGameId[] = "vinzor-marquelle-pellund";
// The game mode's and the ten medals' names are the game identifier followed by these.
inline constexpr const char kGameModeSuffix[] = "_story";
inline constexpr const char* kMedalSuffixes[10] = {"_zude",      "_bob",    "_away",           "_bottle",
                                                   "_badnewsboyz", "_award", "_expert",         "_3persons3seconds",
                                                   "_5persons3seconds", "_allstars"};
