// The time a level takes to load, for test runs.
#pragma once

// Test runs (setting "loadlog"): "Level load: <ms> ms <what>", the milliseconds since the last
// call with restart set (the level chosen on the map).
void LogLoadTime(const char* what, bool restart = false);
