#include "game/core/relay.h"

#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"

namespace {

void ShowCursor(bool show) {
  if (TPlatform* platform = GetPlatform()) platform->ShowMouseCursor(show);
}

}  // namespace

void SwapThroughRelay(const TString& target) {
  SetGameStateOf("loadToModalTarget", target);
  RunWindowSystemText("SwapToModal('scripts/loadtomodal.lua')");
}

void CloseScreensAbove(TWindow* window) {
  TWindowManager* manager = GetWindowManager();
  TModalWindow* own = window ? window->GetModalParent() : nullptr;
  if (!manager || !own) return;
  bool onStack = false;
  for (TWindow* w = manager->GetTopModal(); w && !onStack; w = w->GetParent()) onStack = w == own;
  if (!onStack) return;
  while (TModalWindow* top = manager->GetTopModal()) {
    if (top == own) break;
    manager->DoPopModal(top->GetIdString());
    if (manager->GetTopModal() == top) break;
  }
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
