// The game-state bus's script functions, and the script of the window system they go to.
#pragma once

#include <memory>

#include "core/platform/gamestate.h"
#include "core/script/bindingset.h"

class TScript;

// The window system's script (the window manager's), on which the bus registers its functions;
// null until it exists. Its owner sets it and clears it before destroying it.
void SetWindowSystemScript(TScript* script);
TScript* GetWindowSystemScript();
// Runs a constant script text there; nothing without the script.
void RunWindowSystemText(const char* text);
// A binding set on that script (binding nothing without it); functions go when the set does.
std::unique_ptr<TLuaBindingSet> NewWindowSystemBindings();

// "GetState", "_SetState", "QueryMuteGame", "QueryRestartMode", "QueryJumpToMenu" as globals of
// the window system's script; nothing without one.
void RegisterGameStateScriptFunctions(TGameState& bus);
// Makes the bus register them when it is built.
void InstallGameStateScripting();
