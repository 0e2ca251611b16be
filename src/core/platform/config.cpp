/*
 * Reads and writes the settings table held by the platform state. SetConfig stores the pair, runs
 * what the key triggers and then tells the hooks, if there are any. CheckCheatMode stores its
 * verdict through SetConfig too, so hooks hear of it; "cheatmode" triggers no new check, so the
 * two don't call each other endlessly.
 */
#include "core/platform/config.h"

#include "core/platform/platformhooks.h"
#include "core/platform/platformstate.h"

TString GetConfig(const TString& key, const TString& defaultValue) {
  auto found = PlatformState().config.find(key);
  if (found == PlatformState().config.end()) return defaultValue;
  return found->second;
}

void SetConfig(const TString& key, const TString& value) {
  // Own copies: the arguments may refer to entries of the table.
  TString storedKey = key;
  TString storedValue = value;
  PlatformState().config[storedKey] = storedValue;
  if (storedKey == "encryptionkey" || storedKey == "cheatcode") CheckCheatMode();
  // Writing the key is enough: even the value "0" turns this on.
  if (storedKey == "legacylinewrap") PlatformState().legacyLineWrap = true;
  if (TPlatformHooks* hooks = GetPlatformHooks()) hooks->OnSetting(storedKey, storedValue);
}

bool GetGlobalBool(const TString& key) { return GetConfig(key).ToInt() != 0; }

void CheckCheatMode() {
  TString code = GetConfig("cheatcode");
  TString key = GetConfig("encryptionkey");
  // Until code, key and decipher function are all there, "cheatmode" keeps its present value.
  if (code.Length() == 0 || key.Length() == 0 || PlatformRegistry().cheatDecipher == nullptr) return;
  TString plain = PlatformRegistry().cheatDecipher(code, key);
  // Storing "computerid" doesn't run this check, so it has to be in the table before the code or
  // key is written.
  SetConfig("cheatmode", plain == GetConfig("computerid") ? "1" : "0");
}

const TStringMap& ConfigTable() { return PlatformState().config; }

void EraseConfig(const TString& key) { PlatformState().config.erase(key); }

void ClearConfig() { PlatformState().config.clear(); }

void SetCheatDecipher(TCheatDecipher decipher) { PlatformRegistry().cheatDecipher = decipher; }

bool IsLegacyLineWrap() { return PlatformState().legacyLineWrap; }
