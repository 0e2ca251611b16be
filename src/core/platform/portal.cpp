/*
 * Keeps the portal edition flags in the platform state and adds portal handlers to the game-state
 * list. The handler factory and the paused-time source are callbacks in the platform registry, so
 * the factory has to be installed before an Enable call.
 */
#include "core/platform/portal.h"

#include "core/platform/gamestate.h"
#include "core/platform/platformstate.h"

namespace {

void AddPortalHandler() {
  // Without a factory no handler is added.
  if (PlatformRegistry().portalHandlerFactory != nullptr)
    TGameState::AddHandler(PlatformRegistry().portalHandlerFactory());
}

}  // namespace

void EnableYavEdition() {
  PlatformState().yavEdition = true;
  AddPortalHandler();
}

void EnableTravoEdition() {
  PlatformState().travoEdition = true;
  AddPortalHandler();
}

void EnableJubEdition() { AddPortalHandler(); }

bool IsYavEdition() { return PlatformState().yavEdition; }

bool IsTravoEdition() { return PlatformState().travoEdition; }

// Handlers already added stay in the game-state list.
void ClearPortalEditions() {
  PlatformState().yavEdition = false;
  PlatformState().travoEdition = false;
}

int PortalGetPausedTime() {
  return PlatformRegistry().portalPausedTime != nullptr ? PlatformRegistry().portalPausedTime() : 0;
}

void SetPortalHandlerFactory(TPortalHandlerFactory factory) { PlatformRegistry().portalHandlerFactory = factory; }

void SetPortalPausedTimeSource(TPortalPausedTimeSource source) { PlatformRegistry().portalPausedTime = source; }
