#pragma once

#include "core/platform/gamestatehandler.h"
#include "core/platform/tstring.h"

// A game-state handler made by a handler module; forwards to the module's handler.
class TDllGameState : public TGameStateHandler {
 public:
  TDllGameState();
  ~TDllGameState() override;

  // Loads the module at an absolute path and creates its handler. A failed
  // object still holds what it loaded until it is deleted.
  bool Load(const TString& fileName);

  bool SetValue(const TString& key, const TString& value) override;
  TString GetValue(const TString& key, const TString& value) override;
  bool QueryRestartMode() override;
  bool QueryJumpToMenu() override;
  bool QueryMuteGame() override;
  bool QueryPause() override;

 private:
  struct TModule {
    void* library = nullptr;
    TCreateHandlerFunc create = nullptr;
    TDestroyHandlerFunc destroy = nullptr;
    TGameStateHandler* handler = nullptr;
  };
  TModule* mModule;
};

// Loads every file directly inside the assets folder whose name contains ".qvmod"
// (in name order) and appends each module that loads to the game-state handlers.
// Returns the number added.
int LoadHandlerModules(const TString& assetsFolder);
