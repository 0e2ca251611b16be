/*
 * Connects the player selection screen with its Lua script. The constructor binds three functions,
 * PostCreate sends the player list once, and the script can ask for it again through
 * SetPlayerChoices. Selection is kept in no field: it is read from the toggle buttons when asked
 * for.
 */
#include "game/shell/chooseplayer.h"

#include <vector>

#include "core/script/script.h"
#include "core/ui/button.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/shell/settings.h"

TWindow* TChoosePlayer::Create() { return new TChoosePlayer(); }

namespace {

TScript* ManagerScript() {
  TWindowManager* manager = GetWindowManager();
  return manager ? manager->GetScript() : nullptr;
}

}  // namespace

TChoosePlayer::TChoosePlayer() : mBindings(ManagerScript() ? ManagerScript()->GetState() : nullptr) {
  mBindings.Member("SetPlayerChoices", this, &TChoosePlayer::SetPlayerChoices);
  mBindings.Member("GetCurrentSelectedUser", this, &TChoosePlayer::GetCurrentSelectedUser);
  mBindings.Member("GetSelectedPlayerName", this, &TChoosePlayer::GetSelectedPlayerName);
}

void TChoosePlayer::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  SetPlayerChoices();
}

void TChoosePlayer::SetPlayerChoices() {
  TSettings* settings = TSettings::Get();
  TScript* script = ManagerScript();
  if (!settings || !script) return;
  // With more users than kMaxChoices the script gets the full count but only the first kMaxChoices
  // names, so the two can differ.
  int count = settings->GetNumUsers();
  std::vector<TString> names;
  for (int i = 0; i < count && i < kMaxChoices; ++i) names.push_back(settings->GetUserName(i));
  // The names travel as values: no script text is built from them.
  script->CallGlobal("UpdatePlayerChoices", {settings->GetCurrentUser(), count, std::move(names)});
}

// Returns the lowest button that is on. 0 means either "button0" or no button on at all.
int TChoosePlayer::GetCurrentSelectedUser() {
  for (int i = 0; i < kMaxChoices; ++i) {
    TWindow* child = FindChild(TString::Format("button%d", i), -1);
    if (child && child->IsKindOf(TButton::ClassId()) && static_cast<TButton*>(child)->IsToggleOn()) return i;
  }
  return 0;
}

TString TChoosePlayer::GetSelectedPlayerName() {
  TSettings* settings = TSettings::Get();
  // The button number serves directly as the user index, so "button2" must stand for user 2.
  return settings ? settings->GetUserName(GetCurrentSelectedUser()) : TString();
}
