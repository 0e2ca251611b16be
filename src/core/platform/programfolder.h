// The folder of the running program, where its own modules are looked for.
#pragma once

#include "core/platform/tstring.h"

// Absolute path of the executable; "" when it can't be found.
TString GetProgramPath();

// Absolute folder of the executable, ending in "/"; "" when it can't be found.
TString GetProgramFolder();

// Replaces the folder (start-up options and tests); "/" is added when missing.
void SetProgramFolder(const TString& folder);
