#include "game/core/relay.h"

#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/settings.h"

namespace {

void ShowCursor(bool show) {
  if (TPlatform* platform = GetPlatform()) platform->ShowMouseCursor(show);
}

// Closes every screen opened over the one that holds `window` (a pause, a lesson, a puzzle's
// intro), so that a swap of the top screen replaces that screen itself. Nothing closes when
// `window` is in no screen on the stack.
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

}  // namespace

void SwapThroughRelay(const TString& target) {
  SetGameStateOf("loadToModalTarget", target);
  RunWindowSystemText("SwapToModal('scripts/loadtomodal.lua')");
}

TLevelExit LevelExitOf(const TString& message) {
  static const struct {
    const char* message;
    TLevelExit exit;
  } kExits[] = {{"quit", TLevelExit::kMainMenu},
                {"quitToCareerLevelScreen", TLevelExit::kMap},
                {"restart level", TLevelExit::kRestart},
                {"finishlevel", TLevelExit::kFinish},
                {"showsfinalcomics", TLevelExit::kFinalComics}};
  for (const auto& e : kExits)
    if (message == TString(e.message)) return e.exit;
  return TLevelExit::kNone;
}

void LeaveLevel(TWindow* level, TLevelExit exit) {
  TSettings* settings = TSettings::Get();
  if (exit == TLevelExit::kNone) return;
  if (!settings && (exit == TLevelExit::kMainMenu || exit == TLevelExit::kRestart)) return;
  // A command that waits over the level (the hint's lesson, a pause) would go on against screens
  // that are gone: it ends where it waits.
  if (TScript* script = GetWindowSystemScript()) script->CallGlobal("DropWaitingCommands");
  CloseScreensAbove(level);
  switch (exit) {
    case TLevelExit::kMainMenu:
      SetGameStateOf("EndState", "3");
      settings->QuitToMainMenu();
      break;
    case TLevelExit::kMap:
      SetGameStateOf("EndState", "2");
      SwapThroughRelay("levelscreen.lua");
      break;
    case TLevelExit::kRestart:
      settings->RestartLevel();
      break;
    case TLevelExit::kFinish:
      if (settings && settings->IsShowComics())
        RunWindowSystemText("SwapToModal('scripts/comicsviewer.lua')");
      else
        SwapThroughRelay("levelscreen.lua");
      break;
    case TLevelExit::kFinalComics:
      SwapThroughRelay("comicsviewer.lua");
      break;
    case TLevelExit::kNone:
      break;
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
