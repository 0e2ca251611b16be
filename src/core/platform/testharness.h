// The optional test-harness module: "qvHarness.so" in the program's folder, loaded by absolute
// path. Its export "TestHook" receives the address of the command-line pointer (it may replace
// the command line) and answers the harness window's handle.
#pragma once

#include <cstdint>

extern "C" {
using TTestHookFunc = uintptr_t (*)(const char** commandLine);
}

#define LF_HARNESS_MODULE_NAME "qvHarness.so"
#define LF_HARNESS_HOOK_NAME "TestHook"

// Calls the hook; 0 and nothing changed when the module or its export is missing.
uintptr_t RunTestHook(const char** commandLine);
