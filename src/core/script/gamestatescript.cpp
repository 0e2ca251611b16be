#include "core/script/gamestatescript.h"

#include "core/script/script.h"
#include "core/script/scriptbind.h"

namespace {
TScript* gWindowSystemScript = nullptr;
}  // namespace

void SetWindowSystemScript(TScript* script) { gWindowSystemScript = script; }

TScript* GetWindowSystemScript() { return gWindowSystemScript; }

void RunWindowSystemText(const char* text) {
  if (gWindowSystemScript) gWindowSystemScript->DoLuaString(text);
}

std::unique_ptr<TLuaBindingSet> NewWindowSystemBindings() {
  return std::make_unique<TLuaBindingSet>(gWindowSystemScript ? gWindowSystemScript->GetState() : nullptr);
}

void RegisterGameStateScriptFunctions(TGameState& bus) {
  if (gWindowSystemScript == nullptr) return;
  lua_State* state = gWindowSystemScript->GetState();
  LuaBindMember(state, "GetState", &bus, static_cast<TString (TGameState::*)(const TString&)>(&TGameState::GetState));
  LuaBindFunction(state, "_SetState", &TGameState::ScriptSetState);
  LuaBindMember(state, "QueryMuteGame", &bus, &TGameState::QueryMuteGame);
  LuaBindMember(state, "QueryRestartMode", &bus, &TGameState::QueryRestartMode);
  LuaBindMember(state, "QueryJumpToMenu", &bus, &TGameState::QueryJumpToMenu);
}

void InstallGameStateScripting() { TGameState::SetScriptRegistration(&RegisterGameStateScriptFunctions); }
