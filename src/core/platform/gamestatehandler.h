#pragma once

// Public interface of game-state handlers, also for handler modules (".qvmod").
// A module is a shared object exporting, with C linkage:
//   TGameStateHandler* CreateHandler();              null on failure
//   void DestroyHandler(TGameStateHandler* handler);

#include "core/platform/tstring.h"

#include <cstdint>

class TGameStateHandler {
 public:
  TGameStateHandler() = default;
  virtual ~TGameStateHandler() = default;
  TGameStateHandler(const TGameStateHandler&) = delete;
  TGameStateHandler& operator=(const TGameStateHandler&) = delete;

  // True when the handler consumes the pair.
  virtual bool SetValue(const TString& key, const TString& value) = 0;
  // May rewrite the value being read.
  virtual TString GetValue(const TString& key, const TString& value) {
    (void)key;
    return value;
  }
  virtual bool QueryRestartMode() { return false; }
  virtual bool QueryJumpToMenu() { return false; }
  virtual bool QueryMuteGame() { return false; }
  virtual bool QueryPause() { return false; }
  virtual void Shutdown() { mShutDown = 1; }

  bool IsShutDown() const { return mShutDown != 0; }

 protected:
  uint8_t mShutDown = 0;
};

extern "C" {
using TCreateHandlerFunc = TGameStateHandler* (*)();
using TDestroyHandlerFunc = void (*)(TGameStateHandler*);
}

#define LF_HANDLER_CREATE_NAME "CreateHandler"
#define LF_HANDLER_DESTROY_NAME "DestroyHandler"
