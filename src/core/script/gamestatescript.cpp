/*
 * Keeps one script pointer per engine context and offers guarded access to it: while it is null,
 * running text and registering functions do nothing, and a new binding set gets a null state.
 * Installing only hands TGameState the registration callback, so the script must be set before
 * that callback runs for the globals to appear.
 */
#include "core/script/gamestatescript.h"

#include "core/platform/enginecontext.h"
#include "core/script/script.h"
#include "core/script/scriptbind.h"

namespace {

// The window system's script while it lives (a part of the engine context).
struct TWindowSystemScript {
  TScript* script = nullptr;
};

TScript*& WindowSystemScript() { return Context().Part<TWindowSystemScript>().script; }

}  // namespace

void SetWindowSystemScript(TScript* script) { WindowSystemScript() = script; }

TScript* GetWindowSystemScript() { return WindowSystemScript(); }

void RunWindowSystemText(const char* text) {
  if (WindowSystemScript()) WindowSystemScript()->DoLuaString(text);
}

std::unique_ptr<TLuaBindingSet> NewWindowSystemBindings() {
  return std::make_unique<TLuaBindingSet>(WindowSystemScript() ? WindowSystemScript()->GetState() : nullptr);
}

void RegisterGameStateScriptFunctions(TGameState& bus) {
  if (WindowSystemScript() == nullptr) return;
  lua_State* state = WindowSystemScript()->GetState();
  // The cast picks the GetState overload by its signature.
  LuaBindMember(state, "GetState", &bus, static_cast<TString (TGameState::*)(const TString&)>(&TGameState::GetState));
  // Bound as a plain function, so unlike its neighbours it is not handed the bus.
  LuaBindFunction(state, "_SetState", &TGameState::ScriptSetState);
  LuaBindMember(state, "QueryMuteGame", &bus, &TGameState::QueryMuteGame);
  LuaBindMember(state, "QueryRestartMode", &bus, &TGameState::QueryRestartMode);
  LuaBindMember(state, "QueryJumpToMenu", &bus, &TGameState::QueryJumpToMenu);
}

void InstallGameStateScripting() { TGameState::SetScriptRegistration(&RegisterGameStateScriptFunctions); }
