// What a subsystem tells the player and the run: a box, then going on, a posted quit or the end
// of the run. The platform shows the box and the runner ends the run; no subsystem shows a box or
// ends the process itself.
#pragma once

enum class TBoxIcon { kNone, kWarning, kError };

// A box for the player (when title is set), then what follows it.
struct TSystemNotice {
  enum class TThen { kGoOn, kEndProgram, kPostQuit };
  const char* title = nullptr;
  const char* text = nullptr;
  TBoxIcon icon = TBoxIcon::kNone;
  bool owned = false;  // the box belongs to the main window
  TThen then = TThen::kGoOn;
};

// Shows the box (through the test seam when one is set), then: kEndProgram asks the run to end
// with code -1 (RequestProgramEnd), kPostQuit posts the quit (code 0).
void NotifySystem(const TSystemNotice& notice);

// The system's message box, until the player closes it (defined by the platform's back end).
void ShowSystemBox(const char* title, const char* text, TBoxIcon icon, bool owned);
