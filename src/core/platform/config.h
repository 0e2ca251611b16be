#pragma once

#include "core/platform/tstring.h"

// The engine's table of settings (the platform's state holds it; cleared when the platform shuts down).
const TStringMap& ConfigTable();
// Takes a setting out of the table (no side effects run).
void EraseConfig(const TString& key);
// Empties the table.
void ClearConfig();

// The stored value (also when empty), else the default. Never inserts.
TString GetConfig(const TString& key, const TString& defaultValue = TString());
// Stores the pair, then runs the side effects of the key.
void SetConfig(const TString& key, const TString& value);
// GetConfig with the empty default, read as an integer, compared with 0.
bool GetGlobalBool(const TString& key);

// Sets "cheatmode" from "cheatcode", "encryptionkey" and "computerid".
void CheckCheatMode();

// Deciphers a cheat code under the data key; installed by the data cipher.
using TCheatDecipher = TString (*)(const TString& cipherText, const TString& keyText);
void SetCheatDecipher(TCheatDecipher decipher);

// On for the rest of the run once "legacylinewrap" has been written.
bool IsLegacyLineWrap();
