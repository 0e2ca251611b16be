// Ending the process, behind a replaceable hook so that tests never exit.
#pragma once

using TExitHook = void (*)(int code);

// Ends the process with the code (std::exit), or calls the installed hook, which may return.
void ExitProgram(int code);

// Replaces the exit call; null restores it. Returns the previous hook.
TExitHook SetExitHook(TExitHook hook);

// Ends the run from inside it (a display that can't be set up in any mode): the code is kept and
// the quit posted, so the main loop ends at its next event and RunApplication returns the code
// (the first one asked); the program then ends as after any run, its engine context ended.
// During the start-up it ends the start-up.
void RequestProgramEnd(int code);
// The run's end was asked (RequestProgramEnd, or an exit during the start-up): nothing more should
// start.
bool IsProgramEndRequested();
