/*
 * Keeps the platform's hooks pointer in the registry, which never deletes it.
 */
#include "core/platform/platformhooks.h"

#include "core/platform/platformstate.h"

namespace {}

void SetPlatformHooks(TPlatformHooks* hooks) { PlatformRegistry().hooks = hooks; }

TPlatformHooks* GetPlatformHooks() { return PlatformRegistry().hooks; }
