#include "core/platform/config.h"

#include "core/platform/platformhooks.h"

TStringMap gConfig;

namespace {
TCheatDecipher gCheatDecipher = nullptr;
bool gLegacyLineWrap = false;
}  // namespace

TString GetConfig(const TString& key, const TString& defaultValue) {
  auto found = gConfig.find(key);
  if (found == gConfig.end()) return defaultValue;
  return found->second;
}

void SetConfig(const TString& key, const TString& value) {
  // Own copies: the arguments may refer to entries of the table.
  TString storedKey = key;
  TString storedValue = value;
  gConfig[storedKey] = storedValue;
  if (storedKey == "encryptionkey" || storedKey == "cheatcode") CheckCheatMode();
  if (storedKey == "legacylinewrap") gLegacyLineWrap = true;
  if (TPlatformHooks* hooks = GetPlatformHooks()) hooks->OnSetting(storedKey, storedValue);
}

bool GetGlobalBool(const TString& key) { return GetConfig(key).ToInt() != 0; }

void CheckCheatMode() {
  TString code = GetConfig("cheatcode");
  TString key = GetConfig("encryptionkey");
  if (code.Length() == 0 || key.Length() == 0 || gCheatDecipher == nullptr) return;
  TString plain = gCheatDecipher(code, key);
  SetConfig("cheatmode", plain == GetConfig("computerid") ? "1" : "0");
}

void SetCheatDecipher(TCheatDecipher decipher) { gCheatDecipher = decipher; }

bool IsLegacyLineWrap() { return gLegacyLineWrap; }
