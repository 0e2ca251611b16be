// The game's fixed values: its identifier and config values, the screen's size, the metrics plan
// and the last mouse position.
#pragma once

#include "core/platform/tstring.h"
#include "core/ui/window.h"

// Writes the game's fixed config values; called before the engine starts.
void SetGameGlobals();

// This computer's developer code, which turns cheat mode on ("--cheat=CODE"): the computer's
// identifier enciphered with the game's data key. Empty when the computer has no network adapter
// to take a lasting identifier from. Sets the game's config values (SetGameGlobals).
TString DeveloperCode();

// Sends the game's metrics plan over the game-state bus.
void DeclareMetricsPlan();

// The last mouse position in window pixels, set on every mouse move.
TPoint MousePos();
void SetMousePos(const TPoint& point);

// A tip that closes on a press keeps the burst that press began: a press within kTipBurstMs of the
// closing press (or of the last press it kept), where the tip stood, is still the tip's, never a
// miss in the scene under it. The window manager's clock times it.
inline constexpr int kTipBurstMs = 1000;
// The tip at that screen rectangle has closed on a press just now.
void TipClosedByPress(const TRect& tip);
// True when a press at that screen point belongs to a tip that closed on a press: the burst goes
// on from this press. False (and the tip forgotten once its burst is over) otherwise.
bool IsPressOfClosedTip(const TPoint& point);

// The screen's layout, read also by the content rules (tools/content/cb/scenerules.py): the
// screen's size, and the top of the tray along the screen's foot (the card bar and the buttons). A
// press at or below the tray's top never reaches the scene; a scene's tips end above it.
inline constexpr int kScreenWidth = 1024;
inline constexpr int kScreenHeight = 768;
inline constexpr int kTrayTop = 634;

inline constexpr const char kGameId[] = "vinzor-marquelle-pellund";
// The game mode's and the ten medals' names are the game identifier followed by these.
inline constexpr const char kGameModeSuffix[] = "_story";
inline constexpr const char* kMedalSuffixes[10] = {"_zude",      "_bob",    "_away",           "_bottle",
                                                   "_badnewsboyz", "_award", "_expert",         "_3persons3seconds",
                                                   "_5persons3seconds", "_allstars"};
