// The engine's entry point: builds the platform, runs the game's main function, tears down.
#pragma once

#include "core/platform/platformservices.h"
#include "core/platform/tstring.h"

#include <utility>
#include <vector>

class TPlatform;

// The game's main function: runs the main loop until event 4 (quit). Its result is ignored.
using TGameMainFunc = int (*)(TPlatform* platform, const char* commandLine);

// Runs the whole program with its command line (the arguments after the program name) and
// returns the process exit code: 0 after a normal run and when another copy already runs, -1
// when the "-wnd=" host window is invalid or gone or the run asked for its end (no display mode
// works: RequestProgramEnd), 1 when no main window can be made.
// allowMultiple skips the single-instance check ("-wnd=" and "--multiple" force it).
int RunApplication(const char* commandLine, TGameMainFunc mainFunction, bool allowMultiple);

// The command line as one text: arguments joined by blanks; an argument holding a blank has
// the part after its first "=" (else the whole argument) put in double quotes.
TString JoinArguments(int argc, const char* const* argv);

// "--cheat": the text from one character after the switch up to the next blank.
TString CheatCodeOf(const TString& commandLine);
// The "options=" pairs in order; see the runner for the rules.
std::vector<std::pair<TString, TString>> ParseOptions(const TString& commandLine);

// Posts a quit message to the harness window through the host window link.
void QuitHarness(THostHandle harness);

void CallGameMain(const char* commandLine, TPlatform* platform, TGameMainFunc mainFunction);
