#include "core/platform/platformservices.h"

#include <atomic>

namespace {

// On Linux no host program embeds the game: no handle names a window.
class TNoHostLink : public THostWindowLink {
 public:
  bool IsWindow(THostHandle) override { return false; }
  intptr_t SendMessage(THostHandle, uint32_t, uintptr_t, intptr_t) override { return 0; }
  int GetClientWidth(THostHandle) override { return 0; }
  void MinimizeTopLevel(THostHandle) override {}
  bool IsForegroundChain(THostHandle) override { return false; }
};

TNoHostLink gNoHostLink;
std::atomic<TDisplayService*> gDisplay{nullptr};
TRendererService* gRenderer = nullptr;
THostWindowLink* gHostLink = nullptr;
TPlatformFactories gFactories;

}  // namespace

void SetDisplayService(TDisplayService* display) { gDisplay.store(display, std::memory_order_release); }

TDisplayService* GetDisplayService() { return gDisplay.load(std::memory_order_acquire); }

void SetRendererService(TRendererService* renderer) { gRenderer = renderer; }

TRendererService* GetRendererService() { return gRenderer; }

THostWindowLink* GetHostWindowLink() { return gHostLink ? gHostLink : &gNoHostLink; }

void SetHostWindowLink(THostWindowLink* link) { gHostLink = link; }

void SetPlatformFactories(const TPlatformFactories& factories) { gFactories = factories; }

const TPlatformFactories& GetPlatformFactories() { return gFactories; }

THttpClient* CreateHttpClient() { return gFactories.httpClient ? gFactories.httpClient() : nullptr; }
