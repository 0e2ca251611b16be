#include "core/platform/platformstate.h"

#include "core/platform/hostchannel.h"

namespace {

TPlatformState gState;
TPlatformRegistry gRegistry;

}  // namespace

TPlatformRegistry::TPlatformRegistry() = default;
TPlatformRegistry::~TPlatformRegistry() = default;

TPlatformState& PlatformState() { return gState; }

TPlatformRegistry& PlatformRegistry() { return gRegistry; }
