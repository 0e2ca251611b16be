/*
 * Stores and hands out the registered services through the platform registry, which deletes none
 * of them.
 */
#include "core/platform/platformservices.h"

#include <atomic>

#include "core/platform/platformstate.h"

void SetDisplayService(TDisplayService* display) {
  // Pairs with the acquire load in GetDisplayService: a sound thread that sees the pointer also
  // sees the writes made before it was registered.
  PlatformRegistry().display.store(display, std::memory_order_release);
}

TDisplayService* GetDisplayService() { return PlatformRegistry().display.load(std::memory_order_acquire); }

void SetRendererService(TRendererService* renderer) { PlatformRegistry().renderer = renderer; }

TRendererService* GetRendererService() { return PlatformRegistry().renderer; }

THostWindowLink* GetHostWindowLink() {
  // The fallback is a member of the registry, so it lives as long as the registry does.
  return PlatformRegistry().hostLink ? PlatformRegistry().hostLink : &PlatformRegistry().noHostLink;
}

void SetHostWindowLink(THostWindowLink* link) { PlatformRegistry().hostLink = link; }

void SetPlatformFactories(const TPlatformFactories& factories) { PlatformRegistry().factories = factories; }

const TPlatformFactories& GetPlatformFactories() { return PlatformRegistry().factories; }

THttpClient* CreateHttpClient() {
  return PlatformRegistry().factories.httpClient ? PlatformRegistry().factories.httpClient() : nullptr;
}
