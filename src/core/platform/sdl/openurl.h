// Opening links: only http, https and mailto, never through a shell.
#pragma once

#include "core/platform/tstring.h"

// Results in the manner of the system's "open" call: above 32 on success.
enum : int { kOpenUrlFailed = 2, kOpenUrlRefused = 5, kOpenUrlDone = 33 };

// The scheme (before the first ":") is http, https or mailto, in any case.
bool IsOpenableUrl(const TString& url);

// The system's link opener (tests fill the seam urlOpener).
using TUrlOpener = int (*)(const char* url);  // 0 on success
int OpenUrlWithSystem(const TString& url);

// Starts the program (searched in PATH when it has no "/") with the link as its one argument.
int OpenUrlWithProgram(const TString& program, const TString& url);
