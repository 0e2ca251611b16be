/*
 * Keeps one pointer, not owned here, that leads the player model to the level scenes.
 */
#include "game/core/levelscenes.h"

namespace {
TLevelScenes* gLevelScenes = nullptr;
}  // namespace

TLevelScenes* GetLevelScenes() { return gLevelScenes; }

void SetLevelScenes(TLevelScenes* scenes) { gLevelScenes = scenes; }

void ClearSceneCache() {
  if (gLevelScenes) gLevelScenes->ClearCache();
}
