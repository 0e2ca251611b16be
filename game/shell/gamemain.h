// The game's entry into the engine: its fixed config values and its main function.
#pragma once

#include "core/ui/window.h"

class TPlatform;
struct TEvent;

// Writes the game's fixed config values; called before the engine starts.
void SetGameGlobals();

// This computer's developer code, which turns cheat mode on ("--cheat=CODE"): the computer's
// identifier enciphered with the game's data key. Empty when the computer has no network adapter
// to take a lasting identifier from. Sets the game's config values (SetGameGlobals).
TString DeveloperCode();

// Sends the game's metrics plan over the game-state bus.
void DeclareMetricsPlan();

// The last mouse position in window pixels, written on every mouse move.
extern TPoint gMousePos;

// Pauses the scene viewer when one is shown, else opens the light pause over the end-of-puzzle
// pop-up; otherwise nothing.
void PauseGamePlay();
// The game's own reaction to an event, before the window manager sees it.
void HandleGameEvent(TPlatform* platform, const TEvent& event);

// The game's main function: runs the main loop until the quit event.
int GameMain(TPlatform* platform, const char* commandLine);

inline constexpr const char kGameId[] = "vinzor-marquelle-pellund";
// The game mode's and the ten medals' names are the game identifier followed by these.
inline constexpr const char kGameModeSuffix[] = "_story";
inline constexpr const char* kMedalSuffixes[10] = {"_zude",      "_bob",    "_away",           "_bottle",
                                                   "_badnewsboyz", "_award", "_expert",         "_3persons3seconds",
                                                   "_5persons3seconds", "_allstars"};
