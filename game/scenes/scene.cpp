#include "game/scenes/scene.h"

#include "game/scenes/sceneviewer.h"

TSceneViewer* gSceneViewer = nullptr;

namespace {
std::shared_ptr<TScene> gCached;
}  // namespace

std::shared_ptr<TScene> TScene::Get(int level) {
  return gCached && gCached->GetLevel() == level ? gCached : nullptr;
}

void TScene::ClearCache() { gCached.reset(); }

void TScene::SetCached(std::shared_ptr<TScene> scene) { gCached = std::move(scene); }
