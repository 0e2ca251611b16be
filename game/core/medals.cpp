// The ten medals: awarding, announcing once per player, and the saved medals of the score client.
#include "core/services/qvhiscores.h"
#include "game/core/gameglobals.h"
#include "game/core/settings.h"

namespace {

// Guards kMedalSuffixes: an index outside the table gives an empty name and no award.
bool IsMedal(int index) { return index >= 0 && index < kMedalCount; }

}  // namespace

TString TSettings::GetQVMedalName(int index) {
  if (!IsMedal(index)) return "";
  return TString(kGameId) + TString(kMedalSuffixes[index]);
}

TString TSettings::GetQVGameModeName(int index) {
  // Only mode 0 has a name; it matches the config value qvgamemodename1.
  return index == 0 ? TString(kGameId) + TString(kGameModeSuffix) : TString();
}

void TSettings::ReportMedal(int index) {
  if (IsMedal(index)) mHiscores->AddMedal(GetQVMedalName(index), 0, "");
}

// Reports to the score client on every call with a valid index, but announces only while neither
// player flag for the medal is set. With show false the medal is not marked as shown, so a later
// award with show true can still start the animation.
void TSettings::AwardMedal(int index, bool show) {
  if (!IsMedal(index)) return;
  TString name = GetQVMedalName(index);
  ReportMedal(index);
  if (GetSawMedal(name) || IsMedalShownInGame(name)) return;
  SetGameState("last_achievement", TString::Format("%d", index + 1));
  if (!show) return;
  // Set before the message goes out, so whatever answers it can read the name.
  SetGameState("MedalEarnedName", name);
  RunScriptText("SendGameMessage('startMedalAnim')");
  SetMedalShownInGame(name, true);
}

bool TSettings::GetSawMedal(const TString& name) { return GetPlayerInt(name, 0) > 0; }

void TSettings::SetSawMedal(const TString& name, bool saw) { SetPlayerInt(name, saw ? 1 : 0); }

// Kept apart from the plain medal flag by its suffix.
bool TSettings::IsMedalShownInGame(const TString& name) { return GetPlayerInt(name + TString("_ingame"), 0) > 0; }

void TSettings::SetMedalShownInGame(const TString& name, bool shown) {
  SetPlayerInt(name + TString("_ingame"), shown ? 1 : 0);
}

int TSettings::NumEarnedMedals() { return mHiscores->GetMedalCount(); }

int TSettings::NumMedalsToSubmit() { return mHiscores->GetNewMedalCount(); }

TString TSettings::GetMedalName(int i) {
  TString name;
  // Asks for one field and passes null for the rest; a failed lookup gives an empty text.
  return mHiscores->GetMedal(i, &name, nullptr, nullptr, nullptr) ? name : TString();
}

int TSettings::GetMedalType(int i) {
  int perMode = 0;
  return mHiscores->GetMedal(i, nullptr, &perMode, nullptr, nullptr) ? perMode : 0;
}

TString TSettings::GetMedalGameMode(int i) {
  TString mode;
  return mHiscores->GetMedal(i, nullptr, nullptr, &mode, nullptr) ? mode : TString();
}

TString TSettings::GetMedalGameData(int i) {
  TString data;
  return mHiscores->GetMedal(i, nullptr, nullptr, nullptr, &data) ? data : TString();
}

// Goes straight to the score client, past AwardMedal, so these medals bring no announcement and
// set no player flag.
void TSettings::LogHighScore(int score, bool medalA, bool medalB) {
  mHiscores->AddLocalScore(score, true, nullptr);
  if (medalA) mHiscores->AddMedal(GetQVMedalName(0), 0, "12345");
  if (medalB) mHiscores->AddMedal(GetQVMedalName(1), 1, "12345");
  SetGameState("LastGameHiScore", score);
}
