#include "core/platform/platformstate.h"

#include "core/platform/enginecontext.h"
#include "core/platform/gamestatehandler.h"
#include "core/platform/hostchannel.h"

// The registry is made after the state: its services (the host channel, the bus) still log at
// their end.
TPlatformRegistry::TPlatformRegistry() { PlatformState(); }
TPlatformRegistry::~TPlatformRegistry() {
  std::vector<TGameStateHandler*> handlers;
  handlers.swap(gameStateHandlers);
  for (TGameStateHandler* handler : handlers) {
    handler->Shutdown();
    delete handler;
  }
}

TPlatformState& PlatformState() { return Context().Part<TPlatformState>(); }

TPlatformRegistry& PlatformRegistry() { return Context().Part<TPlatformRegistry>(); }

void RequirePlatformParts() { PlatformRegistry(); }
