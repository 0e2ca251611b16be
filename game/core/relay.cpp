#include "game/core/relay.h"

#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"

namespace {

void ShowCursor(bool show) {
  if (TPlatform* platform = GetPlatform()) platform->ShowMouseCursor(show);
}

}  // namespace

void SwapThroughRelay(const TString& target) {
  SetGameStateOf("loadToModalTarget", target);
  RunWindowSystemText("SwapToModal('scripts/loadtomodal.lua')");
}

LoadToModal::LoadToModal() { ShowCursor(false); }

LoadToModal::~LoadToModal() { ShowCursor(true); }

void LoadToModal::PostCreate(TWindowStyle&) { StartAnimation(16, true, true, false); }

bool LoadToModal::OnTaskAnimate() {
  if (!mFirstTick) {
    mFirstTick = true;
    return true;
  }
  // "SwapToModal" with the path as a value, never as script text.
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal("SwapToModal", {"scripts/" + GameStateOf("loadToModalTarget")});
  return false;
}
