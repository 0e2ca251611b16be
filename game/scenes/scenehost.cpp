/*
 * Keeps one unowned host pointer, read through accessors that accept no host.
 */
#include "game/scenes/scenehost.h"

namespace {
TSceneHost* gHost = nullptr;
}  // namespace

TSceneHost* GetSceneHost() { return gHost; }

void SetSceneHost(TSceneHost* host) { gHost = host; }

uint32_t SceneStepCount() { return gHost ? gHost->GetStepCount() : 0; }
