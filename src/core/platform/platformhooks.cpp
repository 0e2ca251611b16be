#include "core/platform/platformhooks.h"

namespace {
TPlatformHooks* gPlatformHooks = nullptr;
}

void SetPlatformHooks(TPlatformHooks* hooks) { gPlatformHooks = hooks; }

TPlatformHooks* GetPlatformHooks() { return gPlatformHooks; }
