/*
 * Stores named values and passes each write and read through a chain of handlers kept in the
 * platform registry. A write is stored first, then offered to the handlers in list order until one
 * consumes it; a read starts from the stored value and lets every handler rewrite it in turn. The
 * bus is built on first demand once platform hooks exist, while the handler list lives apart from
 * it. Destroy shuts down and deletes the handlers whether or not a bus was built.
 */
#include "core/platform/gamestate.h"

#include <cstdint>
#include <vector>

#include "core/platform/log.h"
#include "core/platform/platformhooks.h"
#include "core/platform/platformstate.h"

namespace {

std::vector<TGameStateHandler*>& Handlers() { return PlatformRegistry().gameStateHandlers; }

// Each handler is told to shut down and deleted, in list order.
void ReleaseHandlers() {
  std::vector<TGameStateHandler*> handlers;
  // Emptied before the loop, so a handler that reaches the list while it shuts down doesn't find
  // handlers already deleted.
  handlers.swap(Handlers());
  for (TGameStateHandler* handler : handlers) {
    handler->Shutdown();
    delete handler;
  }
}

// True as soon as one handler in list order answers true.
bool AnyHandler(bool (TGameStateHandler::*query)()) {
  for (TGameStateHandler* handler : Handlers()) {
    if ((handler->*query)()) return true;
  }
  return false;
}

}  // namespace

TGameState* TGameState::Get() {
  if (PlatformRegistry().gameState == nullptr && GetPlatformHooks() != nullptr) {
    PlatformRegistry().gameState = new TGameState();
    // The registry pointer is already set here, so a registration function that calls Get receives
    // this bus instead of building a second one.
    if (PlatformRegistry().scriptRegistration != nullptr)
      PlatformRegistry().scriptRegistration(*PlatformRegistry().gameState);
  }
  return PlatformRegistry().gameState;
}

void TGameState::Destroy() {
  if (PlatformRegistry().gameState != nullptr) {
    TGameState* bus = PlatformRegistry().gameState;
    // Cleared before the delete, so code run by the destructor can't reach the dying object
    // through the registry.
    PlatformRegistry().gameState = nullptr;
    delete bus;
  } else {
    ReleaseHandlers();
  }
}

void TGameState::AddHandler(TGameStateHandler* handler) {
  if (handler != nullptr) Handlers().push_back(handler);
}

void TGameState::SetScriptRegistration(TScriptRegistration registration) {
  PlatformRegistry().scriptRegistration = registration;
}

void TGameState::ScriptSetState(const TString& key, const TString& value) {
  // Host commands come only from the host channel.
  if (key == "windowmessage") {
    Log("_SetState: \"windowmessage\" refused");
    return;
  }
  if (TGameState* bus = Get()) bus->SetState(key, value);
}

TGameState::TGameState() = default;

TGameState::~TGameState() { ReleaseHandlers(); }

void TGameState::SetState(const TString& key, const TString& value) {
  TString storedKey = key;
  TString storedValue = value;
  // Setting "++lives" while "lives" reads 4 stores "5" under "lives"; the value passed in is
  // ignored.
  if (storedKey.Length() >= 2 && storedKey.CharAt(0) == '+' && storedKey.CharAt(1) == '+') {
    storedKey = storedKey.Substr(2, -1);
    // The count wraps from the largest int to the smallest instead of overflowing.
    storedValue = TString::Format("%d", static_cast<int>(static_cast<uint32_t>(GetState(storedKey).ToInt()) + 1u));
  }

  // Read before the store overwrites it: the volume changes only between zero and nonzero, so
  // going from 1 to 2 leaves it alone.
  int oldMute = 0;
  auto mute = mValues.find(TString("mute"));
  if (mute != mValues.end()) oldMute = static_cast<int>(mute->second.ToInt());
  mValues[storedKey] = storedValue;

  for (TGameStateHandler* handler : Handlers()) {
    // A handler that consumes "mute" also keeps the volume code below from running, though the new
    // value stays stored.
    if (handler->SetValue(storedKey, storedValue)) return;
  }

  if (storedKey != "mute") return;
  TPlatformHooks* hooks = GetPlatformHooks();
  TVolumeControl* volume = hooks != nullptr ? hooks->GetVolumeControl() : nullptr;
  if (volume == nullptr) return;
  int newMute = static_cast<int>(storedValue.ToInt());
  if (newMute != 0 && oldMute == 0) {
    mSavedVolume = volume->GetVolume(-1);
    volume->SetVolume(0.0f);
  } else if (newMute == 0 && oldMute != 0) {
    volume->SetVolume(mSavedVolume);
    mSavedVolume = 0.0f;
  }
}

void TGameState::SetState(const TString& key, int value) { SetState(key, TString::Format("%d", value)); }

TString TGameState::GetState(const TString& key) {
  TString value = mValues[key];
  for (TGameStateHandler* handler : Handlers()) value = handler->GetValue(key, value);
  return value;
}

bool TGameState::QueryRestartMode() { return AnyHandler(&TGameStateHandler::QueryRestartMode); }

bool TGameState::QueryJumpToMenu() { return AnyHandler(&TGameStateHandler::QueryJumpToMenu); }

bool TGameState::IsModalWait() { return AnyHandler(&TGameStateHandler::QueryPause); }

bool TGameState::QueryMuteGame() {
  // Handlers get two chances here: their own query, then GetValue when "mute" is read.
  return AnyHandler(&TGameStateHandler::QueryMuteGame) || GetState("mute").ToInt() != 0;
}

TString GameStateOf(const TString& key) {
  TGameState* bus = TGameState::Get();
  return bus ? bus->GetState(key) : TString();
}

void SetGameStateOf(const TString& key, const TString& value) {
  if (TGameState* bus = TGameState::Get()) bus->SetState(key, value);
}

void SetGameStateOf(const TString& key, int value) {
  if (TGameState* bus = TGameState::Get()) bus->SetState(key, value);
}
