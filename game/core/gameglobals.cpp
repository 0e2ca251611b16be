/*
 * Writes the game's config values, declares the metrics plan and remembers small pieces of input
 * state: the mouse position and the last tip closed by a press. The tip state runs from
 * TipClosedByPress to IsPressOfClosedTip, which extends or ends the burst. DeveloperCode relies on
 * the config values being written first.
 */
#include "game/core/gameglobals.h"

#include "core/platform/computerid.h"
#include "core/platform/config.h"
#include "core/platform/datacipher.h"
#include "core/platform/gamestate.h"
#include "core/platform/tstring.h"
#include "core/ui/windowmanager.h"

namespace {

// The data key of saved player data and score submissions: never change it.
constexpr const char kEncryptionKey[] = "Vq7Mp2LxR9dK";

TPoint gMousePos;

}  // namespace

TPoint MousePos() { return gMousePos; }
void SetMousePos(const TPoint& point) { gMousePos = point; }

namespace {

struct TClosedTip {
  TRect rect;
  int lastPress = 0;
  bool open = false;
};
TClosedTip gClosedTip;

int ManagerTime() {
  TWindowManager* manager = GetWindowManager();
  return manager ? manager->Host().GetTime() : 0;
}

}  // namespace

void TipClosedByPress(const TRect& tip) { gClosedTip = {tip, ManagerTime(), !tip.IsEmpty()}; }

bool IsPressOfClosedTip(const TPoint& point) {
  if (!gClosedTip.open) return false;
  int now = ManagerTime();
  // Closed at 5000, a press at 5800 is kept and restarts the wait, so one at 6700 is kept too; one
  // at 7701 is past the 1000 ms. A clock that has gone back also ends the burst.
  if (now - gClosedTip.lastPress > kTipBurstMs || now < gClosedTip.lastPress) {
    gClosedTip.open = false;
    return false;
  }
  // A press elsewhere is not the tip's, yet leaves the burst running with its time unchanged.
  if (!RectContains(gClosedTip.rect, point)) return false;
  gClosedTip.lastPress = now;
  return true;
}

void SetGameGlobals() {
  SetConfig("gamename", kGameId);
  SetConfig("utf8mode", "1");
  SetConfig("automergemask", "1");
  SetConfig("verbosedebug", "1");
  SetConfig("hittestchildren", "1");
  SetConfig("encryptionkey", kEncryptionKey);
  SetConfig("qvgamehandle", kGameId);
  SetConfig(TString::Format("%s%d", "qvgamemodename", 1), TString(kGameId) + TString(kGameModeSuffix));
  for (int i = 0; i < 10; ++i)
    SetConfig(TString::Format("%s%d", "qvgamemedalname", i + 1), TString(kGameId) + TString(kMedalSuffixes[i]));
}

TString DeveloperCode() {
  const TString id = GetComputerId();
  if (GetComputerId() != id) return TString();  // a fresh identifier on every call: no adapter
  SetGameGlobals();
  // The key comes from the config, which SetGameGlobals has just filled.
  TDataCipher cipher(GetConfig("encryptionkey"));
  return cipher.EncryptString(id);
}

void DeclareMetricsPlan() {
  TGameState* bus = TGameState::Get();
  if (bus == nullptr) return;
  // Keys such as add-timer are set repeatedly, so the sequence of writes carries the plan, and
  // each begin needs its matching end after its entries.
  bus->SetState("SessionTime", 1);
  bus->SetState("begin-session", "SessionData");
  bus->SetState("add-value", GetConfig("version", ""));
  for (const char* timer : {"SessionTime", "StoryModeSessionTime", "ComicScreenTime", "HelpScreenTime",
                            "MainMenuScreenTime", "MedalScreenTime"})
    bus->SetState("add-timer", timer);
  bus->SetState("end-session", "SessionData");
  bus->SetState("NumMedalsEarned", 0);
  for (int minutes : {15, 30, 45, 59}) {
    TString block = TString::Format("Progress-%d", minutes);
    bus->SetState(TString::Format("begin-elapsed(%d)", minutes), block);
    bus->SetState("add-state", "level");
    bus->SetState("add-state", "NumMedalsEarned");
    bus->SetState(TString::Format("end-elapsed(%d)", minutes), block);
  }
}
