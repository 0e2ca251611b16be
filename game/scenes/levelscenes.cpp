/*
 * Answers TLevelScenes calls from TScene's cache through one static object. Levels are looked up
 * with Find, so asking about an uncached one doesn't create a scene.
 */
#include "game/scenes/levelscenes.h"

#include <memory>

#include "game/core/levelscenes.h"
#include "game/scenes/scene.h"

namespace {

class TSceneCacheOfLevels : public TLevelScenes {
 public:
  void ClearCache() override { TScene::ClearCache(); }

  TString SavedPlay(int level) override {
    std::shared_ptr<TScene> scene = TScene::Find(level);
    // An empty text stands for no play to save: a scene half loaded or failed has no complete set
    // of elements.
    if (!scene || !scene->IsLoaded() || scene->HasLoadFailed()) return TString();
    return scene->SavedPlay();
  }

  int LevelOfSavedPlay(const TString& saved) override { return TScene::LevelOfSavedPlay(saved); }

  void ResetElements(int level) override {
    if (std::shared_ptr<TScene> scene = TScene::Find(level)) scene->SetupElements(false);
  }
};

}  // namespace

TLevelScenes& SceneCacheOfLevels() {
  static TSceneCacheOfLevels scenes;
  return scenes;
}

void InstallLevelScenes() { SetLevelScenes(&SceneCacheOfLevels()); }
