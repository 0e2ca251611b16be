/*
 * Carries player names from the settings to the screen script and the choice back again.
 * SetPlayerChoices runs once after creation and again whenever the script calls it: it passes the
 * names on, then shrinks those too wide for their labels. In the other direction, the index of the
 * toggled button serves directly as the user index in the settings.
 */
#include "game/screens/chooseplayer.h"

#include <vector>

#include "core/render/textlayout.h"
#include "core/script/script.h"
#include "core/ui/button.h"
#include "core/ui/text.h"
#include "core/ui/windowmanager.h"
#include "core/ui/windowscript.h"
#include "game/core/settings.h"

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
  int count = settings->GetNumUsers();
  std::vector<TString> names;
  // The list stops at ten names, but count stays the full number: with 12 users the script gets 12
  // and ten names.
  for (int i = 0; i < count && i < kMaxChoices; ++i) names.push_back(settings->GetUserName(i));
  // The names travel as values: no script text is built from them.
  script->CallGlobal("UpdatePlayerChoices", {settings->GetCurrentUser(), count, std::move(names)});
  // Fitting follows the script call because it measures the text the labels hold by then.
  for (int i = 0; i < kMaxChoices; ++i) FitName(i);
}

void TChoosePlayer::FitName(int i) {
  TWindow* window = FindChild(TString::Format("button%dlabel", i), -1);
  if (!window || !window->IsKindOf(TText::ClassId())) return;
  TTextLayout* layout = static_cast<TText*>(window)->GetLayout();
  if (!layout) return;
  int& size = mNameSizes[static_cast<size_t>(i)];
  // The label's own size is kept at the first fit and restored before every later one. Otherwise a
  // long name that went from 20 down to 15 would leave 15 to the short name that replaces it.
  if (size == 0) size = layout->GetFontSize();
  layout->SetFontSize(size);
  // One line whose ink stays inside the label's width.
  auto fits = [&] {
    TRect bounds;
    layout->GetBounds(bounds, 1.0f);
    // A wrapped or too wide name fails; the loop below then takes off one size step at a time and
    // stops at 12, whether it fits or not.
    return layout->GetLineCount() <= 1 && bounds.right - bounds.left <= window->Width();
  };
  while (!fits() && layout->GetFontSize() > kSmallestNameSize) layout->SetFontSize(layout->GetFontSize() - 1);
}

int TChoosePlayer::GetCurrentSelectedUser() {
  for (int i = 0; i < kMaxChoices; ++i) {
    TWindow* child = FindChild(TString::Format("button%d", i), -1);
    if (child && child->IsKindOf(TButton::ClassId()) && static_cast<TButton*>(child)->IsToggleOn()) return i;
  }
  return 0;
}

TString TChoosePlayer::GetSelectedPlayerName() {
  TSettings* settings = TSettings::Get();
  return settings ? settings->GetUserName(GetCurrentSelectedUser()) : TString();
}
