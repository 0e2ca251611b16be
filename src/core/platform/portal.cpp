#include "core/platform/portal.h"

#include "core/platform/gamestate.h"

namespace {

bool gYavEdition = false;
bool gTravoEdition = false;
TPortalHandlerFactory gPortalHandlerFactory = nullptr;
TPortalPausedTimeSource gPausedTimeSource = nullptr;

void AddPortalHandler() {
  if (gPortalHandlerFactory != nullptr) TGameState::AddHandler(gPortalHandlerFactory());
}

}  // namespace

void EnableYavEdition() {
  gYavEdition = true;
  AddPortalHandler();
}

void EnableTravoEdition() {
  gTravoEdition = true;
  AddPortalHandler();
}

void EnableJubEdition() { AddPortalHandler(); }

bool IsYavEdition() { return gYavEdition; }

bool IsTravoEdition() { return gTravoEdition; }

void ClearPortalEditions() {
  gYavEdition = false;
  gTravoEdition = false;
}

int PortalGetPausedTime() { return gPausedTimeSource != nullptr ? gPausedTimeSource() : 0; }

void SetPortalHandlerFactory(TPortalHandlerFactory factory) { gPortalHandlerFactory = factory; }

void SetPortalPausedTimeSource(TPortalPausedTimeSource source) { gPausedTimeSource = source; }
