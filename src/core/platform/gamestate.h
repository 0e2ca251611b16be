#pragma once

#include "core/platform/gamestatehandler.h"
#include "core/platform/tstring.h"

// The game-state bus: shared named values offered to a chain of handlers.
class TGameState {
 public:
  // The single bus; created on first use once the platform exists, else null.
  static TGameState* Get();
  static void Destroy();
  // Appends to the process-wide handler list, which owns it from now on.
  // Works before the bus exists.
  static void AddHandler(TGameStateHandler* handler);

  // Installed by the script binding: registers the bus's script functions
  // ("GetState", "_SetState", "QueryMuteGame", "QueryRestartMode",
  // "QueryJumpToMenu") when the bus is built.
  using TScriptRegistration = void (*)(TGameState& bus);
  static void SetScriptRegistration(TScriptRegistration registration);
  // The "_SetState" script function: SetState on the current bus; "windowmessage" (a host
  // command) is refused.
  static void ScriptSetState(const TString& key, const TString& value);

  void SetState(const TString& key, const TString& value);
  void SetState(const TString& key, int value);
  TString GetState(const TString& key);

  bool QueryRestartMode();
  bool QueryJumpToMenu();
  bool QueryMuteGame();
  bool IsModalWait();

  virtual ~TGameState();

 private:
  TGameState();

  TStringMap mValues;
  float mSavedVolume = 0.0f;
};

// The bus's value of KEY, empty while there is no bus.
TString GameStateOf(const TString& key);
// Sets KEY on the bus when there is one.
void SetGameStateOf(const TString& key, const TString& value);
void SetGameStateOf(const TString& key, int value);
