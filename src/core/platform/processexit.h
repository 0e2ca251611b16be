// Ending the process, behind a replaceable hook so that tests never exit.
#pragma once

using TExitHook = void (*)(int code);

// Ends the process with the code (std::exit), or calls the installed hook, which may return.
void ExitProgram(int code);

// Replaces the exit call; null restores it. Returns the previous hook.
TExitHook SetExitHook(TExitHook hook);
