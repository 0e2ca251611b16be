// The program's command line, kept for the switches read after start-up.
#pragma once

#include "core/platform/tstring.h"

void SetCommandLine(const TString& commandLine);
const TString& GetCommandLine();

// Switches are found by a case-sensitive search of the whole command line.
bool HasSwitch(const char* name);
// The text right behind the switch, or empty when it is absent.
TString SwitchValue(const char* name);

// Portal container mode: the command line holds "-pq=".
bool IsContainerMode();
