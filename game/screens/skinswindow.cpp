/*
 * Gives the skins screen's script its purchases and selection marks, and runs music and a metrics
 * timer for as long as the window lives. Buy checks the price against the count kept in the
 * settings, stores the remainder, then refreshes the labels and the script's buttons. The
 * constructor starts the "TimeSpent" timer on the game-state bus; the destructor stops it and
 * sends the "UpgradeScreen" record.
 */
#include "game/screens/skinswindow.h"

#include "core/audio/sound.h"
#include "core/platform/gamestate.h"
#include "core/platform/platform.h"
#include "core/platform/stringtable.h"
#include "core/script/bindingset.h"
#include "core/script/gamestatescript.h"
#include "core/script/script.h"
#include "core/ui/labeltext.h"
#include "core/ui/modalwindow.h"
#include "core/ui/windowmanager.h"
#include "game/core/settings.h"

namespace {

constexpr uint8_t kBuyAllKey = 'B';
constexpr int kBuyAllCheat = 10;
constexpr int kMarkInset = 5;

}  // namespace

TSkinsWindow::TSkinsWindow() {
  mBindings = NewWindowSystemBindings();
  mBindings->Member("Buy", this, &TSkinsWindow::Buy);
  mBindings->Member("UpdateSelectionMark", this, &TSkinsWindow::UpdateSelectionMark);
  if (TGameState* bus = TGameState::Get()) {
    // The restart goes first, then the value 1; the destructor sends the matching 0.
    bus->SetState("TimeSpent", "restart");
    bus->SetState("TimeSpent", 1);
  }
}

TSkinsWindow::~TSkinsWindow() {
  if (TGameState* bus = TGameState::Get()) {
    // The order matters: the timer is stopped before it is reported, and "add-timer" must fall
    // between the "begin-status" and "end-status" that enclose the record.
    bus->SetState("TimeSpent", 0);
    bus->SetState("begin-status", "UpgradeScreen");
    bus->SetState("add-timer", "TimeSpent");
    bus->SetState("end-status", "UpgradeScreen");
  }
}

void TSkinsWindow::PostCreate(TWindowStyle& style) {
  TWindow::PostCreate(style);
  // Takes the modal screen's focus, so that key presses reach OnKeyDown.
  if (TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
  mMusic = TSound::Get("audio/music/lf_mus_comic", false, 1001);
  if (mMusic) mMusic->Play(true);
}

// Searches from the modal screen when there is one, since the labels may lie outside this window.
// A count of 1 uses the string "skin_1_zude"; 0, 2 and above use "skin_x_gabys", which is also the
// name of the number's own label.
void TSkinsWindow::ShowCount(int left) {
  TModalWindow* modal = GetModalParent();
  TWindow* root = modal ? static_cast<TWindow*>(modal) : this;
  if (TWindow* count = root->FindChild("skin_x_gabys", -1)) SetLabelText(count, TString::Format("%d", left));
  if (TWindow* label = root->FindChild("gabys", -1)) {
    TStringTable* strings = GetPlatform() ? GetPlatform()->GetStringTable() : nullptr;
    if (strings) SetLabelText(label, strings->GetString(left == 1 ? "skin_1_zude" : "skin_x_gabys"));
  }
}

// Handles payment only: the item is not recorded here, and the result tells the script whether the
// price was taken.
bool TSkinsWindow::Buy(TString item, int price, int a, int b) {
  (void)item;
  (void)a;
  (void)b;
  TSettings* settings = TSettings::Get();
  if (settings == nullptr) return false;
  int left = settings->GetMainCharactersToSpend();
  // A price above what is left (or below 0) buys nothing: the count never goes below 0.
  if (price < 0 || price > left) return false;
  left -= price;
  // With 12 left and a price of 5, 7 is stored before the script's UpdateButtons runs, so a script
  // reading the count gets the new one.
  settings->SetMainCharactersToSpend(left);
  ShowCount(left);
  RunWindowSystemText("UpdateButtons()");
  return true;
}

void TSkinsWindow::UpdateSelectionMark(TString category) {
  TSettings* settings = TSettings::Get();
  TModalWindow* modal = GetModalParent();
  if (settings == nullptr || modal == nullptr) return;
  int variant = settings->GetSkinItem(category);
  // Window names are built from the category: "tree" with variant 2 looks for the button "tree2"
  // and the mark "tree_mark". If either is missing, nothing moves.
  TWindow* button = modal->FindChild(TString::Format("%s%d", category.CStr(), variant), -1);
  if (button == nullptr) return;
  TWindow* mark = modal->FindChild(TString::Format("%s_mark", category.CStr()), -1);
  if (mark == nullptr) return;
  mark->SetPosition(button->GetRect().left - kMarkInset, button->GetRect().top - kMarkInset);
  if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

bool TSkinsWindow::OnKeyDown(uint8_t key, int flags) {
  (void)flags;
  if (key != kBuyAllKey) return false;
  if (TSettings* settings = TSettings::Get()) settings->RunCheat(kBuyAllCheat);
  return true;
}
